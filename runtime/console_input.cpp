// Console input for both callers: the keyboard line editor, lines and
// numbers read from files, and the numbers a typed text stands for.
#include "runtime/console_input.h"

#include "platform/conio.h"
#include "platform/vpc.h"
#include "runtime/console_output.h"
#include "runtime/core/break_state.h"
#include "runtime/core/wait_loop.h"
#include "runtime/modes.h"
#include "runtime/runtime_stubs.h"

namespace {

// Turns keystrokes and file bytes into text lines and numbers. The line editor takes one key at a
// time from wait_key, echoes it and then decides whether to store it. The scanners keep a number's
// sign apart from its digits, and the scanned_* functions apply the sign last, so one scan can
// become an integer, a fixed-point value or a float. Graphics echo works through the shared text
// cursor and ink colour.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEsc = 27;

// Signed overflow is undefined in C++, so the sum is done unsigned and wraps: 2147483647 + 1 gives
// -2147483648.
inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wrap_neg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Wait for a key, running the wait tick meanwhile: its character code (an
// extended BIOS key as its scan code plus 200, taken as a byte), or -1 when
// a Ctrl+Break ends the wait.
int wait_key(void (*on_break)()) {
    for (;;) {
        // Tested before the keyboard, so a pending break wins over keys already typed.
        if (take_ctrl_break()) {
            if (on_break) on_break();
            return -1;
        }
        if (wait_tick_hook) wait_tick_hook();
        if (keyboard_installed) {
            if (keypressed()) return readkey() & 0xFF;
        } else if (kbhit()) {
            int c = getch();
            // An extended key arrives as a 0 followed by its scan code, so a second getch must
            // fetch it; scan code 72 gives 272 & 0xFF = 16.
            if (c == 0) c = (getch() + 200) & 0xFF;
            return c;
        }
        vpc_idle();
    }
}

// Add one digit to a scanned number's fraction; `place` is the fixed-point
// weight of the digit before it, `weight` its exact weight.
void add_fraction_digit(ScannedNumber& n, int digit, int32_t& place, double& weight) {
    // The weight shrinks before it is used. With scale 1000 the digits "25" add 2 * 100 and 5 *
    // 10, giving 250; once `place` reaches 0, further digits change only the exact fraction.
    place /= 10;
    n.fixed_fraction += digit * place;
    weight /= 10.0;
    n.fraction += digit * weight;
}

}  // namespace

int keyboard_line(char* line, LineOverflow overflow, void (*on_break)()) {
    int32_t widths[kInputLineMax];
    int n = 0;
    const bool graphics = in_graphics_mode();
    for (;;) {
        const int key = wait_key(on_break);
        if (key < 0) break;
        if (key == kBackspace) {
            if (n > 0) {
                --n;
                if (graphics) {
                    // Erases by redrawing the character in the paper colour. Drawing moves the
                    // cursor right again, hence the second step back, and the ink must be restored
                    // for later text.
                    const int32_t ink = g_inkcol;
                    g_cursx -= widths[n];
                    g_inkcol = g_papercol;
                    g_printchar(static_cast<uint8_t>(line[n]));
                    g_inkcol = ink;
                    g_cursx -= widths[n];
                } else {
                    // A backspace only moves the cursor, so a space overwrites the character and a
                    // second backspace returns to its place.
                    putch(kBackspace);
                    putch(' ');
                    putch(kBackspace);
                }
            }
            continue;
        }
        const bool printable = key >= 32 && key <= 127;
        int32_t width = 0;
        if (!graphics) {
            putch(key);
        } else if (printable) {
            g_printchar(key);
            width = g_printed_width;
        }
        if (key == kEnter || key == kEsc) break;
        if (graphics && !printable) continue;
        // `n` stops at kInputLineMax, which leaves the last byte of the buffer for the closing 0.
        // An overwrite replaces the stored width too, so that backspace erases by the newer
        // character's width.
        if (n < kInputLineMax) {
            widths[n] = width;
            line[n++] = static_cast<char>(key);
        } else if (overflow == LineOverflow::overwrite_last) {
            widths[n - 1] = width;
            line[n - 1] = static_cast<char>(key);
        }
    }
    line[n] = '\0';
    print_newline(PrintDest::screen);
    return n;
}

// "-12.5" with scale 1000 gives negative, whole 12, fixed_fraction 500 and fraction 0.5. The
// separate sign keeps "-0.5" negative although its whole part is 0.
ScannedNumber scan_number_text(const char* p, bool with_fraction, int32_t scale) {
    ScannedNumber n{false, 0, 0, 0.0};
    while (*p == ' ' || *p == '\t') ++p;
    n.negative = *p == '-';
    if (n.negative) ++p;
    while (*p >= '0' && *p <= '9') n.whole = wrap_add(wrap_mul(n.whole, 10), *p++ - '0');
    if (!with_fraction || *p != '.') return n;
    ++p;
    int32_t place = scale;
    double weight = 1.0;
    while (*p >= '0' && *p <= '9') add_fraction_digit(n, *p++ - '0', place, weight);
    return n;
}

ScannedNumber read_file_number(FILE* f, bool with_fraction, int32_t scale) {
    ScannedNumber n{false, 0, 0, 0.0};
    int c;
    do c = std::fgetc(f);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    n.negative = c == '-';
    if (n.negative) c = std::fgetc(f);
    while (c >= '0' && c <= '9') {
        n.whole = wrap_add(wrap_mul(n.whole, 10), c - '0');
        c = std::fgetc(f);
    }
    // Put back before the fraction is considered, so a whole-number read leaves its terminator in
    // the file. The fraction path reads it again, so no more than one character is ever pushed
    // back at a time.
    if (c != EOF) std::ungetc(c, f);
    if (!with_fraction) return n;
    c = std::fgetc(f);
    if (c == '.') {
        int32_t place = scale;
        double weight = 1.0;
        c = std::fgetc(f);
        while (c >= '0' && c <= '9') {
            add_fraction_digit(n, c - '0', place, weight);
            c = std::fgetc(f);
        }
    }
    if (c != EOF) std::ungetc(c, f);
    return n;
}

int read_file_line(FILE* f, char* line) {
    int n = 0;
    // A full line stops without reading further, so the rest of a long line is left for the next
    // call. An empty line and the end of the file both return 0.
    while (n < kInputLineMax) {
        const int c = std::fgetc(f);
        if (c == EOF || c == '\n' || c == 0) break;
        line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    return n;
}

int32_t scanned_int(const ScannedNumber& n) { return n.negative ? wrap_neg(n.whole) : n.whole; }

int32_t scanned_fixed(const ScannedNumber& n, int32_t scale) {
    // The sign is applied after the sum, so "-1.25" at scale 1000 becomes -(1000 + 250) = -1250.
    // `scale` must be the one the scan was given.
    const int32_t v = wrap_add(wrap_mul(n.whole, scale), n.fixed_fraction);
    return n.negative ? wrap_neg(v) : v;
}

float scanned_float(const ScannedNumber& n) {
    const double v = static_cast<double>(n.whole) + n.fraction;
    return static_cast<float>(n.negative ? -v : v);
}
