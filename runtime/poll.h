// The graphics-mode ticks that keep the display going while a program runs
// or waits: the mouse-moved test, the deferred screen update and palette
// cycling.
#pragma once

#include <cstdint>

// Read the mouse position; when it differs from the last one read, remember
// it, mark the screen changed and raise the update count to at least 2400.
// 1 when the mouse moved, else 0.
int32_t mouse_moved();

// One tick of a waiting loop in a graphics mode (nothing in a text mode):
// with automatic update on, the mouse-moved test (a mouse present and its
// pointer shown) and the deferred update; then palette cycling.
void runtime_poll_tick();
