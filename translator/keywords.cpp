// The keyword statements: control flow, procedures, printing and input,
// DATA, arrays, defines and includes, polygons, Inc and Dec. One dispatch on
// the keyword's number writes each statement's C text into the line being
// built (Dim and Procedure also straight into the C file).
#include <algorithm>
#include <cctype>
#include <vector>

#include "translator/qel2c.h"

namespace qel2c {

namespace {

std::string& T() { return S.new_line; }

// The rest of the line after the scan position, which then ends.
std::string rest_of_line() {
    std::string r = S.lptr < S.line.size() ? S.line.substr(S.lptr) : std::string();
    S.lptr = S.line.size();
    return r;
}

// Adds one byte to the DATA buffer, growing it by 100 bytes whenever fewer
// than 10 are free.
void put_data(unsigned char b) {
    if (!S.data) {
        S.data = static_cast<unsigned char*>(tr_alloc(100));
        if (!S.data) return;
        S.data_size = 100;
    }
    if (S.data_size - S.cur_data_offset < 10) {
        auto* grown = static_cast<unsigned char*>(tr_alloc(static_cast<size_t>(S.data_size + 100)));
        if (!grown) return;
        std::copy(S.data, S.data + S.cur_data_offset, grown);
        tr_release(S.data);
        S.data = grown;
        S.data_size += 100;
    }
    S.data[S.cur_data_offset++] = b;
}

// Reads a name with its suffix after blanks; false when none stands there.
bool read_name(std::string& name, int& kind) {
    skip_blanks();
    if (!is_name_start(cur())) return false;
    get_word();
    name = S.the_word;
    kind = word_suffix_kind();
    if (kind != kKindInt) S.lptr++;
    return true;
}

// Copies a string literal for C (doubled quotes become an escaped quote).
bool c_literal() {
    T() += '"';
    S.lptr++;
    for (;;) {
        char d = cur();
        if (d == '\0') {
            error("Missing \"");
            return false;
        }
        if (d == '"') {
            if (peek(1) == '"') {
                T() += "\\\"";
                S.lptr += 2;
                continue;
            }
            S.lptr++;
            break;
        }
        T() += d;
        S.lptr++;
    }
    T() += '"';
    return true;
}

// The device a Print or Lprint statement writes to.
enum class PrintDevice { screen_or_file, printer };

// Print and Lprint: one call per item, tabs after ',' and a line end
// unless the statement ends with ';'.
void print_items(PrintDevice device) {
    const bool lprint = device == PrintDevice::printer;
    char prefix = 's';
    std::string base = lprint ? "_lprint_" : "_print_";
    bool last_semi = false;
    for (;;) {
        if (at_statement_end()) break;
        if (cur() == '#') {
            if (lprint) {
                error("Cannot Lprint to File");
                return;
            }
            S.lptr++;
            T() += "cur_file=";
            if (get_int({.ends_at = EndAt::comma, .semicolon_ends = true})) return;
            T() += ";";
            prefix = 'f';
            last_semi = S.last_end == ';';
            if (S.last_end != ',' && S.last_end != ';') break;
            continue;
        }
        int kind = scan_next();
        T() += prefix;
        int r;
        if (kind == kKindFloat) {
            T() += base + "f(";
            r = get_int({.ends_at = EndAt::comma, .semicolon_ends = true});
        } else if (kind == kKindString) {
            T() += base + "s(";
            r = get_str({.ends_at = EndAt::comma, .semicolon_ends = true});
        } else {
            T() += base + "i(";
            r = get_int({.ends_at = EndAt::comma, .semicolon_ends = true});
        }
        if (r) return;
        T() += ");";
        if (S.last_end == ',') {
            T() += prefix;
            T() += base + "tab();";
        }
        last_semi = S.last_end == ';';
        if (S.last_end != ',' && S.last_end != ';') break;
    }
    if (!last_semi) {
        T() += prefix;
        T() += base + "newline();";
    }
}

// If: the conditions joined by && and ||; true when THEN lets statements follow.
bool kw_if() {
    T() += "if(";
    for (;;) {
        S.more_conditions = false;
        S.had_then = false;
        int kind = scan_next();
        int r = kind == kKindString ? get_str({.comparison = true}) : get_int({.condition = Condition::as_written});
        if (r) return false;
        if (S.more_conditions) continue;
        break;
    }
    T() += "){";
    if (S.had_then) {
        S.oneline_open++;
        S.oneline_last_if = true;
        return true;
    }
    S.need_endif++;
    return false;
}

// An Else with no If open on this line or before it cannot continue one.
bool else_without_if() {
    if (S.prev_line_oneline_if) return false;
    error("Else Without If");
    return true;
}

// Else, Else If and Else with a one-line branch; true when statements follow.
bool kw_else() {
    skip_blanks();
    bool else_if = next_word_is("IF") && is_blank(peek(2));
    if (else_if) {
        if (S.oneline_open > 0) {
            close_oneline_ifs();
            T() += " else";
        } else if (S.need_endif > 0) {
            T() += "} else";
            S.need_endif--;
        } else {
            if (else_without_if()) return false;
            T() += "else";
        }
        return true;
    }
    if (at_statement_end()) {
        if (S.oneline_open > 0) {
            close_oneline_ifs();
            T() += " else{";
            S.need_endif++;
        } else if (S.need_endif > 0) {
            T() += "} else{";
        } else {
            if (else_without_if()) return false;
            T() += "else{";
            S.need_endif++;
        }
        return false;
    }
    if (S.oneline_open > 0) {
        close_oneline_ifs();
        T() += "else{";
    } else if (S.need_endif > 0) {
        T() += "}";
        S.need_endif--;
        T() += "else{";
    } else {
        if (else_without_if()) return false;
        T() += "else{";
    }
    S.oneline_open++;
    S.oneline_last_if = false;
    return true;
}

// True when an expression's text is a plain number.
bool plain_number(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    return true;
}

// For: the loop head is stored as a line of its own; the exit test and the
// step go on the For stack for the matching Next.
void kw_for() {
    std::string name;
    int kind;
    if (!read_name(name, kind)) {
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
    T() += " for(" + v + "=";
    S.for_word_met = ForWord::none;
    if (get_int({.for_word = ForWord::to})) return;
    T() += ";;){";
    store_line(T());
    T().clear();
    if (S.for_word_met != ForWord::to) {
        error("For syntax error");
        return;
    }
    S.for_word_met = ForWord::none;
    if (get_int({.for_word = ForWord::step})) return;
    std::string b = T();
    T().clear();
    std::string next;
    if (S.for_word_met == ForWord::step) {
        if (get_int()) return;
        std::string s = T();
        T().clear();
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
    T() += " check_break();";
}

// Closes the innermost For loop; false when none is open.
bool close_for() {
    if (!S.fors) {
        error("Not in For..Next loop");
        return false;
    }
    cat_for();
    T() += ";\n }";
    S.in_for--;
    return true;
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
        T() += (gosub ? "__asm call _p_" : "__asm jmp _p_") + name;
        return;
    }
    if (!gosub) {
        T() += "goto _p_" + name + ";";
        return;
    }
    std::string back = "_r_" + std::to_string(++S.gosub_return_no);
    T() += "if(gosub_top<QEL_GOSUB_DEPTH){gosub_ret[gosub_top++]=&&" + back + ";goto _p_" + name +
           ";}error(3);" + back + ":;";
    S.scope.uses_gosub = 1;
}

// Return: back to the statement after the last Gosub, or error 4.
void kw_return() {
    if (S.win_compat) {
        T() += "__asm ret";
        return;
    }
    T() += "if(gosub_top>0)goto *gosub_ret[--gosub_top];error(4);";
    S.scope.uses_gosub = 1;
}

// Input: prompts and variables, from the keyboard or a file channel.
void kw_input() {
    char prefix = 's';
    skip_blanks();
    if (cur() == '#') {
        S.lptr++;
        T() += "cur_file=";
        if (get_int({.ends_at = EndAt::comma, .semicolon_ends = true})) return;
        T() += ";";
        prefix = 'f';
    }
    for (;;) {
        if (at_statement_end()) return;
        char c = cur();
        if (c == '"') {
            T() += prefix;
            T() += "_print_s(";
            if (!c_literal()) return;
            T() += ");";
        } else if (is_name_start(c)) {
            std::string name;
            int kind;
            read_name(name, kind);
            fadd_variable(name, kind);
            if (kind == kKindString)
                T() += "set_str((char **)&s_" + name + "," + prefix + "_input_str());";
            else if (kind == kKindFloat)
                T() += "f_" + name + "=" + prefix + "_input_float();";
            else
                T() += "i_" + name + "=" + prefix + "_input_int();";
        } else {
            error("Input Statement Syntax Error");
            return;
        }
        skip_blanks();
        c = cur();
        if (c == ';' || c == ',') {
            S.lptr++;
            continue;
        }
        if (at_statement_end()) return;
        error("Input Statement Syntax Error");
        return;
    }
}

// Reads the name a Define or DefFn gives and the blanks after it; false,
// with the error given, when no name stands there or a define has it.
bool read_new_define_name(const char* missing, std::string& name) {
    skip_blanks();
    if (!is_name_start(cur())) {
        error(missing);
        return false;
    }
    get_word();
    name = S.the_word;
    if (find_define(name, kDefinePlain) || find_define(name, kDefineMacro)) {
        error("Label already defined");
        return false;
    }
    skip_blanks();
    return true;
}

// After the '=' of a Define or DefFn: the rest of the line is the text.
void make_plain_define(const std::string& name) {
    S.lptr++;
    skip_blanks();
    makedefine(name, rest_of_line(), kDefinePlain, nullptr);
}

// Define NAME = text.
void kw_define() {
    std::string name;
    if (!read_new_define_name("Define Missing label", name)) return;
    if (cur() != '=') {
        error("Define missing =");
        return;
    }
    make_plain_define(name);
}

// Include "file": the file is read next.
void kw_include() {
    skip_blanks();
    if (cur() != '"') {
        error("Include missing filename");
        return;
    }
    S.lptr++;
    std::string name;
    for (;;) {
        char c = cur();
        if (c == '\0' || c == '\n' || is_blank(c) || c == '"' || c == '\'') break;
        if (c == '\\' && peek(1) == '\\') S.lptr++;
        name += c;
        S.lptr++;
    }
    skip_blanks();
    if (cur() != '"') {
        error("Include filename missing end \"");
        return;
    }
    S.lptr++;
    if (do_include(name)) error(("Cannot open include file " + name).c_str());
}

// Data: numbers as three bytes, strings as their bytes and a 0.
void kw_data() {
    if (!S.cur_data_label.empty()) {
        bool known = false;
        for (DataLabel* d = S.data_labels; d; d = d->next)
            if (S.cur_data_label == d->name) known = true;
        if (!known) {
            DataLabel* d = new_node<DataLabel>();
            if (d) {
                d->name = tr_strdup(S.cur_data_label.c_str());
                if (!d->name) {
                    tr_release(d);
                } else {
                    d->offset = S.cur_data_offset;
                    d->next = S.data_labels;
                    S.data_labels = d;
                }
            }
        }
    }
    for (;;) {
        skip_blanks();
        char c = cur();
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            bool neg = c == '-';
            if (neg) S.lptr++;
            if (!std::isdigit(static_cast<unsigned char>(cur()))) {
                error("Data syntax error");
                return;
            }
            long m = 0;
            while (std::isdigit(static_cast<unsigned char>(cur()))) {
                m = std::min(m * 10 + (cur() - '0'), 65535L);
                S.lptr++;
            }
            put_data(neg ? 1 : 0);
            put_data(static_cast<unsigned char>(m % 256));
            put_data(static_cast<unsigned char>(m / 256));
        } else if (c == '"') {
            S.lptr++;
            while (cur() != '\0' && cur() != '"') {
                if (cur() == '\\' && peek(1) == '\\') S.lptr++;
                put_data(static_cast<unsigned char>(cur()));
                S.lptr++;
            }
            if (cur() == '"') S.lptr++;
            put_data(0);
        } else {
            error("Data syntax error");
            return;
        }
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            continue;
        }
        if (at_statement_end()) return;
        error("Data syntax error");
        return;
    }
}

// Read: each variable takes the next DATA item.
void kw_read() {
    std::string name;
    int kind;
    if (!read_name(name, kind)) {
        error("Read Missing label");
        return;
    }
    for (bool first = true;; first = false) {
        fadd_variable(name, kind);
        if (!first) T() += "\n ";
        if (kind == kKindString) T() += "set_str((char **)&s_" + name + ",read_str());";
        else T() += kind_prefix(kind) + name + "=read_int();";
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            if (!read_name(name, kind)) {
                error("Read syntax error");
                return;
            }
            continue;
        }
        if (at_statement_end()) return;
        error("Read syntax error");
        return;
    }
}

// Dim: size constants and the declaration go straight to the C file.
void kw_dim() {
    for (;;) {
        store_line(T());
        T().clear();
        std::string name;
        int kind;
        if (!read_name(name, kind)) {
            error("Dim Missing label");
            return;
        }
        skip_blanks();
        if (cur() != '(') {
            error("Dim Missing (");
            return;
        }
        S.lptr++;
        if (find_array(name, kind)) {
            error("Array already declared");
            return;
        }
        int num = S.next_array_no;
        std::string out;
        int d = 0;
        bool bad = false;
        for (;;) {
            if (scan_next() == kKindString) {
                error("Cannot be string");
                bad = true;
                break;
            }
            if (get_int({.ends_at = EndAt::comma, .numbers_only = true})) {
                T().clear();
                bad = true;
                break;
            }
            out += "#define ac_" + std::to_string(num) + "_" + std::to_string(d) + " " + T() + "\n";
            T().clear();
            d++;
            if (S.last_end == ',') continue;
            skip_blanks();
            if (cur() != ')') {
                error("Dim Missing )");
                bad = true;
                break;
            }
            S.lptr++;
            break;
        }
        out += kind == kKindString ? "char *" : (kind == kKindFloat ? "float " : "long ");
        out += kind_prefix(kind) + name;
        for (int k = 0; k < d; k++) out += "[ac_" + std::to_string(num) + "_" + std::to_string(k) + "+1]";
        out += ";";
        if (S.dst) std::fprintf(S.dst, "%s\n", out.c_str());
        add_array(name, kind, num, d - 1);
        S.next_array_no++;
        S.max_dim_index = std::max(S.max_dim_index, d - 1);
        S.had_a_dim = 1;
        if (bad) return;
        skip_blanks();
        if (cur() == ',') {
            S.lptr++;
            continue;
        }
        return;
    }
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
    T() += "}while(";
    if (kind == kKindString) T() += "!";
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
    T() += ");";
}

// DefFn NAME(letters) = text, or DefFn NAME = text.
void kw_deffn() {
    std::string name;
    if (!read_new_define_name("Deffn Missing label", name)) return;
    if (cur() == '=') {
        make_plain_define(name);
        return;
    }
    if (cur() != '(') {
        error("Deffn Syntax error");
        return;
    }
    S.lptr++;
    std::string letters;
    bool ok = false;
    for (;;) {
        skip_blanks();
        char c = cur();
        if (c == ')') {
            error("Deffn missing parameter");
            break;
        }
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u < 'A' || u > 'H') {
            error("Illegal Deffn parameter");
            break;
        }
        letters += c;
        S.lptr++;
        skip_blanks();
        c = cur();
        if (c == ',') {
            if (letters.size() == 9) {
                error("Deffn has too many parameters");
                break;
            }
            S.lptr++;
            continue;
        }
        if (c == ')') {
            S.lptr++;
            skip_blanks();
            if (cur() != '=') {
                error("Deffn Syntax error");
                break;
            }
            S.lptr++;
            skip_blanks();
            ok = true;
            break;
        }
        error("Deffn Syntax Error");
        break;
    }
    std::string text = ok ? rest_of_line() : std::string();
    makedefine(name, text, kDefineMacro, letters.c_str());
}

// Gobal: variables declared at file level.
void kw_gobal() {
    std::string name;
    int kind;
    if (!read_name(name, kind)) {
        error("Gobal Missing label");
        return;
    }
    for (;;) {
        add_gobal(name, kind);
        skip_blanks();
        if (cur() != ',') return;
        S.lptr++;
        if (!read_name(name, kind)) {
            error("Gobal Missing label");
            return;
        }
    }
}

// Procedure NAME[params]: the function's head, its prototype and the copies
// of its string parameters.
void kw_procedure() {
    if (S.in_proc) {
        error("Cannot have procedure inside a procedure");
        return;
    }
    S.in_proc = 1;
    S.proc_entry_line = nullptr;
    push_locals();
    set_main_blocks_aside();
    std::string name;
    int kind;
    if (!read_name(name, kind)) {
        error("Deffn Missing label");
        return;
    }
    S.proc_kind = kind;
    UserProc* known = find_user_proc(name, kind) ? S.cur_proc : nullptr;
    if (known && known->declared) {
        error("Procedure already declared");
        return;
    }
    std::string kinds, plist;
    std::vector<std::pair<std::string, int>> strparams;
    skip_blanks();
    if (cur() == '[') {
        S.lptr++;
        skip_blanks();
        if (cur() == ']') {
            S.lptr++;
        } else {
            for (int n = 0;; n++) {
                skip_blanks();
                if (!std::isalpha(static_cast<unsigned char>(cur()))) {
                    error("Procedure Syntax Error");
                    return;
                }
                std::string pname;
                int pk;
                read_name(pname, pk);
                // Eleven kinds fit the record, and the runtime has ten string temporaries.
                if (n >= 11 || (pk == kKindString && n >= 10)) {
                    error("Too many parameters");
                    return;
                }
                if (n) plist += ",";
                if (pk == kKindString) {
                    plist += "char *pm" + std::to_string(n);
                    strparams.push_back({pname, n});
                } else {
                    plist += (pk == kKindFloat ? "float " : "long ") + std::string(kind_prefix(pk)) + pname;
                }
                kinds += pk == kKindString ? '1' : '0';
                add_param_variable(pname, pk);
                skip_blanks();
                if (cur() == ',') {
                    S.lptr++;
                    continue;
                }
                if (cur() == ']') {
                    S.lptr++;
                    break;
                }
                error("Procedure Syntax Error");
                return;
            }
        }
    }
    if (known) {
        std::string rec = known->params;
        for (size_t k = 0; k < std::min(rec.size(), kinds.size()); k++) {
            if (rec[k] != kinds[k]) {
                error("parameter mismatch");
                return;
            }
        }
        if (kinds.size() > rec.size()) {
            error("Procedure has too many parameter(s)");
            return;
        }
        if (kinds.size() < rec.size()) {
            error("Procedure missing parameter(s)");
            return;
        }
        known->declared = 1;
    } else {
        add_user_proc(name, kind, ProcOrigin::declaration, kinds.c_str());
    }
    std::string head = "void " + std::string(kind_prefix(kind)) + name + "(" + plist + ")";
    if (S.dst) std::fprintf(S.dst, "%s;\n", head.c_str());
    store_line(head + "{");
    S.proc_entry_line = S.proc_tail;
    if (!strparams.empty()) {
        T() += "\n ";
        for (auto& sp : strparams)
            T() += " set_str((char **)&s_" + sp.first + ",pm" + std::to_string(sp.second) + ");";
        T() += "\n";
    }
}

// The result of EndProc or PopProc, stored into Param, Param# or Param$.
bool proc_result() {
    if (at_statement_end()) return true;
    int r;
    if (S.proc_kind == kKindString) {
        T() += " set_str((char **)&s_PARAM,";
        r = get_str();
        if (!r) T() += ");";
    } else {
        T() += S.proc_kind == kKindFloat ? "f_PARAM=" : "i_PARAM=";
        r = get_int();
        if (!r) T() += ";";
    }
    return r == 0;
}

// EndProc: the end of the function, its releases and, after its head, the
// declarations of its variables.
void kw_endproc() {
    if (!S.in_proc) {
        error("Not in procedure");
        return;
    }
    if (!proc_result()) return;
    // The function ends here, so every block the procedure opened must be
    // closed before it (an If of this line included).
    if (S.need_endif > 0 || S.oneline_open > 0) error("If without EndIf");
    if (S.in_switch > 0) error("Switch without EndSwitch");
    report_open_loops();
    T() += "\nend_of_proc:\n";
    str_free_locals(S.scope.vars);
    T() += "return; }";
    store_line(T());
    T().clear();
    check_scope_labels(S.scope);
    std::vector<Var*> vars;
    for (Var* v = S.scope.vars; v; v = v->next) vars.push_back(v);
    std::string decl;
    for (size_t k = vars.size(); k-- > 0;) {
        Var* v = vars[k];
        if (v->kind == kKindString) decl += " char *s_" + std::string(v->name) + "=NULL;";
        else if (!v->param && v->kind == kKindFloat) decl += " float f_" + std::string(v->name) + "=0;";
        else if (!v->param) decl += " long i_" + std::string(v->name) + "=0;";
    }
    if (S.scope.uses_gosub) decl += " void *gosub_ret[QEL_GOSUB_DEPTH]; int gosub_top=0;";
    if (S.proc_entry_line) {
        CodeLine* c = new_node<CodeLine>();
        if (c) {
            c->text = tr_strdup(decl.c_str());
            if (!c->text) {
                tr_release(c);
            } else {
                c->next = S.proc_entry_line->next;
                S.proc_entry_line->next = c;
                if (S.proc_tail == S.proc_entry_line) S.proc_tail = c;
            }
        }
    }
    S.in_proc = 0;
    S.proc_entry_line = nullptr;
    pop_locals();
    take_main_blocks_back();
}

// Whether a polygon is drawn filled (Polygon) or as its outline (Polyline).
enum class PolyShape { filled, outline };

// Polygon and Polyline: pairs of values pushed, then the drawing call.
void draw_polygon(PolyShape shape) {
    skip_blanks();
    bool paren = cur() == '(';
    if (paren) S.lptr++;
    int count = 0;
    for (;;) {
        T() += "push_poly_parm(";
        if (get_int({.ends_at = EndAt::comma})) return;
        T() += ");\n ";
        count++;
        if (S.last_end != ',') {
            error("Missing parameter");
            return;
        }
        S.to_may_end_arg = true;
        T() += "push_poly_parm(";
        int r = get_int({.ends_at = EndAt::comma});
        S.to_may_end_arg = false;
        if (r) return;
        T() += ");\n ";
        count++;
        if (S.last_end == ',' || S.last_end == kEndedAtTo) continue;
        break;
    }
    skip_blanks();
    if (paren) {
        if (cur() != ')') {
            error("Missing Bracket");
            return;
        }
        S.lptr++;
    } else if (cur() == ')') {
        error("Syntax Error");
        return;
    }
    if (count < 6) {
        error("Polygon must have at least 3 parameters");
        return;
    }
    T() += shape == PolyShape::filled ? "s_Polygon();" : "s_Polyline();";
}

}  // namespace

// Writes the statement of the keyword just found; afterwards only ':' or
// the end of the line may follow, unless statements go on after If or Else.
int do_keyword() {
    int k = S.last_keyword;
    bool goes_on = false;
    if (k != tkProcedure && k != tkEndProc) T() += " ";
    switch (k) {
    case tkPrint: print_items(PrintDevice::screen_or_file); break;
    case tkLprint: print_items(PrintDevice::printer); break;
    case tkIf: goes_on = kw_if(); break;
    case tkEndIf:
        T() += " }";
        if (S.need_endif > 0) S.need_endif--;
        else error("EndIf without If");
        break;
    case tkRem:
        close_oneline_ifs();
        T() += "//" + c_comment(rest_of_line());
        break;
    case tkFor: kw_for(); break;
    case tkNext: kw_next(); break;
    case tkGoto: jump_to_label(JumpKind::go_to); break;
    case tkGosub: jump_to_label(JumpKind::go_sub); break;
    case tkReturn: kw_return(); break;
    case tkElse: goes_on = kw_else(); break;
    case tkDo:
        T() += "for(;;){\n check_break();";
        S.in_do++;
        push_block(kBlockDo);
        break;
    case tkLoop:
        T() += " }";
        if (S.in_do > 0) {
            S.in_do--;
            pop_block(kBlockDo);
        } else {
            error("Not in Do..Loop");
        }
        break;
    case tkEnd:
    case tkStop: T() += S.in_proc ? "prog_end();" : "goto end_of_proc;"; break;
    case tkOnErrorContinue: T() += "end_error=0;"; break;
    case tkInput: kw_input(); break;
    case tkDefine: kw_define(); break;
    case tkInclude: kw_include(); break;
    case tkRestore:
        skip_blanks();
        if (!is_name_start(cur())) {
            error("Restore Missing label");
            break;
        }
        get_word();
        add_name_ref(&S.restores, S.the_word);
        T() += "data_pointer=d_" + S.the_word + ";";
        break;
    case tkData: kw_data(); break;
    case tkRead: kw_read(); break;
    case tkPop:
    case tkOnErrorGoto:
    case tkOnErrorGosub:
    case tkClear:
    case tkOnBreakGoto:
    case tkOnBreakGosub: unsupported_com(k); break;
    case tkRun: T() += "proc_main();"; break;
    case tkDim: kw_dim(); break;
    case tkRepeat:
        T() += "do{\n check_break();";
        S.in_repeat++;
        push_block(kBlockRepeat);
        break;
    case tkUntil: kw_until(); break;
    case tkDefFn: kw_deffn(); break;
    case tkGobal: kw_gobal(); break;
    case tkProcedure: kw_procedure(); break;
    case tkEndProc: kw_endproc(); break;
    case tkPopProc:
        if (!S.in_proc) {
            error("Not in procedure");
            break;
        }
        if (proc_result()) T() += " goto end_of_proc;";
        break;
    case tkPopFor:
        T() += " break;";
        if (S.in_for == 0) error("Not in For..Next loop");
        break;
    case tkPopLoop:
        T() += " break;";
        if (S.in_do == 0) error("Not in Do..Loop");
        break;
    case tkPopRepeat:
        T() += " break;";
        if (S.in_repeat == 0) error("Not in Repeat");
        break;
    case tkSwitch:
        if (at_statement_end()) {
            error("Missing Switch value");
            break;
        }
        if (scan_next() == kKindString) {
            error("Cannot be string");
            break;
        }
        T() += "switch(";
        if (get_int()) break;
        T() += "){";
        S.in_switch++;
        break;
    case tkEndSwitch:
        T() += " }";
        S.in_case = 0;
        if (S.in_switch > 0) S.in_switch--;
        else error("Not in Switch");
        break;
    case tkCase:
        if (S.in_switch == 0) error("Not in Switch");
        if (at_statement_end()) {
            error("Missing case value");
            break;
        }
        if (scan_next() == kKindString) {
            error("Cannot be string");
            break;
        }
        T() += "case ";
        if (get_int({.numbers_only = true})) break;
        T() += ":";
        S.in_case = 1;
        break;
    case tkEndCase:
    case tkPopCase:
        T() += "break;";
        if (S.in_switch == 0) error("Not in Switch");
        else if (!S.in_case) error("Not in Case");
        break;
    case tkDefaultCase:
        T() += "default:";
        S.in_case = 1;
        if (S.in_switch == 0) error("Not in Switch");
        break;
    case tkPolygon: draw_polygon(PolyShape::filled); break;
    case tkPolyline: draw_polygon(PolyShape::outline); break;
    case tkInc:
    case tkDec:
        skip_blanks();
        if (!is_name_start(cur())) {
            error("Label expected");
            break;
        }
        T() += k == tkInc ? "++" : "--";
        if (!get_int()) T() += ";";
        break;
    case tkStruct:
    case tkGlobalStruct:
        close_oneline_ifs();
        rest_of_line();
        break;
    case tkCadd:
        close_oneline_ifs();
        T() += rest_of_line();
        break;
    default: break;
    }
    if (S.had_error) {
        skip_statement();
        return 1;
    }
    if (!goes_on && !at_statement_end()) {
        error("8Syntax Error");
        skip_statement();
        return 1;
    }
    return 0;
}

}  // namespace qel2c
