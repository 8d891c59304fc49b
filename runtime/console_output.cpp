// Console output for both callers: printed items to the screen, the
// printer and the file channels, the graphics text printer and the texts of
// fixed-point and float numbers.
#include "runtime/console_output.h"

#include <cstdio>
#include <cstring>

#include "platform/conio.h"
#include "platform/dos_stdio.h"
#include "runtime/core/files.h"
#include "runtime/core/printer.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/drawing.h"
#include "runtime/graphics_text.h"
#include "runtime/runtime_stubs.h"

// Sends printed items to a file channel, the printer or the screen, and formats numbers as text.
// The print_* functions choose by destination first and, for the screen, by whether a graphics
// mode is on. Graphics text, tabs and line ends all move one shared cursor, g_cursx and g_cursy,
// so each item starts where the previous one stopped.
GraphicsPrintForm g_print_form = GraphicsPrintForm::interpreter;
int32_t g_printed_width = 0;

namespace {

// Cut trailing '0' characters, never the one right after the point nor the first character.
void cut_trailing_zeros(char* buf) {
    // "2.500" becomes "2.5", while "10.000" stops at "10.0" because the next zero follows the
    // point.
    size_t n = std::strlen(buf);
    while (n > 1 && buf[n - 1] == '0' && buf[n - 2] != '.') --n;
    buf[n] = '\0';
}

// Move the graphics text cursor to the window's left edge, one line lower.
void graphics_next_line() {
    g_cursx = g_winx;
    g_cursy += g_charh;
}

// Write a text to the selected file channel; 13 when it is not open, 14 when the write fails.
int file_write(const char* text, size_t len) {
    if (!cur_channel || !cur_channel->file) return kFileNotOpen;
    // An empty text skips the write and succeeds, but only after the channel was found open.
    if (len && std::fwrite(text, 1, len, cur_channel->file) != len) return kFileIoError;
    return kOk;
}

}  // namespace

void fixed_to_text(int32_t value, int32_t decimals, char* buf, size_t size) {
    if (size == 0) return;
    buf[0] = '\0';
    if (decimals < 1 || decimals > 9) return;
    int64_t s = 1;
    for (int32_t i = 0; i < decimals; ++i) s *= 10;
    // Division truncates toward zero, so -1250 with 3 decimals gives q = -1 and a remainder of
    // -250, whose sign is dropped to print "-1.250".
    const int64_t q = static_cast<int64_t>(value) / s;
    int64_t f = static_cast<int64_t>(value) - q * s;
    if (f < 0) f = -f;
    // A zero whole part carries no sign of its own: -500 with 3 decimals has q = 0 and needs the
    // explicit minus to become "-0.5".
    const char* sign = (value < 0 && q == 0) ? "-" : "";
    std::snprintf(buf, size, "%s%lld.%.*lld", sign, static_cast<long long>(q), static_cast<int>(decimals),
                  static_cast<long long>(f));
    cut_trailing_zeros(buf);
}

void float_to_text(float value, char* buf, size_t size) {
    if (size == 0) return;
    std::snprintf(buf, size, "%f", static_cast<double>(value));
    cut_trailing_zeros(buf);
}

void int_to_text(int32_t value, char* buf, size_t size) {
    if (size) std::snprintf(buf, size, "%d", static_cast<int>(value));
}

void g_printstr(const char* text) {
    // Reset before the null test, so a null text also reports width 0.
    g_printed_width = 0;
    if (!text) return;
    const bool underline = under_on && g_print_form == GraphicsPrintForm::interpreter;
    int32_t line_start = g_cursx;
    for (const char* p = text; *p; ++p) {
        const uint8_t ch = static_cast<uint8_t>(*p);
        const uint8_t* font = the_infont();
        // The shadow and the bold copy are drawn first, so the glyph itself lies on top. Only the
        // last call's width moves the cursor.
        if (shadow_on) qelg_print_char(0, g_cursx + 1, g_cursy + 1, g_shadowcol, font, ch);
        if (bold_on) qelg_print_char(0, g_cursx + 1, g_cursy, g_inkcol, font, ch);
        const int32_t w = qelg_print_char(0, g_cursx, g_cursy, g_inkcol, font, ch);
        g_cursx += w;
        g_printed_width += w;
        if (underline) qel_line(line_start, g_cursy + g_charh - 1, g_cursx - 1, g_cursy + g_charh - 1, g_inkcol);
        // Wraps as soon as another character of width g_charw would not fit. With g_charw 8 and
        // g_winx2 319, a cursor at 312 stays and one at 313 moves down, even when the text ends
        // there.
        if (g_cursx + g_charw - 1 > g_winx2) {
            graphics_next_line();
            line_start = g_cursx;
            g_printed_width = 0;
            if (text_clip) break;
        }
    }
    if (!autoupdate) return;
    if (g_print_form == GraphicsPrintForm::compiled) {
        updatescreen();
        return;
    }
    screen_dirty = 1;
    // Raises the count to 2400 but never lowers a larger one.
    if (update_count < 2400) update_count = 2400;
}

void g_printchar(int32_t ch) {
    // A character code of 0 makes an empty text, so nothing is drawn and the width is 0.
    const char text[2] = {static_cast<char>(ch), '\0'};
    g_printstr(text);
}

void console_write(const char* text, size_t len) {
    // The console library writes at the text cursor in the text colours.
    char small[256];
    // cputs needs a closing 0, so the text is copied; the strict comparison keeps a byte free for
    // it. Texts of 256 characters or more go out one by one.
    if (len < sizeof small) {
        std::memcpy(small, text, len);
        small[len] = '\0';
        cputs(small);
        return;
    }
    for (size_t i = 0; i < len; ++i) putch(static_cast<uint8_t>(text[i]));
}

void console_newline() { dos_write_stdout("\n", 1); }

int print_item(PrintDest dest, const char* text) {
    if (!text) return kOk;
    const size_t len = std::strlen(text);
    switch (dest) {
        case PrintDest::file: return file_write(text, len);
        case PrintDest::printer: return lprint_text(text);
        case PrintDest::screen: break;
    }
    if (in_graphics_mode())
        g_printstr(text);
    else
        console_write(text, len);
    return kOk;
}

int print_tab(PrintDest dest) {
    if (dest != PrintDest::screen) return print_item(dest, "\t");
    if (!in_graphics_mode()) {
        console_write("       ", 7);
        return kOk;
    }
    const int32_t old = g_cursx;
    g_cursx += 7 * g_charw;
    // The test uses eight widths from the old position, not seven. With g_charw 8 and g_winx2 319,
    // a tab from 250 reaches 306, but one from 256 goes to the left edge of the next line,
    // replacing the seven-width move.
    if (old + 8 * g_charw > g_winx2) graphics_next_line();
    return kOk;
}

int print_newline(PrintDest dest) {
    if (dest != PrintDest::screen) return print_item(dest, "\n");
    if (in_graphics_mode())
        graphics_next_line();
    else
        console_newline();
    return kOk;
}
