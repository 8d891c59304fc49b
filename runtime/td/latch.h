// The Td engine's error latch: the first error (a code and a name) is kept
// until the runtime has reported it; later failures are dropped. Loading a
// level, loading textures and rendering do nothing while it is set.
#pragma once

#include <cstdint>

struct TdErrorLatch {
    uint8_t set;
    int32_t code;    // -1 .. -8
    char name[104];  // at most 103 characters
};
extern TdErrorLatch td_error;

// Called after every latch with the code given (translated programs end
// there unless OnErrorContinue is in effect); none in the interpreter,
// which reports the latch after the instruction.
extern void (*td_latch_hook)(int32_t code, const char* name);

// Latch a Td error unless one is latched already (names are cut at 103
// characters), then run the latch hook.
void td_latch(int32_t code, const char* name);
// Clear the latch; the name stays readable for the report that follows.
void td_clear_error();
// The message of Td error `code` (-1 to -8; any other code reads as -1),
// naming the latched name where the message has one.
const char* td_error_message(int32_t code);
