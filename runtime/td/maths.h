// The Td engine's fixed-point maths: the sine, cosine and arctangent tables
// (16.16 entries, built once per run), the angle of a vector, the quick
// distance, the rounded integer square root and the bits a picture side needs.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

inline constexpr int32_t kTdTrigEntries = 2048;
inline constexpr int32_t kTdAtanEntries = 1024;

extern int32_t td_sin_table[kTdTrigEntries];
extern int32_t td_cos_table[kTdTrigEntries];
extern int32_t td_atan_table[kTdAtanEntries];

// Fill the three tables, every entry truncated toward zero.
void td_build_trig_tables();

// The table entries at `angle` & 2,047.
inline TdFixed td_sin(int32_t angle) { return td_sin_table[angle & (kTdTrigEntries - 1)]; }
inline TdFixed td_cos(int32_t angle) { return td_cos_table[angle & (kTdTrigEntries - 1)]; }

// The 16.16 angle of the vector (x, y): 0 to just under 2,048 units.
TdFixed td_atan2(int32_t x, int32_t y);
// The quick distance: dx + dy - min(dx, dy) / 2.
int32_t td_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The integer square root, rounded up once the remainder reaches root - 1;
// n of 1 or less is returned unchanged.
int32_t td_isqrt(int32_t n);
// The same rule for a 64-bit n.
int64_t td_isqrt64(int64_t n);
// Bits needed for a picture side: 1 up to 2, 2 up to 4, ... 9 up to 512, else 10.
int32_t td_size_shift(int32_t n);
