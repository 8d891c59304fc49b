// The keyword statements that are not control flow: Print and Lprint,
// Input, Define and DefFn, Include, Data and Read, Dim, Gobal, Polygon and
// Polyline, and the declarations Int, Float and String.
#include <cstring>

#include "interp/compiler_internal.h"
#include "interp/ctables.h"
#include "interp/driver.h"
#include "interp/pcode.h"

namespace {

// Include file names are at most this long.
inline constexpr int kIncludeNameMax = 79;
// A DefFn macro has at most this many parameters.
inline constexpr int kDefFnParamsMax = 9;

// The print opcode 'k' with its destination and item.
int put_print(char dest, char item) {
    // Each print operation is three characters: 'k', the destination ('A' for the screen, 'a' for
    // a channel) and the item.
    QEL_TRY(put2('k', dest));
    return put(item);
}

// The channel expression after '#' of Print # and Input #.
int compile_channel() {
    // The caller has only peeked at '#', so it is stepped over here before the expression starts.
    ++line_pos;
    return compile_num_expr(kCtxBracket, true, 0, 0, false, 0);
}

// Read a variable name for Input or Read: a known variable or a new one,
// declared as a local. Its type, scope digit and slot.
int take_variable(uint8_t* type, uint8_t* global, int32_t* slot) {
    skip_blanks();
    if (!is_word_start(peek())) return ceSyntax;
    const int cls = classify_word();
    // Keywords and every other class of word are refused, so the caller never gets a slot for
    // something that is not a variable.
    if (cls != wcVariable && cls != wcNew) return ceSyntax;
    *type = cur_type;
    skip_suffix();
    // A new name is declared before the scope and slot are read: both cases take them from the
    // last_var globals, which must describe this variable by then.
    if (cls == wcNew && !declare_variable(word_buf, *type, 0)) return ceOutOfMemory;
    *global = last_var_global;
    *slot = last_var_slot;
    return 0;
}

}  // namespace

// Print and Lprint.
int compile_print(bool lprint) {
    if (lprint) QEL_TRY(put2('Y', '3'));
    skip_blanks();
    char dest = 'A';
    if (peek() == '#') {
        if (lprint) return ceLprintToFile;
        QEL_TRY(compile_channel());
        skip_blanks();
        // The separator is optional because Print # may name a channel and nothing else. With or
        // without it, an empty item list still gets its 'c' below, so "Print #1" and "Print #1,"
        // compile alike.
        const bool separated = peek() == ',' || peek() == ';';
        if (separated) ++line_pos;
        QEL_TRY(put_print('a', 'a'));
        dest = 'a';
        // Items follow the channel only after its ',' or ';'.
        if (!separated) {
            skip_blanks();
            if (!at_statement_end()) return ceSyntax;
        }
    }
    skip_blanks();
    if (at_statement_end()) {
        QEL_TRY(put_print(dest, 'c'));
    } else {
        for (;;) {
            // The type is guessed before anything is compiled, since it picks the expression
            // compiler. Strings print as item 'i', both numeric types as 'd'.
            const int type = guess_type(false);
            if (type == kTypeString) {
                QEL_TRY(compile_str_expr(kCtxBracket, true, 0, false));
                QEL_TRY(put_print(dest, 'i'));
            } else {
                QEL_TRY(compile_num_expr(kCtxBracket, true, 0, 0, false, type == kTypeReal ? 1 : 0));
                QEL_TRY(put_print(dest, 'd'));
            }
            skip_blanks();
            if (peek() == ',') {
                ++line_pos;
                QEL_TRY(put_print(dest, 'b'));
            } else if (peek() == ';') {
                ++line_pos;
            } else {
                // Item 'c' is written only when no separator follows the last item. "Print a, b"
                // gives a, 'b', b, 'c', while "Print a;" leaves through the statement-end test
                // below without a 'c'.
                QEL_TRY(put_print(dest, 'c'));
                break;
            }
            skip_blanks();
            if (at_statement_end()) break;
        }
    }
    // This is written on every successful path, for Print as well as Lprint, whatever ended the
    // item list.
    return put2('Y', '4');
}

// Input from the keyboard or a channel.
int compile_input() {
    skip_blanks();
    bool channel = false;
    if (peek() == '#') {
        QEL_TRY(compile_channel());
        skip_blanks();
        // Unlike Print #, Input # must have a separator here, as there has to be something to read
        // into.
        if (peek() != ',' && peek() != ';') return ceSyntax;
        ++line_pos;
        QEL_TRY(put_print('a', 'a'));
        channel = true;
    }
    for (;;) {
        skip_blanks();
        if (peek() == '"') {
            // A prompt always goes to the screen.
            ++line_pos;
            QEL_TRY(compile_string_literal());
            QEL_TRY(put_print('A', 'i'));
        } else {
            uint8_t type = 0, global = 0;
            int32_t slot = 0;
            QEL_TRY(take_variable(&type, &global, &slot));
            // The operands follow in a fixed order: channel flag, type digit, scope digit, slot
            // number.
            QEL_TRY(put2('J', channel ? '1' : '0'));
            QEL_TRY(put_digit(type));
            QEL_TRY(put_digit(global));
            QEL_TRY(put_num(static_cast<uint32_t>(slot)));
        }
        skip_blanks();
        if (peek() == ',') {
            ++line_pos;
            // The comma moves the screen output along only for keyboard input; with a channel it
            // just separates the names.
            if (!channel) QEL_TRY(put_print('A', 'b'));
        } else if (peek() == ';') {
            ++line_pos;
        } else {
            return 0;
        }
        skip_blanks();
        // A trailing ',' or ';' is accepted and ends the list.
        if (at_statement_end()) return 0;
    }
}

// Define and DefFn: a macro from the rest of the line.
int compile_define(bool deffn) {
    skip_blanks();
    if (!is_word_start(peek())) return ceSyntax;
    read_word();
    char name[kWordMax + 1];
    std::strcpy(name, word_buf);
    char params[kDefFnParamsMax + 1] = "";
    int kind = 0;
    skip_blanks();
    // Only DefFn looks for parameters. After Define a '(' fails the '=' test below, and a DefFn
    // without '(' keeps kind 0, the same as a Define.
    if (deffn && peek() == '(') {
        ++line_pos;
        skip_blanks();
        if (peek() == ')') return ceMissingParam;
        int n = 0;
        for (;;) {
            skip_blanks();
            const unsigned char c = peek();
            const unsigned char u = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
            // A parameter is a single letter, folded to upper case first: 'b' (98) becomes 'B'
            // (66). Looking one character ahead refuses longer words such as "AB".
            if (u < 'A' || u > 'H' || is_word_char(peek(1))) return ceFnParamsAtoH;
            // Testing before the store keeps the terminating 0 inside params, which has room for
            // nine letters and that 0.
            if (n == kDefFnParamsMax) return ceFnTooManyParams;
            params[n++] = static_cast<char>(u);
            params[n] = '\0';
            ++line_pos;
            skip_blanks();
            if (peek() == ',') {
                ++line_pos;
                continue;
            }
            if (peek() != ')') return ceFnParamsAtoH;
            ++line_pos;
            break;
        }
        kind = 1;
        skip_blanks();
    }
    if (peek() != '=') return ceSyntax;
    ++line_pos;
    skip_blanks();
    // The macro text runs to the end of the line, so a ':' and whatever follows it belong to the
    // macro and are not compiled as further statements.
    if (add_macro(kind, name, line_buf + line_pos, params)) return ceOutOfMemory;
    line_pos += static_cast<int32_t>(std::strlen(line_buf + line_pos));
    return 0;
}

// Include: continue reading in the named file.
int compile_include() {
    skip_blanks();
    if (peek() != '"') return ceSyntax;
    ++line_pos;
    char name[kIncludeNameMax + 1];
    int n = 0;
    while (peek() && peek() != '"') {
        // The test comes before the store: 79 characters and the final 0 fill the buffer, and an
        // 80th character is an error.
        if (n == kIncludeNameMax) return ceInvalidFileName;
        name[n++] = static_cast<char>(peek());
        ++line_pos;
    }
    // The loop also stops at the end of the line, which means the closing quote is absent.
    if (peek() != '"') return ceSyntax;
    ++line_pos;
    name[n] = '\0';
    // Compiling resumes on this line after the file name once the file ends.
    return push_include(name);
}

// Data items.
int compile_data() {
    // A negative data_start means no Data has been compiled yet. The first Data statement fixes
    // the position and later ones leave it alone.
    if (data_start < 0) data_start = pcode_len;
    for (;;) {
        skip_blanks();
        if (peek() == '"') {
            ++line_pos;
            QEL_TRY(put('D'));
            QEL_TRY(compile_string_literal());
        } else {
            const bool negative = peek() == '-';
            if (negative) ++line_pos;
            // The digit or '$' must follow the sign directly, and a leading '.' is refused: write
            // 0.5, not .5.
            if (peek() != '$' && !is_digit(peek())) return ceSyntax;
            const uint32_t value = read_number();
            QEL_TRY(put('D'));
            if (negative) QEL_TRY(put('-'));
            QEL_TRY(put_op_num('n', value));
            // frac_seen belongs to the read_number call just above. For -2.5 the item is 'D', '-',
            // the 'n' number, '.', then the fraction.
            if (frac_seen) {
                QEL_TRY(put('.'));
                QEL_TRY(emit_fraction());
            }
        }
        skip_blanks();
        if (peek() != ',') return 0;
        ++line_pos;
    }
}

// Read into variables.
int compile_read() {
    for (;;) {
        uint8_t type = 0, global = 0;
        int32_t slot = 0;
        QEL_TRY(take_variable(&type, &global, &slot));
        // Two flags carry three types: a real gives f1 D0, a string f0 D1, an integer f0 D0.
        QEL_TRY(put2('f', type == kTypeReal ? '1' : '0'));
        QEL_TRY(put2('D', type == kTypeString ? '1' : '0'));
        QEL_TRY(put_digit(global));
        QEL_TRY(put_num(static_cast<uint32_t>(slot)));
        skip_blanks();
        if (peek() != ',') return 0;
        ++line_pos;
    }
}

// Dim of one or more arrays.
int compile_dim() {
    for (;;) {
        skip_blanks();
        if (!is_word_start(peek())) return ceSyntax;
        read_word();
        // The type has to be taken while the suffix is still ahead, before skip_suffix passes it.
        const uint8_t type = suffix_type();
        skip_suffix();
        Array* a = find_or_create_array(word_buf, type);
        if (!a) return ceOutOfMemory;
        skip_blanks();
        if (peek() != '(') return ceMissingBracket;
        ++line_pos;
        int bounds = 0;
        for (;;) {
            QEL_TRY(compile_num_expr(kCtxBracket, false, 0, 0, false, 0));
            ++bounds;
            skip_blanks();
            if (peek() == ',') {
                // A comma after the third bound would start a fourth, so three is the most an
                // array can have.
                if (bounds == 3) return ceTooManyDims2;
                // Each bound except the last is followed by M6 and its position, counted from 1.
                // "Dim a(2,3)" gives 2, M6 1, 3, then M1 with the array's id.
                QEL_TRY(put2('M', '6'));
                QEL_TRY(put_digit(bounds));
                ++line_pos;
                continue;
            }
            if (peek() != ')') return ceMissingBracket;
            ++line_pos;
            break;
        }
        // A count of 0 means the dimensions are not settled yet; this Dim settles them, and a
        // later Dim of the same array must use as many.
        if (a->dims == 0)
            a->dims = static_cast<uint8_t>(bounds);
        else if (a->dims != bounds)
            return ceDimCountMismatch;
        QEL_TRY(put2('M', '1'));
        QEL_TRY(put_num(static_cast<uint32_t>(a->id)));
        skip_blanks();
        if (peek() != ',') return 0;
        ++line_pos;
    }
}

// Gobal: new global variables.
int compile_gobal() {
    for (;;) {
        skip_blanks();
        if (!is_word_start(peek())) return ceSyntax;
        const int cls = classify_word();
        if (cls == wcVariable) return ceVariableUsed;
        if (cls != wcNew) return ceSyntax;
        const uint8_t type = cur_type;
        skip_suffix();
        // The last argument, 1, makes the variable global; take_variable and compile_declaration
        // pass 0.
        if (!declare_variable(word_buf, type, 1)) return ceOutOfMemory;
        skip_blanks();
        if (peek() != ',') return 0;
        ++line_pos;
    }
}

// Polygon and Polyline point lists.
int compile_polygon(bool outline) {
    skip_blanks();
    // The brackets are optional but must pair up, so the opening one is remembered for the check
    // after the loop.
    const bool bracket = peek() == '(';
    if (bracket) ++line_pos;
    int pairs = 0;
    for (;;) {
        QEL_TRY(compile_num_expr(kCtxBracket, false, 0, 0, false, 0));
        skip_blanks();
        if (peek() != ',') return ceMissingParam;
        ++line_pos;
        QEL_TRY(put2('Y', '1'));
        // The second coordinate is the one a To may follow, and the only expression here compiled
        // with the fifth argument true.
        QEL_TRY(compile_num_expr(kCtxBracket, false, 0, 0, true, 0));
        QEL_TRY(put2('Y', '1'));
        ++pairs;
        skip_blanks();
        // "To" and ',' both lead to the next point; the 2 is the length of the word.
        if (at_to_word(true)) {
            line_pos += 2;
            continue;
        }
        if (peek() != ',') break;
        ++line_pos;
    }
    if (peek() == ')') {
        if (!bracket) return ceSyntax;
        ++line_pos;
    } else if (bracket) {
        return ceMissingBracket;
    }
    // The count is checked last, so a bracket error is reported first. Polyline needs three points
    // as well.
    if (pairs < 3) return cePolygonCoords;
    return put2('Y', outline ? '5' : '2');
}

// Int, Float and String declarations.
int compile_declaration(uint8_t type) {
    for (;;) {
        skip_blanks();
        if (!is_word_start(peek())) return ceSyntax;
        const int cls = classify_word();
        if (cls == wcVariable) return ceLabelInUse;
        if (cls != wcNew) return ceSyntax;
        const uint8_t written = suffix_type();
        // A name whose suffix_type is kTypeInt fits every declaration; any other type must match,
        // so "Float x$" is refused.
        if (written != kTypeInt && written != type) return ceSyntax;
        skip_suffix();
        char name[kWordMax + 1];
        std::strcpy(name, word_buf);
        // classify_word judged the name as written, so it is looked up again under the declared
        // type.
        if (find_variable(name, type)) return ceLabelInUse;
        if (!declare_variable(name, type, 0)) return ceOutOfMemory;
        if (type != kTypeInt) {
            // The bare name stands for the name with its suffix from now on.
            char text[kWordMax + 2];
            std::strcpy(text, name);
            std::strcat(text, type == kTypeReal ? "#" : "$");
            // This is the kind of macro a plain Define makes: after "Float x", x is replaced by
            // x#.
            if (add_macro(0, name, text, nullptr)) return ceOutOfMemory;
        }
        skip_blanks();
        if (peek() != ',') break;
        ++line_pos;
    }
    // Leftover text is an error here, whereas Read, Dim and Gobal return 0 at the first character
    // that is not a comma.
    return at_statement_end() ? 0 : ceSyntax;
}
