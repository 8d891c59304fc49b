// The current screen mode: 0..2 the text modes (40x25, 80x25, 80x50),
// 3..8 the planar VGA modes, 9..11 the VESA modes.
#pragma once

#include <cstdint>

extern int32_t curmode;

// True in a graphics mode (3 or above).
inline bool in_graphics_mode() { return curmode >= 3; }
