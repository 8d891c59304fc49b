// What the driver asks of the compile-time tables, the preprocessor, the
// statement compiler and the engine. The driver owns the reading of source
// lines and hands each one to the compiler; everything it calls per line or
// per table is declared here.
#pragma once

#include <cstdint>

// Position at which an open block was opened (or a label or procedure first used).
struct OpenBlockAt {
    int32_t line = 0;
    int32_t offset = 0;
    const char* name = nullptr;  // the label's name, for kind 3
};

// Set-up of a compile: forget what an earlier compile left.
void clear_macro_args();
void clear_param_names();
void free_variables();        // variables, arrays and structures
void reset_data_start();      // the DATA position carried into a run
void mark_sound_not_installed();

// Registrations; each returns 0, or non-zero when memory runs out.
int register_sysvariables();
int register_sysdefines();
int register_sysdeffns();

// The line being compiled is the compiler's own: the driver hands each
// source line over (position 0, or where an include left its parent line)
// and reads the line and its position back for reports and the include stack.
void set_compile_line(const char* text, int32_t pos = 0);
const char* compile_line_text();
int32_t compile_line_pos();

// Rewrite the line being compiled in place; 0 or a compile error.
int preprocess_line();
// Compile one statement from the line position; 0 or a compile error.
int compile_statement();
// Compile statements from the line position to the end of the line, each ':'
// between them adding one to the statement offset and appending its
// marker; 0 or a compile error.
int compile_statements();

// The If stack, as the driver closes one-line Ifs at the end of a line.
bool if_top_is_one_line();
void pop_if();

// Open blocks at the end of compilation, checked in this order.
bool open_if(OpenBlockAt* at);
bool open_for(OpenBlockAt* at);
bool undefined_label(OpenBlockAt* at);
bool open_do(OpenBlockAt* at);
bool open_repeat(OpenBlockAt* at);
bool undefined_procedure(OpenBlockAt* at);
bool procedure_without_end(OpenBlockAt* at);
bool open_switch(OpenBlockAt* at);

// Release of every compile-time table, in the driver's order.
void free_for_list();
void free_if_stack();
void free_labels();
void free_literals();
void free_repeat_list();
void free_do_list();
void free_switch_list();
void free_case_stack();
void free_procedures();
void free_macros();

// Run the p-code once; the status with which the run ended.
int32_t run_pcode();
