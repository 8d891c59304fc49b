// The number functions. Integer results are computed so that no value a
// program gives overflows (Abs of the most negative value, Rnd's remainder).
#include "runtime/core/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/core/status.h"

// ---- Integer functions ------------------------------------------------------

int32_t num_abs(int32_t v) { return (v < 0 && v != INT32_MIN) ? -v : v; }

// Each comparison yields 0 or 1, so -5 gives 0 - 1 = -1 and 0 gives 0 - 0; v itself is never
// negated, so INT32_MIN needs no special case.
int32_t num_sgn(int32_t v) { return (v > 0) - (v < 0); }

int32_t num_max(int32_t a, int32_t b) { return std::max(a, b); }

int32_t num_min(int32_t a, int32_t b) { return std::min(a, b); }

void num_randomize(int32_t seed) { std::srand(static_cast<unsigned>(seed)); }

int32_t num_rnd(int32_t n) {
    // Tested before the draw: a remainder by zero is undefined, and returning here leaves the
    // generator's sequence where it was.
    if (n == 0) return 0;
    int32_t r = static_cast<int32_t>(std::rand() & 0x7FFFFFFF);
    // The remainder takes the sign of r, so a negative n acts like its magnitude: 7 % -3 is 1.
    return r % n;  // r is never negative, so no division overflows
}

int num_get_bit(int32_t value, int32_t bit, int32_t* result) {
    // A shift by a negative count or by 32 and more is undefined, so such bits are refused first
    // and *result stays unwritten.
    if (bit < 0 || bit > 31) return kOutOfRange;
    *result = static_cast<int32_t>((static_cast<uint32_t>(value) >> bit) & 1u);
    return kOk;
}

// ---- Real functions ---------------------------------------------------------

double real_function_wide(RealFunction fn, float x) {
    double d = static_cast<double>(x);
    switch (fn) {
        case RealFunction::sqrt: return std::sqrt(d);
        case RealFunction::cos: return std::cos(d);
        case RealFunction::tan: return std::tan(d);
        case RealFunction::sin: return std::sin(d);
        case RealFunction::log: return std::log(d);
    }
    // Reached only when fn holds a value outside the five enumerators.
    return 0.0;
}

float real_function(RealFunction fn, float x) { return static_cast<float>(real_function_wide(fn, x)); }

int real_decimals_check(int32_t decimals) { return decimals < 1 || decimals > 8 ? kOutOfRange : kOk; }

// ---- Bit and ordering helpers -----------------------------------------------

void testandrev(int32_t* a, int32_t* b) {
    if (*a > *b) std::swap(*a, *b);
}

int bin_in(uint8_t value, int pos) {
    if (pos < 0 || pos > 7) return 0;
    // Position 0 shifts by 7, so 0x80 gives 1 there and 0 at every other position.
    return (value >> (7 - pos)) & 1;
}

int bin_in16(uint16_t value, int pos) {
    if (pos < 0 || pos > 15) return 0;
    return (value >> (15 - pos)) & 1;
}

int bin_in32(uint32_t value, int pos) {
    if (pos < 0 || pos > 31) return 0;
    return static_cast<int>((value >> (31 - pos)) & 1u);
}
