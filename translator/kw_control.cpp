// The control-flow statements: If, Else and EndIf; For and Next, Do and
// Loop, Repeat and Until with their Pop forms; Switch and its cases; Goto,
// Gosub and Return; End, Stop, Run and OnErrorContinue. Block counters and
// the For stack follow the blocks these open and close.
#include <cctype>

#include "translator/keywords.h"

namespace qel2c {

namespace {

// An Else with no If open on this line or before it cannot continue one.
bool else_without_if() {
    if (S.prev_line_oneline_if) return false;
    error("Else Without If");
    return true;
}

// True when an expression's text is a plain number.
bool plain_number(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    return true;
}

// Closes the innermost For loop; false when none is open.
bool close_for() {
    if (!S.fors) {
        error("Not in For..Next loop");
        return false;
    }
    cat_for();
    emit(";\n }");
    S.in_for--;
    return true;
}

// Whether a jump to a label comes back (Gosub) or not (Goto).
enum class JumpKind { go_to, go_sub };

// Goto and Gosub: a jump to a label of this procedure or of the main program.
void jump_to_label(JumpKind jump) {
    const bool gosub = jump == JumpKind::go_sub;
    skip_blanks();
    if (!is_name_start(cur())) {
        error("Missing Location");
        return;
    }
    get_word();
    std::string name = S.the_word;
    add_name_ref(&S.scope.jumps, name);
    if (S.win_compat) {
        emit((gosub ? "__asm call _p_" : "__asm jmp _p_") + name);
        return;
    }
    if (!gosub) {
        emit("goto _p_" + name + ";");
        return;
    }
    std::string back = "_r_" + std::to_string(++S.gosub_return_no);
    emit("if(gosub_top<QEL_GOSUB_DEPTH){gosub_ret[gosub_top++]=&&" + back + ";goto _p_" + name +
         ";}error(3);" + back + ":;");
    S.scope.uses_gosub = 1;
}

// PopFor, PopLoop and PopRepeat: a C break out of the innermost loop, which
// `open` says is there.
void leave_loop(int open, const char* not_in) {
    emit(" break;");
    if (open == 0) error(not_in);
}

}  // namespace

// If: the conditions joined by && and ||; true when THEN lets statements follow.
bool kw_if() {
    emit("if(");
    for (;;) {
        S.more_conditions = false;
        S.had_then = false;
        int kind = scan_next();
        int r = kind == kKindString ? get_str({.comparison = true}) : get_int({.condition = Condition::as_written});
        if (r) return false;
        if (S.more_conditions) continue;
        break;
    }
    emit("){");
    if (S.had_then) {
        S.oneline_open++;
        S.oneline_last_if = true;
        return true;
    }
    S.need_endif++;
    return false;
}

// Else, Else If and Else with a one-line branch; true when statements follow.
bool kw_else() {
    skip_blanks();
    bool else_if = next_word_is("IF") && is_blank(peek(2));
    if (else_if) {
        if (S.oneline_open > 0) {
            close_oneline_ifs();
            emit(" else");
        } else if (S.need_endif > 0) {
            emit("} else");
            S.need_endif--;
        } else {
            if (else_without_if()) return false;
            emit("else");
        }
        return true;
    }
    if (at_statement_end()) {
        if (S.oneline_open > 0) {
            close_oneline_ifs();
            emit(" else{");
            S.need_endif++;
        } else if (S.need_endif > 0) {
            emit("} else{");
        } else {
            if (else_without_if()) return false;
            emit("else{");
            S.need_endif++;
        }
        return false;
    }
    if (S.oneline_open > 0) {
        close_oneline_ifs();
        emit("else{");
    } else if (S.need_endif > 0) {
        emit("}");
        S.need_endif--;
        emit("else{");
    } else {
        if (else_without_if()) return false;
        emit("else{");
    }
    S.oneline_open++;
    S.oneline_last_if = false;
    return true;
}

// EndIf: closes the innermost block If (the brace is written even when none is open).
void kw_end_if() {
    emit(" }");
    if (S.need_endif > 0) S.need_endif--;
    else error("EndIf without If");
}

// For: the loop head is stored as a line of its own; the exit test and the
// step go on the For stack for the matching Next.
void kw_for() {
    std::string name;
    int kind;
    if (!read_suffixed_name(name, kind)) {
        error("Label expected");
        return;
    }
    if (kind == kKindString) {
        error("For cannot be String");
        return;
    }
    fadd_variable(name, kind);
    skip_blanks();
    if (cur() != '=') {
        error("For Statement Syntax Error");
        return;
    }
    S.lptr++;
    std::string v = kind_prefix(kind) + name;
    emit(" for(" + v + "=");
    S.for_word_met = ForWord::none;
    if (get_int({.for_word = ForWord::to})) return;
    emit(";;){");
    store_line(S.new_line);
    S.new_line.clear();
    if (S.for_word_met != ForWord::to) {
        error("For syntax error");
        return;
    }
    S.for_word_met = ForWord::none;
    if (get_int({.for_word = ForWord::step})) return;
    std::string b = S.new_line;
    S.new_line.clear();
    std::string next;
    if (S.for_word_met == ForWord::step) {
        if (get_int()) return;
        std::string s = S.new_line;
        S.new_line.clear();
        if (plain_number(s)) {
            next = " if(" + v + ">=" + b + ")break; " + v + "+=" + s;
        } else if (s[0] == '-' && plain_number(s.substr(1))) {
            next = " if(" + v + "<=" + b + ")break; " + v + "-=" + s.substr(1);
        } else {
            // A step given by an expression or a variable sets the loop's
            // direction when it runs, as in the interpreter.
            next = " if((" + s + ")<0?" + v + "<=" + b + ":" + v + ">=" + b + ")break; " + v + "+=" + s;
        }
    } else {
        next = " if(" + v + ">=" + b + ")break; " + v + "++";
    }
    store_for(next);
    S.in_for++;
    emit(" check_break();");
}

// Next, with or without a list of names.
void kw_next() {
    if (at_statement_end()) {
        close_for();
        return;
    }
    for (;;) {
        skip_blanks();
        if (!is_name_start(cur())) {
            error("Label expected");
            return;
        }
        get_word();
        if (word_suffix_kind() != kKindInt) S.lptr++;
        if (!close_for()) return;
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            continue;
        }
        return;
    }
}

// PopFor: leaves the innermost For loop.
void kw_pop_for() { leave_loop(S.in_for, "Not in For..Next loop"); }

// Do: an endless loop up to its Loop; each pass checks for Ctrl+Break.
void kw_do() {
    emit("for(;;){\n check_break();");
    S.in_do++;
    push_block(kBlockDo);
}

// Loop: closes the innermost Do (the brace is written even when none is open).
void kw_loop() {
    emit(" }");
    if (S.in_do > 0) {
        S.in_do--;
        pop_block(kBlockDo);
    } else {
        error("Not in Do..Loop");
    }
}

// PopLoop: leaves the innermost Do loop.
void kw_pop_loop() { leave_loop(S.in_do, "Not in Do..Loop"); }

// Repeat: a loop up to its Until; each pass checks for Ctrl+Break.
void kw_repeat() {
    emit("do{\n check_break();");
    S.in_repeat++;
    push_block(kBlockRepeat);
}

// Until: the loop goes on while the condition does not hold.
void kw_until() {
    if (S.in_repeat == 0) {
        error("Not in Repeat");
    } else {
        S.in_repeat--;
        pop_block(kBlockRepeat);
    }
    int kind = scan_next();
    emit("}while(");
    if (kind == kKindString) emit("!");
    S.more_conditions = false;
    S.had_then = false;
    int r = kind == kKindString ? get_str({.comparison = true}) : get_int({.condition = Condition::negated});
    if (r) return;
    // A joined condition would not end the loop when the whole of it holds.
    if (S.had_then || S.more_conditions) {
        if (!S.had_error) error("Syntax Error");
        return;
    }
    // Written whole even after "Not in Repeat".
    emit(");");
}

// PopRepeat: leaves the innermost Repeat loop.
void kw_pop_repeat() { leave_loop(S.in_repeat, "Not in Repeat"); }

// Switch: a C switch on a numeric value.
void kw_switch() {
    if (at_statement_end()) {
        error("Missing Switch value");
        return;
    }
    if (scan_next() == kKindString) {
        error("Cannot be string");
        return;
    }
    emit("switch(");
    if (get_int()) return;
    emit("){");
    S.in_switch++;
}

// Case: a case label, whose value must be a number.
void kw_case() {
    if (S.in_switch == 0) error("Not in Switch");
    if (at_statement_end()) {
        error("Missing case value");
        return;
    }
    if (scan_next() == kKindString) {
        error("Cannot be string");
        return;
    }
    emit("case ");
    if (get_int({.numbers_only = true})) return;
    emit(":");
    S.in_case = 1;
}

// EndCase and PopCase: leave the Switch from the open Case.
void kw_end_case() {
    emit("break;");
    if (S.in_switch == 0) error("Not in Switch");
    else if (!S.in_case) error("Not in Case");
}

// DefaultCase: the default label.
void kw_default_case() {
    emit("default:");
    S.in_case = 1;
    if (S.in_switch == 0) error("Not in Switch");
}

// EndSwitch: closes the innermost Switch (the brace is written even when none is open).
void kw_end_switch() {
    emit(" }");
    S.in_case = 0;
    if (S.in_switch > 0) S.in_switch--;
    else error("Not in Switch");
}

// Goto: a jump to a label.
void kw_goto() { jump_to_label(JumpKind::go_to); }

// Gosub: a jump to a label that Return comes back from.
void kw_gosub() { jump_to_label(JumpKind::go_sub); }

// Return: back to the statement after the last Gosub, or error 4.
void kw_return() {
    if (S.win_compat) {
        emit("__asm ret");
        return;
    }
    emit("if(gosub_top>0)goto *gosub_ret[--gosub_top];error(4);");
    S.scope.uses_gosub = 1;
}

// End and Stop: the main program goes to its end; a procedure ends the program.
void kw_end() { emit(S.in_proc ? "prog_end();" : "goto end_of_proc;"); }

// Run: the main program again from its start.
void kw_run() { emit("proc_main();"); }

// OnErrorContinue: a run-time error no longer ends the program.
void kw_on_error_continue() { emit("end_error=0;"); }

}  // namespace qel2c
