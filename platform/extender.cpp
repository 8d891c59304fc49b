// The DOS extender's Ctrl+Break record and the FPU exception mask, and the
// host's requests to end the program (SIGTERM, SIGHUP), which reach the
// program as a Ctrl+Break that cannot be refused.
#include "extender.h"

#include <time.h>

#include <cfenv>
#include <csignal>

#include "vpc.h"

volatile sig_atomic_t extender_break_record = 0;
volatile sig_atomic_t extender_termination_flag = 0;

namespace {
volatile sig_atomic_t& ctrl_break_flag = extender_break_record;
bool recording = false;

// SIGINT stands in for Ctrl+C/Ctrl+Break from the host terminal.
void on_sigint(int) { ctrl_break_flag = 1; }

// When the first request to end arrived (monotonic seconds).
volatile sig_atomic_t termination_second = 0;

// Monotonic seconds, read in a way a signal handler may use.
sig_atomic_t monotonic_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<sig_atomic_t>(ts.tv_sec);
}

// SIGTERM and SIGHUP ask the program to end: recorded as a Ctrl+Break that
// no handler and no Break Off can hold back, so the run ends as a break
// ends it, with its output written. Tools like timeout send the signal to
// the program and to its process group at once; a request that comes again
// after the program had two seconds to end ends it at once.
void on_termination(int sig) {
    if (extender_termination_flag) {
        if (monotonic_seconds() - termination_second < 2) return;
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    termination_second = monotonic_seconds();
    extender_termination_flag = 1;
    ctrl_break_flag = 1;
}

// Take a termination signal with the handler (or give it back its default);
// a blocking read it interrupts returns instead of waiting on.
void watch_termination(int sig, bool on) {
    struct sigaction sa {};
    sa.sa_handler = on ? on_termination : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
}
}  // namespace

void extender_record_ctrl_break(bool on) {
    recording = on;
    std::signal(SIGINT, on ? on_sigint : SIG_DFL);
    watch_termination(SIGTERM, on);
    watch_termination(SIGHUP, on);
}


bool extender_take_ctrl_break() {
    bool was = ctrl_break_flag != 0;
    ctrl_break_flag = 0;
    return was;
}

bool extender_ctrl_break_pending() { return ctrl_break_flag != 0; }

void extender_raise_ctrl_break() { ctrl_break_flag = 1; }

void extender_ctrl_break_key() {
    if (recording) ctrl_break_flag = 1;
    else std::raise(SIGINT);
}

void extender_raise_control_c() {
    // The exception is not a Ctrl+Break to record: unless a handler of the
    // program's own takes the interrupt signal, the program ends by it, with
    // the terminal and the final screen put right first.
    void (*prev)(int) = std::signal(SIGINT, SIG_DFL);
    if (prev != on_sigint && prev != SIG_DFL) {
        std::signal(SIGINT, prev);
        if (prev != SIG_IGN) std::raise(SIGINT);
        return;
    }
    vpc_shutdown();
    std::raise(SIGINT);
}

void fpu_mask_all_exceptions() {
    // Host floating point does not trap by default; make sure no earlier
    // code enabled traps, so that reals never raise a signal.
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}
