// The Td engine's trigonometry tables and fixed-point helpers.
#include "runtime/td/maths.h"

#include <cmath>
#include <cstdlib>

// All three tables hold zeros until td_build_trig_tables has run, so td_sin, td_cos and td_atan2
// give meaningful angles only after that.
int32_t td_sin_table[kTdTrigEntries];
int32_t td_cos_table[kTdTrigEntries];
int32_t td_atan_table[kTdAtanEntries];

void td_build_trig_tables() {
    const double pi = 3.14159265358979323846;
    for (int32_t i = 0; i < kTdTrigEntries; ++i) {
        const double a = 2.0 * pi * i / kTdTrigEntries;
        td_sin_table[i] = static_cast<int32_t>(std::sin(a) * 65536.0);
        td_cos_table[i] = static_cast<int32_t>(std::cos(a) * 65536.0);
    }
    // Entry i holds the angle whose tangent is (i - 512) / 512, in 16.16 with 2,048 units to a
    // turn: entry 512 is 0 and entry 0 is -256 units, an eighth of a turn.
    for (int32_t i = 0; i < kTdAtanEntries; ++i)
        td_atan_table[i] = static_cast<int32_t>(std::atan((i - 512) / 512.0) / pi * 1024.0 * 65536.0);
}

namespace {

// The 512 moves ratio 0 to the table's middle; the extra half makes the shift round to the nearest
// entry.
constexpr int64_t kHalfPlus512 = 33587200;  // 512.5 in 16.16

// The table index of a 16.16 ratio r (or of -r), clamped to the table.
int32_t atan_index(int64_t r, bool negate) {
    // A ratio of exactly 1 gives 1,024.5, hence index 1,024, which the clamp brings back to 1,023.
    const int64_t v = negate ? kHalfPlus512 - r * 512 : r * 512 + kHalfPlus512;
    int64_t k = v >> 16;
    if (k > kTdAtanEntries - 1) k = kTdAtanEntries - 1;
    if (k < 0) k = 0;
    return static_cast<int32_t>(k);
}

// numerator x 65,536 / denominator, truncated.
int64_t ratio(int64_t numerator, int64_t denominator) { return numerator * 65536 / denominator; }

}  // namespace

TdFixed td_atan2(int32_t x, int32_t y) {
    const int64_t ax = std::llabs(static_cast<int64_t>(x));
    const int64_t ay = std::llabs(static_cast<int64_t>(y));
    // Dividing the smaller component by the larger keeps the ratio within -1 to 1, the table's
    // span. Here x is 0 only when y is too, and that vector gets angle 0.
    if (ax >= ay) {
        if (x == 0) return 0;
        const int64_t r = ratio(y, x);
        if (x > 0) {
            const int32_t a = td_atan_table[atan_index(r, false)];
            return a < 0 ? a + kTdTurnFixed : a;
        }
        return 1024 * kTdOne - td_atan_table[atan_index(r, true)];
    }
    const int64_t r = ratio(x, y);
    // Nearer the y axis the ratio is x / y, so the angle is measured back from a quarter turn, or
    // on from three quarters: (0, -1) gives 1,536 units.
    if (y > 0) return 512 * kTdOne - td_atan_table[atan_index(r, false)];
    return td_atan_table[atan_index(r, true)] + 1536 * kTdOne;
}

int32_t td_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
    const int64_t dy = std::llabs(static_cast<int64_t>(y2) - y1);
    // From (0, 0) to (3, 4) this gives 3 + 4 - 1 = 6, where the true distance is 5.
    const int64_t d = dx + dy - ((dx < dy ? dx : dy) >> 1);
    return static_cast<int32_t>(static_cast<uint32_t>(d));
}

int64_t td_isqrt64(int64_t n) {
    // 1 must leave here: its root 1 and remainder 0 would pass the final rounding test and give 2.
    if (n <= 1) return n;
    uint64_t v = static_cast<uint64_t>(n);
    uint64_t rem = 0, root = 0;
    // Each step brings down two bits of n and settles one bit of the root, leaving n = root * root
    // + rem at the end.
    for (int step = 0; step < 32; ++step) {
        root <<= 1;
        rem = (rem << 2) | (v >> 62);
        v <<= 2;
        const uint64_t trial = (root << 1) + 1;
        if (rem >= trial) {
            rem -= trial;
            ++root;
        }
    }
    // For 5, root 2 and remainder 1 give 3; for 10, root 3 and remainder 1 stay 3.
    return static_cast<int64_t>(rem >= root - 1 ? root + 1 : root);
}

int32_t td_isqrt(int32_t n) {
    if (n <= 1) return n;
    uint32_t v = static_cast<uint32_t>(n);
    uint32_t rem = 0, root = 0;
    // Sixteen steps use up the 32 bits, two at a time.
    for (int step = 0; step < 16; ++step) {
        root <<= 1;
        rem = (rem << 2) | (v >> 30);
        v <<= 2;
        const uint32_t trial = (root << 1) + 1;
        if (rem >= trial) {
            rem -= trial;
            ++root;
        }
    }
    return static_cast<int32_t>(rem >= root - 1 ? root + 1 : root);
}

int32_t td_size_shift(int32_t n) {
    // For 100 it stops at 7, as 128 is the first power that holds it; zero and negative sizes give
    // 1.
    int32_t shift = 1;
    while (shift < 10 && n > (1 << shift)) ++shift;
    return shift;
}
