// The translator's symbol lists: extern commands read from QEL_XTRA.CMD, the
// For stack, the include stack, arrays, user procedures, Gobal variables and
// the variable scopes. Entries go to the front of their list; each entry and
// each name is a counted heap block, dropped when an allocation fails.
#include <cstring>
#include <vector>
#include <strings.h>

#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace qel2c {

namespace {

// Current name of the file being read when it is an included one, else null.
char* where_file() { return S.includes ? tr_strdup(S.cur_name.c_str()) : nullptr; }

// Reads one field of QEL_XTRA.CMD: its first character, then letters,
// digits and '_' (at most 255 kept); false when the line or file ends first.
bool read_field(FILE* f, int& c, std::string& out) {
    out.clear();
    if (c == EOF || c == '\n') return false;
    out += static_cast<char>(c);
    c = std::fgetc(f);
    while (c != EOF && is_ident(static_cast<char>(c))) {
        if (out.size() < static_cast<size_t>(kMaxWord)) out += static_cast<char>(c);
        c = std::fgetc(f);
    }
    if (c == '\r') c = std::fgetc(f);
    return c != EOF && c != '\n';
}

// Passes blanks and tabs, an optional ',', and more blanks and tabs.
void skip_separator(FILE* f, int& c) {
    while (c == ' ' || c == '\t') c = std::fgetc(f);
    if (c == ',') c = std::fgetc(f);
    while (c == ' ' || c == '\t') c = std::fgetc(f);
}

// True when a variable of this name and kind is a system variable.
bool is_system_variable(const std::string& name, int kind) {
    for (const SysVariable& v : sysvariables)
        if (v.type == kind && strcasecmp(name.c_str(), v.name) == 0) return true;
    return false;
}

// Finds a variable of this name and kind in a list.
Var* find_in(Var* list, const std::string& name, int kind) {
    for (Var* v = list; v; v = v->next)
        if (v->kind == kind && strcasecmp(v->name, name.c_str()) == 0) return v;
    return nullptr;
}

// Whether a variable entry is a procedure's parameter.
enum class VarRole { plain, param };

// Adds a variable entry to the front of a list.
void add_var(Var** list, const std::string& name, int kind, VarRole role) {
    Var* v = new_node<Var>();
    if (!v) return;
    v->name = tr_strdup(name.c_str());
    if (!v->name) { tr_release(v); return; }
    v->kind = kind;
    v->param = role == VarRole::param;
    v->next = *list;
    *list = v;
}

}  // namespace

// Reads the extern commands of QEL_XTRA.CMD, if the file exists.
void read_extern_commands(const char* path) {
    FILE* f = std::fopen(path, "r");
    if (!f) return;
    int c = std::fgetc(f);
    std::string name, sig;
    for (;;) {
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = std::fgetc(f);
        if (c == EOF) break;
        bool ok = read_field(f, c, name);
        if (ok) {
            skip_separator(f, c);
            ok = read_field(f, c, sig);
        }
        if (ok) {
            skip_separator(f, c);
            ok = c != EOF && c != '\n' && c != '\r';
        }
        if (!ok) {
            std::fprintf(S.out, "ExternCommand File Error\n");
            break;
        }
        int kind = c - '0';
        c = std::fgetc(f);
        ExternCmd* e = new_node<ExternCmd>();
        if (!e) continue;
        e->name = tr_strdup(name.c_str());
        e->sig = tr_strdup(sig.c_str());
        if (!e->name || !e->sig) {
            tr_release(e->name);
            tr_release(e->sig);
            tr_release(e);
            continue;
        }
        e->kind = kind;
        e->next = S.externs;
        S.externs = e;
    }
    std::fclose(f);
}

// 1 when an extern command of this name and kind exists (it becomes current).
int find_extern_command(const std::string& name, int kind) {
    for (ExternCmd* e = S.externs; e; e = e->next) {
        int k = e->kind == kKindStatement ? kKindInt : e->kind;
        if (k == kind && strcasecmp(e->name, name.c_str()) == 0) {
            S.cur_extern = e;
            return 1;
        }
    }
    return 0;
}

// Prints the extern commands, the last read first.
void list_extern_commands() {
    if (!S.externs) {
        std::fprintf(S.out, "No extern commands loaded\n");
        return;
    }
    for (ExternCmd* e = S.externs; e; e = e->next)
        std::fprintf(S.out, "%s %s %d\n", e->name, e->sig, e->kind);
}

// Pushes the text a For's Next writes, with where the For stands.
void store_for(const std::string& text) {
    ForEntry* f = new_node<ForEntry>();
    if (!f) return;
    f->next_text = tr_strdup(text.c_str());
    if (!f->next_text) { tr_release(f); return; }
    f->file = where_file();
    f->line = S.linecnt;
    f->next = S.fors;
    S.fors = f;
}

// Appends the innermost For's Next text to the line being built and pops it.
void cat_for() {
    ForEntry* f = S.fors;
    if (!f) return;
    S.new_line += f->next_text;
    S.fors = f->next;
    tr_release(f->next_text);
    tr_release(f->file);
    tr_release(f);
}

// Records an open Do or Repeat with where it stands.
void push_block(int kind) {
    BlockEntry* b = new_node<BlockEntry>();
    if (!b) return;
    b->kind = kind;
    b->file = where_file();
    b->line = S.linecnt;
    b->next = S.blocks;
    S.blocks = b;
}

// Forgets the innermost open block of this kind.
void pop_block(int kind) {
    for (BlockEntry** p = &S.blocks; *p; p = &(*p)->next) {
        if ((*p)->kind == kind) {
            BlockEntry* b = *p;
            *p = b->next;
            tr_release(b->file);
            tr_release(b);
            return;
        }
    }
}

// Frees a list of open For loops.
static void free_fors(ForEntry*& list) {
    free_list(list, [](ForEntry* f) {
        tr_release(f->next_text);
        tr_release(f->file);
    });
}

// Frees a list of open Do and Repeat blocks.
static void free_blocks(BlockEntry*& list) {
    free_list(list, [](BlockEntry* b) { tr_release(b->file); });
}

// At Procedure: sets the main program's open blocks aside; the procedure
// starts with none open.
void set_main_blocks_aside() {
    S.main_blocks = {S.need_endif, S.in_for, S.in_do, S.in_repeat, S.in_switch, S.fors, S.blocks, {}, {}};
    S.main_blocks.constructs.swap(S.constructs);
    S.main_blocks.block_ends.swap(S.block_ends);
    S.need_endif = S.in_for = S.in_do = S.in_repeat = S.in_switch = 0;
    S.fors = nullptr;
    S.blocks = nullptr;
}

// At EndProc: drops what the procedure left open (already reported) and
// takes the main program's blocks back.
void take_main_blocks_back() {
    free_fors(S.fors);
    free_blocks(S.blocks);
    OpenBlocks m = S.main_blocks;
    S.need_endif = m.need_endif;
    S.in_for = m.in_for;
    S.in_do = m.in_do;
    S.in_repeat = m.in_repeat;
    S.in_switch = m.in_switch;
    S.fors = m.fors;
    S.blocks = m.blocks;
    S.constructs.swap(m.constructs);
    S.block_ends.swap(m.block_ends);
    S.main_blocks = OpenBlocks{};
}

// At the end of a source whose last procedure is still open: the main
// program's blocks join the procedure's for the end checks (the older ones
// last in each list).
void merge_main_blocks() {
    OpenBlocks& m = S.main_blocks;
    S.need_endif += m.need_endif;
    S.in_for += m.in_for;
    S.in_do += m.in_do;
    S.in_repeat += m.in_repeat;
    S.in_switch += m.in_switch;
    ForEntry** f = &S.fors;
    while (*f) f = &(*f)->next;
    *f = m.fors;
    BlockEntry** b = &S.blocks;
    while (*b) b = &(*b)->next;
    *b = m.blocks;
    m = OpenBlocks{};
}

// Opens an included file; 1 when it cannot be opened. Reading moves into
// it once the Include line is done, so the rest of that line still belongs
// to the including file (its errors name that file and line).
int do_include(const std::string& name) {
    FILE* f = std::fopen(name.c_str(), "r");
    if (!f) return 1;
    S.pending_includes.push_back({f, name});
    return 0;
}

// Makes the files opened by the Include statements of the line just done the
// ones lines are read from: the first named is read first, then the next,
// then the including file goes on after its Include line. Each included
// file's lines are numbered from 0.
void start_pending_includes() {
    std::vector<std::pair<FILE*, std::string>> pending;
    pending.swap(S.pending_includes);
    int resume_line = S.linecnt - 1;  // the Include line; its file goes on after it
    for (size_t k = pending.size(); k-- > 0;) {
        IncludeEntry* inc = new_node<IncludeEntry>();
        char* saved = inc ? tr_strdup(S.cur_name.c_str()) : nullptr;
        if (!inc || !saved) {
            tr_release(inc);
            std::fclose(pending[k].first);
            continue;
        }
        inc->fp = S.src;
        inc->line = resume_line;
        inc->name = saved;
        inc->next = S.includes;
        S.includes = inc;
        S.src = pending[k].first;
        S.cur_name = pending[k].second;
        S.linecnt = 0;
        resume_line = -1;  // a file read after another included one starts at 0
    }
}

// Closes the included file and goes back to the including one, whose next
// line carries the number after the Include line.
void pop_include() {
    IncludeEntry* inc = S.includes;
    if (!inc) return;
    std::fclose(S.src);
    S.src = inc->fp;
    S.linecnt = inc->line + 1;
    S.cur_name = inc->name;
    S.includes = inc->next;
    tr_release(inc->name);
    tr_release(inc);
}

// Adds an array with its number and its last dimension's index.
void add_array(const std::string& name, int kind, int number, int last_dim, const std::vector<long>& tops) {
    ArrayEntry* a = new_node<ArrayEntry>();
    if (!a) return;
    a->name = tr_strdup(name.c_str());
    if (!a->name) { tr_release(a); return; }
    a->kind = kind;
    a->number = number;
    a->last_dim = last_dim;
    for (int d = 0; d < kMaxArrayDims; d++) a->top[d] = d < static_cast<int>(tops.size()) ? tops[d] : -1;
    a->next = S.arrays;
    S.arrays = a;
}

// The array's number + 1 when one of this name and kind exists (it becomes
// current), else 0.
int find_array(const std::string& name, int kind) {
    for (ArrayEntry* a = S.arrays; a; a = a->next) {
        if (a->kind == kind && strcasecmp(a->name, name.c_str()) == 0) {
            S.cur_array = a;
            return a->number + 1;
        }
    }
    return 0;
}

// Records a user procedure with its parameter kinds and where it was met.
UserProc* add_user_proc(const std::string& name, int kind, ProcOrigin origin, const char* params) {
    UserProc* p = new_node<UserProc>();
    if (!p) return nullptr;
    p->name = tr_strdup(name.c_str());
    if (!p->name) { tr_release(p); return nullptr; }
    p->kind = kind;
    p->declared = origin == ProcOrigin::declaration;
    std::strncpy(p->params, params, sizeof(p->params) - 1);
    p->file = where_file();
    p->line = S.linecnt;
    p->next = S.procs;
    S.procs = p;
    return p;
}

// 1 when a procedure of this name and kind is recorded (it becomes current).
int find_user_proc(const std::string& name, int kind) {
    for (UserProc* p = S.procs; p; p = p->next) {
        if (p->kind == kind && strcasecmp(p->name, name.c_str()) == 0) {
            S.cur_proc = p;
            return 1;
        }
    }
    return 0;
}

// Adds a Gobal variable.
void add_gobal(const std::string& name, int kind) { add_var(&S.gobals, name, kind, VarRole::plain); }

// -1 for a system variable, 1 for a Gobal variable, 2 for one of the
// current scope, 0 otherwise.
int find_variable(const std::string& name, int kind) {
    if (is_system_variable(name, kind)) return -1;
    if (find_in(S.gobals, name, kind)) return 1;
    if (find_in(S.scope.vars, name, kind)) return 2;
    return 0;
}

// Adds the variable to the current scope unless it is known already.
void fadd_variable(const std::string& name, int kind) {
    if (find_variable(name, kind) != 0) return;
    add_var(&S.scope.vars, name, kind, VarRole::plain);
}

// Registers a procedure parameter in the current scope.
void add_param_variable(const std::string& name, int kind) {
    add_var(&S.scope.vars, name, kind, VarRole::param);
}

// Sets the main program's scope aside and starts an empty one.
void push_locals() {
    if (S.main_scope_aside) return;
    S.main_scope = S.scope;
    S.scope = Scope{};
    S.main_scope_aside = true;
}

// Frees the procedure's scope and takes the main program's back.
void pop_locals() {
    if (!S.main_scope_aside) return;
    free_vars(S.scope.vars);
    free_name_refs(S.scope.labels);
    free_name_refs(S.scope.jumps);
    S.scope = S.main_scope;
    S.main_scope = Scope{};
    S.main_scope_aside = false;
}

// Appends the release of every string variable of the list to the line.
void str_free_locals(Var* list) {
    for (Var* v = list; v; v = v->next) {
        if (v->kind != kKindString) continue;
        S.new_line += " str_free((char **)&s_";
        S.new_line += v->name;
        S.new_line += ");\n";
    }
}

// Adds a name with where it was met to the front of a list.
void add_name_ref(NameRef** list, const std::string& name) {
    NameRef* r = new_node<NameRef>();
    if (!r) return;
    r->name = tr_strdup(name.c_str());
    if (!r->name) { tr_release(r); return; }
    r->file = where_file();
    r->line = S.linecnt;
    r->next = *list;
    *list = r;
}

// Finds a name in a list (letter case ignored).
NameRef* find_name_ref(NameRef* list, const std::string& name) {
    for (NameRef* r = list; r; r = r->next)
        if (strcasecmp(r->name, name.c_str()) == 0) return r;
    return nullptr;
}

// Frees a variable list.
void free_vars(Var* v) {
    free_list(v, [](Var* e) { tr_release(e->name); });
}

// Frees a list of names.
void free_name_refs(NameRef* r) {
    free_list(r, [](NameRef* e) {
        tr_release(e->name);
        tr_release(e->file);
    });
}

// Frees a list of code lines.
static void free_code(CodeLine* c) {
    free_list(c, [](CodeLine* e) { tr_release(e->text); });
}

// Frees every list of the run.
void free_all_lists() {
    pop_locals();
    free_vars(S.scope.vars);
    free_name_refs(S.scope.labels);
    free_name_refs(S.scope.jumps);
    S.scope = Scope{};
    free_list(S.structs, [](StructDef* s) {
        free_list(s->elems, [](StructElem* e) { tr_release(e->name); });
        tr_release(s->name);
    });
    free_code(S.main_head);
    free_code(S.proc_head);
    S.main_head = S.main_tail = S.proc_head = S.proc_tail = S.proc_entry_line = nullptr;
    free_vars(S.gobals);
    S.gobals = nullptr;
    free_list(S.defines, [](Define* d) {
        tr_release(d->name);
        tr_release(d->text);
    });
    free_list(S.procs, [](UserProc* p) {
        tr_release(p->name);
        tr_release(p->file);
    });
    free_list(S.arrays, [](ArrayEntry* a) { tr_release(a->name); });
    tr_release(S.data);
    S.data = nullptr;
    free_list(S.data_labels, [](DataLabel* d) { tr_release(d->name); });
    free_name_refs(S.restores);
    S.restores = nullptr;
    for (auto& pending : S.pending_includes) std::fclose(pending.first);
    S.pending_includes.clear();
    // Each include entry holds the file that was being read before it.
    free_list(S.includes, [](IncludeEntry* inc) {
        if (S.src) std::fclose(S.src);
        S.src = inc->fp;
        tr_release(inc->name);
    });
    free_fors(S.fors);
    free_blocks(S.blocks);
    free_fors(S.main_blocks.fors);
    free_blocks(S.main_blocks.blocks);
    S.main_blocks = OpenBlocks{};
    free_list(S.externs, [](ExternCmd* e) {
        tr_release(e->name);
        tr_release(e->sig);
    });
}

}  // namespace qel2c
