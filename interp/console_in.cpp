// Console input: the Input opcode, reading a line from the keyboard or a
// text or number from the selected file channel through the runtime's
// console input, and storing what was read in the variable as an integer,
// a fixed-point real or a text.
#include <cstdio>

#include "interp/engine.h"
#include "interp/engine_internal.h"
#include "interp/pcode.h"
#include "platform/arena.h"
#include "runtime/console_input.h"
#include "runtime/core/files.h"
#include "runtime/core/status.h"

namespace {

// The text read by the last string input (taken over by the variable) and
// the value read by the last numeric input.
char* input_text = nullptr;
int32_t input_value = 0;

// Keep a read line as the text result; 0, or 1 when memory runs out.
int keep_text(const char* line, int n) {
    if (n == 0) return 0;
    input_text = qstrdup(line);
    return input_text ? 0 : 1;
}

// The number a scanned number stands for in integer or fixed-point mode.
int32_t number_value(const ScannedNumber& n, bool fixed) {
    return fixed ? scanned_fixed(n, fixed_scale) : scanned_int(n);
}

// Read a line from the keyboard with echo; 0, or 1 when memory runs out.
int keyboard_input(bool text, bool fixed) {
    free_input_result();
    char line[kInputLineMax + 1];
    const int n = keyboard_line(line, LineOverflow::drop, nullptr);
    if (!text) {
        input_value = number_value(scan_number_text(line, fixed, fixed_scale), fixed);
        return 0;
    }
    return keep_text(line, n);
}

// Read a text line or a number from a file; 0, or 1 when memory runs out.
int file_input(FILE* f, bool text, bool fixed) {
    free_input_result();
    if (text) {
        char line[kInputLineMax + 1];
        const int n = read_file_line(f, line);
        return keep_text(line, n);
    }
    input_value = number_value(read_file_number(f, fixed, fixed_scale), fixed);
    return 0;
}

}  // namespace

// Free the last input result.
void free_input_result() {
    qfree(input_text);
    input_text = nullptr;
    input_value = 0;
}

// 'J' X T S N: read a value from the keyboard or the selected channel into a variable.
int input_op(uint8_t source, uint8_t type, uint8_t scope, int32_t slot) {
    const bool text = type == '1';
    fixed_mode = type == '2';
    int status = kOk;
    if (source == '1') {
        if (!cur_channel || !cur_channel->file)
            status = kFileNotOpen;
        else if (file_input(cur_channel->file, text, fixed_mode))
            status = kOutOfMemory;
    } else if (keyboard_input(text, fixed_mode)) {
        status = kOutOfMemory;
    }
    if (status == 0) {
        if (text) {
            char** var = (scope == '1') ? (static_cast<uint32_t>(slot) < static_cast<uint32_t>(gstr_size) ? &gstr[slot] : nullptr)
                                        : (static_cast<uint32_t>(slot) < static_cast<uint32_t>(lstr_size) ? &lstr[slot] : nullptr);
            if (!var) {
                status = kUnknownCause;
            } else {
                qfree(*var);
                *var = input_text;
                arena_share_text(input_text);
                input_text = nullptr;
            }
        } else {
            int32_t* var = (scope == '1') ? (static_cast<uint32_t>(slot) < static_cast<uint32_t>(gnum_size) ? &gnum[slot] : nullptr)
                                          : (static_cast<uint32_t>(slot) < static_cast<uint32_t>(lnum_size) ? &lnum[slot] : nullptr);
            if (!var)
                status = kUnknownCause;
            else
                *var = input_value;
        }
    }
    clear_accumulators();
    return status;
}
