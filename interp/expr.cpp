// The expression compilers. A numeric expression leaves its value in the
// engine's accumulator, a string expression in the string accumulator.
// Operators apply strictly from left to right; only brackets group. A numeric
// expression is compiled in integer or fixed-point mode, chosen by the caller
// from the type of the value it needs.
#include <cstring>

#include "interp/compiler_internal.h"
#include "interp/ctables.h"
#include "interp/driver.h"
#include "interp/pcode.h"

namespace {

// Negations a numeric expression can hold open at once: each takes at least
// two characters of a line of at most 254.
constexpr int kMaxNegations = 128;

// Step over a leading bracket that holds only a type marker: (Int) or (Float).
void skip_type_cast() {
    if (peek() != '(') return;
    int i = line_pos + 1;
    auto at = [](int k) { return static_cast<unsigned char>(line_buf[k]); };
    while (is_blank(at(i))) ++i;
    if (!is_type_marker(at(i))) return;
    ++i;
    while (is_blank(at(i))) ++i;
    if (at(i) == ')') line_pos = i + 1;
}

// Step over blanks and type markers (markers mean nothing inside expressions).
void skip_blanks_and_markers() {
    while (is_blank(peek()) || is_type_marker(peek())) ++line_pos;
}

// Append the variable opcode of the last variable: 'v' S T N or 'V' S N.
int put_variable(uint8_t type) {
    QEL_TRY(put(type == kTypeString ? 'V' : 'v'));
    QEL_TRY(put_digit(last_var_global));
    if (type != kTypeString) QEL_TRY(put_digit(type));
    return put_num(static_cast<uint32_t>(last_var_slot));
}

// An array element read: '(' indexes, 'f' mode, 'M2' or 'M3' and the array id.
int compile_array_element(const char* name, uint8_t type, int mode) {
    QEL_TRY(put('('));
    Array* a = find_or_create_array(name, type);
    if (!a) return ceOutOfMemory;
    QEL_TRY(compile_array_indexes(a));
    QEL_TRY(put2('f', '0' + mode));
    QEL_TRY(put2('M', type == kTypeString ? '3' : '2'));
    return put_num(static_cast<uint32_t>(a->id));
}

// A name in a numeric expression: a command, a procedure, a variable, an
// array element or the call of a procedure not yet defined.
int compile_num_word(int mode) {
    const int cls = classify_word();
    switch (cls) {
        case wcCommand:
            return compile_command_call(0, mode);
        case wcProcedure:
            if (found_proc->type == kTypeString) return ceTypeMismatch;
            return compile_proc_call(word_buf, true, found_proc->type, mode, false);
        case wcVariable:
        case wcNew: {
            const uint8_t type = cur_type;
            if (type == kTypeString) return ceTypeMismatch;
            skip_suffix();
            if (peek() == '.') return ceStructNotDefined;
            char name[kWordMax + 1];
            std::strcpy(name, word_buf);
            skip_blanks();
            if (cls == wcNew && peek() == '[') return compile_proc_call(name, false, type, mode, false);
            if (peek() == '(') return compile_array_element(name, type, mode);
            if (cls == wcNew && !declare_variable(name, type, 0)) return ceOutOfMemory;
            return put_variable(type);
        }
        default:
            return ceSyntax;
    }
}

// One operand of a numeric expression, with an optional unary minus.
int compile_num_operand(int mode) {
    skip_blanks_and_markers();
    if (peek() == '-') {
        // A unary minus is 0 minus the operand.
        const bool real = guess_type(false) == kTypeReal;
        ++line_pos;
        QEL_TRY(put_op_num('n', 0));
        if (real) QEL_TRY(put_op_num('.', 0));
        QEL_TRY(put2('m', '-'));
        skip_blanks_and_markers();
    }
    const unsigned char c = peek();
    if (c == '"') return ceTypeMismatch;
    if (is_word_start(c)) return compile_num_word(mode);
    if (c == '$' || is_digit(c)) {
        const uint32_t value = read_number();
        QEL_TRY(put_op_num('n', value));
        if (mode == 1 && frac_seen) {
            QEL_TRY(put('.'));
            QEL_TRY(emit_fraction());
        }
        return 0;
    }
    return ceSyntax;
}

// One operand of a string expression.
int compile_str_operand() {
    skip_blanks();
    const unsigned char c = peek();
    if (c == '"') {
        ++line_pos;
        return compile_string_literal();
    }
    if (is_word_start(c)) {
        const int cls = classify_word();
        switch (cls) {
            case wcCommand:
                return compile_command_call(1, 0);
            case wcProcedure:
                if (found_proc->type != kTypeString) return ceTypeMismatch;
                return compile_proc_call(word_buf, true, kTypeString, 0, false);
            case wcVariable:
            case wcNew: {
                if (cur_type != kTypeString) return ceTypeMismatch;
                skip_suffix();
                if (peek() == '.') return ceStructNotDefined;
                char name[kWordMax + 1];
                std::strcpy(name, word_buf);
                skip_blanks();
                if (cls == wcNew && peek() == '[') return compile_proc_call(name, false, kTypeString, 0, false);
                if (peek() == '(') return compile_array_element(name, kTypeString, 0);
                if (cls == wcNew && !declare_variable(name, kTypeString, 0)) return ceOutOfMemory;
                return put_variable(kTypeString);
            }
            default:
                return ceSyntax;
        }
    }
    if (c == '$' || is_digit(c) || is_type_marker(c)) return ceTypeMismatch;
    return ceSyntax;
}

// True when the expression ends before character c at the position: at the
// word To (with to_flag, which sets to_found), at a separator of its context,
// or at a comparison, which is then stepped over.
bool ends_expression(unsigned char c, int context, bool print, int cmp_mode, bool to_flag) {
    if (to_flag && at_to_word(true)) {
        to_found = true;
        return true;
    }
    if (c == ',' && (context != kCtxFree || print)) return true;
    if (c == ';' && print) return true;
    if (c == ']' && context == kCtxProcArgs) return true;
    if (c == ')' && context == kCtxBracket) return true;
    if (cmp_mode) {
        const int n = match_comparison(cmp_mode);
        if (n) {
            line_pos += n;
            return true;
        }
    }
    return false;
}

}  // namespace

// Compile a numeric expression.
int compile_num_expr(int context, bool print, int cmp_mode, int for_mode, bool to_flag, int mode) {
    to_found = false;
    if (for_mode == 2) step_found = false;
    if (cmp_mode) cmp_code = 0;
    QEL_TRY(put2('f', '0' + mode));
    skip_blanks();
    skip_type_cast();
    int depth = 0;
    // A minus right after an operator negates the one operand that follows:
    // it opens a bracket of its own, "0 minus" the operand, which closes
    // when the bracket depth comes back to where the minus stood.
    int negation_depth[kMaxNegations];
    int negations = 0;
    auto close_negations = [&]() -> int {
        while (negations > 0 && negation_depth[negations - 1] == depth) {
            QEL_TRY(put2(')', '1'));
            --negations;
        }
        return 0;
    };
    for (;;) {
        for (skip_blanks(); peek() == '('; skip_blanks()) {
            QEL_TRY(put('('));
            ++depth;
            ++line_pos;
        }
        QEL_TRY(compile_num_operand(mode));
        QEL_TRY(close_negations());
        skip_blanks();
        while (peek() == ')' && depth > 0) {
            QEL_TRY(put2(')', '1'));
            --depth;
            ++line_pos;
            QEL_TRY(close_negations());
            skip_blanks();
        }
        const unsigned char c = peek();
        if (at_statement_end()) break;
        if (for_mode == 1 && at_to_word(false)) {
            line_pos += 2;
            break;
        }
        if (for_mode == 2 && at_step_word()) {
            line_pos += 4;
            step_found = true;
            break;
        }
        if (ends_expression(c, context, print, cmp_mode, to_flag)) break;
        if (!is_operator(c)) return ceSyntax;
        QEL_TRY(put2('m', c));
        ++line_pos;
        skip_blanks_and_markers();
        if (peek() == '-') {
            const bool real = guess_type(false) == kTypeReal;
            ++line_pos;
            skip_blanks_and_markers();
            if (peek() == '-' || negations == kMaxNegations) return ceSyntax;
            QEL_TRY(put('('));
            QEL_TRY(put_op_num('n', 0));
            if (real) QEL_TRY(put_op_num('.', 0));
            QEL_TRY(put2('m', '-'));
            negation_depth[negations++] = depth;
        }
    }
    return depth > 0 ? ceMissingBracket : 0;
}

// Compile a string expression.
int compile_str_expr(int context, bool print, int cmp_mode, bool to_flag) {
    to_found = false;
    if (cmp_mode) cmp_code = 0;
    for (;;) {
        QEL_TRY(compile_str_operand());
        skip_blanks();
        const unsigned char c = peek();
        if (at_statement_end()) break;
        if (is_type_marker(c)) return ceTypeMismatch;
        if (ends_expression(c, context, print, cmp_mode, to_flag)) break;
        if (c != '+') return ceSyntax;
        QEL_TRY(put('+'));
        ++line_pos;
    }
    return 0;
}

// Compile an expression of the given value type.
int compile_typed_expr(int type, int context, int cmp_mode) {
    if (type == kTypeString) return compile_str_expr(context, false, cmp_mode, false);
    return compile_num_expr(context, false, cmp_mode, 0, false, type == kTypeReal ? 1 : 0);
}

// Compile an element's indexes and check the dimension count.
int compile_array_indexes(Array* a) {
    ++line_pos;  // the '('
    int count = 0;
    for (;;) {
        QEL_TRY(compile_num_expr(kCtxBracket, false, 0, 0, false, 0));
        ++count;
        skip_blanks();
        if (peek() != ',') break;
        if (count == 3) return ceTooManyDims2;
        if (count == 1) {
            QEL_TRY(put2('M', '7'));
            QEL_TRY(put_num(static_cast<uint32_t>(a->id)));
        } else {
            QEL_TRY(put2('M', '8'));
            QEL_TRY(put_num(static_cast<uint32_t>(a->id)));
            QEL_TRY(put('2'));
        }
        ++line_pos;
    }
    if (peek() != ')') return ceMissingBracket;
    ++line_pos;
    if (a->dims == 0)
        a->dims = static_cast<uint8_t>(count);
    else if (a->dims != count)
        return ceDimCountMismatch;
    if (count >= 2) {
        QEL_TRY(put2('M', '9'));
        QEL_TRY(put_num(static_cast<uint32_t>(a->id)));
        QEL_TRY(put_digit(count));
    }
    return 0;
}
