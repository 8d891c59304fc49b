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

// MapBank: bank n becomes the map bank; 12 outside 1 to the bank count, 25
// when not reserved, 68 when it does not begin with the map kind byte.
int map_bank_command(int32_t bank);
// MapDraw: the map drawn from column x, row y; 35 in a text mode, 69
// without a map bank, 25 or 68 when that bank no longer holds a map, 30
// with no sprites, 52 for a negative position, else draw_map's status.
int map_draw_command(int32_t x, int32_t y);
// MapMove: the map scrolled by (dx, dy) pixels, each at most one tile; the
// checks of MapDraw, then 12 for a step beyond the tile size.
int map_move_command(int32_t dx, int32_t dy);
// GetMapX, GetMapY: the map position.
int map_get_x(int32_t* out);
int map_get_y(int32_t* out);
