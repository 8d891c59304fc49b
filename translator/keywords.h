// The keyword statements of the translator, one function per statement,
// which do_keyword (translator/keywords.cpp) calls by the keyword's number.
// Each writes its statement's C text into the line being built, new_line;
// Dim and Procedure also write straight into the C file.
#pragma once

#include <string>

#include "translator/qel2c.h"

namespace qel2c {

// Appends C text to the line being built.
inline void emit(const std::string& text) { S.new_line += text; }
inline void emit(char c) { S.new_line += c; }

// Reads a name with its suffix after blanks; false when none stands there.
bool read_suffixed_name(std::string& name, int& kind);

// Printing and input (translator/kw_print.cpp).
void kw_print();
void kw_lprint();
void kw_input();

// Control flow (translator/kw_control.cpp). kw_if and kw_else are true when
// statements follow on the line (after THEN, or a one-line Else).
bool kw_if();
bool kw_else();
void kw_end_if();
void kw_for();
void kw_next();
void kw_pop_for();
void kw_do();
void kw_loop();
void kw_pop_loop();
void kw_repeat();
void kw_until();
void kw_pop_repeat();
void kw_switch();
void kw_case();
void kw_end_case(bool ends_case);
void kw_default_case();
void kw_end_switch();
void kw_goto();
void kw_gosub();
void kw_return();
void kw_end();
void kw_run();
void kw_on_error_continue();

// DATA, arrays and file-level variables (translator/kw_data.cpp).
void kw_data();
void kw_read();
void kw_restore();
void kw_dim();
void kw_gobal();

// Procedures (translator/kw_procedures.cpp).
void kw_procedure();
void kw_end_proc();
void kw_pop_proc();

// Defines, includes and the source text itself (translator/kw_source.cpp).
void kw_define();
void kw_def_fn();
void kw_include();
void kw_rem();
void kw_cadd();
void kw_struct();

}  // namespace qel2c
