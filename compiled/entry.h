// What the compiled entry points share: the contract header with C linkage,
// the conversions between the C types translated programs pass and the
// runtime's 32-bit values, the error report of a failed status, and the
// string result buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#define QEL_LIB_NO_MAIN
#include "compiled/qel_lib.h"
#include "runtime/compositor.h"
#include "runtime/core/status.h"

namespace compiled {

// A long argument as the runtime's 32-bit integer: translated programs hold
// 64-bit longs, and values wrap at 32 bits as in the interpreter.
inline int32_t i32(long v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// An address argument as the 32-bit address the runtime checks.
inline uint32_t addr(long v) { return static_cast<uint32_t>(v); }
// A string argument: a null pointer reads as the empty string.
inline const char* text(const char* s) { return s ? s : ""; }

// Report a failed status through error(); true when the entry must stop
// (error returns only while OnErrorContinue is in effect).
inline bool failed(int status) {
    if (status == kOk) return false;
    error(status);
    return true;
}

// An integer result: the value the runtime function stored at `value` (read
// only after the call has run), or 0 after a failed check.
inline long int_result(int status, const int32_t* value) { return failed(status) ? 0 : *value; }

// The integer result of a runtime function that gives it through its last
// parameter, called with `args`; 0 after a failed check.
template <typename F, typename... A>
long int_of(F f, A... args) {
    int32_t v = 0;
    return int_result(f(args..., &v), &v);
}

// Report a failed status; after a command that succeeded, show the screen
// at once when automatic update is on (translated programs update after
// each drawing command instead of marking the screen changed).
inline void updated(int status) {
    if (!failed(status)) updatescreen_if_auto();
}

// The most characters a string temporary or the string result holds.
inline constexpr size_t kTempTextMax = 255;

// The next temporary of the ring (the oldest one is reused).
char* next_temp();
// A string temporary holding `len` bytes at `s` (cut to 255).
char* give_temp(const char* s, size_t len);
// A string result: `s` (none reads as empty; at most 255 characters, the
// rest dropped) in the next temporary, which is returned, and in ret_str,
// which always holds the last result.
char* give_str(const char* s);
// The same for `len` bytes at `s`.
char* give_bytes(const char* s, size_t len);
// The empty string result.
char* no_str();

}  // namespace compiled
