// The file requester's built-in skin picture: 154 x 214 pixels, colour
// indices of the current palette. Rows 0-135 the dialog box; rows 136-150
// the scroll arrows (up, up pressed, down, down pressed, 12 columns each)
// and the OKAY button (43 columns, then pressed); rows 151-165 the CANCEL
// button (43 columns, then pressed); rows 166-213, columns 0-98, the error
// box.
#pragma once

#include <cstdint>

inline constexpr int kFselSkinWidth = 154;
inline constexpr int kFselSkinHeight = 214;
extern const uint8_t fsel_skin[kFselSkinHeight][kFselSkinWidth];
