// The translator's line preprocessor: character, hexadecimal and base-2
// literals become decimal numbers, MOD the operator '~', structures plain
// names, DIR$ the directory commands, defines and macros their text, and
// string literals get their backslashes doubled so that they are valid C.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace qel2c {

namespace {

// What one pass over a line needs besides the line itself.
struct Pass {
    const std::string& in;
    size_t i = 0;
    std::string out{};
    bool strings_done = false;  // second pass: string literals were prepared already
    bool again = false;         // the line must be preprocessed once more
};

// The character at position k of the pass's line, 0 past its end.
char at(const Pass& p, size_t k) { return k < p.in.size() ? p.in[k] : '\0'; }

// Upper-cased copy of a text.
std::string upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Reports a preprocessor error; the line is then left untranslated.
int fail(const char* msg) {
    error(msg);
    return 1;
}

// Finds a structure by name.
StructDef* find_struct(const std::string& name) {
    for (StructDef* s = S.structs; s; s = s->next)
        if (strcasecmp(s->name, name.c_str()) == 0) return s;
    return nullptr;
}

// Finds an element (name with suffix) of a structure.
StructElem* find_elem(StructDef* s, const std::string& name) {
    for (StructElem* e = s->elems; e; e = e->next)
        if (strcasecmp(e->name, name.c_str()) == 0) return e;
    return nullptr;
}

// Reads a name at position i (letters, digits, '_'), case kept.
std::string read_name(const Pass& p, size_t& i) {
    std::string w;
    while (is_ident(at(p, i))) w += p.in[i++];
    return w;
}

// Reads a name and an optional '$' or '#' suffix.
std::string read_name_suffix(const Pass& p, size_t& i) {
    std::string w = read_name(p, i);
    if (!w.empty() && (at(p, i) == '$' || at(p, i) == '#')) w += p.in[i++];
    return w;
}

// Moves position i over blanks.
void skip(const Pass& p, size_t& i) {
    while (is_blank(at(p, i))) i++;
}

// Copies a string literal; backslashes are doubled once.
int copy_string(Pass& p) {
    p.out += '"';
    p.i++;
    for (;;) {
        char c = at(p, p.i);
        if (c == '\0') return fail("String missing \"");
        if (c == '"') {
            if (at(p, p.i + 1) == '"') {
                p.out += "\"\"";
                p.i += 2;
                continue;
            }
            p.out += '"';
            p.i++;
            return 0;
        }
        if (c == '\\' && !p.strings_done) p.out += '\\';
        p.out += c;
        p.i++;
    }
}

// Reads the bracketed text at position i, '(' to its matching ')', and
// steps past it; 1 (the error given) when the statement ends first.
int read_brackets(const Pass& p, size_t& i, std::string& out) {
    size_t start = i;
    int depth = 0;
    for (;;) {
        char c = at(p, i);
        if (c == '\0' || c == ':') return fail("MIssing Bracket");
        if (c == '(') depth++;
        if (c == ')' && --depth == 0) break;
        i++;
    }
    out = p.in.substr(start, i - start + 1);
    i++;
    return 0;
}

// A structure member reference: P.X or P(I).X becomes _P_X or _P_X(I).
int member_reference(Pass& p, StructDef* s, const std::string& name) {
    size_t i = p.i;
    skip(p, i);
    std::string index;
    if (at(p, i) == '(') {
        if (!s->is_array) return fail("Struct Not Array Type");
        if (read_brackets(p, i, index)) return 1;
    } else if (s->is_array) {
        return fail("Array Struct Missing (");
    }
    skip(p, i);
    if (at(p, i) != '.') return fail("Struct Missing Element");
    i++;
    skip(p, i);
    std::string elem = read_name_suffix(p, i);
    if (elem.empty()) return fail("Struct Missing Element");
    StructElem* e = find_elem(s, elem);
    if (!e) return fail("Element Not Part Of Struct");
    p.out += "_" + std::string(s->name) + "_" + e->name + index;
    (void)name;
    if (s->is_array) p.again = true;
    p.i = i;
    return 0;
}

// A structure declaration after STRUCT or GLOBALSTRUCT.
int struct_declaration(Pass& p, bool global) {
    size_t i = p.i;
    skip(p, i);
    std::string name = read_name(p, i);
    if (name.empty()) return fail("Missing Parameter");
    skip(p, i);
    std::string dims;
    if (at(p, i) == '(') {
        if (read_brackets(p, i, dims)) return 1;
        skip(p, i);
    }
    if (at(p, i) != '=') return fail("Syntax Error");
    i++;
    StructDef* s = new_node<StructDef>();
    if (!s) return fail("Out Of Memory");
    s->name = tr_strdup(name.c_str());
    if (!s->name) { tr_release(s); return fail("Out Of Memory"); }
    s->is_array = !dims.empty();
    s->next = S.structs;
    S.structs = s;
    std::string text = s->is_array ? "Dim " : (global ? "gobal " : "");
    bool first = true;
    for (;;) {
        skip(p, i);
        std::string elem = read_name_suffix(p, i);
        if (elem.empty()) return fail("Struct Missing Element");
        StructElem* e = new_node<StructElem>();
        if (!e) return fail("Out Of Memory");
        e->name = tr_strdup(elem.c_str());
        if (!e->name) { tr_release(e); return fail("Out Of Memory"); }
        e->next = s->elems;
        s->elems = e;
        if (s->is_array || global) {
            if (!first) text += ",";
            text += "_" + name + "_" + elem + dims;
        }
        first = false;
        skip(p, i);
        char c = at(p, i);
        if (c == ',') { i++; continue; }
        if (c == ':' || c == '\0') break;
        return fail("Syntax Error");
    }
    p.out += text;
    if (s->is_array) p.again = true;  // the dimensions may hold defines
    p.i = i;
    return 0;
}

// Expands a macro call: NAME(arg, ...) with the arguments put in place of
// the parameter letters of its text.
int expand_macro(Pass& p, Define* d) {
    size_t i = p.i;
    skip(p, i);
    if (at(p, i) != '(') return fail("Function missing (");
    i++;
    std::vector<std::string> args;
    skip(p, i);
    if (at(p, i) == ')') {
        i++;
    } else {
        for (;;) {
            skip(p, i);
            std::string w;
            while (is_ident(at(p, i)) || at(p, i) == '.') w += p.in[i++];
            skip(p, i);
            args.push_back(w);
            char c = at(p, i);
            if (c == ',') { i++; continue; }
            if (c == ')') { i++; break; }
            return fail("Function Missing )");
        }
    }
    size_t nparams = std::strlen(d->params);
    if (args.size() > nparams) return fail("Function has too many parameters");
    if (args.size() < nparams) return fail("Function missing parameter(s)");
    const char* t = d->text;
    for (size_t k = 0; t[k]; k++) {
        char c = t[k];
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char nx = t[k + 1];
        const char* hit = nullptr;
        if (u >= 'A' && u <= 'H' && !is_ident(nx)) {
            for (size_t n = 0; n < nparams; n++)
                if (std::toupper(static_cast<unsigned char>(d->params[n])) == u) hit = args[n].c_str();
        }
        if (hit) p.out += hit;
        else p.out += c;
    }
    p.i = i;
    return 0;
}

// Handles a name at the scan position; returns 1 on error, 2 when the rest
// of the line was copied and the scan ends.
int do_name(Pass& p) {
    size_t start = p.i;
    std::string name = read_name(p, p.i);
    std::string up = upper(name);
    if (up == "MOD") {
        p.out += "~";
        return 0;
    }
    if (StructDef* s = find_struct(name)) return member_reference(p, s, name);
    if ((up == "STRUCT" || up == "GLOBALSTRUCT") && is_blank(at(p, p.i)))
        return struct_declaration(p, up == "GLOBALSTRUCT");
    if (up == "DIR" && at(p, p.i) == '$') {
        size_t i = p.i + 1;
        skip(p, i);
        if (at(p, i) == '=') {
            p.out += "SetDir ";
            p.i = i + 1;
        } else {
            p.out += "GetDir$";
            p.i++;
        }
        return 0;
    }
    // The newest define of the name, of either kind, hides the older ones.
    if (Define* d = find_newest_define(name)) {
        if (d->kind == kDefinePlain) {
            p.out += d->text;
            return 0;
        }
        return expand_macro(p, d);
    }
    if (up == "REM" || up == "CADD") {
        p.out += p.in.substr(start);
        p.i = p.in.size();
        return 2;
    }
    p.out += name;
    if (up == "DEFINE" || up == "DEFFN") {
        // The name being defined stands as written, so that a Define can
        // hide an earlier define of the same name, a built-in one too.
        while (is_blank(at(p, p.i))) p.out += p.in[p.i++];
        p.out += read_name(p, p.i);
        return 0;
    }
    if (at(p, p.i) == '$') {
        p.out += '$';
        p.i++;
    }
    return 0;
}

// Value of a digit of the translator's hexadecimal numbers (0-9, A-Z).
int hex_digit(char c) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
    return -1;
}

// Writes a 32-bit value in decimal.
void put_number(Pass& p, uint32_t v) { p.out += std::to_string(static_cast<int32_t>(v)); }

// One pass over the line; returns 1 after an error.
int pass(Pass& p) {
    size_t k = 0;
    while (is_blank(at(p, k))) k++;
    if (at(p, k) == '\'') {
        p.out = p.in;
        return 0;
    }
    while (p.i < p.in.size()) {
        char c = p.in[p.i];
        char prev = p.i > 0 ? p.in[p.i - 1] : '\0';
        if (c == '"') {
            if (copy_string(p)) return 1;
        } else if (c == '\'') {
            if (p.i + 1 >= p.in.size()) return fail("Missing '");
            int code = static_cast<signed char>(p.in[p.i + 1]);
            if (at(p, p.i + 2) != '\'') return fail("Missing '");
            p.out += std::to_string(code);
            p.i += 3;
        } else if ((c == '$' && !is_ident(prev)) ||
                   (c == '0' && (at(p, p.i + 1) == 'x' || at(p, p.i + 1) == 'X') && !is_ident(prev))) {
            p.i += c == '$' ? 1 : 2;
            uint32_t v = 0;
            while (hex_digit(at(p, p.i)) >= 0) v = v * 16u + static_cast<uint32_t>(hex_digit(p.in[p.i++]));
            put_number(p, v);
        } else if (c == '%') {
            p.i++;
            uint32_t v = 0;
            while (std::isdigit(static_cast<unsigned char>(at(p, p.i))))
                v = v * 2u + static_cast<uint32_t>(p.in[p.i++] - '0');
            put_number(p, v);
        } else if (is_name_start(c)) {
            int r = do_name(p);
            if (r == 1) return 1;
            if (r == 2) break;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (std::isdigit(static_cast<unsigned char>(at(p, p.i)))) p.out += p.in[p.i++];
        } else {
            p.out += c;
            p.i++;
        }
    }
    return 0;
}

}  // namespace

// Rewrites the line in place; 1 when an error was reported. Defines and
// macros may lengthen a line, but never beyond kMaxExpandedLine characters:
// the expression translators recurse once per bracket, and a longer line
// could nest them deeper than the stack allows.
int preprocess(std::string& line) {
    Pass first{.in = line};
    if (pass(first)) return 1;
    if (first.out.size() > static_cast<size_t>(kMaxExpandedLine)) return fail("Line Too Long");
    if (first.again) {
        Pass second{.in = first.out, .strings_done = true};
        if (pass(second)) return 1;
        if (second.out.size() > static_cast<size_t>(kMaxExpandedLine)) return fail("Line Too Long");
        line = second.out;
        return 0;
    }
    line = first.out;
    return 0;
}

// Adds a define (plain text, or a macro with parameter letters) to the front.
void makedefine(const std::string& name, const std::string& text, int kind, const char* params) {
    Define* d = new_node<Define>();
    if (!d) return;
    d->name = tr_strdup(name.c_str());
    d->text = tr_strdup(text.c_str());
    if (!d->name || !d->text) {
        tr_release(d->name);
        tr_release(d->text);
        tr_release(d);
        return;
    }
    d->kind = kind;
    if (params) std::strncpy(d->params, params, sizeof(d->params) - 1);
    d->next = S.defines;
    S.defines = d;
}

// The newest define of this name, of either kind (letter case ignored), or null.
Define* find_newest_define(const std::string& name) {
    for (Define* d = S.defines; d; d = d->next)
        if (strcasecmp(d->name, name.c_str()) == 0) return d;
    return nullptr;
}

// The first define of this name and kind (letter case ignored), or null.
Define* find_define(const std::string& name, int kind) {
    for (Define* d = S.defines; d; d = d->next)
        if (d->kind == kind && strcasecmp(d->name, name.c_str()) == 0) return d;
    return nullptr;
}

// Loads the built-in defines: the shared table without Float and Int, with
// Compiled "1", and QelWin "1" for the windowed build.
void build_default_defs() {
    for (const SysDefine& d : sysdefines) {
        if (strcasecmp(d.name, "Float") == 0 || strcasecmp(d.name, "Int") == 0) continue;
        const char* text = d.text;
        if (strcasecmp(d.name, "Compiled") == 0) text = "1";
        if (strcasecmp(d.name, "QelWin") == 0 && S.win_compat) text = "1";
        makedefine(d.name, text, kDefinePlain, nullptr);
    }
}

}  // namespace qel2c
