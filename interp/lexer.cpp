// The small scanners that every part of the compiler shares. They read the
// preprocessed line straight from the line buffer at the line position:
// blanks, character classes, numbers, words, string literals, the words To,
// Step, Then, Or and And, comparison operators, the guess of an expression's
// type and the classification of a word. Also the line being compiled itself,
// which the driver hands over one line at a time, and the p-code emitters.
#include <strings.h>

#include <cstring>

#include "interp/compiler_internal.h"
#include "interp/ctables.h"
#include "interp/driver.h"
#include "interp/pcode.h"
#include "runtime/core/tables.h"

char word_buf[kWordMax + 1];
int32_t cur_id = 0;
uint8_t cur_global = 0;
uint8_t cur_type = 0;
char frac_text[kFractionMax + 1];
bool frac_seen = false;
uint32_t frac_value = 0;
int cmp_code = 0;
bool to_found = false;
bool step_found = false;
// The line being compiled and the position of its next character belong to
// the compiler; the driver hands each source line over with set_compile_line.
char line_buf[kLineCapacity + 2];
int32_t line_pos = 0;

namespace {

// The upper-case form of an ASCII letter; other characters unchanged.
unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// True when the text at the position starts with `word` (letter case ignored).
bool at_word(const char* word) {
    const size_t n = std::strlen(word);
    for (size_t k = 0; k < n; ++k)
        if (upper(peek(static_cast<int>(k))) != upper(static_cast<unsigned char>(word[k]))) return false;
    return true;
}

// True when the line holds Or, And or Then at index i, followed by a blank or tab.
bool link_word_at(int i) {
    static const char* const words[] = {"OR", "AND", "THEN"};
    for (const char* w : words) {
        int k = 0;
        while (w[k] && upper(static_cast<unsigned char>(line_buf[i + k])) == static_cast<unsigned char>(w[k])) ++k;
        if (!w[k] && is_blank(static_cast<unsigned char>(line_buf[i + k]))) return true;
    }
    return false;
}

// Literal text being collected (a literal is at most a line long).
char literal_text[kLineCapacity + 2];

}  // namespace

// Make `text` the line being compiled (at most the buffer's capacity is
// kept), with the position at `pos`.
void set_compile_line(const char* text, int32_t pos) {
    std::strncpy(line_buf, text, kLineCapacity);
    line_buf[kLineCapacity] = '\0';
    line_pos = pos;
}

const char* compile_line_text() { return line_buf; }

int32_t compile_line_pos() { return line_pos; }

// The character `ahead` places after the line position.
unsigned char peek(int ahead) {
    // The line is 0-terminated; looking past its end never reads beyond it.
    for (int k = 0; k < ahead; ++k)
        if (line_buf[line_pos + k] == '\0') return 0;
    return static_cast<unsigned char>(line_buf[line_pos + ahead]);
}

// Character tests: blanks, letters, digits, word characters, markers, operators.
bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_word_start(unsigned char c) { return is_letter(c) || c == '_'; }
bool is_word_char(unsigned char c) { return is_letter(c) || is_digit(c) || c == '_'; }
// True for the markers that Int and Float become.
bool is_type_marker(unsigned char c) {
    return c == static_cast<unsigned char>(kRealMarker) || c == static_cast<unsigned char>(kIntMarker);
}
bool is_operator(unsigned char c) { return c && std::strchr("&*+-/^|~", c) != nullptr; }
// True at the end of the line or at the ':' that ends a statement.
bool at_statement_end() { return peek() == '\0' || peek() == ':'; }

// Move the line position over spaces and tabs.
void skip_blanks() {
    while (is_blank(peek())) ++line_pos;
}

// The class of the character at the position, after blanks.
int char_class() {
    skip_blanks();
    unsigned char c = peek();
    if (is_word_start(c)) return ccWord;
    if (c == '\0' || c == ':') return ccEnd;
    if (c == '$' || is_digit(c)) return ccNumber;
    if (is_operator(c)) return ccOperator;
    if (c == '(' || c == ')') return ccBracket;
    return ccOther;
}

// Read a number; its integer part, with the fraction kept aside.
uint32_t read_number() {
    frac_seen = false;
    frac_text[0] = '\0';
    frac_value = 0;
    bool hex = false;
    if (peek() == '$') {
        hex = true;
        ++line_pos;
    } else if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        hex = true;
        line_pos += 2;
    }
    uint32_t value = 0;
    for (;;) {
        unsigned char c = peek();
        if (is_digit(c)) {
            value = value * (hex ? 16u : 10u) + static_cast<uint32_t>(c - '0');
        } else if (hex && upper(c) >= 'A' && upper(c) <= 'F') {
            value = value * 16u + static_cast<uint32_t>(upper(c) - 'A' + 10);
        } else if (c == '.') {
            ++line_pos;
            frac_seen = true;
            int n = 0;
            while (is_digit(peek())) {
                if (n < kFractionMax) frac_text[n++] = static_cast<char>(peek());
                frac_value = frac_value * 10u + static_cast<uint32_t>(peek() - '0');
                ++line_pos;
            }
            frac_text[n] = '\0';
            // A second point ends the number and is left in place.
            break;
        } else {
            break;
        }
        ++line_pos;
    }
    return value;
}

// Read a word into the word buffer.
void read_word() {
    int n = 0;
    while (is_word_char(peek())) {
        if (n < kWordMax) word_buf[n++] = static_cast<char>(peek());
        ++line_pos;
    }
    word_buf[n] = '\0';
}

// The type the suffix character at the position gives.
uint8_t suffix_type() {
    if (peek() == '$') return kTypeString;
    if (peek() == '#') return kTypeReal;
    return kTypeInt;
}

// Step over a '$' or '#' suffix.
void skip_suffix() {
    if (peek() == '$' || peek() == '#') ++line_pos;
}

// Read a word and find what it names.
int classify_word() {
    read_word();
    const uint8_t type = suffix_type();
    cur_type = type;
    for (int k = 0; k < kKeywordCount; ++k) {
        if (strcasecmp(keywords[k], word_buf) == 0) {
            cur_id = k;
            return wcKeyword;
        }
    }
    int n = find_sysproc(word_buf, type);
    if (n >= 0) {
        cur_id = n;
        return wcCommand;
    }
    if (find_procedure(word_buf, type)) return wcProcedure;
    if (Variable* v = find_variable(word_buf, type)) {
        cur_id = v->slot;
        cur_global = v->global;
        return wcVariable;
    }
    return wcNew;
}

// A string literal: into the literal table, its number into the p-code.
int compile_string_literal() {
    int n = 0;
    for (;;) {
        unsigned char c = peek();
        if (c == '\0') break;
        ++line_pos;
        if (c == '"') {
            if (peek() != '"') break;
            ++line_pos;  // two double quotes stand for one
        }
        literal_text[n++] = static_cast<char>(c);
    }
    literal_text[n] = '\0';
    int32_t number = add_literal(literal_text);
    if (number < 0) return ceOutOfMemory;
    return put_op_num('"', static_cast<uint32_t>(number));
}

// True at the word To followed by a blank (or a double quote).
bool at_to_word(bool quote) {
    if (!at_word("TO")) return false;
    unsigned char c = peek(2);
    return is_blank(c) || (quote && c == '"');
}

// True at the word Step followed by a blank or '-'.
bool at_step_word() {
    if (!at_word("STEP")) return false;
    unsigned char c = peek(4);
    return is_blank(c) || c == '-';
}

// The length of a comparison operator or link word at the position.
int match_comparison(int mode) {
    cmp_code = 0;
    if (mode == 1) {
        const unsigned char a = peek(), b = peek(1);
        if ((a == '=' && b == '<') || (a == '<' && b == '=')) return cmp_code = 4, 2;
        if ((a == '=' && b == '>') || (a == '>' && b == '=')) return cmp_code = 5, 2;
        if (a == '<' && b == '>') return cmp_code = 6, 2;
        if (a == '=') return cmp_code = 1, 1;
        if (a == '<') return cmp_code = 2, 1;
        if (a == '>') return cmp_code = 3, 1;
        return 0;
    }
    if (at_word("OR") && is_blank(peek(2))) return cmp_code = 1, 2;
    if (at_word("AND") && is_blank(peek(3))) return cmp_code = 2, 3;
    if (at_word("THEN") && is_blank(peek(4))) return cmp_code = 3, 4;
    return 0;
}

// Which of To, Step, Then, Or and And stands at the position.
int end_word() {
    static const char* const words[] = {"TO", "STEP", "THEN", "OR", "AND"};
    for (int k = 0; k < 5; ++k) {
        const int n = static_cast<int>(std::strlen(words[k]));
        if (at_word(words[k]) && is_blank(peek(n))) return k + 1;
    }
    return 0;
}

// Append the last number's fraction digits as written.
int emit_fraction() {
    // The operand spells the fraction digits as written, leading zeros
    // included, so a fraction longer than 32 bits hold keeps its digits.
    if (frac_text[0] == '\0') return put_num(0);
    for (const char* p = frac_text; *p; ++p) QEL_TRY(put(*p));
    return put('z');
}

// Guess the type of the expression at the position.
int guess_type(bool stop_at_blank) {
    int i = line_pos;
    auto at = [&](int k) { return static_cast<unsigned char>(line_buf[k]); };
    while (is_blank(at(i))) ++i;
    unsigned char c = at(i);
    if (c == '"') return kTypeString;
    if (c == '$' || is_digit(c)) {
        ++i;
        while (is_digit(at(i)) || (upper(at(i)) >= 'A' && upper(at(i)) <= 'X')) ++i;
        return at(i) == '.' ? kTypeReal : kTypeInt;
    }
    // The scan reads only the expression it guesses for: a link word ends a
    // condition (so the type of a Then-branch or of the next condition never
    // decides it) and a ']' that closes no '[' of the scan ends a procedure's
    // argument.
    int depth = 0;
    for (;; ++i) {
        c = upper(at(i));
        if (c == '\0' || c == ',' || c == ':' || c == ';' || c == '=' ||
            c == static_cast<unsigned char>(kIntMarker))
            return kTypeInt;
        if (c == '[') ++depth;
        if (c == ']' && depth-- == 0) return kTypeInt;
        if (i > 0 && !is_word_char(at(i - 1)) && link_word_at(i)) return kTypeInt;
        // A '$' right after a name is its string suffix; anywhere else it
        // begins a hexadecimal number, which is passed over.
        if (c == '$' && (i == 0 || !is_word_char(at(i - 1)))) {
            while (is_digit(at(i + 1)) || (upper(at(i + 1)) >= 'A' && upper(at(i + 1)) <= 'F')) ++i;
            continue;
        }
        if (c == '"' || c == '$') return kTypeString;
        if (c == '#' || c == '.' || c == static_cast<unsigned char>(kRealMarker)) return kTypeReal;
        if (c == '(') {
            int j = i + 1;
            while (is_blank(at(j))) ++j;
            return at(j) == static_cast<unsigned char>(kRealMarker) ? kTypeReal : kTypeInt;
        }
        if (stop_at_blank && is_blank(c)) return kTypeInt;
    }
}

// Append one byte.
int put(int byte) { return emit_byte(byte) ? ceOutOfMemory : 0; }

// Append two bytes.
int put2(int a, int b) {
    QEL_TRY(put(a));
    return put(b);
}

// Append a number operand.
int put_num(uint32_t n) { return emit_number(n) ? ceOutOfMemory : 0; }

// Append an opcode and a number operand.
int put_op_num(int op, uint32_t n) {
    QEL_TRY(put(op));
    return put_num(n);
}

// Append the digit that encodes a small value.
int put_digit(int value) { return put('0' + value); }
