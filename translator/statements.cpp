// Translation of one preprocessed source line into C text: the statement
// loop, declarations, the SETMAX limits, labels, assignments, procedure calls
// and the calls of built-in and extern commands, whose C names carry the
// number of given arguments when their signature has optional groups.
#include <cctype>
#include <cstring>
#include <vector>

#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace qel2c {

namespace {

// Declaration: STRING, FLOAT or INT and a list of names.
void declaration(const std::string& decl) {
    skip_blanks();
    if (!is_name_start(cur())) {
        error("Syntax Error");
        return;
    }
    for (;;) {
        get_word();
        std::string name = S.the_word;
        int kind = word_suffix_kind();
        if (kind != kKindInt) S.lptr++;
        int f = find_variable(name, kind);
        if (f < 0) {
            error("Syntax Error");
            return;
        }
        if (f > 0) {
            error("Label already in Use");
            return;
        }
        if (decl == "STRING") makedefine(name, name + "$", kDefinePlain, nullptr);
        if (decl == "FLOAT") makedefine(name, name + "#", kDefinePlain, nullptr);
        fadd_variable(name, kind);
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            skip_blanks();
            if (!is_name_start(cur())) {
                error("Syntax Error");
                return;
            }
            continue;
        }
        if (at_statement_end()) return;
        error("Syntax Error");
        return;
    }
}

// A SETMAX limit; false when an error ends the line.
bool limit() {
    int which = S.last_keyword;
    skip_blanks();
    if (!std::isdigit(static_cast<unsigned char>(cur()))) {
        error("Must be a NUMBER");
        return false;
    }
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(cur()))) {
        v = v * 10 + (cur() - '0');
        if (v > 2147483647L) v = 2147483647L;
        S.lptr++;
    }
    char c = cur();
    if (c != '\0' && c != '\n' && c != ':' && !is_blank(c)) {
        error("Can Only be a NUMBER");
        return false;
    }
    S.set_max[which] = v;
    return true;
}

// A label definition: it becomes the current DATA label.
void label(const std::string& name) {
    if (find_name_ref(S.scope.labels, name)) {
        error("Label Already Used");
        return;
    }
    add_name_ref(&S.scope.labels, name);
    S.cur_data_label = name;
    if (S.win_compat) S.new_line += " __asm _p_" + name + ":";
    else S.new_line += " _p_" + name + ":;";
}

// Variable assignment after the '='.
void assignment(const std::string& name, int kind) {
    fadd_variable(name, kind);
    std::string& t = S.new_line;
    int r;
    if (kind == kKindString) {
        t += " set_str((char **)&s_" + name + ",";
        r = get_str();
        if (!r) t += ")";
    } else if (kind == kKindFloat) {
        t += " f_" + name + "=(float)";
        r = get_int({.real = true});
    } else {
        t += " i_" + name + "=";
        r = get_int();
    }
    if (!r && (t.empty() || t.back() != ';')) t += ";";
}

// Array element assignment; the scan position is at the '('.
void array_assignment(const std::string& name, int kind) {
    if (!find_array(name, kind)) {
        error("Undeminished array");
        return;
    }
    std::string& t = S.new_line;
    t += " ";
    if (kind == kKindString) t += " set_str((char **)&";
    t += array_c_name(kind, name);
    if (array_indexes(S.cur_array, ElementUse::write)) return;
    skip_blanks();
    if (cur() != '=') {
        error("Code has no effect");
        return;
    }
    S.lptr++;
    int r;
    if (kind == kKindString) {
        t += ",";
        r = get_str();
        if (!r) t += ")";
    } else {
        t += kind == kKindFloat ? "=(float)" : "=";
        r = get_int({.real = kind == kKindFloat});
    }
    if (!r) t += ";";
}

// Call of a user procedure, with its arguments in square brackets.
void procedure_call(const std::string& name, int kind) {
    bool is_new = !find_user_proc(name, kind);
    std::string params = is_new ? "" : S.cur_proc->params;
    std::string& t = S.new_line;
    HeldSlots held(0);
    t += " ";
    t += proc_c_name(kind, name) + "(";
    skip_blanks();
    if (cur() == '[') {
        S.lptr++;
        skip_blanks();
        if (!is_new && params.empty()) {
            error("This procedure doesn't have any parameters");
            return;
        }
        if (cur() == ']') {
            S.lptr++;
            if (!is_new) {
                error("Procedure Missing parameter(s)");
                return;
            }
        } else {
            size_t n = 0;
            for (;;) {
                char k;
                if (is_new) {
                    // Eleven kinds fit the record, and the runtime has ten string temporaries.
                    k = scan_next() == kKindString ? '1' : '0';
                    if (n >= 11 || (k == '1' && n >= 10)) {
                        error("Too many parameters");
                        return;
                    }
                    params += k;
                } else {
                    if (n >= params.size()) {
                        error("Too many parameters");
                        return;
                    }
                    k = params[n];
                }
                if (n > 0) t += ",";
                // A numeric parameter's record does not tell a real one from
                // a whole one, so its argument keeps its fraction digits and
                // C converts the value to the parameter's type.
                int r = k == '1' ? get_str({.ends_at = EndAt::comma_or_bracket, .slot = static_cast<int>(n)})
                                 : get_int({.real = true, .ends_at = EndAt::comma_or_bracket});
                if (k == '1') held.hold(static_cast<int>(n) + 1);
                if (r) return;
                n++;
                if (S.last_end == ']') break;
                if (S.last_end == ',') continue;
                error("Procedure Syntax Error");
                return;
            }
            if (n < params.size()) {
                error("Procedure Missing parameter(s)");
                return;
            }
        }
    } else if (!params.empty()) {
        error("Procedure Missing parameter(s)");
        return;
    }
    t += ");";
    if (is_new) add_user_proc(name, kind, ProcOrigin::call, params.c_str());
}

// DimTop(array, d): the constant that holds the size of dimension d.
int do_dimtop() {
    skip_blanks();
    if (cur() != '(') { error("DimTop missing ("); return 1; }
    S.lptr++;
    skip_blanks();
    if (!is_name_start(cur())) { error("Label expected"); return 1; }
    get_word();
    std::string name = S.the_word;
    int kind = word_suffix_kind();
    if (kind != kKindInt) S.lptr++;
    if (!find_array(name, kind)) { error("Undefined Array"); return 1; }
    ArrayEntry* a = S.cur_array;
    skip_blanks();
    if (cur() != ',') { error("DimTop missing parameter"); return 1; }
    S.lptr++;
    skip_blanks();
    if (!std::isdigit(static_cast<unsigned char>(cur()))) { error("Number expected"); return 1; }
    int d = cur() - '0';
    S.lptr++;
    // A dimension the array does not have has no size constant.
    if (d == 0 || std::isdigit(static_cast<unsigned char>(cur())) || d - 1 > a->last_dim) {
        error("Out of range");
        return 1;
    }
    skip_blanks();
    if (cur() == ',') { error("DimTop has too many parameters"); return 1; }
    if (cur() != ')') { error("DimTop missing )"); return 1; }
    S.lptr++;
    S.new_line += "ac_" + std::to_string(a->number) + "_" + std::to_string(d - 1);
    return 0;
}

// VarPtr(a$): the address of the variable that holds the string.
int do_varptr() {
    skip_blanks();
    if (cur() != '(') { error("Varptr missing ("); return 1; }
    S.lptr++;
    skip_blanks();
    if (!is_name_start(cur())) { error("Label expected"); return 1; }
    get_word();
    std::string name = S.the_word;
    if (cur() != '$') { error("Varptr only works with strings"); return 1; }
    S.lptr++;
    fadd_variable(name, kKindString);
    skip_blanks();
    if (cur() == ',') { error("Varptr has too many parameters"); return 1; }
    if (cur() != ')') { error("Varptr Missing )"); return 1; }
    S.lptr++;
    S.new_line += "(int)&s_" + name;
    return 0;
}

bool is_file_command(int n) { return n == kCmdOpen || n == kCmdClose || n == kCmdOpenIn || n == kCmdOpenOut; }

}  // namespace

// Appends the ")" of each one-line If and Else of the line.
void close_oneline_ifs() {
    if (S.oneline_open > 0) {
        S.line_closed_oneline = true;
        // An Else on the next line continues the outermost of them.
        S.closed_outer_oneline_if = S.oneline_ifs.empty() ? S.oneline_last_if : S.oneline_ifs.front();
    }
    for (; S.oneline_open > 0; S.oneline_open--) S.new_line += "}";
    S.oneline_ifs.clear();
}

// Stores a finished C line: in the procedure code while a procedure is open,
// else in the main program's code.
void store_line(const std::string& text) {
    CodeLine* c = new_node<CodeLine>();
    if (!c) return;
    c->text = tr_strdup(text.c_str());
    if (!c->text) { tr_release(c); return; }
    if (S.in_proc) {
        if (S.proc_tail) S.proc_tail->next = c;
        else S.proc_head = c;
        S.proc_tail = c;
    } else {
        if (S.main_tail) S.main_tail->next = c;
        else S.main_head = c;
        S.main_tail = c;
    }
}

// Reports every Goto and Gosub of a scope whose label the scope lacks.
void check_scope_labels(Scope& scope) {
    std::vector<NameRef*> jumps;
    for (NameRef* r = scope.jumps; r; r = r->next) jumps.push_back(r);
    for (size_t k = jumps.size(); k-- > 0;) {
        NameRef* r = jumps[k];
        if (find_name_ref(scope.labels, r->name)) continue;
        std::string msg = std::string("Label ") + r->name + " Not Found";
        error_at(msg.c_str(), r->file, r->line);
    }
}

// Writes the call of the command the lexer found, reading its arguments;
// `use` tells a statement call from an operand. 1 after an error.
int do_command(CallUse use) {
    const bool statement = use == CallUse::statement;
    int cmd = S.last_command;
    if (cmd == kFormSort) {
        error("Unsupported Command Sort");
        return 1;
    }
    if (cmd == kFormDimTop) return do_dimtop();
    if (cmd == kFormVarPtr) return do_varptr();
    bool ext = cmd == kFormExtern;
    const char* name = ext ? S.cur_extern->name : sysprocs[cmd].name;
    std::string sig = ext ? S.cur_extern->sig : sysprocs[cmd].signature;
    std::string& t = S.new_line;
    t += "s_";
    t += name;
    size_t paren_at = t.size();
    t += "( ";
    skip_blanks();
    bool paren = cur() == '(';
    if (paren) S.lptr++;
    if (!ext && is_file_command(cmd)) {
        skip_blanks();
        if (cur() == '#') S.lptr++;
    }
    // String arguments take the temporaries after those the enclosing
    // expressions hold, and keep them until the call is written.
    HeldSlots held(S.str_slots_live);
    int count = 0, strslot = S.str_slots_live;
    bool has_plus = false, at_opt = false, ended_comma = false;
    size_t args_start = t.size();
    for (size_t i = 0; i < sig.size(); i++) {
        char ch = sig[i];
        if (ch == '+') {
            has_plus = true;
            at_opt = true;
            continue;
        }
        if (ch != '0' && ch != '1' && ch != '2') continue;
        skip_blanks();
        char c = cur();
        if (c == '\0' || c == '\n' || c == ':' || c == ')' || c == ',') {
            if (at_opt) {
                if (t.size() > args_start && t.back() == ',') t.pop_back();
                break;
            }
            error("Missing parameter");
            return 1;
        }
        // The runtime has ten string temporaries; an extern command may ask for more.
        if (ch == '1' && strslot >= 10) {
            error("Too Many Parameters");
            return 1;
        }
        S.to_may_end_arg = i + 1 < sig.size() && sig[i + 1] == '-';
        int r = ch == '1' ? get_str({.ends_at = EndAt::comma, .slot = strslot++}) : get_int({.real = ch == '2', .ends_at = EndAt::comma});
        held.hold(strslot);
        S.to_may_end_arg = false;
        if (r) return 1;
        ended_comma = S.last_end == ',';
        count++;
        at_opt = false;
        if (i + 1 < sig.size()) t += ",";
    }
    t += ")";
    if (has_plus) t.replace(paren_at, 2, std::string(1, count_suffix(count)) + "(");
    if (ended_comma) {
        if (statement || paren) {
            error("Too Many Parameters");
            return 1;
        }
        S.lptr--;  // the ',' belongs to the expression the call stands in
    }
    if (paren) {
        skip_blanks();
        if (cur() != ')') {
            error("Missing )");
            return 1;
        }
        S.lptr++;
    }
    if (!statement) return 0;
    skip_blanks();
    char c = cur();
    if (c == ':') S.lptr++;
    else if (c == '\0' || c == '\n') {
    } else if (c == ',') {
        error("Too Many Parameters");
        return 1;
    } else if (c == ')') {
        error("Unexpected )");
        return 1;
    } else {
        error("7Syntax Error");
        return 1;
    }
    return 0;
}

// Translates every statement of the preprocessed line into new_line.
void convert_line() {
    S.new_line.clear();
    S.lptr = 0;
    for (;;) {
        while (is_blank(cur()) || cur() == ':') S.lptr++;
        char c = cur();
        if (c == '\0' || c == '\n') return;
        if (c == '\'') {
            S.new_line += "//" + c_comment(S.line.substr(S.lptr + 1));
            return;
        }
        if (!is_name_start(c)) {
            error("5Syntax Error");
            return;
        }
        S.had_error = 0;
        get_word();
        std::string word = S.the_word;
        int kind = word_suffix_kind();
        char after = cur();
        if (kind == kKindInt && (word == "STRING" || word == "FLOAT" || word == "INT")) {
            declaration(word);
            if (S.had_error) skip_statement();
            continue;
        }
        if (find_s_keyword(word)) {
            if (!limit()) return;
            continue;
        }
        // Inside a Switch only a Case, a DefaultCase or EndSwitch may stand
        // where no Case has begun.
        const bool case_word = find_keyword(word) && (S.last_keyword == tkCase || S.last_keyword == tkDefaultCase ||
                                                      S.last_keyword == tkEndSwitch);
        if (!case_word && outside_case()) {
            error("Not in Case");
            skip_statement();
            continue;
        }
        if (find_keyword(word)) {
            do_keyword();
            continue;
        }
        if (kind != kKindInt) S.lptr++;
        if (find_command(word, kind)) {
            S.new_line += " ";
            if (do_command(CallUse::statement)) skip_statement();
            else S.new_line += ";";
            continue;
        }
        if (kind == kKindInt && after == ':') {
            label(word);
            if (S.had_error) skip_statement();
            continue;
        }
        skip_blanks();
        if (cur() == '(') array_assignment(word, kind);
        else if (cur() == '=') {
            S.lptr++;
            assignment(word, kind);
        } else {
            procedure_call(word, kind);
        }
        if (S.had_error) {
            skip_statement();
            continue;
        }
        skip_blanks();
        c = cur();
        if (c == '\0' || c == '\n') return;
        if (c == ':') {
            S.lptr++;
            continue;
        }
        size_t k = S.lptr;
        while (k > 0 && is_blank(S.line[k - 1])) k--;
        if (k > 0 && S.line[k - 1] == ':') continue;
        error("6Syntax Error");
        return;
    }
}

}  // namespace qel2c
