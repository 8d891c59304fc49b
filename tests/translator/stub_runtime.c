/* A stand-in for the compiled runtime, just enough to run translated test
   programs that print, use strings and DATA and a few number and string
   functions: it lets the tests watch the emitted control flow (Gosub,
   Return, For, error exits) and arithmetic behave. Errors end
   the program with "Error::<text>" and exit status 255 unless
   OnErrorContinue is in effect. */
#define QEL_LIB_NO_MAIN
#include "qel_lib.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

int end_error = 1;
long data_pointer = 0;
int cur_channel = 0;
char ret_str[256];
char tmp_str[QEL_STRING_TEMPS][256];
long i_ERR_NO, i_ERR_LN, i_MAXBANK, i_PCODEBASE, i_VAR_BASE, i_PARAM;
float f_PARAM;
char *s_PARAM;
int g_argc;
char **g_argv;
unsigned char out_of_mem;
int malfreecntr;

/* Texts of the errors the test programs can meet. */
static const char *text_of(int n) {
    switch (n) {
    case 3: return "Out of Memory";
    case 4: return "Return WithOut Gosub";
    case 9: return "Division By Zero";
    case 12: return "Out of Range";
    case 15: return "Out Of Data";
    default: return "Program Error";
    }
}

/* No Ctrl+Break is ever recorded, and a batch of loop polls does nothing. */
volatile unsigned char ctrl_break;
volatile int extender_break_record;
int qel_poll_batch(void) { return 256; }

/* The program runs on the host's own stack. */
int qel_run_program(void (*body)(void)) {
    body();
    return 0;
}

/* Start-up, shut-down and Ctrl+Break have nothing to do here. */
void prog_ini(void) {}
void defaults(void) {}
void check_break(void) {}

/* Ends the program normally. */
void prog_end(void) {
    fflush(stdout);
    exit(0);
}

/* Run-time error n: stored after OnErrorContinue, else the end. */
void error(int n) {
    if (end_error == 0) {
        i_ERR_NO = n;
        return;
    }
    printf("Error::%s\n", text_of(n));
    fflush(stdout);
    exit(255);
}

/* Gives a string variable a copy of the value. */
char *set_str(char **variable, const char *value) {
    free(*variable);
    *variable = value ? strdup(value) : NULL;
    return *variable;
}

/* Frees a string variable. */
void str_free(char **variable) {
    free(*variable);
    *variable = NULL;
}

/* Copies a string into a temporary. */
char *str_ps(int slot, const char *s) {
    snprintf(tmp_str[slot], sizeof tmp_str[slot], "%s", s ? s : "");
    return tmp_str[slot];
}

/* Joins two strings in a temporary. */
char *str_pc(int slot, const char *a, const char *b) {
    char buf[256];
    snprintf(buf, sizeof buf, "%s%s", a ? a : "", b ? b : "");
    memcpy(tmp_str[slot], buf, sizeof buf);
    return tmp_str[slot];
}

/* String equality without regard to case; null is not empty. */
long str_pm(int slot, const char *a, const char *b) {
    (void)slot;
    if (!a && !b) return 1;
    if (!a || !b) return 0;
    return strcasecmp(a, b) == 0;
}

/* Reads a 3-byte number item of the DATA area. */
long read_int(void) {
    unsigned char b[3];
    for (int k = 0; k < 3; k++) {
        if (data_pointer > data_length) {
            error(15);
            return 0;
        }
        b[k] = data[data_pointer++];
    }
    long v = b[1] + 256L * b[2];
    return b[0] ? -v : v;
}

/* Reads a string item of the DATA area. */
char *read_str(void) {
    size_t n = 0;
    ret_str[0] = 0;
    for (;;) {
        if (data_pointer > data_length) {
            error(15);
            break;
        }
        unsigned char c = data[data_pointer++];
        if (c == 0) break;
        if (n < 255) ret_str[n++] = (char)c;
    }
    ret_str[n] = 0;
    return ret_str;
}

/* Printing to standard output. */
void s_print_i(long v) { printf("%ld", v); }
void s_print_s(const char *s) { printf("%s", s ? s : ""); }
/* A float as the compiled runtime prints it: "%f", then the trailing zeros
   cut, one kept right after the point. */
void s_print_f(float v) {
    char buf[64];
    snprintf(buf, sizeof buf, "%f", v);
    size_t n = strlen(buf);
    while (n > 1 && buf[n - 1] == '0' && buf[n - 2] != '.') buf[--n] = 0;
    printf("%s", buf);
}
void s_print_tab(void) { printf("\t"); }
void s_print_newline(void) { printf("\n"); }

/* A few functions of the command table. */
long s_Abs(long v) { return v < 0 ? -v : v; }
long s_Sgn(long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
long s_Len(const char *s) { return s ? (long)strlen(s) : 0; }
char *s_Str(long v) {
    snprintf(ret_str, sizeof ret_str, "%ld", v);
    return ret_str;
}
char *s_Chr(long v) {
    ret_str[0] = (char)v;
    ret_str[1] = 0;
    return ret_str;
}
char *s_Left(const char *s, long n) {
    size_t len = s ? strlen(s) : 0;
    size_t k = n < 0 ? 0 : (size_t)n < len ? (size_t)n : len;
    memcpy(ret_str, s ? s : "", k);
    ret_str[k] = 0;
    return ret_str;
}
char *s_Right(const char *s, long n) {
    size_t len = s ? strlen(s) : 0;
    size_t k = n < 0 ? 0 : (size_t)n < len ? (size_t)n : len;
    memmove(ret_str, (s ? s : "") + len - k, k);
    ret_str[k] = 0;
    return ret_str;
}
char *s_Mid(const char *s, long start, long count) {
    size_t len = s ? strlen(s) : 0;
    size_t from = start < 1 ? 0 : (size_t)start - 1;
    if (from > len) from = len;
    size_t k = count < 0 ? 0 : (size_t)count < len - from ? (size_t)count : len - from;
    memmove(ret_str, (s ? s : "") + from, k);
    ret_str[k] = 0;
    return ret_str;
}
