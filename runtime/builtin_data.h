// The display data built into the runtime: the graphics-text font and the
// default palette. Both are ours, generated at build time by
// assets/display/builtin_display_data.py.
#pragma once

#include <cstdint>

// Bytes of the built-in font: a font bank of 96 proportional glyphs from
// code 32, 9 rows high (7 header bytes, then 10 bytes per glyph).
inline constexpr int32_t kInfontBytes = 967;
// The built-in font, laid out as a font bank.
extern const uint8_t infont[kInfontBytes];
// The default palette: 256 entries of red, green and blue, each 0 to 63.
extern const uint8_t default_palette[768];
