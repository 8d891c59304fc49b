// Raw terminal input with its key-sequence table, and the drawing of the
// text screen with ANSI escape sequences.
#include "terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cp437.h"
#include "input.h"
#include "kbc.h"
#include "keymap.h"

namespace {

// State shared by key input and drawing. The saved settings are meaningful only while raw is true,
// and the cell copy only while drawn is true.
struct Term {
    bool raw = false;
    termios saved{};
    // Two bytes per cell, character then attribute, row by row, the same layout terminal_render
    // receives.
    std::vector<uint8_t> shown;  // cells on the terminal
    int cols = 0, rows = 0;
    int last_row_drawn = 0;
    bool drawn = false;
};

// The object is allocated on first use and never destroyed, so the exit handler can still read the
// saved settings while the program shuts down.
Term& term() {
    static Term* t = new Term();
    return *t;
}

void restore_at_exit() { terminal_leave_raw(); }

// Sequences after ESC [ or ESC O and the keys they stand for.
struct Seq {
    // The bytes after the Esc, which terminal_feed_keys has already matched.
    const char* text;
    uint8_t scan;
    bool extended;
};
const Seq kSeqs[] = {
    {"[A", kScanUp, true},     {"[B", kScanDown, true},   {"[C", kScanRight, true},  {"[D", kScanLeft, true},
    {"OA", kScanUp, true},     {"OB", kScanDown, true},   {"OC", kScanRight, true},  {"OD", kScanLeft, true},
    {"[H", kScanHome, true},   {"[F", kScanEnd, true},    {"OH", kScanHome, true},   {"OF", kScanEnd, true},
    {"[1~", kScanHome, true},  {"[2~", kScanInsert, true}, {"[3~", kScanDelete, true}, {"[4~", kScanEnd, true},
    {"[5~", kScanPgUp, true},  {"[6~", kScanPgDn, true},  {"[7~", kScanHome, true},  {"[8~", kScanEnd, true},
    {"OP", 0x3B, false},       {"OQ", 0x3C, false},       {"OR", 0x3D, false},       {"OS", 0x3E, false},
    {"[11~", 0x3B, false},     {"[12~", 0x3C, false},     {"[13~", 0x3D, false},     {"[14~", 0x3E, false},
    {"[15~", 0x3F, false},     {"[17~", 0x40, false},     {"[18~", 0x41, false},     {"[19~", 0x42, false},
    {"[20~", 0x43, false},     {"[21~", 0x44, false},     {"[23~", kScanF11, false}, {"[24~", kScanF12, false},
};

// ANSI colour number of a PC colour 0-7.
const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

bool terminal_enter_raw() {
    Term& t = term();
    if (t.raw) return true;
    if (!isatty(0) || tcgetattr(0, &t.saved) != 0) return false;
    termios r = t.saved;
    // ISIG stays on: Ctrl+C raises the interrupt signal, which the extender
    // records as Ctrl+Break even while the program never reads the keyboard.
    r.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    // With ICRNL off, Enter arrives as a carriage return; with IXON off, Ctrl+S and Ctrl+Q reach
    // the program instead of pausing the output.
    r.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | ISTRIP));
    // VMIN and VTIME both zero make read return at once, even with nothing typed.
    r.c_cc[VMIN] = 0;
    r.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &r) != 0) return false;
    t.raw = true;
    static bool registered = false;
    // Raw mode can be entered and left repeatedly, but the exit handler needs registering only
    // once.
    if (!registered) {
        std::atexit(&restore_at_exit);
        registered = true;
    }
    return true;
}

void terminal_leave_raw() {
    Term& t = term();
    // Makes a second call harmless, such as the exit handler running after an explicit leave.
    if (!t.raw) return;
    tcsetattr(0, TCSANOW, &t.saved);
    t.raw = false;
}

bool terminal_is_raw() { return term().raw; }

// A poll with zero timeout checks for input first; no input, a poll or read error and end of input
// all give 0.
int terminal_read_keys(uint8_t* buf, size_t n) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return 0;
    ssize_t got = read(0, buf, n);
    return got > 0 ? static_cast<int>(got) : 0;
}

void terminal_feed_keys(const uint8_t* buf, int n) {
    for (int i = 0; i < n;) {
        uint8_t c = buf[i];
        if (c == 0x1B) {
            // The longest known sequence that follows, else the Esc key.
            int best = 0;
            const Seq* hit = nullptr;
            for (const Seq& s : kSeqs) {
                int len = static_cast<int>(std::strlen(s.text));
                // The length test comes first so that memcmp never reads past the n bytes given.
                if (i + 1 + len <= n && std::memcmp(buf + i + 1, s.text, static_cast<size_t>(len)) == 0 && len > best) {
                    best = len;
                    hit = &s;
                }
            }
            if (hit) {
                kbc_tap(hit->scan, hit->extended);
                // Skips the Esc and the matched text: for Delete, Esc plus "[3~" is 4 bytes.
                i += 1 + best;
            } else {
                kbc_tap(kScanEsc);
                ++i;
            }
            continue;
        }
        if (c == 0x03) {  // Ctrl+C: the host's key for Ctrl+Break
            input_ctrl_break();
            ++i;
            continue;
        }
        if (c == 0x7F || c == 0x08) {
            kbc_tap(kScanBackspace);
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            kbc_tap(kScanEnter);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // A UTF-8 sequence: its code point in CP437 when there is one.
            int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // The mask keeps the lead byte's payload bits: 1Fh, 0Fh or 07h for lengths 2, 3 and 4.
            // C3h A9h starts as 3, then becomes (3 << 6) | 29h = E9h.
            uint32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
            int k = 1;
            for (; k < len && i + k < n && (buf[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (buf[i + k] & 0x3F);
            uint8_t ch;
            if (k == len && cp437_from_unicode(cp, &ch)) input_type_char(ch);
            // Only the bytes accepted are skipped, so one that breaks off a sequence is examined
            // afresh; k is at least 1, so the loop always advances.
            i += k;
            continue;
        }
        input_type_char(c);
        ++i;
    }
}

// Compares each cell with the copy of what was last drawn and collects the escape sequences in one
// string, written at the end. The cursor position counts from 0, the terminal's from 1.
void terminal_render(const uint8_t* cells, int cols, int rows, int cx, int cy, bool cursor_on) {
    Term& t = term();
    size_t n = size_t(cols) * size_t(rows) * 2;
    std::string out;
    if (!t.drawn || t.cols != cols || t.rows != rows || t.shown.size() != n) {
        t.shown.assign(n, 0xFF);
        t.shown[1] = 0;  // differ everywhere
        t.cols = cols;
        t.rows = rows;
        out += "\x1b[0m\x1b[2J";
        t.drawn = true;
    }
    // No attribute byte equals -1, so the first changed cell always sets its colours.
    int attr = -1;
    int at_x = -1, at_y = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            size_t i = (size_t(y) * size_t(cols) + size_t(x)) * 2;
            if (t.shown[i] == cells[i] && t.shown[i + 1] == cells[i + 1]) continue;
            // Printing a glyph moves the cursor one column right, so neighbouring changed cells in
            // a row need no positioning.
            if (at_y != y || at_x != x) out += "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
            int a = cells[i + 1];
            if (a != attr) {
                int fg = a & 0x0F, bg = (a >> 4) & 0x07;
                // The leading 0 clears a previous blink. Attribute 1Eh gives foreground 90 + 3 and
                // background 40 + 4, thus "0;93;44".
                out += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" +
                       std::to_string(40 + kAnsi[bg]) + (a & 0x80 ? ";5" : "") + "m";
                attr = a;
            }
            out += cp437_to_utf8(cells[i]);
            t.shown[i] = cells[i];
            t.shown[i + 1] = cells[i + 1];
            at_x = x + 1;
            at_y = y;
            if (y + 1 > t.last_row_drawn) t.last_row_drawn = y + 1;
        }
    out += "\x1b[0m\x1b[" + std::to_string(cy + 1) + ";" + std::to_string(cx + 1) + "H";
    out += cursor_on ? "\x1b[?25h" : "\x1b[?25l";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

// Clearing the flag is enough: the next render erases the terminal and rebuilds the copy.
void terminal_invalidate() { term().drawn = false; }

void terminal_finish() {
    Term& t = term();
    if (!t.drawn) return;
    // The newline from the bottom row of the drawn screen puts later output beneath it.
    std::string out = "\x1b[0m\x1b[?25h\x1b[" + std::to_string(t.rows) + ";1H\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}
