// The display, keyboard-driver and printer services that the
// p-code engine calls at run start, after every instruction and at run end.
// Each is the smallest real thing under its runtime name until its subsystem
// is built; then the subsystem's own header and source replace these.
#pragma once

#include <cstdint>

#include "runtime/core/break_state.h"
#include "runtime/core/screen_select.h"
#include "runtime/modex/modex.h"

// ---- Display -----------------------------------------------------------------

extern uint8_t* vdu_scr;        // the main screen buffer (width, height, pixels)
extern uint8_t* pvdu_scr;       // the display buffer the compositor builds frames in
extern uint8_t screen_dirty;    // drawing marked the screen changed
extern int32_t update_count;    // polls since the screen was marked changed
extern int32_t update_every;    // polls between automatic updates (2500)
extern uint8_t update_out_mem;  // the compositor ran out of memory
extern uint8_t autoupdate;      // automatic screen update on
extern uint8_t our_doublebuff;  // double buffering on

// Graphics text state: cursor, window, colours, font metrics, style switches.
extern int32_t g_cursx, g_cursy;
extern int32_t g_winx, g_winy, g_winx2, g_winy2;
extern int32_t g_inkcol, g_papercol, g_shadowcol;
extern int32_t g_charw, g_charh;
extern uint8_t shadow_on, bold_on, under_on, italic_on, text_clip;

// Text screen state: window, colours and cursor shape.
extern uint8_t twin_x1, twin_y1, twin_x2, twin_y2;
extern uint8_t t_ink, t_paper;
extern uint8_t curs_type;

// Build and show one frame.
void updatescreen();
// Draw one glyph of the current font at (x, y) in colour `col` into the
// drawing screen; returns the glyph's width in pixels.
int32_t qelg_print_char(int32_t x, int32_t y, uint8_t ch, int32_t col);
// Draw a line from (x1, y1) to (x2, y2) in colour `col` on the drawing screen.
void qel_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t col);
// The polygon fill's fan apex, and its fill step: lines from the apex to
// every point of the edge (x1, y1) to (x2, y2) in colour `col`.
extern int32_t p_startx, p_starty;
void cpoly_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t col);
// Clear the screen state of the runtime: screens, scroll offsets, masks,
// window, cursor, ink, font, double buffering, pointer (run-time defaults).
void reset_screen_state();
// One tick of the deferred screen update.
void check_auto_update();
// One tick of palette cycling.
void check_cycle_update();

// Mouse: a driver answered, the pointer is shown, and the driver's position.
extern uint8_t mouseavail;
extern uint8_t mousevis;
void read_mouse_position(int32_t* x, int32_t* y);

// Palettes and cycling.
extern uint8_t our_pal[768];
extern const uint8_t default_palette[768];
extern int32_t our_little_cycle;      // 0 off, 2 leftwards, other rightwards
extern int32_t our_little_cycle_st;   // first entry of the range
extern int32_t our_little_cycle_ed;   // last entry of the range
extern int32_t our_little_cycle_de;   // ticks between steps
extern int32_t cycle_counter;

// Sprite slots (total_sprites + 1 entries each), the sprite store, 3D objects,
// zones and the work buffers freed at run end.
int alloc_sprite_slots(int32_t count);
void free_sprite_slots();
void free_sprites();
void free_3d_objects();
void free_zones();
void free_sprite_col_table();
void free_image_buffer();

// 3D objects by name: 1 when one is loaded (its picture size is then in
// object_picture_width and object_picture_height), 0 when not; none is
// loaded until the 3D objects exist.
extern int32_t object_picture_width, object_picture_height;
int find_3d_object(const char* name);


// ---- Keyboard driver ---------------------------------------------------------

// Empty the keyboard buffer.
void clear_key();
// Remove the own keyboard handler.
void remove_keyboard();
// True when the handler's ring holds a key; readkey takes it (scan * 256 + char).
bool keypressed();
int32_t readkey();
