// State and entry points of qel2c, the translator from Qel Basic to C.
// The translation is one pass over the source with global state: the lists
// below live from start-up to the end of one run and are freed then, every
// list entry and every copied name being a counted heap block.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/tables.h"

namespace qel2c {

inline constexpr const char* kVersion = "v1.2";
inline constexpr int kMaxWord = 255;        // characters of a word that name something
inline constexpr int kMaxLine = 256;        // characters of a source line that are kept
inline constexpr int kMaxExpandedLine = 4096;  // characters of a line after its defines and macros
inline constexpr int kKindInt = 0, kKindString = 1, kKindFloat = 2, kKindStatement = 9;

// Command numbers the lexer gives to the words with forms of their own.
inline constexpr int kFormExtern = -90, kFormSort = 1000, kFormDimTop = 1001, kFormVarPtr = 1002;

// Translator keywords: the shared keyword table with the translator's own
// Inc and Dec inserted where Struct stands, so a keyword before Inc keeps its
// shared number and one from Struct on has its shared number plus
// kOwnKeywordCount. Each is defined from its shared number, so the two
// tables cannot drift apart unseen.
inline constexpr int kOwnKeywordCount = 2;
enum TrKeyword : int {
    tkPrint = kwPrint, tkIf = kwIf, tkEndIf = kwEndIf, tkRem = kwRem, tkFor = kwFor,
    tkNext = kwNext, tkGoto = kwGoto, tkGosub = kwGosub, tkReturn = kwReturn, tkPop = kwPop,
    tkElse = kwElse, tkDo = kwDo, tkLoop = kwLoop, tkEnd = kwEnd, tkStop = kwStop,
    tkOnErrorGoto = kwOnErrorGoto, tkOnErrorGosub = kwOnErrorGosub,
    tkOnErrorContinue = kwOnErrorContinue, tkInput = kwInput, tkDefine = kwDefine,
    tkInclude = kwInclude, tkRestore = kwRestore, tkData = kwData, tkRead = kwRead,
    tkClear = kwClear, tkOnBreakGoto = kwOnBreakGoto, tkOnBreakGosub = kwOnBreakGosub,
    tkRun = kwRun, tkDim = kwDim, tkRepeat = kwRepeat, tkUntil = kwUntil, tkDefFn = kwDefFn,
    tkGobal = kwGobal, tkProcedure = kwProcedure, tkEndProc = kwEndProc, tkPopProc = kwPopProc,
    tkPopFor = kwPopFor, tkPopLoop = kwPopLoop, tkPopRepeat = kwPopRepeat, tkSwitch = kwSwitch,
    tkEndSwitch = kwEndSwitch, tkCase = kwCase, tkEndCase = kwEndCase, tkPopCase = kwPopCase,
    tkDefaultCase = kwDefaultCase, tkPolygon = kwPolygon, tkLprint = kwLprint,
    tkPolyline = kwPolyline,
    tkInc, tkDec,  // the translator's own
    tkStruct = kwStruct + kOwnKeywordCount, tkGlobalStruct = kwGlobalStruct + kOwnKeywordCount,
    tkCadd = kwCadd + kOwnKeywordCount,
    tkKeywordCount
};
// A shared keyword added before Struct, or after Cadd, must get its
// translator number here too.
static_assert(static_cast<int>(tkInc) == static_cast<int>(kwStruct),
              "Inc and Dec stand where Struct stands in the shared table");
static_assert(tkKeywordCount == kKeywordCount + kOwnKeywordCount,
              "every shared keyword has a translator number");

// The shared number of translator keyword tk, or -1 for Inc and Dec.
constexpr int shared_keyword(int tk) {
    if (tk < tkInc) return tk;
    if (tk <= tkDec) return -1;
    return tk - kOwnKeywordCount;
}

struct ExternCmd { ExternCmd* next; char* name; char* sig; int kind; };
// An open For: the text its Next writes, and where the For stands.
struct ForEntry { ForEntry* next; char* next_text; char* file; int line; };
struct BlockEntry { BlockEntry* next; int kind; char* file; int line; };  // open Do or Repeat
struct IncludeEntry { IncludeEntry* next; FILE* fp; int line; char* name; };
// Dimensions an array may have, as in the interpreter.
inline constexpr int kMaxArrayDims = 3;
// An array: its number names its size constants ac_<number>_<d> for d up to
// last_dim; top holds each dimension's size (its highest index), or -1 when
// the size could not be worked out.
struct ArrayEntry { ArrayEntry* next; char* name; int kind; int number; int last_dim; long top[kMaxArrayDims]; };
// A user procedure: params holds one kind per parameter, '1' string, '0' other.
struct UserProc { UserProc* next; char* name; int kind; int declared; char params[12]; char* file; int line; };
struct Var { Var* next; char* name; int kind; int param; };
struct Define { Define* next; char* name; char* text; int kind; char params[10]; };
struct StructElem { StructElem* next; char* name; };
struct StructDef { StructDef* next; char* name; int is_array; StructElem* elems; };
struct CodeLine { CodeLine* next; char* text; };
struct DataLabel { DataLabel* next; char* name; long offset; };
struct NameRef { NameRef* next; char* name; char* file; int line; };

// What a Switch holds, in order: its head, each Case and DefaultCase, each
// EndCase and PopCase, written as tokens until EndSwitch knows whether C's
// switch can carry the Switch or an if-chain must.
struct SwitchItem {
    enum Kind { head, case_label, default_label, leave, end } kind;
    std::string text;   // the C text of the head's value or of a Case value
    long value;         // a Case value, worked out as the interpreter does
    bool constant;      // the Case value could be worked out
    bool innermost;     // a leave written while the Switch was the innermost construct
};
// An open For, Do, Repeat or Switch, innermost last. A Pop form that leaves
// another construct than the innermost jumps to the label after it.
struct Construct {
    int kind;           // kConstructFor, kConstructDo, kConstructRepeat, kConstructSwitch
    int number;         // names the exit label _e_<number> and a Switch's temporaries
    bool exit_label;    // a jump to the exit label was written
    // A Switch:
    int value_kind;     // the kind of its value (integer or float)
    bool in_case;       // a Case or DefaultCase has begun
    std::vector<SwitchItem> items;
    CodeLine* before;   // the code line stored last before the Switch (none: the first)
};
inline constexpr int kConstructFor = 0, kConstructDo = 1, kConstructRepeat = 2, kConstructSwitch = 3;

// One variable scope: the main program or the open procedure, with the
// labels it defines and the labels its Goto and Gosub statements name.
struct Scope {
    Var* vars;
    NameRef* labels;
    NameRef* jumps;
    int uses_gosub;             // a Gosub or Return needs the scope's return stack
};

// The blocks open in the main program, set aside while a procedure is
// translated: a procedure is a C function of its own, so no block may
// reach across its Procedure or EndProc.
struct OpenBlocks {
    int need_endif, in_for, in_do, in_repeat, in_switch;
    ForEntry* fors;
    BlockEntry* blocks;
    std::vector<Construct> constructs;
    std::vector<int> block_ends;
};

// How the expression translators read an expression. Both end one at ':'
// or the end of the line; what else ends it is asked for by name.

// Separators that end an expression and are consumed.
enum class EndAt {
    none,
    comma,             // ','
    comma_or_bracket,  // ',' or ']' (a procedure's arguments)
};
// Whether a numeric expression is a condition.
enum class Condition {
    none,
    as_written,  // comparisons and AND, OR, THEN are allowed (If)
    negated,     // the same, each comparison written as its opposite (Until)
};
// The word that ends a For's start value (TO) or its limit (STEP).
enum class ForWord { none, to, step };

// How get_int reads a numeric expression. A ')' that closes no bracket
// always ends it and is left for the caller.
struct NumExpr {
    // The expression is a real one (its value goes to a real); otherwise it
    // is worked out in whole numbers as the interpreter works it out, each
    // real operand taken as its whole part.
    bool real = false;
    EndAt ends_at = EndAt::none;
    bool semicolon_ends = false;             // ';' ends it and is consumed
    Condition condition = Condition::none;
    ForWord for_word = ForWord::none;        // that word ends it (in a For)
    bool numbers_only = false;               // names are refused
};
// How get_str reads a string expression. With EndAt::comma a ')' ends it too
// and is left for the caller.
struct StrExpr {
    EndAt ends_at = EndAt::none;
    bool semicolon_ends = false;             // ';' ends it and is consumed
    bool comparison = false;                 // '=' and '<>' compare; AND, OR, THEN end it
    int slot = 0;                            // the runtime's string temporary it is built in
};

inline constexpr int kDefinePlain = 0, kDefineMacro = 1;
inline constexpr int kBlockDo = 1, kBlockRepeat = 2;
// What last_end holds when the word To ended a command argument.
inline constexpr char kEndedAtTo = 'T';

struct State {
    bool win_compat;            // option -w: the windowed build
    FILE* out;                  // where messages go (standard output)
    FILE* src;                  // the file lines are read from (main or included)
    FILE* dst;                  // the translated C file
    std::string main_name;      // source name as given on the command line
    std::string cur_name;       // name of the file being read
    IncludeEntry* includes;
    std::vector<std::pair<FILE*, std::string>> pending_includes;  // opened by the line being translated

    // The line being translated and what its expressions leave behind.
    std::string line;           // the preprocessed line being translated
    size_t lptr;                // scan position in line
    std::string new_line;       // C text of the current source line
    std::string the_word;       // the word get_word read, upper-cased
    int last_keyword;           // number of the keyword (or SETMAX word) just found
    int last_command;           // number of the command just found, or a kForm... form
    ExternCmd* cur_extern;      // the extern command just found
    bool had_then;              // THEN ended the last condition
    bool more_conditions;       // AND or OR ended the last condition: another follows
    ForWord for_word_met;       // the word (TO or STEP) that ended a For's value
    bool to_may_end_arg;        // the command argument being read may end at the word To
    char last_end;              // what ended the last expression: ',' ']' ';' ')' ':' kEndedAtTo, else 0
    int str_slots_live;         // string temporaries the enclosing expressions hold: a nested one takes the next

    // Code lines and open blocks.
    CodeLine *main_head, *main_tail, *proc_head, *proc_tail;
    CodeLine* proc_entry_line;  // the open procedure's first line, where its declarations go
    int need_endif;             // block Ifs open, each waiting for its EndIf
    std::vector<int> block_ends;  // for each, innermost last: the braces it owes at its end
    int oneline_open;           // one-line Ifs and Elses of this line, each closed by "}" at its end
    std::vector<bool> oneline_ifs;  // for each of them, innermost last: an If (true) or an Else
    int in_for, in_do, in_repeat, in_switch;  // loops and Switch blocks open
    std::vector<Construct> constructs;  // the open loops and Switch blocks, innermost last
    int construct_no;           // number of the last construct opened
    int in_proc;                // a procedure is open: lines go to the procedure code
    int proc_kind;              // result kind of the open procedure
    int next_array_no;          // number the next Dim'ed array gets
    int max_dim_index;          // highest dimension index of any array: loop indexes a0.. in proc_main
    int had_a_dim;              // some array was declared
    long set_max[kSetMaxCount];  // the SETMAX limits, in the order of setmax_words

    // DATA.
    unsigned char* data;
    long data_size, cur_data_offset;
    DataLabel* data_labels;
    std::string cur_data_label; // the last label met, given to the next Data
    NameRef* restores;          // labels Restore names, checked against the DATA labels at the end

    // Symbol lists.
    Var* gobals;
    Scope scope;                // the current scope: the main program or the open procedure
    Scope main_scope;           // the main program's scope while a procedure is open
    bool main_scope_aside;      // main_scope holds the main program's scope
    OpenBlocks main_blocks;     // the main program's blocks while a procedure is open
    ArrayEntry* arrays;
    ArrayEntry* cur_array;      // the array find_array found
    UserProc* procs;
    UserProc* cur_proc;         // the procedure find_user_proc found
    Define* defines;
    StructDef* structs;
    ForEntry* fors;
    BlockEntry* blocks;
    ExternCmd* externs;

    // Counters and the report.
    int linecnt, total_lines, err_cnt;
    int had_error;              // an error was reported in the current statement
    long malfreecntr;           // counted allocations less releases
    bool out_of_mem;
    long fail_alloc_after;      // tests: the allocation after this many fails (-1 never)
    int gosub_return_no;        // number of the last Gosub's return label _r_N
    bool prev_line_oneline_if;  // the last code line closed a one-line If, so an Else may continue it
    bool prev_line_oneline_else;  // the last code line closed a one-line Else, after which an Else's branch never runs
    bool line_closed_oneline;   // this line closed one-line Ifs or Elses
    bool oneline_last_if;       // the last one-line block opened was an If (not an Else)
    bool closed_outer_oneline_if;  // the outermost one-line block this line closed was an If
};

extern State S;

// Counted allocation (translator/tr_alloc.cpp).
void* tr_alloc(size_t n);
void tr_release(void* p);
char* tr_strdup(const char* s);
template <class T> T* new_node() { return static_cast<T*>(tr_alloc(sizeof(T))); }
// Frees a singly linked list from its head, leaving the head empty:
// `release` frees what one entry owns, then the entry itself goes.
template <class T, class F> void free_list(T*& head, F release) {
    while (head) {
        T* e = head;
        head = e->next;
        release(e);
        tr_release(e);
    }
}

// Program entry (translator/driver.cpp): runs qel2c with its arguments and
// returns the exit status; messages go to `out`.
int run(int argc, const char* const* argv, FILE* out);

// Characters and words (translator/lexer.cpp).
bool is_blank(char c);
bool is_ident(char c);
bool is_name_start(char c);
char cur();
char peek(size_t ahead);
void skip_blanks();
bool at_statement_end();
void get_word();
int word_suffix_kind();
bool word_is(const char* upper);
bool next_word_is(const char* upper);
int find_keyword(const std::string& word);
int find_s_keyword(const std::string& word);
int find_command(const std::string& word, int kind);
void error(const char* msg);
void error_at(const char* msg, const char* file, int line);
void skip_statement();
int scan_next();
void unsupported_com(int keyword);
const char* keyword_name(int keyword);
const char* kind_prefix(int kind);
std::string array_c_name(int kind, const std::string& name);
std::string proc_c_name(int kind, const std::string& name);
std::string c_comment(const std::string& rest);

// Holds the string temporaries below `count` for the enclosing expressions
// while it lives, so that a string expression nested inside (a command's
// argument within a string operand) takes temporaries of its own.
struct HeldSlots {
    int saved;
    explicit HeldSlots(int count);
    ~HeldSlots();
    // Hold one more temporary, up to `count`.
    void hold(int count);
};

// Expressions (translator/expr.cpp), read as a NumExpr or StrExpr asks.
int get_int(const NumExpr& how = {});
int get_str(const StrExpr& how = {});
// Whether an array element is read, or written (assigned, or stepped by Inc
// and Dec): an index outside its dimension is run-time error 12 either way.
enum class ElementUse { read, write };
int array_element(int kind, ElementUse use = ElementUse::read);
// Writes the bracketed indexes of an element of the current array; the scan
// position is at the '('.
int array_indexes(ArrayEntry* a, ElementUse use);
// The value of a numbers-only expression's source text, worked out from
// left to right at 32 bits as the interpreter does in integer mode; false
// when it cannot be (a name, a cast, a division by zero, which sets
// *div_zero when given).
bool constant_value(const std::string& text, long& value, bool* div_zero = nullptr);

// Statements (translator/statements.cpp; the keyword statements translator/keywords.cpp).
void convert_line();
// Whether a command call is a statement of its own or an operand of an expression.
enum class CallUse { statement, operand };
int do_command(CallUse use);
int do_keyword();
// True when a statement stands where the innermost Switch has no Case
// begun: before its first Case, or after an EndCase.
bool outside_case();
void close_oneline_ifs();
void store_line(const std::string& text);
void check_scope_labels(Scope& scope);

// Symbol lists (translator/symbols.cpp).
void read_extern_commands(const char* path);
int find_extern_command(const std::string& name, int kind);
void list_extern_commands();
void store_for(const std::string& text);
void cat_for();
int do_include(const std::string& name);
void start_pending_includes();
void pop_include();
void add_array(const std::string& name, int kind, int number, int last_dim, const std::vector<long>& tops);
int find_array(const std::string& name, int kind);
// Whether a user procedure became known by a call or by its Procedure statement.
enum class ProcOrigin { call, declaration };
UserProc* add_user_proc(const std::string& name, int kind, ProcOrigin origin, const char* params);
int find_user_proc(const std::string& name, int kind);
void add_gobal(const std::string& name, int kind);
int find_variable(const std::string& name, int kind);
void fadd_variable(const std::string& name, int kind);
void add_param_variable(const std::string& name, int kind);
void push_locals();
void pop_locals();
void str_free_locals(Var* list);
void add_name_ref(NameRef** list, const std::string& name);
NameRef* find_name_ref(NameRef* list, const std::string& name);
void push_block(int kind);
void pop_block(int kind);
void set_main_blocks_aside();
void take_main_blocks_back();
void merge_main_blocks();
void report_open_loops();
void free_all_lists();
void free_vars(Var* v);
void free_name_refs(NameRef* r);

// Preprocessor (translator/preprocess.cpp).
int preprocess(std::string& line);
void makedefine(const std::string& name, const std::string& text, int kind, const char* params);
Define* find_define(const std::string& name, int kind);
Define* find_newest_define(const std::string& name);
void build_default_defs();

// One entry point of a command: its C name and its prototype line.
struct EntryPoint {
    std::string name;
    std::string prototype;
};
// The entry points of sysprocs[n] (translator/protos.cpp): none for a
// command compiled programs cannot call, one per argument count a
// signature with optional groups may end at, else one.
std::vector<EntryPoint> entry_points_of(int n);
// C prototypes of every entry point compiled programs call: one line per
// entry point, in table order.
std::string entry_point_prototypes();
// The argument-count letter of an entry point's name: '0'..'9', 'a'..'d'.
char count_suffix(int count);
// Whether compiled programs have an entry point for sysprocs[n].
bool has_entry_point(int n);

}  // namespace qel2c
