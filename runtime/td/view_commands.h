// The Td commands of the views: the current view's direction, its
// rectangle on the screen and its light distance. Each checks its arguments in the language's
// order and returns 0 or the status of the first failing check (changing
// nothing then); angles are language units (5 engine units), lengths
// whole units. A command that needs the current view before a level has
// made one latches "Td Map Not Loaded" instead of touching it. The
// graphics-mode check belongs to the caller.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

// TdSetViewDir: the current view's angle (x 5) and pitch (x 5, clamped -255 to 256).
int td_cmd_set_view_dir(int32_t angle, int32_t pitch);
// TdGetViewDirX (which 0) and TdGetViewDirY (1): the angle or pitch / 5, truncated.
int td_cmd_get_view_dir(int32_t which, int32_t* result);
// TdSetScreenSize: 12 unless 0 <= x <= the screen width, 0 <= y <= its
// height, 1 <= w <= the width and 1 <= h <= the height, in that order.
int td_cmd_set_screen_size(int32_t x, int32_t y, int32_t w, int32_t h);
// TdGetLight: the current view's light distance, whole units.
int td_cmd_get_light(int32_t* result);
// TdSetLight: the light distance, clamped to 1 to 1,024 units.
int td_cmd_set_light(int32_t distance);

// The current view when it exists with a viewer; otherwise none, and
// "Td Map Not Loaded" is latched.
TdView* td_view_for_command();
// The current view's direction: angle and pitch in engine units.
void td_set_view_dir(int32_t angle, int32_t pitch);
// Store the screen-size setting (each value clamped to the configured
// screen) and give the current view, when there is one, that rectangle.
void td_set_screen_size(int32_t x, int32_t y, int32_t w, int32_t h);
// The light distance of the current view, clamped to 1 to 1,024 units.
void td_set_light(int32_t distance);
// Give every view a rectangle inside the configured screen and its
// projection values again: a change of graphics mode after a level was
// loaded keeps each view within the engine's line tables.
void td_fit_views_to_screen();
