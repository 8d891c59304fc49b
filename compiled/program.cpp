// The compiled-program contract: the globals a translated program uses, its
// start-up and the ways it ends, Ctrl+Break polling, run-time errors and the
// Td error entry. Start-up and shut-down run the runtime's run lifecycle,
// as the interpreter's engine does.
#include <pthread.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiled/entry.h"
#include "platform/clock.h"
#include "platform/dos_stdio.h"
#include "platform/extender.h"
#include "platform/vpc.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/break_state.h"
#include "runtime/core/tables.h"
#include "runtime/console_output.h"
#include "runtime/core/wait_loop.h"
#include "runtime/run.h"
#include "runtime/td/latch.h"
#include "runtime/ui_support.h"

int end_error = 1;
long data_pointer = 0;
int cur_file = 0;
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

// The bounds of the translated program's variables, which its build puts
// in a section of their own: the string variables (pointers the runtime
// owns) first, then the numbers. None without that build.
extern "C" {
extern char __start_qel_vars[] __attribute__((weak));
extern char __qel_vars_numbers[] __attribute__((weak));
extern char __stop_qel_vars[] __attribute__((weak));
}

namespace {

// Ctrl+Break polls between two moves of the virtual PC, and the modelled
// time one poll (a loop iteration) costs.
constexpr int kPollBatch = 256;
constexpr uint64_t kPollCostNs = 1000;
int polls_to_go = kPollBatch;

// Move the virtual PC on by the time of `polls` polls: its clock, then its
// due events and interrupts, as the interpreter's engine moves it on once
// per batch of instructions.
void move_virtual_pc(int polls) {
    vclock_spend(static_cast<uint64_t>(polls) * kPollCostNs);
    vpc_poll();
}

// The stack translated code runs on: below 2 GiB, lazily committed, a
// guard page at its low end.
constexpr size_t kProgramStackBytes = size_t(64) << 20;
constexpr size_t kStackGuardBytes = 64 * 1024;
uint8_t* program_stack = nullptr;
void (*program_body)() = nullptr;

// Map the program's stack below 2 GiB (so a C int holds its addresses),
// under the arena's address space and the program's image; MAP_FAILED when
// there is no room.
void* map_program_stack() {
    constexpr uintptr_t kLimit = uintptr_t(1) << 31;
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE;
    void* hint = reinterpret_cast<void*>(uintptr_t(0x04000000));
    void* p = mmap(hint, kProgramStackBytes, PROT_READ | PROT_WRITE, kFlags, -1, 0);
    if (p != MAP_FAILED && reinterpret_cast<uintptr_t>(p) + kProgramStackBytes <= kLimit) return p;
    if (p != MAP_FAILED) munmap(p, kProgramStackBytes);
    p = mmap(nullptr, kProgramStackBytes, PROT_READ | PROT_WRITE, kFlags | MAP_32BIT, -1, 0);
    if (p != MAP_FAILED && reinterpret_cast<uintptr_t>(p) + kProgramStackBytes <= kLimit) return p;
    if (p != MAP_FAILED) munmap(p, kProgramStackBytes);
    return MAP_FAILED;
}

// The thread that runs the program's body on that stack.
void* run_program_body(void*) {
    program_body();
    return nullptr;
}

// The 32-bit address of a host pointer, or 0 when it lies above 4 GiB.
uint32_t low_address(const void* p) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return a <= UINT32_MAX ? static_cast<uint32_t>(a) : 0;
}

// Let Peek and Poke reach the program's own variables: the numbers read
// and written, the string variables and the stack only read (a string
// variable's pointer and the return addresses beside the stack's variables
// must not be overwritten).
void allow_program_variables() {
    mem_forget_ranges();
    const uint32_t start = low_address(__start_qel_vars);
    const uint32_t numbers = low_address(__qel_vars_numbers);
    const uint32_t stop = low_address(__stop_qel_vars);
    if (start && numbers >= start && stop >= numbers) {
        mem_allow_range(start, numbers - start, false);
        mem_allow_range(numbers, stop - numbers, true);
    }
    if (program_stack) {
        const uint32_t base = low_address(program_stack + kStackGuardBytes);
        if (base) mem_allow_range(base, static_cast<uint32_t>(kProgramStackBytes - kStackGuardBytes), false);
    }
}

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

int qel_run_program(void (*body)(void)) {
    program_body = body;
    void* mem = map_program_stack();
    pthread_attr_t attr;
    if (mem != MAP_FAILED && mprotect(mem, kStackGuardBytes, PROT_NONE) == 0 && pthread_attr_init(&attr) == 0) {
        pthread_t thread;
        program_stack = static_cast<uint8_t*>(mem);
        if (pthread_attr_setstack(&attr, mem, kProgramStackBytes) == 0 &&
            pthread_create(&thread, &attr, run_program_body, nullptr) == 0) {
            pthread_attr_destroy(&attr);
            pthread_join(thread, nullptr);
            return 0;
        }
        program_stack = nullptr;
        pthread_attr_destroy(&attr);
    }
    body();
    return 0;
}

void prog_ini(void) {
    allow_program_variables();
    fpu_mask_all_exceptions();
    extender_record_ctrl_break(true);
    td_latch_hook = compiled_td_latched;
    i_MAXBANK = max_mem_bank;
    const RunLimits limits = {max_mem_bank, total_sam, total_mod, total_sprites, total_object, total_anim};
    // A table that cannot be made stays absent; the program still runs
    // and reports the shortage when it ends.
    if (runtime_run_start(&limits, false) != kOk) out_of_mem = 1;
    // Translated programs update the screen at the end of each command and
    // have no deferred update or palette cycling, so their waits only wait,
    // and their graphics printing draws no underline and updates at once.
    wait_tick_hook = nullptr;
    g_print_form = GraphicsPrintForm::compiled;
    // Their alert windows and file selector show their own pointer.
    dialog_own_pointer = 1;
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

int qel_poll_batch(void) {
    move_virtual_pc(kPollBatch);
    check_break();
    return kPollBatch;
}

void check_break(void) {
    // The runtime's own polls (printing, input, waits) count like a loop's.
    if (--polls_to_go <= 0) {
        polls_to_go = kPollBatch;
        move_virtual_pc(kPollBatch);
    }
    // The host asking the program to end is a break that Break Off does
    // not hold back.
    bool seen = extender_termination_requested();
    if (!seen && breakon) seen = keyboard_installed ? ctrl_break != 0 : extender_take_ctrl_break();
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
