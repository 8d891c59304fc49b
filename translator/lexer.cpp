// The translator's word reader: character classes, words and their suffix,
// the lookups of keywords and commands, the error report and the look-ahead
// that tells whether an expression is a string, float or integer one.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace qel2c {

// Spaces and tabs are blanks.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Letters, digits and '_' make up a word.
bool is_ident(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_';
}

// A name starts with a letter or '_'.
bool is_name_start(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_';
}

// The character at the scan position, 0 past the end of the line.
char cur() { return S.lptr < S.line.size() ? S.line[S.lptr] : '\0'; }

// The character `ahead` places after the scan position, 0 past the end.
char peek(size_t ahead) {
    size_t i = S.lptr + ahead;
    return i < S.line.size() ? S.line[i] : '\0';
}

// Moves the scan position over blanks.
void skip_blanks() {
    while (is_blank(cur())) S.lptr++;
}

// True at ':' or the end of the line (blanks skipped first).
bool at_statement_end() {
    skip_blanks();
    char c = cur();
    return c == '\0' || c == ':' || c == '\n';
}

// Reads the word at the scan position into the_word, upper-cased; letters
// beyond 255 are passed over but not kept.
void get_word() {
    S.the_word.clear();
    while (is_ident(cur())) {
        if (S.the_word.size() < static_cast<size_t>(kMaxWord))
            S.the_word += static_cast<char>(std::toupper(static_cast<unsigned char>(cur())));
        S.lptr++;
    }
}

// Kind given by the character at the scan position: '$' string, '#' float.
int word_suffix_kind() {
    if (cur() == '$') return kKindString;
    if (cur() == '#') return kKindFloat;
    return kKindInt;
}

// True when the_word equals the upper-case text.
bool word_is(const char* upper) { return S.the_word == upper; }

// True when the word at the scan position (after blanks) is the given one,
// ended by a character that cannot continue a word; does not move.
bool next_word_is(const char* upper) {
    size_t i = S.lptr;
    while (i < S.line.size() && is_blank(S.line[i])) i++;
    size_t n = std::strlen(upper);
    if (i + n > S.line.size()) return false;
    for (size_t k = 0; k < n; k++)
        if (std::toupper(static_cast<unsigned char>(S.line[i + k])) != upper[k]) return false;
    return i + n >= S.line.size() || !is_ident(S.line[i + n]);
}

// Name of translator keyword k as programs write it.
const char* keyword_name(int k) {
    if (k == tkInc) return "Inc";
    if (k == tkDec) return "Dec";
    return keywords[shared_keyword(k)];
}

// Number + 1 of the keyword the word names, else 0; sets last_keyword.
int find_keyword(const std::string& word) {
    for (int k = 0; k < tkKeywordCount; k++) {
        if (strcasecmp(word.c_str(), keyword_name(k)) == 0) {
            S.last_keyword = k;
            return k + 1;
        }
    }
    return 0;
}

// Number + 1 of the SETMAX word the word is, else 0.
int find_s_keyword(const std::string& word) {
    int k = find_setmax_word(word.c_str());
    if (k < 0) return 0;
    S.last_keyword = k;
    return k + 1;
}

// Nonzero when the word of this kind names a command: extern commands first,
// then Sort, DimTop and VarPtr whatever their suffix, then the command table
// (a statement command counting as integer). Sets last_command.
int find_command(const std::string& word, int kind) {
    if (find_extern_command(word, kind)) {
        S.last_command = kFormExtern;
        return 1;
    }
    if (word == "SORT") { S.last_command = kFormSort; return 1; }
    if (word == "DIMTOP") { S.last_command = kFormDimTop; return 1; }
    if (word == "VARPTR") { S.last_command = kFormVarPtr; return 1; }
    for (int n = 0; n < kSysprocCount; n++) {
        int k = sysprocs[n].kind == kResultNone ? kKindInt : sysprocs[n].kind;
        if (k == kind && strcasecmp(word.c_str(), sysprocs[n].name) == 0) {
            S.last_command = n;
            return 1;
        }
    }
    return 0;
}

// Prints one error report line for the given file and line, and counts it.
void error_at(const char* msg, const char* file, int line) {
    if (file) std::fprintf(S.out, "File %s:", file);
    std::fprintf(S.out, "%s (line %d)\n", msg, line);
    S.err_cnt++;
    S.had_error = 1;
}

// Prints one error report line for the current line, and counts it.
void error(const char* msg) {
    error_at(msg, S.includes ? S.cur_name.c_str() : nullptr, S.linecnt);
}

// Skips the rest of the statement: past the next ':' outside a string, or to
// the end of the line.
void skip_statement() {
    while (cur() != '\0') {
        char c = cur();
        S.lptr++;
        if (c == ':') return;
        if (c == '"') {
            while (cur() != '\0' && cur() != '"') S.lptr++;
            if (cur() == '"') S.lptr++;
        }
    }
}

// Kind of the expression at the scan position: 1 string, 2 float, 0 integer,
// guessed as the interpreter guesses it: from the first suffix, literal or
// fraction met before a bracket, a separator, an '=' or a link word. An
// expression that starts with a number is a float one when the number has
// a fraction; a bracket makes it an integer one unless it is a Float cast.
int scan_next() {
    size_t i = S.lptr;
    const std::string& l = S.line;
    auto at = [&](size_t k) { return k < l.size() ? l[k] : '\0'; };
    auto upper_word = [&](size_t from, size_t to) {
        std::string w;
        for (size_t k = from; k < to; k++) w += static_cast<char>(std::toupper(static_cast<unsigned char>(l[k])));
        return w;
    };
    while (is_blank(at(i))) i++;
    if (std::isdigit(static_cast<unsigned char>(at(i)))) {
        while (std::isdigit(static_cast<unsigned char>(at(i)))) i++;
        return at(i) == '.' ? kKindFloat : kKindInt;
    }
    for (;;) {
        char c = at(i);
        if (is_name_start(c)) {
            const size_t start = i;
            while (is_ident(at(i))) i++;
            // A link word ends a condition, so the kind of what follows it
            // (the next condition, or the statement after Then) never counts.
            const std::string w = upper_word(start, i);
            if (w == "AND" || w == "OR" || w == "THEN") return kKindInt;
            c = at(i);
        }
        if (c == '(') {
            size_t k = i + 1;
            while (is_blank(at(k))) k++;
            size_t e = k;
            while (is_ident(at(e))) e++;
            return upper_word(k, e) == "FLOAT" ? kKindFloat : kKindInt;
        }
        if (c == '\0' || c == '\n' || c == ',' || c == ';' || c == ':' || c == ')' || c == '[' || c == ']' ||
            c == '=')
            return kKindInt;
        if (c == '"' || c == '$') return kKindString;
        if (c == '#' || c == '.') return kKindFloat;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (std::isdigit(static_cast<unsigned char>(at(i)))) i++;
            continue;
        }
        i++;
    }
}

// Reports a keyword that compiled programs do not have.
void unsupported_com(int keyword) {
    std::string msg = "Unsupported Command ";
    msg += keyword_name(keyword);
    error(msg.c_str());
}

// Text for a C line comment: a final backslash would join the next C line
// to the comment, so one is never left last, and a carriage return (which
// C compilers take as a line end) becomes a blank, so no comment text can
// turn into code.
std::string c_comment(const std::string& rest) {
    std::string t = rest;
    for (char& c : t)
        if (c == '\r') c = ' ';
    size_t end = t.find_last_not_of(" \t");
    if (end == std::string::npos || t[end] != '\\') return t;
    std::string tail = t.substr(end + 1);
    t.resize(end + 1);
    t += '.';
    t += tail;
    return t;
}

// The C prefix of a variable of this kind.
const char* kind_prefix(int kind) {
    if (kind == kKindString) return "s_";
    if (kind == kKindFloat) return "f_";
    return "i_";
}

// The C name of an array: a prefix of its own, so that an array never
// shares its name with a variable, a procedure or a runtime name.
std::string array_c_name(int kind, const std::string& name) {
    const char* p = kind == kKindString ? "sa_" : kind == kKindFloat ? "fa_" : "ia_";
    return p + name;
}

// The C name of a user procedure: a prefix of its own, so that a
// procedure never shares its name with a variable, an array or a runtime
// name such as i_PARAM.
std::string proc_c_name(int kind, const std::string& name) {
    const char* p = kind == kKindString ? "sp_" : kind == kKindFloat ? "fp_" : "ip_";
    return p + name;
}

}  // namespace qel2c
