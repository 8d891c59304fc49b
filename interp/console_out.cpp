// Console output: the print opcode for the text screen, the graphics screen,
// the printer and the file channels; fixed-point numbers as text; the
// graphics-mode text printer; the engine's run-time defaults
// that every run start applies; and the graphics-mode ticks of the poll.
#include <cstdio>
#include <cstring>

#include "interp/console.h"
#include "interp/engine.h"
#include "interp/engine_internal.h"
#include "interp/pcode.h"
#include "platform/conio.h"
#include "platform/dos_stdio.h"
#include "runtime/core/files.h"
#include "runtime/core/printer.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/poll.h"
#include "runtime/runtime_stubs.h"

// Write text at the text cursor in the text colours.
void console_write(const char* text, size_t len) {
    // The console library writes at the text cursor in the text colours.
    char small[256];
    if (len < sizeof small) {
        std::memcpy(small, text, len);
        small[len] = '\0';
        cputs(small);
        return;
    }
    for (size_t i = 0; i < len; ++i) putch(static_cast<uint8_t>(text[i]));
}

// Start a new line on the standard output.
void console_newline() { dos_write_stdout("\n", 1); }

// A scaled real as text with the current decimals, trailing zeros cut.
void fixed_to_text(int32_t value, char* buf, size_t size) {
    const int32_t d = fixed_decimals;
    if (size == 0) return;
    buf[0] = '\0';
    if (d < 1 || d > 9) return;
    int64_t s = 1;
    for (int32_t i = 0; i < d; ++i) s *= 10;
    const int64_t q = static_cast<int64_t>(value) / s;
    int64_t f = static_cast<int64_t>(value) - q * s;
    if (f < 0) f = -f;
    const char* sign = (value < 0 && q == 0) ? "-" : "";
    std::snprintf(buf, size, "%s%lld.%.*lld", sign, static_cast<long long>(q), static_cast<int>(d),
                  static_cast<long long>(f));
    // Cut trailing zeros, keeping one digit after the point.
    size_t n = std::strlen(buf);
    while (n > 0 && buf[n - 1] == '0' && buf[n - 2] != '.') --n;
    buf[n] = '\0';
}

// Print a text at the graphics text cursor with the style switches.
void g_printstr(const char* text) {
    if (!text) return;
    int32_t line_start = g_cursx;
    for (const char* p = text; *p; ++p) {
        const uint8_t ch = static_cast<uint8_t>(*p);
        if (shadow_on) qelg_print_char(g_cursx + 1, g_cursy + 1, ch, g_shadowcol);
        if (bold_on) qelg_print_char(g_cursx + 1, g_cursy, ch, g_inkcol);
        g_cursx += qelg_print_char(g_cursx, g_cursy, ch, g_inkcol);
        if (under_on) qel_line(line_start, g_cursy + g_charh - 1, g_cursx - 1, g_cursy + g_charh - 1, g_inkcol);
        if (g_cursx + g_charw - 1 > g_winx2) {
            g_cursx = g_winx;
            g_cursy += g_charh;
            line_start = g_cursx;
            if (text_clip) break;
        }
    }
    if (autoupdate) {
        screen_dirty = 1;
        if (update_count < 2400) update_count = 2400;
    }
}

// Print one character at the graphics text cursor.
void g_printchar(int32_t ch) {
    const char text[2] = {static_cast<char>(ch), '\0'};
    g_printstr(text);
}

namespace {

// Write a text to the selected file channel; 13 when it is not open, 14 when the write fails.
int file_write(const char* text, size_t len) {
    if (!cur_channel || !cur_channel->file) return kFileNotOpen;
    if (len && std::fwrite(text, 1, len, cur_channel->file) != len) return kFileIoError;
    return 0;
}

// Send one printed item to its destination.
int print_text(bool to_file, bool to_printer, const char* text) {
    const size_t len = std::strlen(text);
    if (to_file) return file_write(text, len);
    if (to_printer) return lprint_text(text);
    if (curmode >= 3) {
        g_printstr(text);
        return 0;
    }
    console_write(text, len);
    return 0;
}

}  // namespace

// 'k' X Y: print one item to the file channel, the printer or the screen.
int print_op(uint8_t dest, uint8_t item) {
    int status = kOk;
    const bool to_file = dest == 'a';
    const bool to_printer = !to_file && printer_on;
    switch (item) {
        case 'a':
            if (!file_file(acc)) status = kOutOfRange;
            break;
        case 'b':
            if (to_file || to_printer || curmode < 3) {
                // On the text screen the cursor moves 7 columns right.
                status = print_text(to_file, to_printer, (to_file || to_printer) ? "\t" : "       ");
            } else {
                const int32_t old = g_cursx;
                g_cursx += 7 * g_charw;
                if (old + 8 * g_charw > g_winx2) {
                    g_cursx = g_winx;
                    g_cursy += g_charh;
                }
            }
            break;
        case 'c':
            if (to_file) {
                status = file_write("\n", 1);
            } else if (to_printer) {
                status = lprint_text("\n");
            } else if (curmode >= 3) {
                g_cursx = g_winx;
                g_cursy += g_charh;
            } else {
                console_newline();
            }
            break;
        case 'd': {
            char text[40];
            if (fixed_mode)
                fixed_to_text(acc, text, sizeof text);
            else
                std::snprintf(text, sizeof text, "%d", static_cast<int>(acc));
            status = print_text(to_file, to_printer, text);
            break;
        }
        case 'i':
            if (str_acc) status = print_text(to_file, to_printer, str_acc);
            break;
        default: status = kUnknownCause; break;
    }
    clear_accumulators();
    return status;
}

// The engine's part of the run-time defaults: six decimals, no arguments.
void engine_defaults() {
    fixed_decimals = 6;
    set_fixed_scale();
    arg_count = 0;
}

// The graphics-mode ticks of the poll: deferred update, palette cycling, mouse.
void graphics_poll() {
    if (autoupdate && screen_dirty && ++update_count > update_every) {
        screen_dirty = 0;
        update_count = 0;
        updatescreen();
    }
    if (our_little_cycle > 0) check_cycle_update();
    if (autoupdate && mouseavail && mousevis) mouse_moved();
}
