// The commands of the simple user interface: the alert window (Win), the
// file selector (Fsel), the pull-down menus and the printer. Each checks
// its arguments in order, places its dialog on the screen and returns 0 or
// the status of the first failing check, its result through an out
// parameter.
#pragma once

#include <cstdint>

// Win: the alert window at (x, y) with one button (two = 0) or two, placed
// so that it fits the screen; *out 1 for OK, 0 for CANCEL. 12 unless two
// is 0 or 1.
int win_command(int32_t x, int32_t y, int32_t two, const char* message, int32_t* out);

// Fsel: the file requester at (x, y) for files matching `wildcard`, placed
// so that it fits the screen; *out the chosen path with backslashes, or ""
// when cancelled (the starting directory is current again then). 3 when
// the requester ran out of memory or the result cannot be kept.
int fsel_command(int32_t x, int32_t y, const char* wildcard, const char* title, const char** out);
