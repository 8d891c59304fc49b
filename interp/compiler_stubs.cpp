// The smallest real compiler: empty statements and comments compile to
// nothing. The compiler tables, preprocessor and statement compiler replace
// this file.
#include "compiler.h"

#include "driver.h"
#include "pcode.h"

// Only compile_statement does any work, reading line_buf from line_pos; the other functions keep
// no state, so registration returns 0, the open-block queries find nothing, and the free functions
// have nothing to release.
void clear_macro_args() {}
void clear_param_names() {}
void free_variables() {}
void reset_data_start() {}
void mark_sound_not_installed() {}

int register_sysvariables() { return 0; }
int register_sysdefines() { return 0; }
int register_sysdeffns() { return 0; }

int preprocess_line() { return 0; }

int compile_statement() {
    while (line_buf[line_pos] == ' ' || line_buf[line_pos] == '\t') ++line_pos;
    char c = line_buf[line_pos];
    // The comment runs to the terminating zero, so a colon inside it does not end the statement.
    if (c == '\'') {
        while (line_buf[line_pos]) ++line_pos;
        return 0;
    }
    // A colon is not consumed: line_pos stays on it. Any other character, such as the P of "
    // Print", returns 1 with line_pos at 2.
    return (c == '\0' || c == ':') ? 0 : 1;
}

bool if_top_is_one_line() { return false; }
void pop_if() {}

// On false the OpenBlockAt record is left unwritten, so its fields mean nothing.
bool open_if(OpenBlockAt*) { return false; }
bool open_for(OpenBlockAt*) { return false; }
bool undefined_label(OpenBlockAt*) { return false; }
bool open_do(OpenBlockAt*) { return false; }
bool open_repeat(OpenBlockAt*) { return false; }
bool undefined_procedure(OpenBlockAt*) { return false; }
bool procedure_without_end(OpenBlockAt*) { return false; }
bool open_switch(OpenBlockAt*) { return false; }

void free_for_list() {}
void free_if_stack() {}
void free_labels() {}
void free_literals() {}
void free_repeat_list() {}
void free_do_list() {}
void free_switch_list() {}
void free_case_stack() {}
void free_procedures() {}
void free_macros() {}
