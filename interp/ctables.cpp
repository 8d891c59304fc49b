// The compile-time tables: procedures, variables, arrays, labels, string
// literals, the open blocks and the parameter-name slots. The compiler
// creates and finds records here; the driver asks for blocks left open and
// frees everything after the run, and the engine reads the records' addresses
// and run-time fields by id.
#include "interp/ctables.h"

#include <strings.h>

#include <cstring>

#include "interp/compiler.h"
#include "interp/compiler_internal.h"
#include "interp/driver.h"
#include "interp/pcode.h"
#include "runtime/core/alloc.h"
#include "runtime/core/counted_list.h"
#include "runtime/core/tables.h"

Procedure* procedures = nullptr;
Procedure* current_proc = nullptr;
int32_t current_scope = 0;
Variable* variables = nullptr;
int32_t global_string_count = 0, global_numeric_count = 0;
int32_t local_string_count = 0, local_numeric_count = 0;
Array* arrays = nullptr;
Label* labels = nullptr;
int32_t label_count = 0;
Literal* literals = nullptr;
IfRecord* if_stack = nullptr;
ForRecord* for_list = nullptr;
DoRecord* do_list = nullptr;
RepeatRecord* repeat_list = nullptr;
SwitchRecord* switch_list = nullptr;
CaseEntry* case_stack = nullptr;
ParamName param_names[10] = {};

int32_t sysvar_index = 0;
int32_t sysvar_param_str = 0;
int32_t data_start = -1;

int32_t next_procedure_id = 1;
int32_t array_count = 0;
int32_t literal_count = 0;
int32_t for_count = 0, do_count = 0, repeat_count = 0, switch_count = 0;

Procedure* found_proc = nullptr;
int32_t last_var_slot = 0;
uint8_t last_var_global = 0;
Array* current_array = nullptr;
Label* current_label = nullptr;
int32_t current_literal = 0;

namespace {

// A zeroed counted record of type T; nullptr when memory runs out.
template <typename T>
T* new_record() {
    return static_cast<T*>(qcalloc(1, sizeof(T)));
}

// True when the two names are equal without regard to letter case.
bool same_name(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The record of a list with that id.
template <typename T>
T* find_by_id(T* head, int32_t id) {
    for (T* r = head; r; r = r->link)
        if (r->id == id) return r;
    return nullptr;
}

// The newest record of a list whose block has no exit address yet.
template <typename T>
T* innermost_open(T* head) {
    for (T* r = head; r; r = r->link)
        if (r->exit_address == 0) return r;
    return nullptr;
}

// A new loop record at the front of its list: the current position, the
// next id, and the current p-code position as the loop's top.
template <typename T>
T* create_loop(T*& list, int32_t& count) {
    auto* r = new_record<T>();
    if (!r) return nullptr;
    r->line = line_counter;
    r->offset = stmt_offset;
    r->id = count++;
    r->top_address = pcode_len;
    r->link = list;
    list = r;
    return r;
}

// Where a block left open stands, when there is one.
template <typename T>
bool block_at(const T* r, OpenBlockAt* at) {
    if (!r) return false;
    *at = {r->line, r->offset, nullptr};
    return true;
}

}  // namespace

// ---------------------------------------------------------------- procedures

// A new procedure record with the next id.
Procedure* create_procedure(const char* name, uint8_t type, uint8_t undefined, int32_t line, int32_t offset) {
    auto* p = new_record<Procedure>();
    if (!p) return nullptr;
    p->name = qstrdup(name);
    if (!p->name) {
        qfree(p);
        return nullptr;
    }
    p->undefined = undefined;
    p->line = line;
    p->offset = offset;
    p->type = type;
    p->id = next_procedure_id++;
    p->link = procedures;
    procedures = p;
    return p;
}

// The procedure of that name and result type.
Procedure* find_procedure(const char* name, uint8_t type) {
    for (Procedure* p = procedures; p; p = p->link) {
        if (p->type == type && same_name(p->name, name)) {
            found_proc = p;
            return p;
        }
    }
    return nullptr;
}

// The procedure with that id.
Procedure* find_procedure_by_id(int32_t id) { return find_by_id(procedures, id); }

// Free every procedure and start the ids again at 1.
void free_procedures() {
    free_list(procedures, [](Procedure* p) { qfree(p->name); });
    current_proc = nullptr;
    found_proc = nullptr;
    next_procedure_id = 1;
    current_scope = 0;
}

// ----------------------------------------------------------------- variables

// Declare a variable in the current scope with the next slot of its kind.
Variable* declare_variable(const char* name, uint8_t type, uint8_t global) {
    auto* v = new_record<Variable>();
    if (!v) return nullptr;
    v->name = qstrdup(name);
    if (!v->name) {
        qfree(v);
        return nullptr;
    }
    const bool text = type == kTypeString;
    int32_t* counter = global ? (text ? &global_string_count : &global_numeric_count)
                              : (text ? &local_string_count : &local_numeric_count);
    v->slot = (*counter)++;
    v->type = type;
    v->global = global;
    v->scope = current_scope;
    v->link = variables;
    variables = v;
    last_var_slot = v->slot;
    last_var_global = global;
    return v;
}

// The newest variable of that name and type visible in the current scope.
Variable* find_variable(const char* name, uint8_t type) {
    for (Variable* v = variables; v; v = v->link) {
        if (v->type == type && (v->global || v->scope == current_scope) && same_name(v->name, name)) {
            last_var_slot = v->slot;
            last_var_global = v->global;
            return v;
        }
    }
    return nullptr;
}

// True for a system variable's name and type.
bool is_system_variable(const char* name, uint8_t type) {
    for (const SysVariable& s : sysvariables)
        if (s.type == type && same_name(s.name, name)) return true;
    return false;
}

// Register the system variables as the first globals.
int register_sysvariables() {
    // Registered in the main program's scope as globals, in table order, so
    // Err_No takes the first global numeric slot and Param$ the first string one.
    bool first_numeric = true;
    for (const SysVariable& s : sysvariables) {
        Variable* v = declare_variable(s.name, static_cast<uint8_t>(s.type), 1);
        if (!v) return 1;
        if (s.type == kTypeString) {
            sysvar_param_str = v->slot;
        } else if (first_numeric) {
            sysvar_index = v->slot;
            first_numeric = false;
        }
    }
    return 0;
}

// -------------------------------------------------------------------- arrays

// The array of that name and type, made when there is none.
Array* find_or_create_array(const char* name, uint8_t type) {
    for (Array* a = arrays; a; a = a->link) {
        if (a->type == type && same_name(a->name, name)) {
            current_array = a;
            return a;
        }
    }
    auto* a = new_record<Array>();
    if (!a) return nullptr;
    a->name = qstrdup(name);
    if (!a->name) {
        qfree(a);
        return nullptr;
    }
    a->type = type;
    a->id = array_count++;
    a->link = arrays;
    arrays = a;
    current_array = a;
    return a;
}

// The array with that id.
Array* find_array_by_id(int32_t id) { return find_by_id(arrays, id); }

// Free every array with its elements.
void free_arrays() {
    free_list(arrays, [](Array* a) {
        if (a->texts) {
            // Elements past the count are never written, so they hold nothing.
            for (int32_t i = 0; i < a->count; ++i) qfree(a->texts[i]);
            qfree(a->texts);
        }
        qfree(a->ints);
        qfree(a->name);
    });
    current_array = nullptr;
    array_count = 0;
}

// Free the variables, the arrays and the structures.
void free_variables() {
    free_list(variables, [](Variable* v) { qfree(v->name); });
    global_string_count = global_numeric_count = 0;
    local_string_count = local_numeric_count = 0;
    free_arrays();
    free_structures();
}

// -------------------------------------------------------------------- labels

// Look a label up in the current scope.
int find_label(const char* name) {
    for (Label* l = labels; l; l = l->link) {
        if (l->scope == current_scope && same_name(l->name, name)) {
            current_label = l;
            return l->defined ? 1 : 2;
        }
    }
    return 0;
}

// A new label in the current scope.
Label* create_label(const char* name, uint8_t defined) {
    auto* l = new_record<Label>();
    if (!l) return nullptr;
    l->name = qstrdup(name);
    if (!l->name) {
        qfree(l);
        return nullptr;
    }
    l->scope = current_scope;
    l->id = label_count++;
    l->defined = defined;
    l->line = line_counter;
    l->offset = stmt_offset;
    l->link = labels;
    labels = l;
    current_label = l;
    return l;
}

// The newest label that was used but never defined.
bool undefined_label(OpenBlockAt* at) {
    for (Label* l = labels; l; l = l->link) {
        if (!l->defined) {
            *at = {l->line, l->offset, l->name};
            return true;
        }
    }
    return false;
}

// Free every label.
void free_labels() {
    free_list(labels, [](Label* l) { qfree(l->name); });
    current_label = nullptr;
    label_count = 0;
}

// ------------------------------------------------------------------ literals

// Add a string literal with the next number.
int32_t add_literal(const char* text) {
    auto* l = new_record<Literal>();
    if (!l) return -1;
    l->text = qstrdup(text);
    if (!l->text) {
        qfree(l);
        return -1;
    }
    l->number = literal_count++;
    l->link = literals;
    literals = l;
    current_literal = l->number;
    return l->number;
}

// The text of string literal `number`.
const char* find_literal(int32_t number) {
    for (Literal* l = literals; l; l = l->link)
        if (l->number == number) return l->text;
    return nullptr;
}

// Free every string literal.
void free_literals() {
    free_list(literals, [](Literal* l) { qfree(l->text); });
    literal_count = 0;
    current_literal = 0;
}

// ------------------------------------------------------------------ If stack

// Push an If record at the current position.
int push_if(uint8_t one_line) {
    auto* r = new_record<IfRecord>();
    if (!r) return 1;
    r->line = line_counter;
    r->offset = stmt_offset;
    r->one_line = one_line;
    r->link = if_stack;
    if_stack = r;
    return 0;
}

// True when the If on top of the stack is a one-line If.
bool if_top_is_one_line() { return if_stack && if_stack->one_line; }

// Pop the top If record.
void pop_if() {
    if (!if_stack) return;
    IfRecord* next = if_stack->link;
    qfree(if_stack);
    if_stack = next;
}

// The If record still open on top of the stack.
bool open_if(OpenBlockAt* at) { return block_at(if_stack, at); }

// Free the If stack.
void free_if_stack() {
    while (if_stack) pop_if();
}

// ----------------------------------------------------------------------- For

// A new open For record at the current position.
ForRecord* create_for(int32_t slot, const char* name, uint8_t scope_digit, uint8_t type) {
    auto* f = new_record<ForRecord>();
    if (!f) return nullptr;
    f->var_name = qstrdup(name);
    if (!f->var_name) {
        qfree(f);
        return nullptr;
    }
    f->var_slot = slot;
    f->scope_digit = scope_digit;
    f->line = line_counter;
    f->offset = stmt_offset;
    f->state = -1;
    f->id = for_count++;
    f->var_type = type;
    f->link = for_list;
    for_list = f;
    return f;
}

// The newest For that has no Next yet.
ForRecord* innermost_open_for() { return innermost_open(for_list); }

// The For record with that id.
ForRecord* find_for(int32_t id) { return find_by_id(for_list, id); }

// The innermost For left open.
bool open_for(OpenBlockAt* at) { return block_at(innermost_open_for(), at); }

// Free every For record.
void free_for_list() {
    free_list(for_list, [](ForRecord* f) { qfree(f->var_name); });
    for_count = 0;
}

// ------------------------------------------------------------------------ Do

// A new open Do record whose top is the current p-code position.
DoRecord* create_do() { return create_loop(do_list, do_count); }

// The newest Do that has no Loop yet.
DoRecord* innermost_open_do() { return innermost_open(do_list); }

// The Do record with that id.
DoRecord* find_do(int32_t id) { return find_by_id(do_list, id); }

// The innermost Do left open.
bool open_do(OpenBlockAt* at) { return block_at(innermost_open_do(), at); }

// Free every Do record.
void free_do_list() {
    free_list(do_list);
    do_count = 0;
}

// -------------------------------------------------------------------- Repeat

// A new open Repeat record whose top is the current p-code position.
RepeatRecord* create_repeat() { return create_loop(repeat_list, repeat_count); }

// The newest Repeat that has no Until yet.
RepeatRecord* innermost_open_repeat() { return innermost_open(repeat_list); }

// The Repeat record with that id.
RepeatRecord* find_repeat(int32_t id) { return find_by_id(repeat_list, id); }

// The innermost Repeat left open.
bool open_repeat(OpenBlockAt* at) { return block_at(innermost_open_repeat(), at); }

// Free every Repeat record with its run-time text.
void free_repeat_list() {
    free_list(repeat_list, [](RepeatRecord* r) { qfree(r->left_text); });
    repeat_count = 0;
}

// -------------------------------------------------------- Switch, case stack

// A new open Switch record of that type.
SwitchRecord* create_switch(int16_t type) {
    auto* s = new_record<SwitchRecord>();
    if (!s) return nullptr;
    s->line = line_counter;
    s->offset = stmt_offset;
    s->id = switch_count++;
    s->type = type;
    s->link = switch_list;
    switch_list = s;
    return s;
}

// The Switch record with that id.
SwitchRecord* find_switch(int32_t id) { return find_by_id(switch_list, id); }

// The end address of a Switch, or the fallback.
int32_t switch_end_address(int32_t id, int32_t fallback) {
    SwitchRecord* s = find_switch(id);
    return s ? s->end_address : fallback;
}

// The newest Switch without EndSwitch.
bool open_switch(OpenBlockAt* at) {
    for (SwitchRecord* s = switch_list; s; s = s->link) {
        if (!s->closed) {
            *at = {s->line, s->offset, nullptr};
            return true;
        }
    }
    return false;
}

// Free every Switch record with its run-time text.
void free_switch_list() {
    free_list(switch_list, [](SwitchRecord* s) { qfree(s->text); });
    switch_count = 0;
}

// Push a Switch on the case stack.
int push_case(int32_t switch_id) {
    auto* c = new_record<CaseEntry>();
    if (!c) return 1;
    c->switch_id = switch_id;
    c->link = case_stack;
    case_stack = c;
    return 0;
}

// Pop the case stack.
void pop_case() {
    if (!case_stack) return;
    CaseEntry* next = case_stack->link;
    qfree(case_stack);
    case_stack = next;
}

// The Switch on top of the case stack.
SwitchRecord* case_top() { return case_stack ? find_switch(case_stack->switch_id) : nullptr; }

// True unless the innermost open Switch is between its Cases.
bool in_case_ok() {
    SwitchRecord* s = case_top();
    if (!s || s->closed) return true;
    return s->in_case != 0;
}

// Free the case stack.
void free_case_stack() {
    while (case_stack) pop_case();
}

// ---------------------------------------------------- procedure bookkeeping

// The newest procedure that was called but never defined.
bool undefined_procedure(OpenBlockAt* at) {
    for (Procedure* p = procedures; p; p = p->link) {
        if (p->undefined) {
            *at = {p->line, p->offset, nullptr};
            return true;
        }
    }
    return false;
}

// The newest procedure whose EndProc is missing.
bool procedure_without_end(OpenBlockAt* at) {
    for (Procedure* p = procedures; p; p = p->link) {
        if (!p->undefined && p->end_address == 0) {
            *at = {p->line, p->offset, nullptr};
            return true;
        }
    }
    return false;
}

// -------------------------------------------------------- parameter names

// Keep a parameter's name and type until it is declared.
int set_param_name(int slot, const char* name, uint8_t type) {
    if (slot < 0 || slot >= 10) return 1;
    char* copy = qstrdup(name);
    if (!copy) return 1;
    qfree(param_names[slot].name);
    param_names[slot].name = copy;
    param_names[slot].type = type;
    return 0;
}

// Free the parameter names.
void clear_param_names() {
    for (ParamName& p : param_names) {
        qfree(p.name);
        p.name = nullptr;
        p.type = 0;
    }
}

// ------------------------------------------------------------ run-time hooks

void reset_data_start() { data_start = -1; }

// The sound driver's installed flag belongs to the sound group, which
// clears it when a run ends; a compile starts with it clear already.
void mark_sound_not_installed() {}
