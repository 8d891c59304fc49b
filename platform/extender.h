// The DOS extender's services that the interpreter's entry and engine use:
// its record of Ctrl+Break and the floating-point exception mask.
#pragma once

#include <csignal>

// The extender's Ctrl+Break flag itself (non-zero: a break is recorded),
// for a loop that must look at it in every iteration without a call.
extern "C" volatile sig_atomic_t extender_break_record;

// Ask the extender to record Ctrl+Break in its flag instead of ending the
// program, and switch the Ctrl+C signal off (on) or restore it (off). While
// on, SIGTERM and SIGHUP are recorded too, as a request to end the program.
void extender_record_ctrl_break(bool on);
// Set once SIGTERM or SIGHUP asked the program to end: the run must end as
// a Ctrl+Break ends it, whatever Break and the break handler say.
extern volatile sig_atomic_t extender_termination_flag;
inline bool extender_termination_requested() { return extender_termination_flag != 0; }
// Read the extender's Ctrl+Break flag, clearing it; true when a break was recorded.
bool extender_take_ctrl_break();
// Peek at the flag without clearing it.
bool extender_ctrl_break_pending();
// Set the flag, as the keyboard does on Ctrl+Break (input scripts and tests use it).
void extender_raise_ctrl_break();
// The keyboard's Ctrl+Break: recorded in the flag while recording is on;
// otherwise the program ends as DOS ends it (the interrupt signal).
void extender_ctrl_break_key();
// Raise the extender's Control-C exception, as a keyboard handler does for
// Ctrl+Alt+Del: the program ends unless a handler of the interrupt signal takes it.
void extender_raise_control_c();
// Mask all six floating-point exceptions so that real arithmetic never traps.
void fpu_mask_all_exceptions();
