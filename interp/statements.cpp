// The statement compiler: one statement from the line position into p-code.
// A statement is a comment, a declaration, a limit word, a keyword statement,
// a command or procedure call, a label definition or an assignment. This file
// also holds the control-flow keywords (If, For, Do, Repeat, jumps and
// handlers), Switch blocks and procedure definitions.
#include <strings.h>

#include <cstring>

#include "interp/compiler.h"
#include "interp/compiler_internal.h"
#include "interp/ctables.h"
#include "interp/driver.h"
#include "interp/pcode.h"
#include "runtime/core/tables.h"

namespace {

// The local counters of the main program while a procedure is being defined.
int32_t saved_local_strings = 0;
int32_t saved_local_numerics = 0;

// The compile-time limit a SETMAX word sets, or none.
int32_t* limit_word(const char* word) {
    switch (find_setmax_word(word)) {
        case kSetMaxSam: return &total_sam;
        case kSetMaxMod: return &total_mod;
        case kSetMaxSprite: return &total_sprites;
        case kSetMaxBank: return &max_mem_bank;
        case kSetMaxAnim: return &total_anim;
        case kSetMaxObject: return &total_object;
        default: return nullptr;
    }
}

// Append the scope digit and slot of the last variable.
int put_scope_slot(uint8_t global, int32_t slot) {
    QEL_TRY(put_digit(global));
    return put_num(static_cast<uint32_t>(slot));
}

// A label name: found in the current scope or created as used; its id.
int take_label(int32_t* id) {
    skip_blanks();
    if (!is_word_start(peek())) return ceSyntax;
    read_word();
    if (find_label(word_buf) == 0 && !create_label(word_buf, 0)) return ceOutOfMemory;
    *id = current_label->id;
    return 0;
}

// Goto, Gosub, and the handlers that jump or call: the opcode, then the label id.
int compile_jump(const char* opcode) {
    int32_t id = 0;
    QEL_TRY(take_label(&id));
    for (const char* p = opcode; *p; ++p) QEL_TRY(put(*p));
    return put_num(static_cast<uint32_t>(id));
}

// If: the conditions joined by Or and And, then 'q' and the If record.
int compile_if() {
    QEL_TRY(put('I'));
    int link = 0;
    do {
        skip_blanks();
        const int type = guess_type(false);
        QEL_TRY(compile_typed_expr(type, kCtxFree, 1));
        int code = cmp_code;
        QEL_TRY(put('F'));
        if (type == kTypeString && code != 1 && code != 6) return ceSyntax;
        QEL_TRY(compile_typed_expr(type, kCtxFree, 2));
        link = cmp_code;
        if (code < 1 || code > 6) code = 1;
        QEL_TRY(put(type == kTypeString ? 'E' : 'e'));
        QEL_TRY(put_digit(code));
        QEL_TRY(put_digit(link));
    } while (link == 1 || link == 2);
    QEL_TRY(put('q'));
    return push_if(link == 3 ? 1 : 0) ? ceOutOfMemory : 0;
}

// Close the If on top of the stack: a 'Q' for each lone Else branch that
// ends with it, then its own 'Q'.
int close_top_if() {
    for (int32_t k = 0; k < if_stack->shared_ends; ++k) QEL_TRY(put('Q'));
    QEL_TRY(put('Q'));
    pop_if();
    return 0;
}

// EndIf closes the block If on top of the If stack.
int compile_endif() {
    if (!if_stack || if_stack->one_line) return ceEndifWithoutIf;
    QEL_TRY(close_top_if());
    one_line_if_closed = true;
    return 0;
}

// Else closes the branch before it and opens its own.
int compile_else() {
    // Only a one-line If that the driver closed at the start of this line
    // keeps the Else; after an EndIf the Else closes the block around it.
    const bool closed_by_driver = one_line_if_closed && one_line_if_closed_by_driver;
    if (!closed_by_driver && if_stack) {
        QEL_TRY(close_top_if());
        one_line_if_closed = true;
    }
    if (!one_line_if_closed) return ceElseWithoutIf;
    QEL_TRY(put('w'));
    skip_blanks();
    if (!at_statement_end()) return push_if(1) ? ceOutOfMemory : 0;
    // An Else alone on the line after a one-line If belongs to the block
    // around it; with no block around it, it opens its own, so its branch
    // always ends at an EndIf and never runs to the end of the program.
    if (!closed_by_driver || !if_stack) return push_if(0) ? ceOutOfMemory : 0;
    // Its branch ends where the block around it ends; that block then closes
    // the branch with a 'Q' of its own, so the engine's scans, which count
    // 'I' against 'Q', still find the block's end when its condition fails.
    ++if_stack->shared_ends;
    return 0;
}

// For var = start To limit [Step step].
int compile_for() {
    skip_blanks();
    if (!is_word_start(peek())) return ceSyntax;
    const int cls = classify_word();
    if (cls != wcVariable && cls != wcNew) return ceSyntax;
    const uint8_t type = cur_type;
    if (type == kTypeString) return ceSyntax;
    skip_suffix();
    if (cls == wcNew && !declare_variable(word_buf, type, 0)) return ceOutOfMemory;
    const int32_t slot = last_var_slot;
    const uint8_t global = last_var_global;
    ForRecord* f = create_for(slot, word_buf, global, type);
    if (!f) return ceOutOfMemory;
    skip_blanks();
    if (peek() != '=') return ceSyntax;
    ++line_pos;
    const int mode = type == kTypeReal ? 1 : 0;
    QEL_TRY(compile_num_expr(kCtxFree, false, 0, 1, false, mode));
    QEL_TRY(put('s'));
    QEL_TRY(put_scope_slot(global, slot));
    QEL_TRY(put_op_num('H', static_cast<uint32_t>(f->id)));
    f->top_address = pcode_len;
    QEL_TRY(compile_num_expr(kCtxFree, false, 0, 2, false, mode));
    QEL_TRY(put_op_num('h', static_cast<uint32_t>(f->id)));
    QEL_TRY(put_scope_slot(global, slot));
    if (step_found)
        QEL_TRY(compile_num_expr(kCtxFree, false, 0, 0, false, mode));
    else
        QEL_TRY(put_op_num('n', 1));
    QEL_TRY(put_op_num('X', static_cast<uint32_t>(f->id)));
    return put_scope_slot(global, slot);
}

// Next [name [, name ...]] closes the innermost open For loops.
int compile_next() {
    skip_blanks();
    if (at_statement_end()) {
        ForRecord* f = innermost_open_for();
        if (!f) return ceNextWithoutFor;
        QEL_TRY(put_op_num('x', static_cast<uint32_t>(f->id)));
        f->exit_address = pcode_len;
        return 0;
    }
    for (;;) {
        ForRecord* f = innermost_open_for();
        if (!f) return ceNextWithoutFor;
        skip_blanks();
        if (!is_word_start(peek())) return ceSyntax;
        read_word();
        const uint8_t type = suffix_type();
        skip_suffix();
        if (strcasecmp(word_buf, f->var_name) != 0 || type != f->var_type) return ceNextWithoutFor;
        QEL_TRY(put_op_num('x', static_cast<uint32_t>(f->id)));
        f->exit_address = pcode_len;
        skip_blanks();
        if (peek() != ',') return 0;
        ++line_pos;
    }
}

// Until [(] left comparison right [)] closes the innermost open Repeat.
int compile_until() {
    RepeatRecord* r = innermost_open_repeat();
    if (!r) return ceUntilWithoutRepeat;
    skip_blanks();
    const bool bracket = peek() == '(';
    if (bracket) ++line_pos;
    const int context = bracket ? kCtxBracket : kCtxFree;
    const int type = guess_type(false);
    QEL_TRY(compile_typed_expr(type, context, 1));
    int code = cmp_code;
    QEL_TRY(put2('l', '2'));
    QEL_TRY(put_num(static_cast<uint32_t>(r->id)));
    if (type == kTypeString && code != 1 && code != 6) return ceSyntax;
    QEL_TRY(compile_typed_expr(type, context, 2));
    const int link = cmp_code;
    if (bracket) {
        skip_blanks();
        if (peek() != ')') return ceMissingBracket;
        ++line_pos;
    }
    if (link == 1 || link == 2) return ceSyntax;
    if (code < 1 || code > 6) code = 1;
    QEL_TRY(put2('l', type == kTypeString ? '3' : '4'));
    QEL_TRY(put_digit(code));
    QEL_TRY(put_num(static_cast<uint32_t>(r->id)));
    r->exit_address = pcode_len;
    return 0;
}

// The leave opcode 'K' X and a loop id.
int put_leave(char which, int32_t id) {
    QEL_TRY(put2('K', which));
    return put_num(static_cast<uint32_t>(id));
}

// The open Switch on top of the case stack, or none.
SwitchRecord* open_case_switch() {
    SwitchRecord* s = case_top();
    return (s && !s->closed) ? s : nullptr;
}

// Switch expression: its value kept by the Switch record.
int compile_switch() {
    skip_blanks();
    if (at_statement_end()) return ceMissingParam;
    const int type = guess_type(false);
    SwitchRecord* s = create_switch(static_cast<int16_t>(type));
    if (!s) return ceOutOfMemory;
    QEL_TRY(compile_typed_expr(type, kCtxFree, 0));
    QEL_TRY(put2('Z', '1' + type));
    QEL_TRY(put_num(static_cast<uint32_t>(s->id)));
    return push_case(s->id) ? ceOutOfMemory : 0;
}

// Case expression: a test against the Switch's value.
int compile_case() {
    SwitchRecord* s = open_case_switch();
    if (!s) return ceNotInSwitch;
    QEL_TRY(put2('Z', 's'));
    skip_blanks();
    if (at_statement_end()) return ceMissingParam;
    const int type = guess_type(false);
    if ((type == kTypeString) != (s->type == kTypeString)) return ceTypeMismatch;
    s->in_case = 1;
    QEL_TRY(compile_typed_expr(s->type, kCtxFree, 0));
    QEL_TRY(put2('Z', 'a' + s->type));
    return put_num(static_cast<uint32_t>(s->id));
}

// EndCase, PopCase, DefaultCase and EndSwitch.
int compile_case_end(int keyword) {
    SwitchRecord* s = open_case_switch();
    if (!s) return ceNotInSwitch;
    switch (keyword) {
        case kwEndCase:
            QEL_TRY(put2('Z', 'x'));
            s->in_case = 0;
            break;
        case kwPopCase:
            QEL_TRY(put2('Z', 'z'));
            break;
        case kwDefaultCase:
            QEL_TRY(put2('Z', 's'));
            QEL_TRY(put2('Z', 'v'));
            s->in_case = 1;
            break;
        default:  // EndSwitch
            s->end_address = pcode_len;
            s->closed = 1;
            pop_case();
            return 0;
    }
    return put_num(static_cast<uint32_t>(s->id));
}

// Procedure name [params]: the start of a procedure definition.
int compile_procedure() {
    if (current_proc) return ceInProc;
    skip_blanks();
    if (!is_word_start(peek())) return ceSyntax;
    const int cls = classify_word();
    if (cls == wcKeyword || cls == wcCommand) return ceSyntax;
    const uint8_t type = cur_type;
    skip_suffix();
    Procedure* p = nullptr;
    if (cls == wcProcedure) {
        p = found_proc;
        if (!p->undefined) return ceProcDefined;
    } else {
        p = create_procedure(word_buf, type, 1, line_counter, stmt_offset);
        if (!p) return ceOutOfMemory;
    }
    const bool called_before = cls == wcProcedure;
    QEL_TRY(put2('y', '0'));
    QEL_TRY(put_num(static_cast<uint32_t>(p->id)));
    p->body_address = pcode_len;

    const int recorded = static_cast<int>(std::strlen(p->param_types));
    int n = 0;
    skip_blanks();
    if (peek() == '[') {
        ++line_pos;
        skip_blanks();
        if (peek() == ']') {
            ++line_pos;
        } else {
            for (;;) {
                skip_blanks();
                if (!is_word_start(peek())) return ceSyntax;
                read_word();
                const uint8_t t = suffix_type();
                skip_suffix();
                if (n == kMaxProcParams) return ceTooManyParams;
                if (called_before) {
                    if (n >= recorded) return ceMissingParam;
                    if (p->param_types[n] != '0' + t) return ceParamMismatch;
                } else {
                    p->param_types[n] = static_cast<char>('0' + t);
                    p->param_types[n + 1] = '\0';
                }
                if (set_param_name(n, word_buf, t)) return ceOutOfMemory;
                ++n;
                skip_blanks();
                if (peek() == ',') {
                    ++line_pos;
                    continue;
                }
                if (peek() != ']') return ceSyntax;
                ++line_pos;
                break;
            }
        }
    }
    if (called_before && n < recorded) return ceMissingParam;

    saved_local_strings = local_string_count;
    saved_local_numerics = local_numeric_count;
    local_string_count = 0;
    local_numeric_count = 0;
    current_proc = p;
    p->undefined = 0;
    p->line = line_counter;
    p->offset = stmt_offset;
    current_scope = p->id;
    for (int k = 0; k < n; ++k)
        if (!declare_variable(param_names[k].name, param_names[k].type, 0)) return ceOutOfMemory;
    clear_param_names();
    return 0;
}

// EndProc and PopProc, with an optional return value.
int compile_proc_end(bool endproc) {
    Procedure* p = current_proc;
    if (!p) return ceNotInProc;
    skip_blanks();
    const bool value = !at_statement_end();
    if (value) QEL_TRY(compile_typed_expr(p->type, kCtxFree, 0));
    QEL_TRY(put2('y', endproc ? '2' : '1'));
    QEL_TRY(put(value ? '1' : '0'));
    if (!endproc) return 0;
    p->end_address = pcode_len;
    p->local_strings = local_string_count;
    p->local_numerics = local_numeric_count;
    local_string_count = saved_local_strings;
    local_numeric_count = saved_local_numerics;
    current_scope = 0;
    current_proc = nullptr;
    return 0;
}

// A statement that starts with a variable or a new name: a label, an
// assignment, an element assignment or the call of a procedure not yet defined.
int compile_name_statement(int cls) {
    char name[kWordMax + 1];
    std::strcpy(name, word_buf);
    const uint8_t type = cur_type;
    if (peek() == ':') {
        // A label: the driver gives the statement after it an offset of its own.
        const int found = find_label(name);
        if (found == 1) return ceLabelUsed;
        if (found == 0 && !create_label(name, 1)) return ceOutOfMemory;
        current_label->defined = 1;
        current_label->address = pcode_len;
        return 0;
    }
    if (peek() == '.') return ceStructNotDefined;
    skip_suffix();
    skip_blanks();
    const unsigned char c = peek();
    if (cls == wcNew && c != '=' && c != '(') return compile_proc_call(name, false, type, 0, true);
    if (cls == wcNew && !declare_variable(name, type, 0)) return ceOutOfMemory;
    if (is_system_variable(name, type)) return c == '=' ? ceSetSysVar : ceSyntax;
    if (c == '=') {
        const int32_t slot = last_var_slot;
        const uint8_t global = last_var_global;
        ++line_pos;
        QEL_TRY(compile_typed_expr(type, kCtxFree, 0));
        QEL_TRY(put(type == kTypeString ? 'S' : 's'));
        return put_scope_slot(global, slot);
    }
    if (c == '(') {
        Array* a = find_or_create_array(name, type);
        if (!a) return ceOutOfMemory;
        QEL_TRY(compile_array_indexes(a));
        QEL_TRY(put('('));
        skip_blanks();
        if (peek() != '=') return ceSyntax;
        ++line_pos;
        QEL_TRY(compile_typed_expr(type, kCtxFree, 0));
        QEL_TRY(put2('M', type == kTypeString ? '5' : '4'));
        return put_num(static_cast<uint32_t>(a->id));
    }
    return ceSyntax;
}

}  // namespace

// Compile a keyword statement.
int compile_keyword(int keyword) {
    switch (keyword) {
        case kwPrint: return compile_print(false);
        case kwLprint: return compile_print(true);
        case kwIf: return compile_if();
        case kwEndIf: return compile_endif();
        case kwElse: return compile_else();
        case kwRem:
        case kwStruct:
        case kwGlobalStruct:
        case kwCadd:
            line_pos += static_cast<int32_t>(std::strlen(line_buf + line_pos));
            return 0;
        case kwFor: return compile_for();
        case kwNext: return compile_next();
        case kwPopFor: {
            ForRecord* f = innermost_open_for();
            return f ? put_leave('3', f->id) : cePopForNotInFor;
        }
        case kwDo: return create_do() ? 0 : ceOutOfMemory;
        case kwLoop: {
            DoRecord* d = innermost_open_do();
            if (!d) return ceLoopWithoutDo;
            QEL_TRY(put_leave('2', d->id));
            d->exit_address = pcode_len;
            return 0;
        }
        case kwPopLoop: {
            DoRecord* d = innermost_open_do();
            return d ? put_leave('4', d->id) : cePopLoopNotInDo;
        }
        case kwRepeat: return create_repeat() ? 0 : ceOutOfMemory;
        case kwUntil: return compile_until();
        case kwPopRepeat: {
            RepeatRecord* r = innermost_open_repeat();
            return r ? put_leave('1', r->id) : cePopRepeatNotInRepeat;
        }
        case kwGoto: return compile_jump("G");
        case kwGosub: return compile_jump("g");
        case kwReturn: return put('R');
        case kwPop: return put('r');
        case kwEnd:
        case kwStop: return put2('o', '1');
        case kwClear: return put2('o', '2');
        case kwRun: return put2('o', '3');
        case kwOnErrorGoto: return compile_jump("j1G");
        case kwOnErrorGosub: return compile_jump("j1g");
        case kwOnErrorContinue: return put2('j', '1') ? ceOutOfMemory : put('c');
        case kwOnBreakGoto: return compile_jump("j2G");
        case kwOnBreakGosub: return compile_jump("j2g");
        case kwInput: return compile_input();
        case kwDefine: return compile_define(false);
        case kwDefFn: return compile_define(true);
        case kwInclude: return compile_include();
        case kwData: return compile_data();
        case kwRead: return compile_read();
        case kwRestore: return compile_jump("Dd");
        case kwDim: return compile_dim();
        case kwGobal: return compile_gobal();
        case kwProcedure: return compile_procedure();
        case kwEndProc: return compile_proc_end(true);
        case kwPopProc: return compile_proc_end(false);
        case kwSwitch: return compile_switch();
        case kwCase: return compile_case();
        case kwEndCase:
        case kwPopCase:
        case kwDefaultCase:
        case kwEndSwitch: return compile_case_end(keyword);
        case kwPolygon: return compile_polygon(false);
        case kwPolyline: return compile_polygon(true);
        default: return ceSyntax;
    }
}

// Compile one statement from the line position.
int compile_statement() {
    skip_blanks();
    const unsigned char c = peek();
    if (c == '\'') {
        line_pos += static_cast<int32_t>(std::strlen(line_buf + line_pos));
        return 0;
    }
    if (c == '\0' || c == ':') return 0;
    if (is_type_marker(c) && is_blank(peek(1))) {
        ++line_pos;
        return compile_declaration(c == static_cast<unsigned char>(kRealMarker) ? kTypeReal : kTypeInt);
    }
    if (!is_word_start(c)) return ceSyntax;
    const int cls = classify_word();
    if (strcasecmp(word_buf, "String") == 0 && peek() != '$') return compile_declaration(kTypeString);
    if (int32_t* limit = limit_word(word_buf)) {
        skip_blanks();
        if (peek() != '$' && !is_digit(peek())) return ceNumberRequired;
        *limit = static_cast<int32_t>(read_number());
        return 0;
    }
    const bool case_word = cls == wcKeyword && (cur_id == kwCase || cur_id == kwDefaultCase || cur_id == kwEndSwitch);
    if (!case_word && !in_case_ok()) return ceOutOfCase;

    switch (cls) {
        case wcKeyword: {
            const int keyword = cur_id;
            if (keyword != kwElse) one_line_if_closed = false;
            const int err = compile_keyword(keyword);
            if (keyword != kwIf && keyword != kwEndIf) one_line_if_closed = false;
            if (err) return err;
            // The rest of an If or Else statement is a statement of its own.
            if (keyword == kwIf || keyword == kwElse) return compile_statement();
            if (keyword >= kwFor && keyword != kwInclude) {
                skip_blanks();
                if (!at_statement_end()) return ceSyntax;
            }
            return 0;
        }
        case wcCommand:
            return compile_command_call(9, 0);
        case wcProcedure:
            return compile_proc_call(word_buf, true, found_proc->type, 0, true);
        default:
            return compile_name_statement(cls);
    }
}

// The statements of the line from the position, separated by ':'.
int compile_statements() {
    for (;;) {
        QEL_TRY(compile_statement());
        skip_blanks();
        const unsigned char c = peek();
        if (c == '\0') return 0;
        if (c != ':') return ceSyntax;
        ++line_pos;
        ++stmt_offset;
        if (emit_byte(op_stmt) || emit_number(static_cast<uint32_t>(stmt_offset))) return ceOutOfMemory;
    }
}
