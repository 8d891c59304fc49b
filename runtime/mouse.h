// The mouse-driver call of the runtime: one interrupt 33h service per type
// (position, buttons, reset, show, hide, set position, ranges), the
// rectangle hit test, and the flags the commands and the compositor share:
// a driver answered, and the pointer is shown.
#pragma once

#include <cstdint>

// A mouse driver answered the reset; the pointer is shown (MouseShow).
extern uint8_t mouseavail;
extern uint8_t mousevis;

// One mouse-driver service by type, with a and b sent in CX and DX:
// 1 x, 2 y, 3 buttons (function 3); 4 reset (0xFFFF with a driver, else
// 0); 5 show (issued four times); 6 hide; 7 set position (a, b); 8 and 9
// the horizontal and vertical ranges (a .. b); other types read the
// position and give 0.
int32_t mouse(int32_t type, int32_t a, int32_t b);
// 1 when x1 <= x <= x2 and y1 <= y <= y2, else 0.
int32_t ms_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y);
// The driver's position in one call: x (halved in graphics modes) and y.
void read_mouse_position(int32_t* x, int32_t* y);
// The driver's sensitivity (horizontal, vertical) and double-speed threshold.
void set_mouse_speed(int32_t h, int32_t v, int32_t t);
