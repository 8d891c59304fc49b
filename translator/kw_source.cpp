// The statements about the source rather than the program: Define and
// DefFn make defines and macros for the preprocessor, Include names the
// file read next, and Rem, Cadd, Struct and GlobalStruct take the rest of
// the line as a C comment, as C text, or as already handled.
#include <cctype>

#include "translator/keywords.h"

namespace qel2c {

namespace {

// The rest of the line after the scan position, which then ends.
std::string rest_of_line() {
    std::string r = S.lptr < S.line.size() ? S.line.substr(S.lptr) : std::string();
    S.lptr = S.line.size();
    return r;
}

// Reads the name a Define or DefFn gives and the blanks after it; false,
// with the error given, when no name stands there. A name that a define
// has already is defined again, the new define hiding the old one, as in
// the interpreter.
bool read_new_define_name(const char* missing, std::string& name) {
    skip_blanks();
    if (!is_name_start(cur())) {
        error(missing);
        return false;
    }
    get_word();
    name = S.the_word;
    skip_blanks();
    return true;
}

// After the '=' of a Define or DefFn: the rest of the line is the text.
void make_plain_define(const std::string& name) {
    S.lptr++;
    skip_blanks();
    makedefine(name, rest_of_line(), kDefinePlain, nullptr);
}

}  // namespace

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

// DefFn NAME(letters) = text, or DefFn NAME = text.
void kw_def_fn() {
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

// Rem: the rest of the line as a C comment, after the line's one-line Ifs are closed.
void kw_rem() {
    close_oneline_ifs();
    emit("//" + c_comment(rest_of_line()));
}

// Cadd: the rest of the line as C text, after the line's one-line Ifs are closed.
void kw_cadd() {
    close_oneline_ifs();
    emit(rest_of_line());
}

// Struct and GlobalStruct: the preprocessor has turned the structure into
// declarations already, so the rest of the line is passed over.
void kw_struct() {
    close_oneline_ifs();
    rest_of_line();
}

}  // namespace qel2c
