/* A translated program written by hand: it calls every entry point of the
   command groups built so far once (the generated call_every_entry_point)
   and each string, DATA, print, input and polygon function once, linked
   against the compiled runtime and the runtime library without the
   interpreter; then it calls the bank and linked-list entry points and
   prints what they give. Its input script types three lines. It ends with
   a run-time error, as a translated program does. */
#include <stdio.h>

#include "compiled/qel_lib.h"
#include "default_settings.h"

typedef void (*qel_entry)(void);
extern const qel_entry qel_entry_points[];
extern const int qel_entry_point_count;
int call_every_entry_point(void);

/* Call each string, DATA, print, input and polygon function once. */
static void call_runtime_functions(void) {
    char *v = NULL;
    set_str(&v, str_pc(1, str_ps(0, "ab"), NULL));
    printf("set_str %s, str_pm %ld %ld %ld\n", v, str_pm(0, v, "AB"), str_pm(0, NULL, NULL), str_pm(0, v, NULL));
    fflush(stdout);
    str_free(&v);
    printf("freed %s\n", v ? "no" : "yes");
    fflush(stdout);
    data_pointer = 0;
    s_print_s(read_str());
    s_print_s("|");
    s_print_i(read_int());
    s_print_tab();
    s_print_f(2.5f);
    s_print_newline();
    cur_file = 0;
    f_print_i(1);
    f_print_s("x");
    f_print_f(1.0f);
    f_print_tab();
    f_print_newline();
    s_lprint_i(1);
    s_lprint_s("x");
    s_lprint_f(1.0f);
    s_lprint_tab();
    s_lprint_newline();
    char *line = s_input_str();
    long n = s_input_int();
    float f = s_input_float();
    printf("typed [%s] %ld %.2f\n", line, n, (double)f);
    fflush(stdout);
    f_input_str();
    f_input_int();
    f_input_float();
    push_poly_parm(1);
    push_poly_parm(2);
    s_Polygon();
    push_poly_parm(1);
    s_Polyline();
    push_poly_parm(1);
    free_poly_parms();
    printf("Err_No %ld\n", i_ERR_NO);
    fflush(stdout);
}

void proc_main(void) {
    int missing = 0;
    for (int i = 0; i < qel_entry_point_count; ++i)
        if (!qel_entry_points[i]) ++missing;
    printf("missing entry points: %d\n", missing);
    end_error = 0;
    printf("called %d entry points\n", call_every_entry_point());
    fflush(stdout);
    s_LLDeleteAll(0);
    s_EraseAll();
    call_runtime_functions();
    end_error = 1;
    printf("MaxBank %ld\n", i_MAXBANK);

    s_Reserve(1, 10);
    long start = s_Start(1);
    printf("bank 1: %ld bytes, %s\n", s_Length(1), s_Bank(1));
    s_Poke(start + 3, 300);
    s_Doke(start, -1);
    s_Loke(start + 4, -2);
    printf("peek %ld deek %ld leek %ld\n", s_Peek(start + 3), s_Deek(start), s_Leek(start + 4));
    s_Brename(1, "Level");
    s_Bresize(1, 20);
    printf("resized: %ld bytes, %s, byte 15 is %ld\n", s_Length(1), s_Bank(1), s_Peek(s_Start(1) + 15));
    s_Reserve(2, 3);
    s_Bjoin(1, 2);
    printf("joined: %ld and %ld bytes\n", s_Length(1), s_Length(2));
    s_BCopy(1, 3);
    printf("copied: %ld bytes, %s\n", s_Length(3), s_Bank(3));
    s_Bswap(1, 1);
    printf("swapped with itself: %ld bytes\n", s_Length(1));
    s_Erase(3);
    printf("erased: %ld bytes\n", s_Length(3));
    printf("lo %ld hi %ld\n", s_LoByte(0x1234), s_HiByte(0x1234));

    s_LLInsert(0, 4);
    s_LLSetB(0, 0, 'A');
    s_LLInsert(0, 4);
    s_LLSetB(0, 0, 'B');
    s_LLInsert(0, 4);
    s_LLSetB(0, 0, 'C');
    printf("list 0: %ld nodes, current %c\n", s_LLGetTotal(0), (int)s_LLGetB(0, 0));
    s_LLGetStart(0);
    s_LLGetNext(0);
    s_LLDelete(0);
    printf("after deleting B: %ld nodes, current %c, next %ld\n", s_LLGetTotal(0), (int)s_LLGetB(0, 0),
           s_LLIsNext(0));
    s_LLSetD(0, 0, -5);
    s_LLSetD(0, 1, 7);
    printf("dword %ld word %ld length %ld\n", s_LLGetD(0, 0), s_LLGetW(0, 0), s_LLGetDataLength(0));

    end_error = 0;
    s_Erase(99);
    printf("Erase 99: Err_No %ld\n", i_ERR_NO);
    printf("LLGetTotal 70: %ld, Err_No %ld\n", s_LLGetTotal(70), i_ERR_NO);
    s_Erase(5);
    printf("Erase 5: Err_No %ld\n", i_ERR_NO);
    fflush(stdout);

    end_error = 1;
    s_Erase(5);
    printf("not reached\n");
}
