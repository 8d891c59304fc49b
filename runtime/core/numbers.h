// The number functions of the language, one body each for the interpreter's
// adapters and the compiled entry points: the integer functions (Abs, Sgn,
// Max, Min, Rnd, Randomize, GetBit), the real functions (Sqrt, Sin, Cos,
// Tan, Log) as the library computes them, the range SetPercission accepts,
// and the bit and ordering helpers the other command groups use. Integers
// are 32-bit whatever the caller's type; how a caller holds a real (a fixed
// point number in the interpreter, a float in translated programs) is the
// caller's concern.
#pragma once

#include <cstdint>

// ---- Integer functions ------------------------------------------------------

// Abs: the absolute value; the most negative value stays as it is.
int32_t num_abs(int32_t v);
// Sgn: 1, 0 or -1.
int32_t num_sgn(int32_t v);
// Max and Min: the greater and the smaller.
int32_t num_max(int32_t a, int32_t b);
int32_t num_min(int32_t a, int32_t b);
// Randomize: seed the standard library's random generator.
void num_randomize(int32_t seed);
// Rnd: the generator's next number modulo n (the remainder of a signed
// division, so 0 to |n| - 1); 0 for n = 0, drawing nothing.
int32_t num_rnd(int32_t n);
// GetBit: bit `bit` of the value, bit 0 having weight 1; 12 unless the bit
// is 0 to 31.
int num_get_bit(int32_t value, int32_t bit, int32_t* result);

// ---- Real functions ---------------------------------------------------------

// The five real functions: square root, cosine, tangent and sine of radians,
// natural logarithm.
enum class RealFunction { sqrt, cos, tan, sin, log };

// The standard library's double-precision function at the float x. Domain
// errors are not reported: the result is whatever the library gives.
double real_function_wide(RealFunction fn, float x);
// The same rounded to single precision: the real result translated programs get.
float real_function(RealFunction fn, float x);

// SetPercission: 12 unless the number of decimals is 1 to 8.
int real_decimals_check(int32_t decimals);

// ---- Bit and ordering helpers -----------------------------------------------

// Swap a and b when a is greater, so that afterwards a <= b.
void testandrev(int32_t* a, int32_t* b);

// Bit `pos` of a byte counted from the most significant bit (0 is the bit of
// 128, 7 the bit of 1); 0 or 1. A position outside 0..7 gives 0.
int bin_in(uint8_t value, int pos);
// The same for 16 bits (0 is the bit of 32768).
int bin_in16(uint16_t value, int pos);
// The same for 32 bits (0 is the bit of 2^31).
int bin_in32(uint32_t value, int pos);
