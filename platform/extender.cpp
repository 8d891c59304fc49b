// The DOS extender's Ctrl+Break record and the FPU exception mask.
#include "extender.h"

#include <cfenv>
#include <csignal>

#include "vpc.h"

volatile sig_atomic_t extender_break_record = 0;

namespace {
volatile sig_atomic_t& ctrl_break_flag = extender_break_record;
bool recording = false;

// SIGINT stands in for Ctrl+C/Ctrl+Break from the host terminal.
void on_sigint(int) { ctrl_break_flag = 1; }
}  // namespace

void extender_record_ctrl_break(bool on) {
    recording = on;
    std::signal(SIGINT, on ? on_sigint : SIG_DFL);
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
