// The dispatch of the keyword statements: one switch on the keyword's number
// calls the statement's function, which writes its C text into the line
// being built; then only ':' or the end of the line may follow. The bodies
// live by what they write: printing and input (kw_print.cpp), control flow
// (kw_control.cpp), DATA, arrays and file-level variables (kw_data.cpp),
// procedures (kw_procedures.cpp), defines, includes and the source text
// (kw_source.cpp). Polygon, Polyline, Inc and Dec, which belong to none of
// these, are here, with the helper the statements share.
#include "translator/keywords.h"

namespace qel2c {

// Reads a name with its suffix after blanks; false when none stands there.
bool read_suffixed_name(std::string& name, int& kind) {
    skip_blanks();
    if (!is_name_start(cur())) return false;
    get_word();
    name = S.the_word;
    kind = word_suffix_kind();
    if (kind != kKindInt) S.lptr++;
    return true;
}

namespace {

// Whether a polygon is drawn filled (Polygon) or as its outline (Polyline).
enum class PolyShape { filled, outline };

// Polygon and Polyline: pairs of values pushed, then the drawing call.
void draw_polygon(PolyShape shape) {
    skip_blanks();
    bool paren = cur() == '(';
    if (paren) S.lptr++;
    int count = 0;
    for (;;) {
        emit("push_poly_parm(");
        if (get_int({.ends_at = EndAt::comma})) return;
        emit(");\n ");
        count++;
        if (S.last_end != ',') {
            error("Missing parameter");
            return;
        }
        S.to_may_end_arg = true;
        emit("push_poly_parm(");
        int r = get_int({.ends_at = EndAt::comma});
        S.to_may_end_arg = false;
        if (r) return;
        emit(");\n ");
        count++;
        if (S.last_end == ',' || S.last_end == kEndedAtTo) continue;
        break;
    }
    skip_blanks();
    if (paren) {
        if (cur() != ')') {
            error("Missing Bracket");
            return;
        }
        S.lptr++;
    } else if (cur() == ')') {
        error("Syntax Error");
        return;
    }
    if (count < 6) {
        error("Polygon must have at least 3 parameters");
        return;
    }
    emit(shape == PolyShape::filled ? "s_Polygon();" : "s_Polyline();");
}

// Polygon: a filled polygon through the points.
void kw_polygon() { draw_polygon(PolyShape::filled); }

// Polyline: the outline through the points.
void kw_polyline() { draw_polygon(PolyShape::outline); }

// Inc and Dec: the C operator `op` applied to a variable or array element.
// They are the interpreter's built-in macros A=A+1 and A=A-1, so they take
// the forms the macro takes: the argument in brackets, after which the line
// goes on, or without brackets, when the whole rest of the line is the
// argument (so nothing may follow it). Arguments after the first are taken
// and left unused, as the macro leaves them.
void step_variable(const char* op) {
    skip_blanks();
    const bool bracketed = cur() == '(';
    if (bracketed) {
        S.lptr++;
        skip_blanks();
    }
    if (!is_name_start(cur())) {
        error("Label expected");
        return;
    }
    get_word();
    std::string name = S.the_word;
    int kind = word_suffix_kind();
    if (kind == kKindString) {
        error("Type Mismatch");
        return;
    }
    if (kind == kKindFloat) S.lptr++;
    if (find_keyword(name) || find_s_keyword(name) || find_command(name, kind) || find_user_proc(name, kind)) {
        error("Label expected");
        return;
    }
    emit(op);
    skip_blanks();
    if (cur() == '(') {
        if (array_element(kind, ElementUse::write)) return;
    } else {
        fadd_variable(name, kind);
        emit(kind_prefix(kind) + name);
    }
    skip_blanks();
    // Further arguments: passed over up to the ',' or the bracket that ends
    // each; a ')' that closes nothing ends an unbracketed argument list in error.
    while (cur() == ',') {
        S.lptr++;
        int depth = 0;
        for (char c = cur(); c != '\0' && c != '\n'; c = cur()) {
            if (c == '"') {
                S.lptr++;
                while (cur() != '\0' && cur() != '"') S.lptr++;
                if (cur() == '"') S.lptr++;
                continue;
            }
            if (depth == 0 && (c == ',' || c == ')')) break;
            if (c == '(') depth++;
            if (c == ')') depth--;
            S.lptr++;
        }
    }
    if (bracketed) {
        if (cur() != ')') {
            error("Missing )");
            return;
        }
        S.lptr++;
    } else if (cur() != '\0' && cur() != '\n') {
        error("Syntax Error");
        return;
    }
    emit(";");
}

// Inc: adds one to a variable.
void kw_inc() { step_variable("++"); }

// Dec: takes one from a variable.
void kw_dec() { step_variable("--"); }

}  // namespace

// Writes the statement of the keyword just found; afterwards only ':' or
// the end of the line may follow, unless statements go on after If or Else.
int do_keyword() {
    int k = S.last_keyword;
    bool goes_on = false;  // statements follow on the line (after THEN or a one-line Else)
    // Every keyword statement but Procedure and EndProc starts with a blank.
    if (k != tkProcedure && k != tkEndProc) emit(" ");
    switch (k) {
    // Printing and input (kw_print.cpp).
    case tkPrint: kw_print(); break;
    case tkLprint: kw_lprint(); break;
    case tkInput: kw_input(); break;
    // Control flow (kw_control.cpp).
    case tkIf: goes_on = kw_if(); break;
    case tkElse: goes_on = kw_else(); break;
    case tkEndIf: kw_end_if(); break;
    case tkFor: kw_for(); break;
    case tkNext: kw_next(); break;
    case tkPopFor: kw_pop_for(); break;
    case tkDo: kw_do(); break;
    case tkLoop: kw_loop(); break;
    case tkPopLoop: kw_pop_loop(); break;
    case tkRepeat: kw_repeat(); break;
    case tkUntil: kw_until(); break;
    case tkPopRepeat: kw_pop_repeat(); break;
    case tkSwitch: kw_switch(); break;
    case tkCase: kw_case(); break;
    case tkEndCase: kw_end_case(true); break;
    case tkPopCase: kw_end_case(false); break;
    case tkDefaultCase: kw_default_case(); break;
    case tkEndSwitch: kw_end_switch(); break;
    case tkGoto: kw_goto(); break;
    case tkGosub: kw_gosub(); break;
    case tkReturn: kw_return(); break;
    case tkEnd:
    case tkStop: kw_end(); break;
    case tkRun: kw_run(); break;
    case tkOnErrorContinue: kw_on_error_continue(); break;
    // DATA, arrays and file-level variables (kw_data.cpp).
    case tkData: kw_data(); break;
    case tkRead: kw_read(); break;
    case tkRestore: kw_restore(); break;
    case tkDim: kw_dim(); break;
    case tkGobal: kw_gobal(); break;
    // Procedures (kw_procedures.cpp).
    case tkProcedure: kw_procedure(); break;
    case tkEndProc: kw_end_proc(); break;
    case tkPopProc: kw_pop_proc(); break;
    // Defines, includes and the source text itself (kw_source.cpp).
    case tkDefine: kw_define(); break;
    case tkDefFn: kw_def_fn(); break;
    case tkInclude: kw_include(); break;
    case tkRem: kw_rem(); break;
    case tkCadd: kw_cadd(); break;
    case tkStruct:
    case tkGlobalStruct: kw_struct(); break;
    // Drawing and stepping (this file).
    case tkPolygon: kw_polygon(); break;
    case tkPolyline: kw_polyline(); break;
    case tkInc: kw_inc(); break;
    case tkDec: kw_dec(); break;
    // Keywords that compiled programs do not have.
    case tkPop:
    case tkOnErrorGoto:
    case tkOnErrorGosub:
    case tkClear:
    case tkOnBreakGoto:
    case tkOnBreakGosub: unsupported_com(k); break;
    default: break;
    }
    if (S.had_error) {
        skip_statement();
        return 1;
    }
    if (!goes_on && !at_statement_end()) {
        error("8Syntax Error");
        skip_statement();
        return 1;
    }
    return 0;
}

}  // namespace qel2c
