// The mouse driver (interrupt 33h): reset and detect (0), show (1) and hide
// (2) with the driver's counter, position and buttons (3), set position
// (4), horizontal and vertical ranges (7, 8), the motion counters in
// mickeys (0Bh), the mickey-to-pixel ratio (0Fh), sensitivity (1Ah, 1Bh).
// Its default ranges follow the video mode. Present unless configured
// absent; the host's pointer (input script, window) moves it.
#pragma once

#include <cstdint>

// The host moves the pointer to (x, y) in driver units (clamped to the
// ranges; the motion counted as below) and sets the button bits (1 left,
// 2 right, 4 middle).
void mouse_host_move(int x, int y);
void mouse_host_buttons(int buttons);
// The host's mouse moved by (dx, dy) driver units: the motion counters
// count it in mickeys at the driver's ratio (8 mickeys per 8 units
// horizontally, 16 vertically, until function 0Fh changes them).
void mouse_host_motion(int dx, int dy);

// Driver state, for tests and backends.
int mouse_x();
int mouse_y();
int mouse_buttons();
int mouse_show_counter();          // 0 shown, below 0 hidden
bool mouse_pointer_visible();
void mouse_ranges(int* xmin, int* xmax, int* ymin, int* ymax);
void mouse_sensitivity(int* h, int* v, int* threshold);
// How many times function `ax` (0-0xFF) was called since the reset.
int mouse_calls(int ax);

void mouse_reset(bool present);
void mouse_attach();
