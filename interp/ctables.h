// The compile-time tables: procedures, variables, arrays, labels, string
// literals, the open blocks (If, For, Do, Repeat, Switch and the case stack)
// and the parameter-name slots. The compiler creates and finds entries; the
// engine reads several of them at run time, because jump targets and run-time
// state (For direction, Repeat operand, Switch value) live in their records.
//
// Every table is a singly linked list of counted heap records, newest first.
// Names compare without regard to letter case. Ids count from 0 (procedures
// from 1) and appear as p-code operands.
#pragma once

#include <cstdint>

// Value types: the suffix none, '$', '#'.
inline constexpr uint8_t kTypeInt = 0;
inline constexpr uint8_t kTypeString = 1;
inline constexpr uint8_t kTypeReal = 2;

inline constexpr int kMaxProcParams = 8;

struct Procedure {
    uint8_t undefined;          // 1 while only called, 0 once its Procedure statement compiled
    int32_t line, offset;       // first call, then the Procedure statement
    uint8_t type;               // result type
    char* name;
    int32_t id;                 // from 1
    char param_types[10];       // '0' int, '1' string, '2' real; 0-terminated (at most 8)
    int32_t end_address;        // p-code position after the EndProc instruction
    int32_t body_address;       // position after the 'y0' instruction
    int32_t local_strings;      // local counts, stored by EndProc
    int32_t local_numerics;
    Procedure* link;
};

struct Variable {
    int32_t slot;
    char* name;
    uint8_t type;
    uint8_t global;             // 1 global
    int32_t scope;              // id of the declaring procedure, 0 the main program
    Variable* link;
};

struct Array {
    int32_t* ints;              // integer or real elements (type 0 or 2)
    char** texts;               // string elements (type 1)
    char* name;
    uint8_t type;
    int32_t count;              // element count, 0 until the first Dim
    int32_t id;
    int32_t size[3];            // bound + 1 of each dimension
    uint8_t dims;               // fixed by the first use
    Array* link;
};

struct Label {
    int32_t scope;              // procedure id, 0 for the main program
    int32_t id;
    int32_t address;            // p-code position
    uint8_t defined;
    char* name;
    int32_t line, offset;       // where it was created
    Label* link;
};

struct Literal {
    int32_t number;
    char* text;
    Literal* link;
};

struct IfRecord {
    int32_t line, offset;
    uint8_t one_line;           // 1 one-line If, 0 block If
    int32_t shared_ends;        // lone Else branches inside this block that end where it ends
    IfRecord* link;
};

struct ForRecord {
    int32_t var_slot;
    uint8_t scope_digit;        // 1 global, 0 local
    int32_t line, offset;
    int32_t exit_address;       // 0 while open
    int32_t top_address;
    int8_t state;               // run time: -1 first pass, 1 counting up, 0 counting down
    int32_t id;
    char* var_name;
    uint8_t var_type;
    ForRecord* link;
};

struct DoRecord {
    int32_t line, offset;
    int32_t id;
    int32_t top_address;
    int32_t exit_address;       // 0 while open
    DoRecord* link;
};

struct RepeatRecord {
    int32_t line, offset;
    int32_t left_value;         // run time: the saved left operand of Until
    char* left_text;            // run time
    int32_t id;
    int32_t top_address;
    int32_t exit_address;       // 0 while open
    RepeatRecord* link;
};

struct SwitchRecord {
    int32_t line, offset;
    int32_t id;
    int16_t in_case;
    int16_t type;               // 0 integer, 1 string, 2 real
    int16_t closed;
    int16_t matched;            // run time
    int32_t end_address;
    int32_t value;              // run time
    char* text;                 // run time
    SwitchRecord* link;
};

struct CaseEntry {
    int32_t switch_id;
    CaseEntry* link;
};

struct ParamName {
    char* name;
    uint8_t type;
};

// List heads and counters.
extern Procedure* procedures;
extern Procedure* current_proc;     // the procedure being defined, or none
extern int32_t current_scope;       // its id, 0 in the main program
extern Variable* variables;
extern int32_t global_string_count, global_numeric_count;
extern int32_t local_string_count, local_numeric_count;
extern Array* arrays;
extern Label* labels;
extern int32_t label_count;
extern Literal* literals;
extern IfRecord* if_stack;
extern ForRecord* for_list;
extern DoRecord* do_list;
extern RepeatRecord* repeat_list;
extern SwitchRecord* switch_list;
extern CaseEntry* case_stack;
extern ParamName param_names[10];

// The slot of Err_No among the global numerics (MaxBank, PcodeBase,
// Var_Base and the two numeric Params follow it) and the string slot of Param$.
extern int32_t sysvar_index;
extern int32_t sysvar_param_str;

// The DATA start position prepared by the compiler (-1 when the program has no Data).
extern int32_t data_start;

// Counters that hand out ids (each the id the next record gets).
extern int32_t next_procedure_id;   // from 1
extern int32_t array_count;
extern int32_t literal_count;
extern int32_t for_count, do_count, repeat_count, switch_count;

// Lookup results the compiler keeps: the procedure found last by name (not
// the one being defined), the variable declared or found last, the array and
// label found or created last, the literal added last.
extern Procedure* found_proc;
extern int32_t last_var_slot;
extern uint8_t last_var_global;
extern Array* current_array;
extern Label* current_label;
extern int32_t current_literal;

// Procedures. create: a new record with the next id and no parameter types
// (nullptr when memory runs out). find: by name (letter case ignored) and
// result type; the record found becomes `found_proc`.
Procedure* create_procedure(const char* name, uint8_t type, uint8_t undefined, int32_t line, int32_t offset);
Procedure* find_procedure(const char* name, uint8_t type);

// Variables. declare: the next slot of the matching counter (global or local,
// string or numeric) in the current scope; nullptr when memory runs out.
// find: the newest variable of that name and type that is global or belongs
// to the current scope. Both make it the last variable.
Variable* declare_variable(const char* name, uint8_t type, uint8_t global);
Variable* find_variable(const char* name, uint8_t type);
// True for the name and type of one of the eight system variables.
bool is_system_variable(const char* name, uint8_t type);

// Arrays: the record of that name and type, or a new one with the next id
// and no dimensions; it becomes `current_array`. nullptr when memory runs out.
// Element blocks (`ints`, `texts`) are allocated by the engine with qmalloc
// (count + 2 entries); free_variables frees them with their texts.
Array* find_or_create_array(const char* name, uint8_t type);

// Labels of the current scope: 1 defined, 2 only referenced, 0 not found;
// the label found becomes `current_label`. create: a new label in the current
// scope with the next id and the current line and offset (nullptr: memory).
int find_label(const char* name);
Label* create_label(const char* name, uint8_t defined);

// String literals: add a copy of the text with the next number, which
// becomes `current_literal`; -1 when memory runs out.
int32_t add_literal(const char* text);

// Open blocks. Each create takes the current line and offset; nullptr or
// non-zero when memory runs out. The innermost open record of a list is its
// newest record whose exit address is still 0 (a Switch: not closed).
int push_if(uint8_t one_line);
ForRecord* create_for(int32_t slot, const char* name, uint8_t scope_digit, uint8_t type);
ForRecord* innermost_open_for();
DoRecord* create_do();
DoRecord* innermost_open_do();
RepeatRecord* create_repeat();
RepeatRecord* innermost_open_repeat();
SwitchRecord* create_switch(int16_t type);
// The end address of Switch `id`, or `fallback` when there is none.
int32_t switch_end_address(int32_t id, int32_t fallback);
int push_case(int32_t switch_id);
void pop_case();
// The Switch on top of the case stack, or none.
SwitchRecord* case_top();
// False only between a Switch and its first Case, or after an EndCase.
bool in_case_ok();

// Parameter-name slots: replace slot `slot`'s text; non-zero when memory runs out.
int set_param_name(int slot, const char* name, uint8_t type);

// Run-time lookups by id (the engine builds id-indexed arrays from these
// lists after compiling, so the fetch loop never walks a list).
Procedure* find_procedure_by_id(int32_t id);
Array* find_array_by_id(int32_t id);
ForRecord* find_for(int32_t id);
DoRecord* find_do(int32_t id);
RepeatRecord* find_repeat(int32_t id);
SwitchRecord* find_switch(int32_t id);
const char* find_literal(int32_t number);
