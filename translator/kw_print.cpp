// The printing and input statements: Print, Lprint and Input. Each item
// becomes one call of the compiled runtime's print or input functions, for
// the screen ("s_"), a file channel after '#' ("f_") or the printer.
#include "translator/keywords.h"

namespace qel2c {

namespace {

// Copies a string literal for C (doubled quotes become an escaped quote).
bool c_literal() {
    emit('"');
    S.lptr++;
    for (;;) {
        char d = cur();
        if (d == '\0') {
            error("Missing \"");
            return false;
        }
        if (d == '"') {
            if (peek(1) == '"') {
                emit("\\\"");
                S.lptr += 2;
                continue;
            }
            S.lptr++;
            break;
        }
        emit(d);
        S.lptr++;
    }
    emit('"');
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
            emit("cur_file=");
            if (get_int({.ends_at = EndAt::comma, .semicolon_ends = true})) return;
            emit(";");
            prefix = 'f';
            last_semi = S.last_end == ';';
            if (S.last_end != ',' && S.last_end != ';') break;
            continue;
        }
        int kind = scan_next();
        emit(prefix);
        int r;
        if (kind == kKindFloat) {
            emit(base + "f(");
            r = get_int({.real = true, .ends_at = EndAt::comma, .semicolon_ends = true});
        } else if (kind == kKindString) {
            emit(base + "s(");
            r = get_str({.ends_at = EndAt::comma, .semicolon_ends = true});
        } else {
            emit(base + "i(");
            r = get_int({.ends_at = EndAt::comma, .semicolon_ends = true});
        }
        if (r) return;
        emit(");");
        if (S.last_end == ',') {
            emit(prefix);
            emit(base + "tab();");
        }
        last_semi = S.last_end == ';';
        if (S.last_end != ',' && S.last_end != ';') break;
    }
    if (!last_semi) {
        emit(prefix);
        emit(base + "newline();");
    }
}

}  // namespace

// Print: the items to the screen, or after '#' to a file channel.
void kw_print() { print_items(PrintDevice::screen_or_file); }

// Lprint: the items to the printer.
void kw_lprint() { print_items(PrintDevice::printer); }

// Input: prompts and variables, from the keyboard or a file channel.
void kw_input() {
    char prefix = 's';
    skip_blanks();
    if (cur() == '#') {
        S.lptr++;
        emit("cur_file=");
        if (get_int({.ends_at = EndAt::comma, .semicolon_ends = true})) return;
        emit(";");
        prefix = 'f';
    }
    for (;;) {
        if (at_statement_end()) return;
        char c = cur();
        if (c == '"') {
            emit(prefix);
            emit("_print_s(");
            if (!c_literal()) return;
            emit(");");
        } else if (is_name_start(c)) {
            std::string name;
            int kind;
            read_suffixed_name(name, kind);
            fadd_variable(name, kind);
            if (kind == kKindString)
                emit("set_str((char **)&s_" + name + "," + prefix + "_input_str());");
            else if (kind == kKindFloat)
                emit("f_" + name + "=" + prefix + "_input_float();");
            else
                emit("i_" + name + "=" + prefix + "_input_int();");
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

}  // namespace qel2c
