// The sine and cosine tables that sprite rotation and ellipses read: 720
// single-precision entries each, one degree apart, made at every run start.
#pragma once

inline constexpr int kTrigEntries = 720;

// Entry i: the sine and cosine of i * 0.017453 radians, the angle
// accumulated in single precision one step per entry (two full turns).
extern float sin_table[kTrigEntries];
extern float cos_table[kTrigEntries];

// Fill both tables.
void fill_trig_tables();
