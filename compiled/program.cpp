// The compiled-program contract: the globals a translated program uses, its
// start-up and the ways it ends, Ctrl+Break polling, run-time errors and the
// Td error entry. Start-up and shut-down run the runtime's run lifecycle,
// as the interpreter's engine does.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiled/entry.h"
#include "platform/dos_stdio.h"
#include "platform/extender.h"
#include "runtime/core/alloc.h"
#include "runtime/core/break_state.h"
#include "runtime/core/tables.h"
#include "runtime/core/wait_loop.h"
#include "runtime/run.h"
#include "runtime/td/latch.h"

int end_error = 1;
long data_pointer = 0;
int cur_file = 0;
char ret_str[256];
char tmp_str[10][256];
long i_ERR_NO = 0;
long i_ERR_LN = 0;
long i_MAXBANK = 0;
long i_PCODEBASE = 0;
long i_VAR_BASE = 0;
long i_PARAM = 0;
float f_PARAM = 0;
char* s_PARAM = nullptr;
int g_argc = 0;
char** g_argv = nullptr;

namespace compiled {

char* give_bytes(const char* s, size_t len) {
    if (!s) len = 0;
    if (len > sizeof ret_str - 1) len = sizeof ret_str - 1;
    if (len) std::memmove(ret_str, s, len);
    ret_str[len] = '\0';
    return ret_str;
}

char* give_str(const char* s) { return give_bytes(s, s ? std::strlen(s) : 0); }

char* no_str() {
    ret_str[0] = '\0';
    return ret_str;
}

}  // namespace compiled

namespace {

// Print a message on standard output, after the text mode is back.
void print_message(const char* format, const char* text) {
    std::printf(format, text);
    std::fflush(stdout);
    dos_flush_stdout();
}

// A Td error latched anywhere in the runtime: stored in Err_No while
// OnErrorContinue is in effect, else the end of the program with its text.
void compiled_td_latched(int32_t code, const char*) {
    if (end_error == 0) {
        i_ERR_NO = code;
        return;
    }
    defaults();
    print_message("Error::%s\n", td_error_text(83 - code));
    std::exit(-1);
}

// The end of every normal exit: "Out Of Memory..." and status -1 after a
// failed allocation, else status 0.
[[noreturn]] void finish() {
    if (out_of_mem) {
        print_message("%s", "Out Of Memory...");
        std::exit(-1);
    }
    std::exit(0);
}

}  // namespace

void prog_ini(void) {
    fpu_mask_all_exceptions();
    extender_record_ctrl_break(true);
    td_latch_hook = compiled_td_latched;
    i_MAXBANK = max_mem_bank;
    const RunLimits limits = {max_mem_bank, total_sam, total_mod, total_sprites, total_object, total_anim};
    // A table that cannot be made stays absent; the program still runs
    // and reports the shortage when it ends.
    if (runtime_run_start(&limits, false) != kOk) out_of_mem = 1;
    // Translated programs update the screen at the end of each command and
    // have no deferred update or palette cycling, so their waits only wait.
    wait_tick_hook = nullptr;
}

void defaults(void) {
    runtime_run_end();
    qfree(s_PARAM);
    s_PARAM = nullptr;
}

void prog_end(void) {
    defaults();
    finish();
}

void prog_end2(void) {
    defaults();
    print_message("%s", "\nUser BREAK: Ctrl+Break Pressed\n");
    finish();
}

void check_break(void) {
    if (!breakon) return;
    bool seen = keyboard_installed ? ctrl_break != 0 : extender_take_ctrl_break();
    if (seen) prog_end2();
}

void error(int n) {
    if (end_error == 0) {
        i_ERR_NO = n;
        return;
    }
    defaults();
    if (n >= 1 && n <= kCompiledErrorTextCount)
        print_message("Error::%s\n", compiled_error_text[n - 1]);
    else
        print_message("%s", "Error::Program Error\n");
    std::exit(-1);
}

void td_latch_error(int code, const char* name) { td_latch(code, name); }

char* td_error_text(int n) {
    // Numbers 84 to 91 stand for the Td codes -1 to -8; any other reads as -1.
    int32_t code = n >= 85 && n <= 91 ? 83 - n : -1;
    static char text[160];
    std::snprintf(text, sizeof text, "%s", td_error_message(code));
    return text;
}
