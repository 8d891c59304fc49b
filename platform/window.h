// The window backend: an SDL2 window that shows the scanned-out picture,
// integer-scaled, 320x200 and 320x400 stretched to 4:3 by repeating rows,
// F11 or Alt+Enter for fullscreen. Its keys and mouse go to the keyboard
// controller and the mouse driver; closing it presses Ctrl+Break. Presents
// never wait for the host's vertical sync.
#pragma once

#include "scanout.h"

// Open the window (`scale` 0: the largest that fits the desktop, at least
// 2); false with a message when no window can be opened.
bool window_open(int scale);
bool window_is_open();
// Show a picture now, then pump the events.
void window_present(const Frame& frame);
// Read the window's events.
void window_pump();
void window_close();
// The size a picture is shown at with a scale, and the source row of an
// output row (nearest-neighbour, so 200 rows fill 240 x scale).
void window_output_size(int width, int height, int scale, int* out_width, int* out_height);
int window_source_row(int out_row, int height, int out_height);
