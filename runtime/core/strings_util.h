// String and number helpers shared by the interpreter's command bodies and
// the compiled runtime: ordering of two integers, single bits of bytes and
// words, the collation used by Sort, and the text rules of Val, Instr and Bin.
// Nothing here allocates or touches interpreter state.
#pragma once

#include <cstddef>
#include <cstdint>

// Swap a and b when a is greater, so that afterwards a <= b.
void testandrev(int32_t* a, int32_t* b);

// Bit `pos` of a byte counted from the most significant bit (0 is the bit of
// 128, 7 the bit of 1); 0 or 1. A position outside 0..7 gives 0.
int bin_in(uint8_t value, int pos);
// The same for 16 bits (0 is the bit of 32768).
int bin_in16(uint16_t value, int pos);
// The same for 32 bits (0 is the bit of 2^31).
int bin_in32(uint32_t value, int pos);

// 1 when text a sorts after text b, else 0. Letters compare without regard
// to case; bytes compare as signed 8-bit values, so bytes 128..255 sort
// before all others. A null or empty a is never after b; any other a is
// after a null or empty b.
int str_collate_gt(const char* a, const char* b);

// Val: skip leading spaces, line feeds and tabs; decimal digits give the
// value (wrapping at 32 bits); when the next byte is not a digit the result
// is that byte's code (0 at the end). A null text gives 0.
int32_t qel_val(const char* text);

// Instr: 1-based position of `sought` in `text` searched from the 1-based
// `start` (0 or less counts as 1), 0 when absent; 1 for an empty `sought`.
int32_t qel_instr(int32_t start, const char* text, const char* sought);

// Bin: the binary digits of a value, most significant first, into `out`
// (at least 33 bytes): 8 digits when the value is at most 255 (negative
// values included, as their low byte), 16 when at most 65535, else 32.
// Returns the number of digits written.
int qel_bin_digits(int32_t value, char out[33]);
