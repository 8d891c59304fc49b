// Console input that the interpreter's Input opcode and the input functions
// of translated programs share: the keyboard line editor with its echo and
// backspace rules, reading a line or a number from a file, and turning a
// typed text into a number (fixed point for the interpreter, a float for
// translated programs).
#pragma once

#include <cstdint>
#include <cstdio>

// The longest line the editor or a file read holds.
inline constexpr int kInputLineMax = 255;

// What the keyboard editor does with keys typed once the line is full: the
// interpreter drops them; translated programs store each over the last
// character.
enum class LineOverflow : uint8_t { drop, overwrite_last };

// Read one line from the keyboard with echo and backspace editing into
// `line` (room for kInputLineMax characters and a 0 byte); Enter or Esc
// ends it, the typed text kept. While it waits for a key the wait tick runs
// and a Ctrl+Break is taken (break checking on): `on_break` is then called
// when one is given (a translated program ends there), else the input ends
// with what was typed. The echo line is ended on the text screen or in the
// graphics window. Returns the number of characters read.
int keyboard_line(char* line, LineOverflow overflow, void (*on_break)());

// A number as typed or read: its sign, its whole part (wrapping at 32
// bits) and the digits after a point, as a fixed-point fraction of `scale`
// (digit k adds digit * (scale div 10^k)) and as an exact fraction.
struct ScannedNumber {
    bool negative;
    int32_t whole;
    int32_t fixed_fraction;
    double fraction;
};

// Scan a typed text: blanks and tabs skipped, an optional '-', decimal
// digits, and with `with_fraction` a '.' and the digits after it; the first
// other character ends the number (no digits give 0).
ScannedNumber scan_number_text(const char* text, bool with_fraction, int32_t scale);
// Read a number from a file the same way: blanks, tabs and line ends
// before it are skipped (so numbers written one per line read back in
// order), and the character that ends the number is put back.
ScannedNumber read_file_number(FILE* f, bool with_fraction, int32_t scale);
// Read a line from a file into `line`: characters up to a line feed (read
// and dropped), a 0 byte, the end of the file or kInputLineMax characters.
// Returns the number of characters.
int read_file_line(FILE* f, char* line);

// The integer value of a scanned number (the whole part, negated after
// '-'), wrapping at 32 bits.
int32_t scanned_int(const ScannedNumber& n);
// Its fixed-point value: whole part times the scale plus the fraction,
// negated after '-', wrapping at 32 bits.
int32_t scanned_fixed(const ScannedNumber& n, int32_t scale);
// Its float value: whole part plus fraction, negated after '-'.
float scanned_float(const ScannedNumber& n);
