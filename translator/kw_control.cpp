// The control-flow statements: If, Else and EndIf; For and Next, Do and
// Loop, Repeat and Until with their Pop forms; Switch and its cases; Goto,
// Gosub and Return; End, Stop, Run and OnErrorContinue. Block counters and
// the For stack follow the blocks these open and close.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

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

// The innermost open construct of a kind, or none.
Construct* innermost(int kind) {
    for (size_t k = S.constructs.size(); k-- > 0;)
        if (S.constructs[k].kind == kind) return &S.constructs[k];
    return nullptr;
}

// Opens a construct of a kind; its number.
int open_construct(int kind) {
    Construct c{};
    c.kind = kind;
    c.number = ++S.construct_no;
    S.constructs.push_back(c);
    return c.number;
}

// The name of a construct's exit label.
std::string exit_label(const Construct& c) { return "_e_" + std::to_string(c.number); }

// Takes the innermost construct of a kind off the open ones, with the exit
// label written after it when a jump to it was written; false when none is
// open.
bool close_construct(int kind) {
    for (size_t k = S.constructs.size(); k-- > 0;) {
        if (S.constructs[k].kind != kind) continue;
        if (S.constructs[k].exit_label) emit(" " + exit_label(S.constructs[k]) + ":;");
        S.constructs.erase(S.constructs.begin() + static_cast<long>(k));
        return true;
    }
    return false;
}

// Takes the innermost construct of a kind off the open ones, writing nothing.
void close_construct_quietly(int kind) {
    for (size_t k = S.constructs.size(); k-- > 0;) {
        if (S.constructs[k].kind != kind) continue;
        S.constructs.erase(S.constructs.begin() + static_cast<long>(k));
        return;
    }
}

// Closes the innermost For loop; false when none is open.
bool close_for() {
    if (!S.fors) {
        error("Not in For..Next loop");
        return false;
    }
    cat_for();
    emit(";\n }");
    close_construct(kConstructFor);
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

// PopFor, PopLoop and PopRepeat: leave the innermost loop of a kind, which
// `open` says is there: a C break when it is the innermost construct, else
// a jump to the label after it (a break would leave only a Switch or a
// loop inside it).
void leave_loop(int kind, int open, const char* not_in) {
    Construct* c = innermost(kind);
    if (c && c != &S.constructs.back()) {
        emit(" goto " + exit_label(*c) + ";");
        c->exit_label = true;
    } else {
        emit(" break;");
    }
    if (open == 0) error(not_in);
}

}  // namespace

// The braces owed at the end of the innermost block If: the else-branches
// of one-line Ifs that an Else alone on the next line continued, which end
// where the block ends.
std::string owed_braces() {
    return S.block_ends.empty() ? std::string() : std::string(static_cast<size_t>(S.block_ends.back()), '}');
}

// The innermost block If ends here (its owed braces first); false when none is open.
bool end_block_if() {
    if (S.need_endif <= 0) return false;
    emit(owed_braces());
    if (!S.block_ends.empty()) S.block_ends.pop_back();
    S.need_endif--;
    return true;
}

// A block If or a block Else begins.
void begin_block_if() {
    S.need_endif++;
    S.block_ends.push_back(0);
}

// If: the conditions joined by && and ||; true when THEN lets statements follow.
bool kw_if() {
    emit("if(");
    for (;;) {
        S.more_conditions = false;
        S.had_then = false;
        int kind = scan_next();
        int r = kind == kKindString ? get_str({.comparison = true})
                                    : get_int({.real = kind == kKindFloat, .condition = Condition::as_written});
        if (r) return false;
        if (S.more_conditions) continue;
        break;
    }
    emit("){");
    if (S.had_then) {
        S.oneline_open++;
        S.oneline_ifs.push_back(true);
        S.oneline_last_if = true;
        return true;
    }
    begin_block_if();
    return false;
}

// An Else inside one-line Ifs of this line belongs to the innermost of them,
// as in the interpreter: that one is closed, and the Else continues it. An
// Else after a one-line Else has no If left to continue: the interpreter
// never runs its branch, and neither does the C text.
void continue_innermost_oneline(const char* else_text) {
    const bool was_if = S.oneline_ifs.empty() || S.oneline_ifs.back();
    if (!S.oneline_ifs.empty()) S.oneline_ifs.pop_back();
    S.oneline_open--;
    S.line_closed_oneline = true;
    emit("}");
    emit(was_if ? else_text : " if(0)");
}

// Else, Else If and Else with a one-line branch; true when statements follow.
// An Else at the start of the line after a one-line If continues that If, as
// in the interpreter, even inside a block If.
bool kw_else() {
    skip_blanks();
    bool else_if = next_word_is("IF") && is_blank(peek(2));
    // After a line that ended with a one-line Else the interpreter has no If
    // for the Else to continue, and never runs its branch.
    const bool continues_last_line =
        S.oneline_open == 0 && (S.prev_line_oneline_if || S.prev_line_oneline_else);
    const std::string continued = S.prev_line_oneline_if ? "else" : "if(0)";
    if (else_if) {
        if (S.oneline_open > 0) {
            continue_innermost_oneline(" else");
        } else if (continues_last_line) {
            emit(continued);
        } else if (end_block_if()) {
            emit("} else");
        } else {
            if (else_without_if()) return false;
            emit("else");
        }
        return true;
    }
    if (at_statement_end()) {
        if (S.oneline_open > 1) {
            // A block Else inside an outer one-line If would have to stay
            // open past the end of the line that closes the outer If.
            error("Else Without If");
            return false;
        }
        if (S.oneline_open > 0) {
            close_oneline_ifs();
            emit(" else{");
            begin_block_if();
        } else if (continues_last_line && S.need_endif > 0) {
            // Its branch ends where the block around it ends.
            emit(continued + "{");
            S.block_ends.back()++;
        } else if (continues_last_line) {
            emit(continued + "{");
            begin_block_if();
        } else if (S.need_endif > 0) {
            emit(owed_braces() + "} else{");
            S.block_ends.back() = 0;
        } else {
            if (else_without_if()) return false;
            emit("else{");
            begin_block_if();
        }
        return false;
    }
    if (S.oneline_open > 0) {
        continue_innermost_oneline("else");
        emit("{");
    } else if (continues_last_line) {
        emit(continued + "{");
    } else if (end_block_if()) {
        emit("}");
        emit("else{");
    } else {
        if (else_without_if()) return false;
        emit("else{");
    }
    S.oneline_open++;
    S.oneline_ifs.push_back(false);
    S.oneline_last_if = false;
    return true;
}

// EndIf: closes the innermost block If (the brace is written even when none is open).
void kw_end_if() {
    emit(" }");
    if (!end_block_if()) error("EndIf without If");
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
    const bool real = kind == kKindFloat;
    if (get_int({.real = real, .for_word = ForWord::to})) return;
    emit(";;){");
    store_line(S.new_line);
    S.new_line.clear();
    if (S.for_word_met != ForWord::to) {
        error("For syntax error");
        return;
    }
    S.for_word_met = ForWord::none;
    if (get_int({.real = real, .for_word = ForWord::step})) return;
    std::string b = S.new_line;
    S.new_line.clear();
    std::string next;
    if (S.for_word_met == ForWord::step) {
        if (get_int({.real = real})) return;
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
    open_construct(kConstructFor);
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
void kw_pop_for() { leave_loop(kConstructFor, S.in_for, "Not in For..Next loop"); }

// Do: an endless loop up to its Loop; each pass checks for Ctrl+Break.
void kw_do() {
    emit("for(;;){\n check_break();");
    S.in_do++;
    push_block(kBlockDo);
    open_construct(kConstructDo);
}

// Loop: closes the innermost Do (the brace is written even when none is open).
void kw_loop() {
    emit(" }");
    if (S.in_do > 0) {
        S.in_do--;
        pop_block(kBlockDo);
        close_construct(kConstructDo);
    } else {
        error("Not in Do..Loop");
    }
}

// PopLoop: leaves the innermost Do loop.
void kw_pop_loop() { leave_loop(kConstructDo, S.in_do, "Not in Do..Loop"); }

// Repeat: a loop up to its Until; each pass checks for Ctrl+Break.
void kw_repeat() {
    emit("do{\n check_break();");
    S.in_repeat++;
    push_block(kBlockRepeat);
    open_construct(kConstructRepeat);
}

// Until: the loop goes on while the condition does not hold.
void kw_until() {
    // The loop's exit label, written after the Until when PopRepeat jumps to it.
    std::string label;
    if (S.in_repeat == 0) {
        error("Not in Repeat");
    } else {
        S.in_repeat--;
        pop_block(kBlockRepeat);
        if (Construct* c = innermost(kConstructRepeat))
            if (c->exit_label) label = " " + exit_label(*c) + ":;";
        close_construct_quietly(kConstructRepeat);
    }
    // The condition may stand in brackets; a text comparison is read inside
    // them (a numeric one takes them as brackets of its own expression).
    // Its kind is guessed inside the brackets, as the interpreter guesses it.
    skip_blanks();
    bool bracketed = false;
    int kind = scan_next();
    if (cur() == '(') {
        const size_t at = S.lptr;
        S.lptr++;
        kind = scan_next();
        bracketed = kind == kKindString;
        if (!bracketed) S.lptr = at;
    }
    emit("}while(");
    if (kind == kKindString) emit("!");
    S.more_conditions = false;
    S.had_then = false;
    int r = kind == kKindString ? get_str({.ends_at = bracketed ? EndAt::comma : EndAt::none, .comparison = true})
                                : get_int({.real = kind == kKindFloat, .condition = Condition::negated});
    if (r) return;
    if (bracketed) {
        skip_blanks();
        if (S.last_end != ')' || cur() != ')') {
            error("Missing )");
            return;
        }
        S.lptr++;
    }
    // A joined condition would not end the loop when the whole of it holds.
    if (S.had_then || S.more_conditions) {
        if (!S.had_error) error("Syntax Error");
        return;
    }
    // Written whole even after "Not in Repeat".
    emit(");" + label);
}

// PopRepeat: leaves the innermost Repeat loop.
void kw_pop_repeat() { leave_loop(kConstructRepeat, S.in_repeat, "Not in Repeat"); }

// ---- Switch ------------------------------------------------------------------------
//
// A Switch runs as the interpreter runs it: its Cases are tested in order
// until one matches, a DefaultCase matches when it is reached, and a match
// falls through into the following Cases until EndCase or PopCase leaves.
// C's switch does the same when the value is a whole number, every Case
// value a distinct constant and a single DefaultCase stands last; any other
// Switch becomes an if-chain over a copy of its value. Which of the two it
// is, is known at EndSwitch only, so each part is first written as a token
// that EndSwitch replaces in every line written since the Switch.

namespace {

// The token of item k of the Switch numbered n.
std::string switch_token(int n, size_t k) {
    return "\x01" + std::to_string(n) + ":" + std::to_string(k) + "\x01";
}

// The innermost open Switch, or none.
Construct* open_switch() { return innermost(kConstructSwitch); }

// Adds an item to the innermost Switch and writes its token.
void add_switch_item(Construct& sw, SwitchItem item) {
    sw.items.push_back(std::move(item));
    emit(switch_token(sw.number, sw.items.size() - 1));
}

// True when C's switch carries the Switch as the interpreter runs it.
bool fits_c_switch(const Construct& sw) {
    if (sw.value_kind != kKindInt) return false;
    std::vector<long> seen;
    bool default_met = false;
    for (const SwitchItem& it : sw.items) {
        if (it.kind == SwitchItem::default_label) {
            if (default_met) return false;
            default_met = true;
        } else if (it.kind == SwitchItem::case_label) {
            if (default_met || !it.constant) return false;
            if (std::find(seen.begin(), seen.end(), it.value) != seen.end()) return false;
            seen.push_back(it.value);
        }
    }
    return true;
}

// The C text of every item of a Switch, in C's switch or as an if-chain.
std::vector<std::string> switch_texts(Construct& sw) {
    const std::string n = std::to_string(sw.number);
    const std::string value = "sw_" + n, matched = "sm_" + n;
    const bool c_switch = fits_c_switch(sw);
    std::vector<std::string> out(sw.items.size());
    // In the if-chain each Case that does not match goes on at the next
    // Case or DefaultCase (or the end): the labels some jump reaches.
    std::vector<size_t> next(sw.items.size(), sw.items.size() - 1);
    std::vector<bool> reached(sw.items.size(), false);
    for (size_t k = 0; k < sw.items.size(); k++) {
        if (sw.items[k].kind != SwitchItem::case_label) continue;
        for (size_t j = k + 1; j < sw.items.size(); j++) {
            const auto kind = sw.items[j].kind;
            if (kind == SwitchItem::case_label || kind == SwitchItem::default_label || kind == SwitchItem::end) {
                next[k] = j;
                break;
            }
        }
        reached[next[k]] = true;
    }
    auto label = [&](size_t k) { return reached[k] ? "_n_" + n + "_" + std::to_string(k) + ":; " : std::string(); };
    for (size_t k = 0; k < sw.items.size(); k++) {
        const SwitchItem& it = sw.items[k];
        switch (it.kind) {
        case SwitchItem::head:
            if (c_switch) out[k] = "switch(" + it.text + "){";
            else out[k] = std::string("{ ") + (sw.value_kind == kKindFloat ? "float " : "long ") + value + "=" +
                          it.text + "; int " + matched + "=0;";
            break;
        case SwitchItem::case_label:
            if (c_switch) {
                out[k] = "case " + std::to_string(it.value) + ":";
            } else {
                const char* as = sw.value_kind == kKindFloat ? "(float)" : "(long)";
                out[k] = label(k) + "if(!" + matched + "){ if(" + value + "==" + as + "(" + it.text + ")) " + matched +
                         "=1; else goto _n_" + n + "_" + std::to_string(next[k]) + ";}";
            }
            break;
        case SwitchItem::default_label:
            out[k] = c_switch ? "default:" : label(k) + matched + "=1;";
            break;
        case SwitchItem::leave:
            if (c_switch && it.innermost) {
                out[k] = "break;";
            } else {
                out[k] = "goto " + exit_label(sw) + ";";
                sw.exit_label = true;
            }
            break;
        case SwitchItem::end:
            out[k] = (c_switch ? "" : label(k)) + " }";
            if (sw.exit_label) out[k] += " " + exit_label(sw) + ":;";
            break;
        }
    }
    return out;
}

// Replaces the tokens of a Switch in one text.
void replace_tokens(std::string& text, const Construct& sw, const std::vector<std::string>& texts) {
    const std::string prefix = "\x01" + std::to_string(sw.number) + ":";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        const size_t end = text.find('\x01', at + 1);
        const size_t k = std::stoul(text.substr(at + prefix.size(), end - at - prefix.size()));
        text.replace(at, end + 1 - at, texts[k]);
        at += texts[k].size();
    }
}

// Writes a finished Switch: its tokens in the lines stored since it began
// and in the line being built become C text.
void finish_switch(Construct& sw) {
    const std::vector<std::string> texts = switch_texts(sw);
    CodeLine* c = sw.before ? sw.before->next : (S.in_proc ? S.proc_head : S.main_head);
    for (; c; c = c->next) {
        if (!std::strchr(c->text, '\x01')) continue;
        std::string t = c->text;
        replace_tokens(t, sw, texts);
        char* copy = tr_strdup(t.c_str());
        if (!copy) continue;
        tr_release(c->text);
        c->text = copy;
    }
    replace_tokens(S.new_line, sw, texts);
}

}  // namespace

// Switch: the start of a Switch on a numeric value.
void kw_switch() {
    if (at_statement_end()) {
        error("Missing Switch value");
        return;
    }
    const int kind = scan_next();
    if (kind == kKindString) {
        error("Cannot be string");
        return;
    }
    const size_t at = S.new_line.size();
    if (get_int({.real = kind == kKindFloat})) return;
    SwitchItem head{SwitchItem::head, S.new_line.substr(at), 0, false, false};
    S.new_line.resize(at);
    open_construct(kConstructSwitch);
    Construct& sw = S.constructs.back();
    sw.value_kind = kind == kKindFloat ? kKindFloat : kKindInt;
    sw.before = S.in_proc ? S.proc_tail : S.main_tail;
    add_switch_item(sw, head);
    S.in_switch++;
}

// Case: a Case value, which must be a number.
void kw_case() {
    Construct* sw = open_switch();
    if (!sw) error("Not in Switch");
    if (at_statement_end()) {
        error("Missing case value");
        return;
    }
    if (scan_next() == kKindString) {
        error("Cannot be string");
        return;
    }
    const size_t src = S.lptr;
    const size_t at = S.new_line.size();
    if (get_int({.real = sw && sw->value_kind == kKindFloat, .numbers_only = true})) return;
    if (!sw) {
        // Written even outside a Switch, where the error stops the build.
        S.new_line.insert(at, "case ");
        emit(":");
        return;
    }
    SwitchItem item{SwitchItem::case_label, S.new_line.substr(at), 0, false, false};
    S.new_line.resize(at);
    item.constant = constant_value(S.line.substr(src, S.lptr - src), item.value);
    add_switch_item(*sw, item);
    sw->in_case = true;
}

// EndCase and PopCase: leave the Switch from the open Case; EndCase ends the
// Case, so that only a Case, a DefaultCase or EndSwitch may follow it.
void kw_end_case(bool ends_case) {
    Construct* sw = open_switch();
    if (!sw) {
        emit("break;");
        error("Not in Switch");
        return;
    }
    const bool was_in_case = sw->in_case;
    add_switch_item(*sw, {SwitchItem::leave, "", 0, false, sw == &S.constructs.back()});
    if (ends_case) sw->in_case = false;
    if (!was_in_case) error("Not in Case");
}

// DefaultCase: the Case that matches whenever it is reached.
void kw_default_case() {
    Construct* sw = open_switch();
    if (!sw) {
        emit("default:");
        error("Not in Switch");
        return;
    }
    add_switch_item(*sw, {SwitchItem::default_label, "", 0, false, false});
    sw->in_case = true;
}

// EndSwitch: closes the innermost Switch (the brace is written even when none is open).
void kw_end_switch() {
    Construct* sw = open_switch();
    if (!sw || S.in_switch == 0) {
        emit(" }");
        error("Not in Switch");
        return;
    }
    add_switch_item(*sw, {SwitchItem::end, "", 0, false, false});
    finish_switch(*sw);
    S.in_switch--;
    close_construct_quietly(kConstructSwitch);
}

// True when a statement stands where the innermost Switch has no Case
// begun: before its first Case, or after an EndCase.
bool outside_case() {
    const Construct* sw = open_switch();
    return sw && !sw->in_case;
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
