// The display services that the p-code engine calls at run start, after
// every instruction and at run end.
// Each is the smallest real thing under its runtime name until its subsystem
// is built; then the subsystem's own header and source replace these.
#pragma once

#include <cstdint>

#include "runtime/compositor.h"
#include "runtime/core/break_state.h"
#include "runtime/core/screen_select.h"
#include "runtime/keyboard.h"
#include "runtime/mouse.h"
#include "runtime/modex/modex.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

// ---- Display -----------------------------------------------------------------

// Font metrics of the graphics text: character width and line height.
extern int32_t g_charw, g_charh;

// Draw one glyph of the current font at (x, y) in colour `col` into the
// drawing screen; returns the glyph's width in pixels.
int32_t qelg_print_char(int32_t x, int32_t y, uint8_t ch, int32_t col);
// The width of a text in pixels in the current font.
int32_t getlenofgstr(const char* text);
// Draw a line from (x1, y1) to (x2, y2) in colour `col` on the drawing screen.
void qel_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t col);
// The polygon fill's fan apex, and its fill step: lines from the apex to
// every point of the edge (x1, y1) to (x2, y2) in colour `col`.
extern int32_t p_startx, p_starty;
void cpoly_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t col);

extern const uint8_t default_palette[768];

// The 3D objects and the work buffers freed at run end.
void free_3d_objects();
void free_sprite_col_table();
void free_image_buffer();

// 3D objects by name: 1 when one is loaded (its picture size is then in
// object_picture_width and object_picture_height), 0 when not; none is
// loaded until the 3D objects exist.
extern int32_t object_picture_width, object_picture_height;
int find_3d_object(const char* name);
