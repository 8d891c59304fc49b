// The two expression translators: numeric expressions (with comparisons,
// casts, array elements and function calls) and string expressions built
// from the runtime's string temporaries. Qel Basic applies operators from
// left to right, so the numeric translator makes every operator after the
// first of its group apply to all that stands before it: it brackets that
// part, or makes it the first argument of a checked operation.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace qel2c {

namespace {

// Result of the comparison at the scan position: its C text in condition
// mode 1 and 2 and its length in the source; length 0 when there is none.
struct Comparison { const char* c1; const char* c2; int len; };

// Reads the comparison operator at the scan position, without moving.
Comparison read_comparison() {
    char a = cur(), b = peek(1);
    if ((a == '<' && b == '>') || (a == '>' && b == '<')) return {"!=", "==", 2};
    if ((a == '<' && b == '=') || (a == '=' && b == '<')) return {"<=", ">", 2};
    if ((a == '>' && b == '=') || (a == '=' && b == '>')) return {">=", "<", 2};
    if (a == '=') return {"==", "!=", 1};
    if (a == '<') return {"<", ">=", 1};
    if (a == '>') return {">", "<=", 1};
    return {nullptr, nullptr, 0};
}

// True when the word at the scan position is To, as a command argument may
// end at it: the letters T, O and a character that cannot continue a word.
bool at_to() {
    return (cur() == 'T' || cur() == 't') && (peek(1) == 'O' || peek(1) == 'o') && !is_ident(peek(2));
}

// Reads a cast word after '(' : 1 Float, 2 Int, 0 none; does not move.
int cast_after_paren() {
    size_t save = S.lptr;
    S.lptr++;
    skip_blanks();
    int r = 0;
    if (next_word_is("FLOAT")) r = 1;
    else if (next_word_is("INT")) r = 2;
    S.lptr = save;
    return r;
}

// Reads the number at the scan position and gives it in C's decimal form:
// a whole number is read as the interpreter reads it, its digits wrapping
// at 32 bits, so leading zeros never make it octal; a real keeps its
// fraction digits, its whole part without leading zeros (".25" stays as it
// is), unless the expression is worked out in whole numbers, where only the
// whole part counts, as in the interpreter. A second '.' ends the number.
std::string number_text(bool real) {
    std::string whole, fraction;
    uint32_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(cur()))) {
        value = value * 10u + static_cast<uint32_t>(cur() - '0');
        whole += cur();
        S.lptr++;
    }
    auto whole_number = [&]() {
        const int32_t v = static_cast<int32_t>(value);
        if (v == INT32_MIN) return std::string("(-2147483647-1)");
        return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
    };
    if (cur() != '.') return whole_number();
    S.lptr++;
    while (std::isdigit(static_cast<unsigned char>(cur()))) fraction += S.line[S.lptr++];
    if (!real) return whole_number();
    size_t nz = whole.find_first_not_of('0');
    if (!whole.empty()) whole = nz == std::string::npos ? "0" : whole.substr(nz);
    return whole + "." + (fraction.empty() ? "0" : fraction);
}

// The checked form of a division, remainder or bit operator: the C call
// that its two operands become the arguments of.
const char* checked_operation(char op) {
    switch (op) {
    case '/': return "qel_div(";
    case '~': return "qel_mod(";
    case '&': return "qel_and(";
    case '|': return "qel_or(";
    default: return "qel_xor(";
    }
}

// Writes an operand with `write`, inside qel_tol( ) when `whole` asks for
// its whole part; what `write` returns.
template <class F> int whole_part_of(bool whole, F write) {
    if (!whole) return write();
    S.new_line += "qel_tol(";
    const int r = write();
    S.new_line += ")";
    return r;
}

// Writes the variable, array element or call that a name in a numeric
// expression stands for; 1 after an error. In an expression worked out in
// whole numbers a real one is taken as its whole part, as the interpreter
// takes it when it loads it.
int numeric_name(bool numbers_only, bool real_mode) {
    if (numbers_only) {
        error("Can only be a number");
        return 1;
    }
    get_word();
    std::string word = S.the_word;
    int kind = word_suffix_kind();
    if (kind == kKindString) {
        error("Type Mismatch");
        return 1;
    }
    if (find_keyword(word) || find_s_keyword(word)) {
        error("Illegal use of a keyword");
        return 1;
    }
    if (kind == kKindFloat) S.lptr++;
    if (find_command(word, kind)) {
        int cmd = S.last_command;
        int rk = kKindInt;
        if (cmd == kFormExtern) rk = S.cur_extern->kind;
        else if (cmd >= 0 && cmd < kSysprocCount) rk = sysprocs[cmd].kind;
        if (rk == kKindStatement) {
            error("Does not return a value");
            return 1;
        }
        return whole_part_of(rk == kKindFloat && !real_mode, [] { return do_command(CallUse::operand); });
    }
    skip_blanks();
    const bool whole = kind == kKindFloat && !real_mode;
    if (cur() == '(') return whole_part_of(whole, [kind] { return array_element(kind); });
    if (cur() == '[' || find_user_proc(word, kind)) {
        error("User procedures cannot return a value");
        return 1;
    }
    fadd_variable(word, kind);
    return whole_part_of(whole, [&] {
        S.new_line += kind_prefix(kind);
        S.new_line += word;
        return 0;
    });
}

}  // namespace

// Writes an array element: the prefixed name and "[index]" per dimension;
// the scan position is at the '('.
int array_element(int kind, ElementUse use) {
    std::string name = S.the_word;
    if (!find_array(name, kind)) {
        error("Undeminished array");
        return 1;
    }
    S.new_line += array_c_name(kind, name);
    return array_indexes(S.cur_array, use);
}

namespace {

// True when an index's C text is a whole number from 0 to top.
bool index_inside(const std::string& text, long top) {
    if (text.empty() || text.size() > 10 || top < 0) return false;
    long v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    return v <= top;
}

}  // namespace

// Each index is checked against its dimension's size as the interpreter
// checks it: a number known to lie inside stays a plain index, any other
// index goes through qel_ix (read) or qel_iw (write), which give the index
// itself inside the dimension and otherwise call run-time error 12 ("Out of
// Range"). Should the program go on after it (OnErrorContinue), they give a
// spare element the array is declared with: a read gets 0 or the empty text
// from a spare nothing writes, a write goes to another spare nothing reads.
int array_indexes(ArrayEntry* a, ElementUse use) {
    S.lptr++;  // '('
    int n = 0;
    for (;;) {
        if (n > a->last_dim) {
            error("Too many elements");
            return 1;
        }
        S.new_line += "[";
        const size_t at = S.new_line.size();
        if (get_int({.ends_at = EndAt::comma})) return 1;
        if (!index_inside(S.new_line.substr(at), a->top[n])) {
            S.new_line.insert(at, use == ElementUse::write ? "qel_iw(" : "qel_ix(");
            S.new_line += ",ac_" + std::to_string(a->number) + "_" + std::to_string(n) + ")";
        }
        S.new_line += "]";
        n++;
        if (S.last_end == ',') continue;
        skip_blanks();
        if (cur() != ')') {
            error("Array missing )");
            return 1;
        }
        S.lptr++;
        break;
    }
    if (n <= a->last_dim) {
        error("Missing element(s)");
        return 1;
    }
    return 0;
}

// Appends the C text of a numeric expression, read as `how` asks, to
// new_line; 1 after an error.
int get_int(const NumExpr& how) {
    const bool in_list = how.ends_at != EndAt::none;
    const bool is_condition = how.condition != Condition::none;
    std::string& t = S.new_line;
    int open = 0;
    size_t gstart = t.size();
    std::vector<size_t> saved;
    bool first = true;
    // The group's last operator is a bit operator written in C's infix form
    // (only where the checked forms cannot stand), which binds looser than
    // the arithmetic and comparison operators around it.
    bool bit_top = false;
    std::vector<bool> saved_bit_top;
    // Whether the group outside each open bracket had an operator yet: a
    // bracket is one operand of that group, so (b)*c after a+ still
    // applies to a+(b).
    std::vector<bool> saved_first;
    std::vector<size_t> ins;
    std::vector<int> divs;  // depths of checked divisions whose right operand is open
    bool checked = !S.win_compat && !how.numbers_only;
    S.last_end = 0;

    auto close_divs = [&](int depth) {
        while (!divs.empty() && divs.back() >= depth) {
            t += ")";
            divs.pop_back();
        }
    };
    // Brackets a group that ends with a bit operator, so that a comparison
    // or whatever the caller puts around it cannot bind into it.
    auto end_group = [&]() {
        if (!bit_top) return;
        t += ")";
        ins.push_back(gstart);
        bit_top = false;
    };

    bool after_operator = false;  // the operand follows an arithmetic operator
    for (;;) {
        // Prefixes: brackets, casts and a sign. A sign stands after the
        // brackets, right before the operand: -(a+b) is a syntax error, as
        // in the interpreter; but a minus right after an operator negates
        // the operand that follows, a bracket too, inside which a sign of
        // its own may stand again. A blank keeps "a- -b" from reading as
        // "a--b".
        bool signed_operand = false;
        bool int_cast = false;  // an (Int) cast stands right before the operand: C takes its whole part
        for (;;) {
            skip_blanks();
            if (cur() == '(') {
                int cast = cast_after_paren();
                if (cast) {
                    S.lptr++;
                    skip_blanks();
                    get_word();
                    skip_blanks();
                    if (cur() == ')') S.lptr++;
                    t += cast == 1 ? "(float)" : "(int)";
                    int_cast = cast == 2;
                    continue;
                }
                t += "(";
                open++;
                saved.push_back(gstart);
                saved_bit_top.push_back(bit_top);
                saved_first.push_back(first);
                gstart = t.size();
                first = true;
                bit_top = false;
                S.lptr++;
                after_operator = false;
                signed_operand = false;
                int_cast = false;
                continue;
            }
            if (cur() == '-' && !signed_operand) {
                if (!t.empty() && (t.back() == '-' || t.back() == '+')) t += " ";
                t += "-";
                S.lptr++;
                skip_blanks();
                signed_operand = true;
                if (after_operator && cur() == '(') continue;
            }
            break;
        }
        after_operator = false;
        // The operand.
        char c = cur();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            t += number_text(how.real);
        } else if (c == '"') {
            error("Type Mismatch");
            return 1;
        } else if (!is_name_start(c)) {
            error("1Syntax Error");
            return 1;
        } else if (numeric_name(how.numbers_only, how.real || int_cast)) {
            return 1;
        }
        // Closing brackets.
        for (;;) {
            skip_blanks();
            if (cur() != ')' || open == 0) break;
            close_divs(open);
            t += ")";
            open--;
            gstart = saved.back();
            saved.pop_back();
            bit_top = saved_bit_top.back();
            saved_bit_top.pop_back();
            first = saved_first.back();
            saved_first.pop_back();
            S.lptr++;
        }
        // What follows the operand.
        skip_blanks();
        c = cur();
        if (how.for_word != ForWord::none && is_name_start(c)) {
            if (how.for_word == ForWord::to && next_word_is("TO")) {
                S.lptr += 2;
                S.for_word_met = ForWord::to;
                break;
            }
            if (how.for_word == ForWord::step && next_word_is("STEP")) {
                S.lptr += 4;
                S.for_word_met = ForWord::step;
                break;
            }
            error("2Syntax Error");
            return 1;
        }
        if (S.to_may_end_arg && in_list && at_to()) {
            S.lptr += 2;
            S.last_end = kEndedAtTo;
            break;
        }
        if (is_condition && is_name_start(c)) {
            if (next_word_is("AND")) {
                S.lptr += 3;
                close_divs(0);
                end_group();
                t += " && ";
                S.more_conditions = true;
                break;
            }
            if (next_word_is("OR")) {
                S.lptr += 2;
                close_divs(0);
                end_group();
                t += " || ";
                S.more_conditions = true;
                break;
            }
            if (next_word_is("THEN")) {
                S.lptr += 4;
                S.had_then = true;
                break;
            }
            error("2Syntax Error");
            return 1;
        }
        if (is_condition) {
            Comparison cmp = read_comparison();
            if (cmp.len) {
                close_divs(open);
                end_group();
                t += how.condition == Condition::negated ? cmp.c2 : cmp.c1;
                S.lptr += static_cast<size_t>(cmp.len);
                gstart = t.size();
                first = true;
                continue;
            }
        }
        if (c == ':' || c == '\0' || c == '\n') {
            S.last_end = c == ':' ? ':' : 0;
            break;
        }
        if (c == ')') {
            S.last_end = ')';
            break;
        }
        if (c == ';' && how.semicolon_ends) {
            S.lptr++;
            S.last_end = ';';
            break;
        }
        if (c == ',' && in_list) {
            S.lptr++;
            S.last_end = ',';
            break;
        }
        if (c == ']' && how.ends_at == EndAt::comma_or_bracket) {
            S.lptr++;
            S.last_end = ']';
            break;
        }
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == '~' || c == '^' || c == '|' || c == '&') {
            close_divs(open);
            S.lptr++;
            after_operator = true;
            const bool bit = c == '^' || c == '|' || c == '&';
            if (checked && (bit || c == '/' || c == '~')) {
                // The left operand (all of the group so far) and the next
                // one become the arguments of a checked operation: division
                // and remainder by zero are run-time errors, and the bit
                // operators act on the integer parts of reals.
                const char* fn = checked_operation(c);
                t.insert(gstart, fn);
                size_t shift = std::char_traits<char>::length(fn);
                for (size_t& p : ins)
                    if (p >= gstart) p += shift;
                t += ",";
                divs.push_back(open);
                first = false;
                continue;
            }
            // An operator after another applies to all before it in its
            // group: that part is bracketed where C would bind the new
            // operator tighter, or would bind a bit operator before it
            // looser than what follows.
            if (!first && (c == '*' || c == '/' || c == '~' || bit || bit_top)) {
                t += ")";
                ins.push_back(gstart);
            }
            bit_top = bit;
            t += c == '~' ? '%' : c;
            first = false;
            continue;
        }
        error("12Syntax Error");
        return 1;
    }
    if (open > 0) {
        error("Missing )");
        return 1;
    }
    close_divs(0);
    end_group();
    std::vector<size_t> order = ins;
    std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return a > b; });
    for (size_t p : order) t.insert(p, "(");
    return 0;
}

namespace {

// Reads a numbers-only expression from left to right as the interpreter
// works it out in integer mode: 32-bit wrapping, a fraction dropped, a
// minus before an operand negating it.
struct ConstantReader {
    const std::string& t;
    size_t i = 0;
    bool ok = true;
    bool div_zero = false;

    char at() const { return i < t.size() ? t[i] : '\0'; }
    void blanks() {
        while (is_blank(at())) i++;
    }

    // One operand with its sign: a number or a bracketed group.
    uint32_t operand() {
        blanks();
        bool negate = false;
        if (at() == '-') {
            negate = true;
            i++;
            blanks();
        }
        uint32_t v = 0;
        if (at() == '(') {
            i++;
            v = group();
            blanks();
            if (at() != ')') ok = false;
            i++;
        } else if (std::isdigit(static_cast<unsigned char>(at()))) {
            while (std::isdigit(static_cast<unsigned char>(at()))) v = v * 10u + static_cast<uint32_t>(t[i++] - '0');
            if (at() == '.') {
                i++;
                while (std::isdigit(static_cast<unsigned char>(at()))) i++;
            }
        } else {
            ok = false;
        }
        return negate ? 0u - v : v;
    }

    // Operands joined by operators, each applied to all before it.
    uint32_t group() {
        uint32_t v = operand();
        for (;;) {
            blanks();
            const char op = at();
            if (!ok || std::strchr("+-*/~&|^", op) == nullptr || op == '\0') return v;
            i++;
            const uint32_t r = operand();
            const int32_t a = static_cast<int32_t>(v), b = static_cast<int32_t>(r);
            switch (op) {
            case '+': v += r; break;
            case '-': v -= r; break;
            case '*': v *= r; break;
            case '&': v &= r; break;
            case '|': v |= r; break;
            case '^': v ^= r; break;
            case '/':
                if (b == 0) ok = false, div_zero = true;
                else v = b == -1 ? 0u - v : static_cast<uint32_t>(a / b);
                break;
            default:
                if (b == 0) ok = false, div_zero = true;
                else v = b == -1 ? 0u : static_cast<uint32_t>(a % b);
                break;
            }
        }
    }
};

}  // namespace

bool constant_value(const std::string& text, long& value, bool* div_zero) {
    ConstantReader r{text};
    const uint32_t v = r.group();
    r.blanks();
    if (div_zero) *div_zero = r.div_zero;
    if (!r.ok || r.i < text.size()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

HeldSlots::HeldSlots(int count) : saved(S.str_slots_live) { hold(count); }
HeldSlots::~HeldSlots() { S.str_slots_live = saved; }
void HeldSlots::hold(int count) {
    if (count > S.str_slots_live) S.str_slots_live = count;
}

namespace {

// The C text joining operands from..to in a string temporary:
// " str_pc(k,a, str_pc(k,b, str_ps(k,c)))".
std::string join_operands(const std::vector<std::string>& ops, size_t from, size_t to, int slot) {
    std::string out;
    const std::string k = std::to_string(slot);
    for (size_t i = from; i < to; i++)
        out += (i + 1 < to ? " str_pc(" : " str_ps(") + k + "," + ops[i] + (i + 1 < to ? "," : "");
    out += std::string(to - from, ')');
    return out;
}

}  // namespace

// Appends the C text of a string expression, read as `how` asks, to
// new_line; 1 after an error. Its temporary is held while its operands are
// read, so a command call among them builds its own strings elsewhere. A
// comparison compares all that stands before its '=' or '<>' with all that
// stands after it, as the interpreter compares them; a left side of more
// than one operand is joined in the next temporary.
int get_str(const StrExpr& how) {
    HeldSlots held(how.slot + (how.comparison ? 2 : 1));
    std::string& t = S.new_line;
    const size_t begin = t.size();
    std::vector<std::string> ops;
    size_t split = 0;  // the first operand after the comparison (0: none)
    bool negate = false;
    S.last_end = 0;
    auto finish = [&]() {
        t.resize(begin);
        if (!how.comparison || split == 0) {
            t += join_operands(ops, 0, ops.size(), how.slot);
            if (how.comparison && !ops.empty()) {
                t.replace(begin + 1, 6, "str_pm");
                if (negate) t[begin] = '!';
            }
            return;
        }
        const std::string left = split == 1 ? ops[0] : join_operands(ops, 0, split, how.slot + 1);
        t += std::string(negate ? "!" : " ") + "str_pm(" + std::to_string(how.slot) + "," + left + "," +
             join_operands(ops, split, ops.size(), how.slot) + ")";
    };
    for (;;) {
        skip_blanks();
        char c = cur();
        const size_t operand_at = t.size();
        if (c == '"') {
            t += '"';
            S.lptr++;
            for (;;) {
                char d = cur();
                if (d == '\0') {
                    error("Missing \"");
                    return 1;
                }
                if (d == '"') {
                    if (peek(1) == '"') {
                        t += "\\\"";
                        S.lptr += 2;
                        continue;
                    }
                    S.lptr++;
                    break;
                }
                t += d;
                S.lptr++;
            }
            t += '"';
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            error("Type Mismatch");
            return 1;
        } else if (is_name_start(c)) {
            get_word();
            std::string word = S.the_word;
            if (cur() != '$') {
                error("Type Mismatch");
                return 1;
            }
            if (find_keyword(word)) {
                error("Illegal use of a keyword");
                return 1;
            }
            S.lptr++;
            if (find_command(word, kKindString)) {
                if (do_command(CallUse::operand)) return 1;
            } else {
                skip_blanks();
                if (cur() == '(') {
                    if (array_element(kKindString)) return 1;
                } else if (cur() == '[' || find_user_proc(word, kKindString)) {
                    error("User procedures cannot return a value");
                    return 1;
                } else {
                    fadd_variable(word, kKindString);
                    t += "s_";
                    t += word;
                }
            }
        } else {
            error("3Syntax Error");
            return 1;
        }
        ops.push_back(t.substr(operand_at));
        skip_blanks();
        c = cur();
        if (c == '+') {
            S.lptr++;
            continue;
        }
        // Texts compare only by '=' and '<>'.
        if (how.comparison && (c == '=' || (c == '<' && peek(1) == '>')) && split == 0) {
            if (c != '=') {
                negate = true;
                S.lptr++;
            }
            S.lptr++;
            split = ops.size();
            continue;
        }
        if (how.comparison && is_name_start(c)) {
            if (next_word_is("AND") || next_word_is("OR")) {
                bool is_and = next_word_is("AND");
                S.lptr += is_and ? 3 : 2;
                finish();
                t += is_and ? " && " : " || ";
                S.more_conditions = true;
                return 0;
            }
            if (next_word_is("THEN")) {
                S.lptr += 4;
                S.had_then = true;
                break;
            }
        }
        if (S.to_may_end_arg && how.ends_at != EndAt::none && at_to()) {
            S.lptr += 2;
            S.last_end = kEndedAtTo;
            break;
        }
        if (c == ',' && how.ends_at != EndAt::none) {
            S.lptr++;
            S.last_end = ',';
            break;
        }
        if (c == ')' && how.ends_at == EndAt::comma) {
            S.last_end = ')';
            break;
        }
        if (c == ']' && how.ends_at == EndAt::comma_or_bracket) {
            S.lptr++;
            S.last_end = ']';
            break;
        }
        if (c == ';' && how.semicolon_ends) {
            S.lptr++;
            S.last_end = ';';
            break;
        }
        if (c == ':' || c == '\0' || c == '\n') {
            S.last_end = c == ':' ? ':' : 0;
            break;
        }
        error("4Syntax Error");
        return 1;
    }
    finish();
    return 0;
}

}  // namespace qel2c
