// The string functions of the language, one body each for the interpreter's
// adapters and the compiled entry points: reading characters (Getc, Asc,
// Len), texts made from numbers (Chr, Hex, Oct, Str, Bin), the number Val
// reads, Instr's search, the cuts (Left, Right, Mid), repetition (String),
// case conversion (ToLower, ToUpper) and the collation Sort uses. Nothing
// here allocates or touches interpreter state: a cut is a view into its
// argument, a made text goes into the caller's buffer, and the caller keeps
// as much of a result as it can hold. A null text reads as the empty text.
#pragma once

#include <cstddef>
#include <cstdint>

// A piece of a text: `length` bytes from `bytes`, not ended by a 0 byte.
struct TextView {
    const char* bytes;
    size_t length;
};

// Room for any text made from one number: 32 binary digits and a 0 byte.
inline constexpr size_t kNumberTextSize = 33;

// ---- Characters ---------------------------------------------------------------

// Getc: the byte at the 1-based position (0 also means the first), 0 to
// 255; 0 for a negative position or one behind the text.
int32_t str_getc(const char* text, int32_t position);
// Asc: the first byte, 0 to 255; 0 for the empty text.
int32_t str_asc(const char* text);
// Len: the length in bytes.
int32_t str_len(const char* text);

// ---- Texts made from numbers ----------------------------------------------------
// Each writes its digits and a 0 byte into `out` and returns the number of
// characters. Values are 32-bit, whatever the caller's integer type.

// Chr: the one-character text of the code's low byte; a code whose low
// byte is 0 gives the empty text.
size_t str_chr(int32_t code, char out[kNumberTextSize]);
// Hex: lower-case hexadecimal, a negative value as its two's complement.
size_t str_hex(int32_t value, char out[kNumberTextSize]);
// Oct: octal, a negative value as its two's complement.
size_t str_oct(int32_t value, char out[kNumberTextSize]);
// Str: signed decimal.
size_t str_decimal(int32_t value, char out[kNumberTextSize]);
// Bin: binary digits, most significant first: 8 when the value is at most
// 255 (negative values included, as their low byte), 16 when at most
// 65535, else 32.
size_t str_bin(int32_t value, char out[kNumberTextSize]);

// ---- Reading and searching ------------------------------------------------------

// Val: skip leading spaces, line feeds and tabs; decimal digits give the
// value (wrapping at 32 bits); when the next byte is not a digit the result
// is that byte's code, 0 to 255 (0 at the end): there is no sign.
int32_t str_val(const char* text);
// Instr: 1-based position of `sought` in `text` searched from the 1-based
// `start` (0 or less counts as 1), 0 when absent; 1 for an empty `sought`;
// 0 when the text is empty or shorter than the start and `sought` together.
int32_t str_instr(int32_t start, const char* text, const char* sought);

// ---- Cuts and repetition ------------------------------------------------------

// Left: the first `count` bytes (below 0 counts as 0; the whole text when
// it is shorter).
TextView str_left(const char* text, int32_t count);
// Right: the last `count` bytes (the whole text when it is shorter; none
// for a count of 0 or less).
TextView str_right(const char* text, int32_t count);
// Mid: `count` bytes from the 1-based `start` (below 1 counts as 1, a count
// below 0 as 0; fewer when the text ends first; none when start lies
// behind the end).
TextView str_mid(const char* text, int32_t start, int32_t count);
// String: the length of `text` repeated `count` times, 0 when the text is
// empty or count is 0 or less (computed in 64 bits, so it never wraps); its
// first min(length, capacity) bytes are written to `out` (no 0 byte added;
// `out` may be null when capacity is 0).
uint64_t str_repeat(int32_t count, const char* text, char* out, size_t capacity);

// ---- Letter case and collation ----------------------------------------------------

// ToLower and ToUpper: turn A to Z into a to z (a to z into A to Z) in
// place; every other byte stays. A null text is left alone.
void str_to_lower(char* text);
void str_to_upper(char* text);

// 1 when two texts are equal with the letters A to Z and a to z taken as
// the same, else 0; a null text reads as the empty text.
int str_equal_nocase(const char* a, const char* b);
// 1 when text a sorts after text b, else 0. Letters compare without regard
// to case; bytes compare as signed 8-bit values, so bytes 128..255 sort
// before all others. An empty a is never after b; any other a is after an
// empty b.
int str_collate_gt(const char* a, const char* b);
