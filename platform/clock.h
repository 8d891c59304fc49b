// The virtual PC's clock. Headless it is deterministic: time advances only
// by the modelled cost of what the program does (port accesses, real-mode
// interrupt calls, delays) and idle waits jump to the next scheduled event.
// In wall-clock mode (an interactive run) it follows the host's monotonic
// clock and waits really sleep.
#pragma once

#include <cstdint>

// Nanoseconds per millisecond and microsecond, for readable costs.
constexpr uint64_t kNsPerUs = 1000;
constexpr uint64_t kNsPerMs = 1000 * 1000;
constexpr uint64_t kNever = UINT64_MAX;

// Modelled costs: an ISA port access and a DOS or BIOS call as on a PC.
constexpr uint64_t kPortAccessCostNs = 1 * kNsPerUs;
constexpr uint64_t kRealModeCallCostNs = 15 * kNsPerUs;

enum class ClockMode { Virtual, Wall };

// Something that happens at a time of its own: scripted input, a device's
// timer. The clock asks each source for its next event and runs what is due.
struct TimedSource {
    virtual ~TimedSource() = default;
    // The time of the next event in nanoseconds, kNever when none is scheduled.
    virtual uint64_t next_event_ns() = 0;
    // Run every event due at or before `now`.
    virtual void run_due(uint64_t now) = 0;
    // True for sources of user input (keys, mouse, joystick, Ctrl+Break).
    virtual bool is_input() const { return false; }
};

// The current virtual time in nanoseconds since the machine started.
uint64_t vclock_ns();
// Milliseconds since start (what a millisecond timer reads).
inline uint64_t vclock_ms() { return vclock_ns() / kNsPerMs; }
// Spend modelled time (ignored in wall-clock mode, where real time passes by itself).
void vclock_spend(uint64_t ns);
// Move the clock forward to `t` (virtual mode) or sleep until then (wall mode).
void vclock_wait_until(uint64_t t);
// The clock's mode, and a reset to time 0 in the given mode (tests, start-up).
ClockMode vclock_mode();
void vclock_reset(ClockMode mode);

// Register or remove a timed source; the clock does not own it.
void vclock_add_source(TimedSource* s);
void vclock_remove_source(TimedSource* s);
// The earliest event of all sources (of input sources only when inputs_only).
uint64_t vclock_next_event(bool inputs_only = false);
// Run every source's events that are due now.
void vclock_run_due();
