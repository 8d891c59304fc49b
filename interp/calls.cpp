// Calls of user procedures and of the built-in commands, as statements and
// inside expressions. A call evaluates its arguments into the numbered
// argument slots, records the argument count where a command's arguments are
// optional, invokes the procedure or command and converts the result into
// the caller's number mode.
#include <strings.h>

#include <cstring>

#include "interp/compiler_internal.h"
#include "interp/ctables.h"
#include "interp/driver.h"
#include "interp/pcode.h"
#include "runtime/core/tables.h"

namespace {

// The argument slots a call can fill.
inline constexpr int kArgSlots = 14;

// The digit of ')' '2' that converts a result of `kind` into `mode`.
char conversion_digit(int kind, int mode) {
    if (kind == kTypeReal && mode == 0) return '1';
    if (kind == kTypeInt && mode == 1) return '2';
    return '0';
}

// Append the tail of a function call: ')' '2' and the conversion digit.
int put_result(int kind, int mode) {
    QEL_TRY(put2(')', '2'));
    return put(conversion_digit(kind, mode));
}

// Read an array name with its suffix; the array found or created.
int take_array(Array** a) {
    skip_blanks();
    if (!is_word_start(peek())) return ceSyntax;
    read_word();
    const uint8_t type = suffix_type();
    skip_suffix();
    *a = find_or_create_array(word_buf, type);
    return *a ? 0 : ceOutOfMemory;
}

// Varptr(name$): the address of a string variable's text.
int compile_varptr(int number, int mode) {
    skip_blanks();
    if (!is_word_start(peek())) return ceTypeMismatch;
    const int cls = classify_word();
    if ((cls != wcVariable && cls != wcNew) || cur_type != kTypeString) return ceTypeMismatch;
    skip_suffix();
    if (cls == wcNew && !declare_variable(word_buf, kTypeString, 0)) return ceOutOfMemory;
    skip_blanks();
    if (peek() != ')') return ceTooManyParams;
    ++line_pos;
    QEL_TRY(put('V'));
    QEL_TRY(put_digit(last_var_global));
    QEL_TRY(put_num(static_cast<uint32_t>(last_var_slot)));
    QEL_TRY(put_op_num('c', static_cast<uint32_t>(number)));
    QEL_TRY(put2('f', '0' + mode));
    return put_result(kResultInt, mode);
}

// DimTop(array, dimension): the dimension in slot 0, the array id in slot 1
// and its type in slot 2.
int compile_dimtop(int number, int mode) {
    Array* a = nullptr;
    QEL_TRY(take_array(&a));
    skip_blanks();
    if (peek() != ',') return ceMissingParam;
    ++line_pos;
    QEL_TRY(compile_num_expr(kCtxBracket, false, 0, 0, false, 0));
    skip_blanks();
    if (peek() != ')') return ceTooManyParams;
    ++line_pos;
    QEL_TRY(put2('p', '0'));
    QEL_TRY(put_op_num('n', static_cast<uint32_t>(a->id)));
    QEL_TRY(put2('p', '1'));
    QEL_TRY(put_op_num('n', a->type));
    QEL_TRY(put2('p', '2'));
    QEL_TRY(put_op_num('c', static_cast<uint32_t>(number)));
    QEL_TRY(put2('f', '0' + mode));
    return put_result(kResultInt, mode);
}

// Sort array: the array id in slot 0 and its type in slot 1.
int compile_sort(int number, bool bracketed) {
    Array* a = nullptr;
    QEL_TRY(take_array(&a));
    skip_blanks();
    if (peek() == ')')
        ++line_pos;
    else if (bracketed)
        return ceMissingBracket;
    // The ids are integers whatever mode a condition before this statement left.
    QEL_TRY(put2('f', '0'));
    QEL_TRY(put_op_num('n', static_cast<uint32_t>(a->id)));
    QEL_TRY(put2('p', '0'));
    QEL_TRY(put_op_num('n', a->type));
    QEL_TRY(put2('p', '1'));
    return put_op_num('c', static_cast<uint32_t>(number));
}

// True when no argument stands at the position.
bool no_argument_here() {
    const unsigned char c = peek();
    return c == ',' || c == ':' || c == ')' || c == '\0';
}

// Walk the signature, compiling each argument into its slot. `count` gets
// the number of arguments, `record` whether the count is to be passed.
int compile_arguments(const char* sig, int* count, bool* record) {
    int i = 0, j = 0;
    for (;;) {
        skip_blanks();
        char s = sig[i + j];
        if (s == '\0') {
            const unsigned char c = peek();
            const bool operand = is_word_start(c) || is_digit(c) || c == '$' || c == '(';
            if (operand && end_word() == 0) return ceTooManyParams;
            break;
        }
        if (no_argument_here()) {
            if (s != '+') return ceMissingParam;
            *record = true;
            break;
        }
        if (s == '+') {
            ++i;
            *record = true;
            s = sig[i + j];
            if (s == '\0') return ceTooManyParams;
        }
        const bool before_to = sig[i + j] != '\0' && sig[i + j + 1] == '-';
        if (s == '1') {
            QEL_TRY(compile_str_expr(kCtxBracket, false, 0, before_to));
            QEL_TRY(put('P'));
        } else {
            QEL_TRY(compile_num_expr(kCtxBracket, false, 0, 0, before_to, s == '2' ? 1 : 0));
            QEL_TRY(put('p'));
        }
        QEL_TRY(put_digit(j));
        ++j;

        if (sig[i + j] == '+') {
            ++i;
            *record = true;
        }
        if (sig[i + j] == '-') {
            ++i;
            skip_blanks();
            if (at_to_word(true)) {
                // After To the next argument follows directly.
                line_pos += 2;
                continue;
            }
        }
        skip_blanks();
        const unsigned char c = peek();
        if (c == ',') {
            if (sig[i + j] == '\0') return ceTooManyParams;
            ++line_pos;
            continue;
        }
        if (c == ':' || c == ')' || c == '\0') {
            if (i + j > 0 && sig[i + j - 1] == '+') {
                *record = true;
                break;
            }
            if (sig[i + j] == '\0') break;
            return ceMissingParam;
        }
    }
    *count = j;
    return 0;
}

}  // namespace

// Compile a call of a user procedure.
int compile_proc_call(const char* name, bool known, uint8_t type, int mode, bool statement) {
    QEL_TRY(put('['));
    Procedure* p = nullptr;
    if (known) {
        p = found_proc;
        skip_suffix();
    } else {
        p = create_procedure(name, type, 1, line_counter, stmt_offset);
        if (!p) return ceOutOfMemory;
    }
    skip_blanks();
    if (peek() == '[') {
        ++line_pos;
        skip_blanks();
        if (peek() == ']') {
            ++line_pos;
        } else {
            // A procedure not yet defined records the types its call guessed,
            // as many as a procedure can declare; a known one takes as many
            // arguments as there are slots.
            const int limit = p->undefined ? kMaxProcParams : kArgSlots;
            for (int i = 0;; ++i) {
                if (i >= limit) return ceTooManyParams;
                const int recorded = static_cast<int>(std::strlen(p->param_types));
                int t;
                if (i < recorded) {
                    t = p->param_types[i] - '0';
                } else {
                    t = guess_type(false);
                    if (p->undefined) {
                        p->param_types[i] = static_cast<char>('0' + t);
                        p->param_types[i + 1] = '\0';
                    }
                }
                if (t == kTypeString) {
                    QEL_TRY(compile_str_expr(kCtxProcArgs, false, 0, false));
                    QEL_TRY(put('P'));
                } else {
                    QEL_TRY(compile_num_expr(kCtxProcArgs, false, 0, 0, false, t == kTypeReal ? 1 : 0));
                    QEL_TRY(put('p'));
                }
                QEL_TRY(put_digit(i));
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
    } else if (known && p->param_types[0]) {
        return ceMissingParam;
    }
    if (statement) {
        skip_blanks();
        if (!at_statement_end()) return ceSyntax;
    }
    QEL_TRY(put2('f', '0' + mode));
    QEL_TRY(put2('y', '3'));
    QEL_TRY(put_num(static_cast<uint32_t>(p->id)));
    return put_result(p->type, mode);
}

// Compile a call of a built-in command.
int compile_command_call(int context, int mode) {
    const int number = cur_id;
    const SysProc& cmd = sysprocs[number];
    const char* sig = cmd.signature ? cmd.signature : "";
    const int kind = cmd.kind;
    const uint8_t suffix = suffix_type();
    skip_suffix();

    if (kind == kResultNone && context != 9) return ceNoValue;
    if (kind != kResultNone && suffix != kind) return ceTypeMismatch;
    if (context == 0 && kind == kResultString) return ceTypeMismatch;
    if (context == 1 && kind != kResultString) return ceTypeMismatch;

    const bool function = kind != kResultNone;
    bool bracketed = false;
    skip_blanks();
    if (function) QEL_TRY(put('['));
    if (peek() == '(') {
        ++line_pos;
        bracketed = true;
    } else if (function && sig[0]) {
        return ceMissingBracket;
    }

    if (strcasecmp(cmd.name, "Varptr") == 0) return compile_varptr(number, mode);
    if (strcasecmp(cmd.name, "DimTop") == 0) return compile_dimtop(number, mode);
    if (strcasecmp(cmd.name, "Sort") == 0) return compile_sort(number, bracketed);

    if (strcasecmp(cmd.name, "Open") == 0 || strcasecmp(cmd.name, "Close") == 0 ||
        strcasecmp(cmd.name, "OpenIn") == 0 || strcasecmp(cmd.name, "OpenOut") == 0) {
        skip_blanks();
        if (peek() == '#') ++line_pos;
    }
    int count = 0;
    bool record = false;
    QEL_TRY(compile_arguments(sig, &count, &record));
    if (bracketed) {
        skip_blanks();
        if (peek() != ')') return ceMissingParam;
        ++line_pos;
    }
    QEL_TRY(put2('f', '0' + mode));
    if (record) {
        QEL_TRY(put('B'));
        QEL_TRY(put_digit(count));
    }
    QEL_TRY(put_op_num('c', static_cast<uint32_t>(number)));
    if (!function) return 0;
    return put_result(kind, mode);
}
