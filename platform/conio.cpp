// The console library over the text screen in text memory: window, cursor,
// attributes, writes with wrapping and scrolling, cell rectangles, key
// reads through the BIOS keyboard service, and DOS's console device for
// standard output.
#include "conio.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console_backend.h"
#include "dpmi.h"
#include "input.h"
#include "lowmem.h"
#include "vpc.h"

namespace {

// Holds the library's own state: the screen size, the window, the attribute for new text and the
// keys still owed to the caller. Characters, their attributes and the cursor are not here but in
// low memory, so whatever reads or writes that memory sees the same screen. Output goes through
// window_char, bound to the window, or tty_char, which uses the whole screen, and both scroll with
// scroll_rect. Key reads look at the owed keys first and then call interrupt 16h.
// text_screen_set_mode sets the size, window and memory together.
struct Screen {
    int cols = 80, rows = 25;
    int bios_mode = 3;
    int text_mode = C80;   // the library's mode number
    int last_mode = C80;
    int left = 1, top = 1, right = 80, bottom = 25;  // window, absolute 1-based
    uint8_t attr = 0x07;
    uint8_t normattr = 0x07;
    int cursor_type = _NORMALCURSOR;
    int pending = -1;      // the scan code getch() owes after a 0
    int unget = -1;
    void (*mode_hook)(int bios_mode, int rows) = nullptr;
};

Screen& scr() {
    static Screen* s = new Screen();
    return *s;
}

// The cursor, kept in the BIOS data area (page 0) as on a PC.
int cur_x() { return lowmem_read8(0x450) + 1; }
// The bytes at 0x450 and 0x451 hold column and row from 0, while this code counts from 1; cur_x,
// cur_y and set_cur do the conversion.
int cur_y() { return lowmem_read8(0x451) + 1; }
void set_cur(int x, int y) {
    lowmem_write8(0x450, static_cast<uint8_t>(x - 1));
    lowmem_write8(0x451, static_cast<uint8_t>(y - 1));
}

// The text memory address of cell (x, y), 1-based.
uint32_t cell_addr(int x, int y) {
    // A cell takes two bytes, character then attribute. With 80 columns, cell (1, 2) lies 2 * 80 =
    // 160 bytes past the start. Nothing is checked here, so callers must pass a cell on the
    // screen.
    return kTextMemBase + 2u * uint32_t((y - 1) * scr().cols + (x - 1));
}

void put_cell(int x, int y, uint8_t ch, uint8_t a) {
    Screen& s = scr();
    // Cells off the screen are dropped silently, because the cursor in low memory can hold a place
    // outside it.
    if (x < 1 || y < 1 || x > s.cols || y > s.rows) return;
    lowmem_write8(cell_addr(x, y), ch);
    lowmem_write8(cell_addr(x, y) + 1, a);
}

// Scroll the rectangle up (n > 0) or down (n < 0) by |n| lines, filling
// with blanks in attribute a.
void scroll_rect(int l, int t, int r, int b, int n, uint8_t a) {
    int w = r - l + 1;
    if (w <= 0 || b < t) return;
    std::vector<uint8_t> row(size_t(w) * 2);
    if (n > 0) {
        // Rows are copied from the top down, so each source row is read before it is overwritten;
        // scrolling down runs from the bottom for the same reason. When n reaches the height, no
        // row has a source and the whole rectangle is blanked, which clrscr uses.
        for (int y = t; y <= b; ++y) {
            if (y + n <= b) {
                lowmem_get(cell_addr(l, y + n), row.data(), row.size());
                lowmem_put(cell_addr(l, y), row.data(), row.size());
            } else {
                for (int x = l; x <= r; ++x) put_cell(x, y, ' ', a);
            }
        }
    } else if (n < 0) {
        n = -n;
        for (int y = b; y >= t; --y) {
            if (y - n >= t) {
                lowmem_get(cell_addr(l, y - n), row.data(), row.size());
                lowmem_put(cell_addr(l, y), row.data(), row.size());
            } else {
                for (int x = l; x <= r; ++x) put_cell(x, y, ' ', a);
            }
        }
    }
}

// Whether a rectangle lies on the screen, corners in order.
bool on_screen(int l, int t, int r, int b) {
    Screen& s = scr();
    return l >= 1 && t >= 1 && r <= s.cols && b <= s.rows && l <= r && t <= b;
}

// One character through the library: at the cursor, in the window.
void window_char(uint8_t c) {
    Screen& s = scr();
    int x = cur_x(), y = cur_y();
    switch (c) {
        case '\a':
            return;
        // Backspace only moves the cursor, stopping at the window's left edge; the character there
        // stays.
        case '\b':
            if (x > s.left) --x;
            break;
        case '\r':
            x = s.left;
            break;
        // A line feed keeps the column, so text for this path needs "\r\n" to start a new line at
        // the left. tty_char, in contrast, returns to column 1 on '\n' alone.
        case '\n':
            ++y;
            break;
        default:
            put_cell(x, y, c, s.attr);
            // The wrap happens right after the last column is written, so a character in the
            // bottom right corner of the window scrolls it at once.
            if (++x > s.right) {
                x = s.left;
                ++y;
            }
    }
    if (y > s.bottom) {
        scroll_rect(s.left, s.top, s.right, s.bottom, 1, s.attr);
        y = s.bottom;
    }
    set_cur(x, y);
}

// One character through DOS's console device: the whole screen.
void tty_char(uint8_t c) {
    Screen& s = scr();
    int x = cur_x(), y = cur_y();
    // The cursor bytes may hold a column beyond a 40-column screen, so it is pulled back before a
    // cell address is formed from it.
    if (x > s.cols) x = s.cols;
    switch (c) {
        case '\a':
            return;
        case '\b':
            if (x > 1) --x;
            break;
        case '\r':
            x = 1;
            break;
        case '\n':
            x = 1;
            ++y;
            break;
        default: {
            // The console device keeps the attribute already in the cell and does not use s.attr,
            // so textcolor has no effect on standard output.
            uint8_t a = lowmem_read8(cell_addr(x, y) + 1);
            put_cell(x, y, c, a);
            if (++x > s.cols) {
                x = 1;
                ++y;
            }
        }
    }
    if (y > s.rows) {
        // The BIOS fills the new line with the attribute of the cell at the
        // cursor, so a coloured screen stays coloured as it scrolls.
        uint8_t a = lowmem_read8(cell_addr(std::min(x, s.cols), s.rows) + 1);
        scroll_rect(1, 1, s.cols, s.rows, 1, a);
        y = s.rows;
    }
    set_cur(x, y);
}

}  // namespace

void window(int l, int t, int r, int b) {
    // A rectangle that is not fully on the screen, or has its corners swapped, is ignored and the
    // old window stays. A valid one also moves the cursor to its top left corner.
    if (!on_screen(l, t, r, b)) return;
    Screen& s = scr();
    s.left = l;
    s.top = t;
    s.right = r;
    s.bottom = b;
    set_cur(l, t);
}

void clrscr() {
    Screen& s = scr();
    // Scrolling by the full window height leaves no row to copy, so all of them are filled with
    // blanks in the current attribute.
    scroll_rect(s.left, s.top, s.right, s.bottom, s.bottom - s.top + 1, s.attr);
    set_cur(s.left, s.top);
}

void clreol() {
    Screen& s = scr();
    for (int x = cur_x(); x <= s.right; ++x) put_cell(x, cur_y(), ' ', s.attr);
}

void insline() {
    Screen& s = scr();
    int y = cur_y();
    // The cursor row can lie outside the window, since text_screen_set_cursor works on the whole
    // screen. Scrolling from there would touch lines the window does not own.
    if (y < s.top || y > s.bottom) return;
    scroll_rect(s.left, y, s.right, s.bottom, -1, s.attr);
}

void delline() {
    Screen& s = scr();
    int y = cur_y();
    if (y < s.top || y > s.bottom) return;
    scroll_rect(s.left, y, s.right, s.bottom, 1, s.attr);
}

void gotoxy(int x, int y) {
    Screen& s = scr();
    // Coordinates are relative to the window, and a position outside it leaves the cursor alone.
    // With left = 10, gotoxy(3, 1) goes to screen column 12.
    if (x < 1 || y < 1 || x > s.right - s.left + 1 || y > s.bottom - s.top + 1) return;
    set_cur(s.left + x - 1, s.top + y - 1);
}

int wherex() { return cur_x() - scr().left + 1; }
int wherey() { return cur_y() - scr().top + 1; }

// The background bits 4 to 6 are kept, and the colour brings its own bit 7 (blink). With attribute
// 0x17, textcolor(0x8E) gives 0x10 | 0x8E = 0x9E.
void textcolor(int c) { scr().attr = static_cast<uint8_t>((scr().attr & 0x70) | (c & 0x8F)); }
// Only three bits of the colour are used, and bit 7 is kept: textbackground(1) turns 0x07 into
// 0x17.
void textbackground(int c) { scr().attr = static_cast<uint8_t>((scr().attr & 0x8F) | ((c & 0x07) << 4)); }
void textattr(int a) { scr().attr = static_cast<uint8_t>(a & 0xFF); }
void highvideo() { scr().attr |= 0x08; }
void lowvideo() { scr().attr &= 0xF7; }
void normvideo() { scr().attr = scr().normattr; }

void _setcursortype(int t) {
    if (t < _NOCURSOR || t > _NORMALCURSOR) return;
    scr().cursor_type = t;
}

int putch(int c) {
    vpc_ensure();
    uint8_t ch = static_cast<uint8_t>(c & 0xFF);
    // The character goes to the text screen first and then, as the same byte, to the console
    // output.
    window_char(ch);
    char b = static_cast<char>(ch);
    console_emit(&b, 1);
    return ch;
}

int cputs(const char* str) {
    vpc_ensure();
    // The result is the last character written, or 0 for an empty string.
    int last = 0;
    size_t n = std::strlen(str);
    for (size_t i = 0; i < n; ++i) {
        last = static_cast<uint8_t>(str[i]);
        window_char(static_cast<uint8_t>(str[i]));
    }
    console_emit(str, n);
    return last;
}

int cprintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // The first vsnprintf only measures the text and uses up ap, so the second, which fills the
    // buffer, needs its own copy of the arguments.
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return n;
    }
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
    va_end(ap2);
    cputs(buf.data());
    return n;
}

int kbhit() {
    vpc_ensure();
    Screen& s = scr();
    // A scan code still owed or a character pushed back counts as a waiting key, so the keyboard
    // service is not asked.
    if (s.pending >= 0 || s.unget >= 0) return 1;
    input_note_interest();
    input_poll_host();
    console_show();
    DpmiRegs r{};
    // Function 01h looks at the next key without taking it and sets the zero flag when there is
    // none.
    r.set_ah(0x01);
    dpmi_simulate_real_mode_interrupt(0x16, &r);
    return r.zero() ? 0 : 1;
}

int getch() {
    vpc_ensure();
    Screen& s = scr();
    // A pushed-back character comes before an owed scan code, so ungetch between the two halves of
    // a special key is served first and the scan code after it.
    if (s.unget >= 0) {
        int c = s.unget;
        s.unget = -1;
        return c;
    }
    if (s.pending >= 0) {
        int c = s.pending;
        s.pending = -1;
        return c;
    }
    input_note_interest();
    console_show();
    DpmiRegs r{};
    r.set_ah(0x00);
    dpmi_simulate_real_mode_interrupt(0x16, &r);
    uint8_t ch = r.al();
    // A key without a character: 0 now, its scan code next time. E0h with
    // scan code 0 is character 224 typed on the keypad with Alt.
    if (ch == 0 || (ch == 0xE0 && r.ah() != 0)) {
        // F1 arrives as character 0 with scan code 3Bh: this call returns 0 and the next one
        // returns 3Bh.
        s.pending = r.ah();
        return 0;
    }
    return ch;
}

int getkey() {
    vpc_ensure();
    Screen& s = scr();
    if (s.unget >= 0) {
        int c = s.unget;
        s.unget = -1;
        return c;
    }
    if (s.pending >= 0) {
        // If getch has already returned the 0 of a special key, its scan code is still owed and is
        // delivered here in the one-call form.
        int c = 256 + s.pending;
        s.pending = -1;
        return c;
    }
    input_note_interest();
    console_show();
    DpmiRegs r{};
    // Function 10h is the enhanced keyboard read, which also reports the extra keys of a 101-key
    // keyboard. A special key comes back as one number: F1, scan code 59, gives 256 + 59 = 315.
    r.set_ah(0x10);
    dpmi_simulate_real_mode_interrupt(0x16, &r);
    const uint8_t ch = r.al(), scan = r.ah();
    if ((ch == 0 || ch == 0xE0) && scan != 0) return 256 + scan;
    return ch;
}

int getche() {
    int c = getch();
    if (c) putch(c);
    return c;
}

int ungetch(int c) {
    // There is room for one character only; a second push before it is read fails with -1.
    if (scr().unget >= 0) return -1;
    scr().unget = c & 0xFF;
    return c & 0xFF;
}

int gettext(int l, int t, int r, int b, void* dest) {
    vpc_ensure();
    if (!on_screen(l, t, r, b) || !dest) return 0;
    auto* d = static_cast<uint8_t*>(dest);
    // Rows are packed without gaps at two bytes per cell, so a full 80x25 screen needs 80 * 25 * 2
    // = 4000 bytes at dest. puttext expects the same layout.
    size_t w = size_t(r - l + 1) * 2;
    for (int y = t; y <= b; ++y, d += w) lowmem_get(cell_addr(l, y), d, w);
    return 1;
}

int puttext(int l, int t, int r, int b, const void* src) {
    vpc_ensure();
    if (!on_screen(l, t, r, b) || !src) return 0;
    auto* p = static_cast<const uint8_t*>(src);
    size_t w = size_t(r - l + 1) * 2;
    for (int y = t; y <= b; ++y, p += w) lowmem_put(cell_addr(l, y), p, w);
    return 1;
}

int movetext(int l, int t, int r, int b, int dl, int dt) {
    if (!on_screen(l, t, r, b) || !on_screen(dl, dt, dl + (r - l), dt + (b - t))) return 0;
    // The whole source is copied out before anything is written, so the two rectangles may
    // overlap.
    std::vector<uint8_t> buf(size_t(r - l + 1) * size_t(b - t + 1) * 2);
    gettext(l, t, r, b, buf.data());
    puttext(dl, dt, dl + (r - l), dt + (b - t), buf.data());
    return 1;
}

void gettextinfo(text_info* r) {
    vpc_ensure();
    Screen& s = scr();
    r->winleft = static_cast<unsigned char>(s.left);
    r->wintop = static_cast<unsigned char>(s.top);
    r->winright = static_cast<unsigned char>(s.right);
    r->winbottom = static_cast<unsigned char>(s.bottom);
    r->attribute = s.attr;
    r->normattr = s.normattr;
    r->currmode = static_cast<unsigned char>(s.text_mode);
    r->screenheight = static_cast<unsigned char>(s.rows);
    r->screenwidth = static_cast<unsigned char>(s.cols);
    r->curx = static_cast<unsigned char>(wherex());
    r->cury = static_cast<unsigned char>(wherey());
}

void textmode(int mode) {
    vpc_ensure();
    Screen& s = scr();
    if (mode == LASTMODE) mode = s.last_mode;
    int bios, rows = 25;
    switch (mode) {
        case BW40: bios = 0; break;
        case C40: bios = 1; break;
        case BW80: bios = 2; break;
        case C80: bios = 3; break;
        case MONO: bios = 7; break;
        case C4350: bios = 3; rows = 50; break;
        default: return;
    }
    // The old mode must be saved before text_screen_set_mode overwrites text_mode. Going from C80
    // to C4350 stores C80, and a later LASTMODE returns there.
    s.last_mode = s.text_mode;
    text_screen_set_mode(bios, rows);
    s.text_mode = mode;
}

int text_screen_cols() { return scr().cols; }
int text_screen_rows() { return scr().rows; }
int text_screen_bios_mode() { return scr().bios_mode; }

void text_screen_set_mode(int bios_mode, int rows) {
    Screen& s = scr();
    s.bios_mode = bios_mode;
    // The size must be set before the cells are cleared, because put_cell and cell_addr work from
    // it. Any row count other than 50 becomes 25.
    s.cols = bios_mode <= 1 ? 40 : 80;
    s.rows = rows == 50 ? 50 : 25;
    s.text_mode = bios_mode == 7 ? MONO : rows == 50 ? C4350 : bios_mode;
    s.left = 1;
    s.top = 1;
    s.right = s.cols;
    s.bottom = s.rows;
    s.attr = 0x07;
    // A scan code owed from before the mode change is dropped, but a character pushed back with
    // ungetch survives.
    s.pending = -1;
    for (int y = 1; y <= s.rows; ++y)
        for (int x = 1; x <= s.cols; ++x) put_cell(x, y, ' ', 0x07);
    set_cur(1, 1);
    lowmem_write8(0x449, static_cast<uint8_t>(bios_mode));
    lowmem_write16(0x44A, static_cast<uint16_t>(s.cols));
    // The byte at 0x484 holds the number of the last row counted from 0, so 25 rows are stored as
    // 24.
    lowmem_write8(0x484, static_cast<uint8_t>(s.rows - 1));
    // The hook runs last, so it finds the new size, the cleared cells and the BIOS data already in
    // place.
    if (s.mode_hook) s.mode_hook(bios_mode, s.rows);
}

void text_screen_set_mode_hook(void (*hook)(int bios_mode, int rows)) { scr().mode_hook = hook; }

void text_screen_note_graphics_mode(int bios_mode) {
    // Only the mode number changes; the text size, window and cells keep their values.
    scr().bios_mode = bios_mode;
    lowmem_write8(0x449, static_cast<uint8_t>(bios_mode));
}

int text_screen_cursor_x() { return cur_x(); }
int text_screen_cursor_y() { return cur_y(); }

void text_screen_set_cursor(int x, int y) {
    Screen& s = scr();
    if (x >= 1 && y >= 1 && x <= s.cols && y <= s.rows) set_cur(x, y);
}

int text_screen_cursor_type() { return scr().cursor_type; }

void console_write_stdout(const char* text, size_t len) {
    vpc_ensure();
    Screen& s = scr();
    std::string out;
    for (size_t i = 0; i < len; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == '\t') {
            int x = cur_x();
            // Tab stops lie at columns 1, 9, 17 and so on: from column 10 the next is (9 / 8 + 1)
            // * 8 + 1 = 17. The loop also stops at the right edge, so a tab does not carry its
            // blanks on to the next line.
            int next = ((x - 1) / 8 + 1) * 8 + 1;
            for (; x < next && x <= s.cols; ++x) tty_char(' ');
        } else {
            tty_char(c);
        }
    }
    // The console output gets the text as it was passed in, with tabs not expanded.
    console_emit(text, len);
}

void console_flush() {
    vpc_ensure();
    console_show();
}

std::string console_row_text(int row) {
    vpc_ensure();
    Screen& s = scr();
    std::string out;
    // A row off the screen gives an empty string; a valid one gives exactly cols bytes, trailing
    // blanks included.
    if (row < 1 || row > s.rows) return out;
    for (int x = 1; x <= s.cols; ++x) out += static_cast<char>(lowmem_read8(cell_addr(x, row)));
    return out;
}

uint8_t console_char_at(int x, int y) { return lowmem_read8(cell_addr(x, y)); }
uint8_t console_attr_at(int x, int y) { return lowmem_read8(cell_addr(x, y) + 1); }

std::string console_dump() {
    vpc_ensure();
    Screen& s = scr();
    char head[96];
    std::snprintf(head, sizeof head, "text screen %dx%d mode %d cursor %d,%d shape %d\n", s.cols, s.rows,
                  s.bios_mode, cur_x(), cur_y(), s.cursor_type);
    std::string out = head;
    for (int y = 1; y <= s.rows; ++y) out += console_row_text(y) + "\n";
    static const char hex[] = "0123456789ABCDEF";
    // After the characters, the attributes follow in the same layout, two hex digits per cell, so
    // attribute 0x1F prints as "1F".
    for (int y = 1; y <= s.rows; ++y) {
        for (int x = 1; x <= s.cols; ++x) {
            uint8_t a = console_attr_at(x, y);
            out += hex[a >> 4];
            out += hex[a & 15];
        }
        out += "\n";
    }
    return out;
}

// The library's state after a reset: 80x25 colour, attribute 7.
void conio_reset() {
    // The fresh Screen also has no mode hook, so the mode set that follows runs without one and it
    // must be registered again afterwards.
    scr() = Screen{};
    text_screen_set_mode(3, 25);
}
