// The line preprocessor: before a line is compiled it turns character and
// base-2 literals into decimal numbers, replaces defined words by their text
// (defines, built-in defines, macros with parameters), drops the rest of a
// line after Rem or Cadd, turns DIR$ into the directory commands, and
// rewrites structure definitions and member accesses into plain variable and
// array names. It owns the macro table and the structure table.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "interp/compiler.h"
#include "interp/compiler_internal.h"
#include "interp/ctables.h"
#include "interp/driver.h"
#include "runtime/core/alloc.h"
#include "runtime/core/counted_list.h"
#include "runtime/core/tables.h"

namespace {

// One macro: a plain define, a DefFn macro with parameter letters, or a
// built-in macro. Newest first; a later definition hides an earlier one.
struct Macro {
    char* name;
    char* text;
    uint8_t kind;       // 0 plain define, 1 DefFn with parameters, 2 built-in
    char params[10];    // parameter letters A..H (upper case), 0-terminated
    Macro* link;
};
Macro* macros = nullptr;

// One member of a structure, with its suffix as part of its name.
struct Member {
    char* name;
    uint8_t type;
    Member* link;
};

// One structure: plain, or an array structure defined with a bound.
struct Structure {
    char* name;
    uint8_t array;
    Member* members;  // newest first
    Structure* link;
};
Structure* structures = nullptr;
Structure* current_structure = nullptr;

inline constexpr int kMacroArgsMax = 9;
inline constexpr int kWordLimit = 254;

// The new line being built, refusing to grow past the line buffer's capacity.
struct LineWriter {
    char text[kLineCapacity + 1];
    int n = 0;
    bool overflow = false;

    // Append one character.
    void put(char c) {
        if (n < kLineCapacity)
            text[n++] = c;
        else
            overflow = true;
    }
    // Append `len` characters of `s`.
    void put(const char* s, size_t len) {
        for (size_t k = 0; k < len; ++k) put(s[k]);
    }
    // Append a 0-terminated text.
    void put(const char* s) { put(s, std::strlen(s)); }
    // Append a number in decimal.
    void put_number(uint32_t v) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%u", v);
        put(digits);
    }
};

LineWriter writer;
char source[kLineCapacity + 2];

// The upper-case form of an ASCII letter.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// True for a letter, digit or '_'.
bool word_char(char c) { return is_word_char(static_cast<unsigned char>(c)); }

// True for a space or tab.
bool blank(char c) { return c == ' ' || c == '\t'; }

// True when the word equals `name` without regard to letter case.
bool is(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

// The newest macro of that name.
Macro* find_macro(const char* name) {
    for (Macro* m = macros; m; m = m->link)
        if (is(m->name, name)) return m;
    return nullptr;
}

// A new structure of that name, newest first; nullptr when memory runs out.
Structure* create_structure(const char* name) {
    auto* s = static_cast<Structure*>(qcalloc(1, sizeof(Structure)));
    if (!s) return nullptr;
    s->name = qstrdup(name);
    if (!s->name) {
        qfree(s);
        return nullptr;
    }
    s->link = structures;
    structures = s;
    current_structure = s;
    return s;
}

// Add a member to the newest structure; non-zero when memory runs out.
int add_member(const char* name, uint8_t type) {
    if (!structures) return 1;
    auto* m = static_cast<Member*>(qcalloc(1, sizeof(Member)));
    if (!m) return 1;
    m->name = qstrdup(name);
    if (!m->name) {
        qfree(m);
        return 1;
    }
    m->type = type;
    m->link = structures->members;
    structures->members = m;
    return 0;
}

// The structure of that name, which becomes current.
Structure* find_structure(const char* name) {
    for (Structure* s = structures; s; s = s->link) {
        if (is(s->name, name)) {
            current_structure = s;
            return s;
        }
    }
    return nullptr;
}

// The member of that name (suffix included) of the current structure.
Member* find_member(const char* name) {
    if (!current_structure) return nullptr;
    for (Member* m = current_structure->members; m; m = m->link)
        if (is(m->name, name)) return m;
    return nullptr;
}

// Copy a bracket from src[i] ('(') to its matching ')' into `out`; ':' or
// the end of the line inside it is a missing bracket.
int take_bracket(const char* src, size_t& i, char* out, size_t cap) {
    size_t n = 0;
    int depth = 0;
    for (;;) {
        char c = src[i];
        if (c == '\0' || c == ':') return ceMissingBracket;
        if (n + 1 < cap) out[n++] = c;
        ++i;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
    }
    out[n] = '\0';
    return 0;
}

// Read a name (letters, digits, '_') and an optional '$' or '#' suffix.
size_t take_member_name(const char* src, size_t& i, char* out, size_t cap, uint8_t* type) {
    size_t n = 0;
    while (word_char(src[i])) {
        if (n + 2 < cap) out[n++] = src[i];
        ++i;
    }
    if (n == 0) {
        out[0] = '\0';
        return 0;
    }
    *type = kTypeInt;
    if (src[i] == '$' || src[i] == '#') {
        *type = src[i] == '$' ? kTypeString : kTypeReal;
        out[n++] = src[i++];
    }
    out[n] = '\0';
    return n;
}

// Struct or GlobalStruct: name, optional bound, '=', members. Array
// structures become a Dim of one array per member, global ones a Gobal of
// one variable per member; a plain structure declares nothing.
int define_structure(bool global, const char* src, size_t& i) {
    while (blank(src[i])) ++i;
    char name[kWordMax + 1];
    size_t n = 0;
    while (word_char(src[i])) {
        if (n < kWordMax) name[n++] = src[i];
        ++i;
    }
    name[n] = '\0';
    if (n == 0) return ceMissingParam;
    Structure* s = create_structure(name);
    if (!s) return ceOutOfMemory;
    while (blank(src[i])) ++i;
    char bound[kLineCapacity + 2] = "";
    if (src[i] == '(') {
        QEL_TRY(take_bracket(src, i, bound, sizeof bound));
        s->array = 1;
        writer.put("Dim ");
    }
    while (blank(src[i])) ++i;
    if (src[i] != '=') return ceSyntax;
    ++i;
    // Arrays are global already, so a global array structure is a plain Dim
    // ("Dim Gobal ..." would not compile).
    if (global && !s->array) writer.put("Gobal ");
    bool first = true;
    for (;;) {
        while (blank(src[i])) ++i;
        char member[kWordMax + 2];
        uint8_t type = kTypeInt;
        if (take_member_name(src, i, member, sizeof member, &type) == 0) return ceStructMissingElement;
        if (add_member(member, type)) return ceOutOfMemory;
        if (global || s->array) {
            if (!first) writer.put(',');
            writer.put('_');
            writer.put(s->name);
            writer.put('_');
            writer.put(member);
            writer.put(bound);
        }
        first = false;
        while (blank(src[i])) ++i;
        if (src[i] != ',') break;
        ++i;
    }
    if (src[i] != ':' && src[i] != '\0') return ceSyntax;
    return 0;
}

// A member access: P.X becomes _P_X, P(I).X becomes _P_X(I).
int access_structure(Structure* s, const char* src, size_t& i, bool* rerun) {
    char bracket[kLineCapacity + 2] = "";
    if (s->array) {
        if (src[i] != '(') return ceArrayStructBracket;
        QEL_TRY(take_bracket(src, i, bracket, sizeof bracket));
    } else if (src[i] == '(') {
        return ceStructNotArray;
    }
    if (src[i] != '.') return ceStructMissingElement;
    ++i;
    char member[kWordMax + 2];
    uint8_t type = kTypeInt;
    take_member_name(src, i, member, sizeof member, &type);
    Member* m = find_member(member);
    if (!m) return ceNotStructElement;
    writer.put('_');
    writer.put(s->name);
    writer.put('_');
    writer.put(m->name);
    writer.put(bracket);
    if (s->array) *rerun = true;
    return 0;
}

// Expand a macro with parameters whose name ends before src[i].
int expand_macro(const Macro* m, const char* src, size_t& i) {
    size_t j = i;
    while (blank(src[j])) ++j;
    const bool bracketed = src[j] == '(';
    if (m->kind == 1 && !bracketed) return ceFnMissingParam;
    if (bracketed) ++j;

    // Split the arguments at ',' outside brackets and string literals.
    size_t arg_start[kMacroArgsMax], arg_len[kMacroArgsMax];
    int count = 0;
    size_t start = j;
    int depth = 0;
    bool quoted = false, closed = false;
    for (;; ++j) {
        const char c = src[j];
        if (c == '\0') break;
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) {
                if (!bracketed) return ceSyntax;
                closed = true;
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            if (count == kMacroArgsMax) return ceFnTooManyParams;
            arg_start[count] = start;
            arg_len[count++] = j - start;
            start = j + 1;
        }
    }
    if (bracketed && !closed) return ceMissingBracket;
    bool last_blank = true;
    for (size_t k = start; k < j; ++k)
        if (!blank(src[k])) last_blank = false;
    if (count > 0 || !last_blank) {
        if (count == kMacroArgsMax) return ceFnTooManyParams;
        arg_start[count] = start;
        arg_len[count++] = j - start;
    }
    if (closed) ++j;
    if (count < static_cast<int>(std::strlen(m->params))) return ceFnMissingParam;

    // Copy the text, putting each argument in place of its lone parameter letter.
    const char* t = m->text;
    for (size_t k = 0; t[k]; ++k) {
        const char c = t[k];
        const char u = upper(c);
        if (u >= 'A' && u <= 'H' && (k == 0 || !word_char(t[k - 1])) && !word_char(t[k + 1])) {
            const char* p = std::strchr(m->params, u);
            if (p) {
                const int idx = static_cast<int>(p - m->params);
                writer.put(src + arg_start[idx], arg_len[idx]);
                continue;
            }
        }
        writer.put(c);
    }
    i = j;
    return 0;
}

// The word starting at src[i]: a macro, Rem or Cadd, DIR$, a structure, a
// structure definition, or copied as it stands.
int preprocess_word(const char* src, size_t& i, bool* rerun) {
    const size_t start = i;
    while (word_char(src[i])) ++i;
    const size_t len = i - start;
    if (len > kWordLimit) return ceLineTooLong;
    char word[kWordLimit + 1];
    std::memcpy(word, src + start, len);
    word[len] = '\0';

    if (const Macro* m = find_macro(word)) {
        if (m->kind == 0) {
            writer.put(m->text);
            return 0;
        }
        return expand_macro(m, src, i);
    }
    if (is(word, "REM") || is(word, "CADD")) {
        writer.put(word);
        i += std::strlen(src + i);
        return 0;
    }
    if (is(word, "DIR") && src[i] == '$') {
        ++i;
        while (blank(src[i])) ++i;
        if (src[i] == '=') {
            ++i;
            writer.put("SetDir ");
        } else {
            writer.put("GetDir$");
        }
        return 0;
    }
    if (Structure* s = find_structure(word)) return access_structure(s, src, i, rerun);
    const bool global_struct = is(word, "GLOBALSTRUCT");
    if ((global_struct || is(word, "STRUCT")) && blank(src[i])) return define_structure(global_struct, src, i);
    writer.put(word);
    if (is(word, "DEFINE") || is(word, "DEFFN")) {
        // The name being defined stands as written, so a Define can hide an
        // earlier define (a built-in one too) of the same name.
        while (blank(src[i])) writer.put(src[i++]);
        while (word_char(src[i])) writer.put(src[i++]);
    }
    return 0;
}

// One pass over `src` into the writer.
int preprocess_pass(const char* src, bool* rerun) {
    writer.n = 0;
    writer.overflow = false;
    size_t i = 0;
    while (blank(src[i])) writer.put(src[i++]);
    if (src[i] == '\'') {
        writer.n = 0;
        return 0;
    }
    while (src[i]) {
        if (writer.overflow) return ceLineTooLong;
        const char c = src[i];
        if (c == '\'' && src[i + 1] && src[i + 2] == '\'') {
            writer.put_number(static_cast<unsigned char>(src[i + 1]));
            i += 3;
        } else if (c == '%' && (src[i + 1] == '0' || src[i + 1] == '1')) {
            uint32_t v = 0;
            for (++i; src[i] == '0' || src[i] == '1'; ++i) v = v * 2u + static_cast<uint32_t>(src[i] - '0');
            writer.put_number(v);
        } else if (c == '"') {
            writer.put(src[i++]);
            while (src[i] && src[i] != '"') writer.put(src[i++]);
            if (src[i]) writer.put(src[i++]);
        } else if (word_char(c) && !is_digit(static_cast<unsigned char>(c))) {
            QEL_TRY(preprocess_word(src, i, rerun));
        } else {
            writer.put(src[i++]);
        }
    }
    return writer.overflow ? ceLineTooLong : 0;
}

}  // namespace

// Rewrite the line buffer for the compiler.
int preprocess_line() {
    std::strncpy(source, line_buf, kLineCapacity);
    source[kLineCapacity] = '\0';
    bool rerun = false;
    QEL_TRY(preprocess_pass(source, &rerun));
    if (rerun) {
        // A structure array access copied its bracket unexpanded: expand the
        // whole new line once more.
        std::memcpy(source, writer.text, static_cast<size_t>(writer.n));
        source[writer.n] = '\0';
        bool again = false;
        QEL_TRY(preprocess_pass(source, &again));
    }
    std::memcpy(line_buf, writer.text, static_cast<size_t>(writer.n));
    line_buf[writer.n] = '\0';
    return 0;
}

// Add a macro, hiding any earlier one of the same name.
int add_macro(int kind, const char* name, const char* text, const char* params) {
    auto* m = static_cast<Macro*>(qcalloc(1, sizeof(Macro)));
    if (!m) return 1;
    m->name = qstrdup(name);
    m->text = qstrdup(text);
    if (!m->name || !m->text) {
        qfree(m->name);
        qfree(m->text);
        qfree(m);
        return 1;
    }
    m->kind = static_cast<uint8_t>(kind);
    if (params) {
        std::strncpy(m->params, params, sizeof m->params - 1);
        m->params[sizeof m->params - 1] = '\0';
    }
    m->link = macros;
    macros = m;
    return 0;
}

// Free the macro table.
void free_macros() {
    free_list(macros, [](Macro* m) {
        qfree(m->name);
        qfree(m->text);
    });
}

// Macro arguments are taken straight from the source line while a macro is
// expanded, so nothing is held between lines.
void clear_macro_args() {}

// Register the built-in defines.
int register_sysdefines() {
    for (const SysDefine& d : sysdefines)
        if (add_macro(0, d.name, d.text, nullptr)) return 1;
    return 0;
}

// Register the built-in macros.
int register_sysdeffns() {
    for (const SysDefine& d : sysdeffns)
        if (add_macro(2, d.name, d.text, "A")) return 1;
    return 0;
}

// Free the structure table.
void free_structures() {
    free_list(structures, [](Structure* s) {
        free_list(s->members, [](Member* m) { qfree(m->name); });
        qfree(s->name);
    });
    current_structure = nullptr;
}
