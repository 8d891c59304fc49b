// The compositor: nothing drawn is visible until `updatescreen` builds a
// frame from the visible screen (the main screen buffer or a screen bank,
// optionally scrolled), draws the active sprites over it in slot order or in
// order of their y position, keeps the mouse pointer on top and puts the
// frame on the display. Also the sprite slots with their rotation and zoom
// codes, the drawing of one sprite into the display buffer, the pixel
// collision test between slots and the deferred (automatic) update.
#pragma once

#include <cstdint>

// ---- Sprite slots ------------------------------------------------------------

// Slots 0 to `sprite_slot_total` (the program's SETMAXSPRITE, `total_sprites`),
// each field one array of `sprite_slot_total` + 1 entries; slot 0 is the
// mouse pointer. The compositor draws slots 0 to `sprite_slot_total` - 1.
extern int32_t sprite_slot_total;
extern int32_t* sprite_xpos;
extern int32_t* sprite_ypos;
// Image number, plus 10000 (mirrored left-right), 20000 (top-bottom) or
// 30000 (both); -1 in slot 0 is the built-in arrow.
extern int32_t* sprite_imageno;
extern uint8_t* sprite_on;
// 0 plain, 13 zoomed to the slot's zoom size, 1000 + a turned by a degrees.
extern int32_t* sprite_rotate;
extern int32_t* sprite_zoom_x;
extern int32_t* sprite_zoom_y;
extern uint8_t* sprite_drawen;

// Rotation code of a zoomed slot.
inline constexpr int32_t kZoomCode = 13;
// Slots at this y or below it are never drawn in y order.
inline constexpr int32_t kPriorityBound = 10000;

// The built-in pointer: an 8 x 12 sprite image (width, height, pixels),
// colour 0 transparent.
extern const uint8_t inmouse[4 + 8 * 12];
// Draw sprites in order of increasing y (Priority).
extern uint8_t priority_on;

// Make the slot arrays for `total` slots (total + 1 entries each, all clear,
// slot 0 showing the arrow): 0, or 1 when memory ran out (no arrays then).
int alloc_sprite_slots(int32_t total);
// Free the slot arrays.
void free_sprite_slots();

// ---- Deferred update -----------------------------------------------------------

extern uint8_t autoupdate;      // automatic screen update on
extern uint8_t screen_dirty;    // drawing marked the screen changed
extern int32_t update_count;    // ticks counted while the screen is changed
extern int32_t update_every;    // the ticks between automatic updates (2500)
extern uint8_t update_out_mem;  // a frame failed for lack of memory

// Build and show one frame.
void updatescreen();
// One tick of the deferred update: while the screen is changed, count; past
// `update_every` clear the count and the mark and update.
void check_auto_update();
// Mark the screen changed when automatic update is on (the drawing commands
// that do not update at once).
void mark_screen_changed();
// Update at once in a graphics mode with automatic update on.
void updatescreen_if_auto();

// ---- Drawing into the display buffer ---------------------------------------------

// A rectangle writes are clipped to: x0 <= x < x1, y0 <= y < y1.
struct SpriteClip {
    int32_t x0, y0, x1, y1;
};
// The clip rectangle of all display-buffer drawing: the graphics window
// with each bound cut to the mode's size.
SpriteClip display_clip();

// One pixel of the display buffer, inside the clip rectangle (the graphics
// window cut to the screen).
void qel_p_pixel(int32_t x, int32_t y, int32_t colour);
// An image (pixels points at its width field; w and h its size) at (x, y),
// mirrored by `mirror` (1 left-right, 2 top-bottom, 3 both); pixels of the
// mask colour are transparent.
void qel_pdrawsprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror, const uint8_t* pixels);
// The same turned about its centre by (code - 1000) degrees.
void qel_protatedrawsprite(int32_t code, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror,
                           const uint8_t* pixels);
// The same scaled to zoom_w x zoom_h.
void qel_pzoomdrawsprite(int32_t zoom_w, int32_t zoom_h, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror,
                         const uint8_t* pixels);

// How many times each of `src` source columns (or rows) is written when
// `src` is scaled to `dst`: the zoom scaling that zoomed sprites and zoomed
// pastes share. counts must hold `src` entries; returns the columns written.
int64_t psprite_zoom_x(int32_t src, int32_t dst, int32_t* counts);

// ---- Collision -----------------------------------------------------------------

// The first slot whose sprite touches slot `slot` pixel for pixel (both
// pixels not the mask colour), testing every slot that is on (other = -1) or
// only slot `other`; -1 when none does.
int32_t check_sprite_col(int32_t slot, int32_t other);
