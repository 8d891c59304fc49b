// The Td error latch and the texts of its errors.
#include "runtime/td/latch.h"

#include <cstdio>
#include <cstring>

// Keeps the engine's first failure and turns error codes into text. td_latch fills the record only
// while it is clear but runs the hook for every failure, td_clear_error reopens it, and
// td_error_message combines a code with the name latched last.
TdErrorLatch td_error = {};
void (*td_latch_hook)(int32_t code, const char* name) = nullptr;

namespace {
char td_message[160];
}

void td_latch(int32_t code, const char* name) {
    if (!td_error.set) {
        td_error.set = 1;
        td_error.code = code;
        td_error.name[0] = '\0';
        if (name) {
            std::strncpy(td_error.name, name, sizeof td_error.name - 1);
            td_error.name[sizeof td_error.name - 1] = '\0';
        }
    }
    // Runs even when the error above was dropped, and gets this call's code and name, not the
    // latched ones.
    if (td_latch_hook) td_latch_hook(code, name);
}

void td_clear_error() { td_error.set = 0; }

// The result points at one static buffer, so the next call overwrites it. Code -6 with the name
// WALI latched gives Td:Missing (WALI).
const char* td_error_message(int32_t code) {
    const char* name = td_error.name;
    switch (code) {
        case -2: std::snprintf(td_message, sizeof td_message, "Td:Out Of Mem"); break;
        case -3: std::snprintf(td_message, sizeof td_message, "Td:Mem Error"); break;
        case -4: std::snprintf(td_message, sizeof td_message, "Cannot Open File"); break;
        case -5: std::snprintf(td_message, sizeof td_message, "InCorrect File Type"); break;
        case -6:
            if (name[0])
                std::snprintf(td_message, sizeof td_message, "Td:Missing (%s)", name);
            else
                std::snprintf(td_message, sizeof td_message, "Td:Missing ");
            break;
        case -7: std::snprintf(td_message, sizeof td_message, "Td:Texture Not Loaded"); break;
        case -8: std::snprintf(td_message, sizeof td_message, "Td:Wrong Anim Type"); break;
        default:
            if (name[0])
                std::snprintf(td_message, sizeof td_message, "Td: (%s)", name);
            else
                std::snprintf(td_message, sizeof td_message, "Td:  Error");
            break;
    }
    return td_message;
}
