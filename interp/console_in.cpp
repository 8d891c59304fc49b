// Console input: the Input opcode, reading a line from the keyboard with echo
// and backspace editing, or a text or number from the selected file channel,
// and turning what was read into an integer, a fixed-point real or a text.
#include <cstdio>
#include <cstring>

#include "interp/console.h"
#include "interp/engine.h"
#include "interp/engine_internal.h"
#include "interp/pcode.h"
#include "platform/arena.h"
#include "platform/conio.h"
#include "platform/extender.h"
#include "platform/vpc.h"
#include "runtime/core/files.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/poll.h"
#include "runtime/runtime_stubs.h"

namespace {

constexpr int kInputMax = 255;

// The text read by the last string input (taken over by the variable) and
// the value read by the last numeric input.
char* input_text = nullptr;
int32_t input_value = 0;

// ---- The BIOS keyboard ------------------------------------------------------------

// True when the BIOS keyboard has a key waiting.
bool bios_key_waiting() { return kbhit() != 0; }

// The next BIOS key: its character code, or 0 followed by the scan code of an extended key.
int bios_read_key() { return getch(); }

// Wait for a key, running the graphics ticks meanwhile; -1 when a break ends the wait.
int wait_key() {
    for (;;) {
        if (take_ctrl_break()) return -1;
        runtime_poll_tick();
        if (keyboard_installed) {
            if (keypressed()) return readkey() & 0xFF;
        } else if (bios_key_waiting()) {
            int c = bios_read_key();
            if (c == 0) c = (bios_read_key() + 200) & 0xFF;
            return c;
        }
        vpc_idle();
    }
}

// Digits of a fraction: digit k adds digit * (scale div 10^k).
int32_t parse_number(const char* p, bool fixed) {
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (negative) ++p;
    int32_t whole = 0;
    while (*p >= '0' && *p <= '9') whole = wrap_add(wrap_mul(whole, 10), *p++ - '0');
    if (!fixed) return negative ? wrap_sub(0, whole) : whole;
    int32_t frac = 0;
    if (*p == '.') {
        ++p;
        int32_t place = fixed_scale;
        while (*p >= '0' && *p <= '9') {
            place /= 10;
            frac += (*p++ - '0') * place;
        }
    }
    const int32_t v = wrap_add(wrap_mul(whole, fixed_scale), frac);
    return negative ? wrap_sub(0, v) : v;
}

// Read a line from the keyboard with echo; 0, or 1 when memory runs out.
int keyboard_input(bool text, bool fixed) {
    free_input_result();
    char buf[kInputMax + 1];
    int32_t widths[kInputMax + 1];
    int n = 0;
    const bool graphics = curmode >= 3;
    for (;;) {
        const int key = wait_key();
        if (key < 0) break;
        if (key == 8) {
            if (n > 0) {
                --n;
                if (graphics) {
                    const int32_t ink = g_inkcol;
                    g_cursx -= widths[n];
                    g_inkcol = g_papercol;
                    g_printchar(static_cast<uint8_t>(buf[n]));
                    g_inkcol = ink;
                    g_cursx -= widths[n];
                } else {
                    putch(8);
                    putch(' ');
                    putch(8);
                }
            }
            continue;
        }
        const bool printable = key >= 32 && key <= 127;
        if (!graphics) {
            putch(key);
        } else if (printable) {
            const int32_t x = g_cursx;
            g_printchar(key);
            if (n < kInputMax) widths[n] = g_cursx - x;
        }
        if (key == 13 || key == 27) break;
        if ((printable || !graphics) && n < kInputMax) buf[n++] = static_cast<char>(key);
    }
    buf[n] = '\0';
    if (graphics) {
        g_cursx = g_winx;
        g_cursy += g_charh;
    } else {
        console_newline();
    }
    if (!text) {
        input_value = parse_number(buf, fixed);
        return 0;
    }
    if (n == 0) return 0;
    input_text = qstrdup(buf);
    return input_text ? 0 : 1;
}

// Read a text line or a number from a file; 0, or 1 when memory runs out.
int file_input(FILE* f, bool text, bool fixed) {
    free_input_result();
    if (text) {
        char buf[kInputMax + 1];
        int n = 0;
        while (n < kInputMax) {
            const int c = std::fgetc(f);
            if (c == EOF || c == '\n' || c == 0) break;
            buf[n++] = static_cast<char>(c);
        }
        buf[n] = '\0';
        if (n == 0) return 0;
        input_text = qstrdup(buf);
        return input_text ? 0 : 1;
    }
    // Blanks, tabs and line ends before the number are skipped, so numbers
    // written one per line read back in order.
    int c;
    do c = std::fgetc(f);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    const bool negative = c == '-';
    if (negative) c = std::fgetc(f);
    int32_t whole = 0;
    while (c >= '0' && c <= '9') {
        whole = wrap_add(wrap_mul(whole, 10), c - '0');
        c = std::fgetc(f);
    }
    if (c != EOF) std::ungetc(c, f);
    int32_t v = whole;
    if (fixed) {
        int32_t frac = 0;
        c = std::fgetc(f);
        if (c == '.') {
            int32_t place = fixed_scale;
            c = std::fgetc(f);
            while (c >= '0' && c <= '9') {
                place /= 10;
                frac += (c - '0') * place;
                c = std::fgetc(f);
            }
        }
        if (c != EOF) std::ungetc(c, f);
        v = wrap_add(wrap_mul(whole, fixed_scale), frac);
    }
    input_value = negative ? wrap_sub(0, v) : v;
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
