/* A translated program written by hand that ends the way its first
   argument names, through the runtime's error, Td error, Ctrl+Break and
   end entries, and shows the DATA area of a program without DATA. The
   expected outputs are in run_contract.py. */
#include <stdio.h>
#include <string.h>

#define QEL_LIB_NO_MAIN
#include "compiled/qel_lib.h"
#include "default_settings.h"
#include "runtime/core/alloc.h"

static const char *scenario = "";

/* Print a number and a line end as a translated Print does. */
static void show(const char *label, long v) {
    s_print_s(label);
    s_print_i(v);
    s_print_newline();
}

void proc_main(void) {
    if (strcmp(scenario, "error-0") == 0) error(0);
    if (strcmp(scenario, "error-83") == 0) error(83);
    if (strcmp(scenario, "error-12") == 0) error(12);
    if (strcmp(scenario, "error-62") == 0) error(62);
    if (strcmp(scenario, "td-missing") == 0) td_latch_error(-6, "wall7");
    if (strcmp(scenario, "td-missing-unnamed") == 0) td_latch_error(-6, "");
    if (strcmp(scenario, "td-first-latched") == 0) {
        end_error = 0;
        td_latch_error(-4, "first.q3d");
        show("Err_No ", i_ERR_NO);
        end_error = 1;
        td_latch_error(-6, "second");
    }
    if (strcmp(scenario, "continue") == 0) {
        end_error = 0;
        error(0);
        show("error 0: Err_No ", i_ERR_NO);
        error(83);
        show("error 83: Err_No ", i_ERR_NO);
        td_latch_error(-7, "");
        show("Td -7: Err_No ", i_ERR_NO);
        for (int n = 84; n <= 92; ++n) {
            s_print_i(n);
            s_print_s(" ");
            s_print_s(td_error_text(n));
            s_print_newline();
        }
    }
    if (strcmp(scenario, "no-data") == 0) {
        show("data_length ", data_length);
        show("data[0] ", data[0]);
        s_print_s("[");
        s_print_s(read_str());
        s_print_s("]");
        s_print_newline();
        read_int();
    }
    if (strcmp(scenario, "break") == 0) {
        s_print_s("looping");
        s_print_newline();
        for (;;) check_break();
    }
    if (strcmp(scenario, "break-off") == 0) {
        s_Break(0);
        for (long i = 0; i < 100000; ++i) check_break();
        s_print_s("checking off");
        s_print_newline();
        s_Break(1);
        check_break();
        s_print_s("not reached");
    }
    if (strcmp(scenario, "out-of-memory") == 0) {
        s_print_s("ran");
        s_print_newline();
    }
}

/* The program's body, with an allocation of start-up made to fail first
   for the out-of-memory scenario. */
static void body(void) {
    if (strcmp(scenario, "out-of-memory") == 0) qel_alloc_fail_after(3);
    prog_ini();
    proc_main();
    prog_end();
}

int main(int argc, char **argv) {
    g_argc = argc;
    g_argv = argv;
    if (argc > 1) scenario = argv[1];
    return qel_run_program(body);
}
