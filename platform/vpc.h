// The virtual PC as a whole: its start-up and reset, the interrupt flag
// with disable()/enable(), poll points where pending hardware interrupts
// are delivered to the protected-mode handlers, and the idle hook that every
// waiting loop calls. Single-threaded and cooperative: handlers run on the
// program's own thread, only at poll points and only while the flag is set.
#pragma once

#include "config.h"

// Clear and set the virtual interrupt flag (cli / sti).
void disable();
void enable();
bool interrupts_enabled();

// A poll point: run the timed events that are due, then deliver pending
// IRQs (highest priority first) while the interrupt flag is set. Every port
// access and real-mode interrupt call is one; the engine calls it per
// instruction.
void vpc_poll();

// The idle hook: a loop that waits for something (a key, a button, time)
// calls it once per turn. It shows pending console output, jumps the clock
// to the next event (headless) or sleeps a little (wall clock), then polls.
void vpc_idle();

// Extra work for the idle hook (window backends pumping events); at most 8.
void vpc_add_idle_hook(void (*hook)());
// What the idle hook does headless when nothing can ever happen again (no
// event scheduled and the input has run dry): the input module types for
// the program, see platform/README.md.
void vpc_set_dead_end_handler(void (*handler)());

// Build the machine from the environment the first time anything uses it.
void vpc_ensure();
// Rebuild the machine from scratch with a configuration (start-up, tests).
void vpc_reset(const VpcConfig& config);
// The configuration in force.
const VpcConfig& vpc_config();
// Called at the end of the program: final screen, dumps, terminal restored.
void vpc_shutdown();
// End the run at once, as the input script's `end` does: the machine shut
// down (captures written), exit status 0.
[[noreturn]] void vpc_end_run();
