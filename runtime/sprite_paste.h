// Pasting, grabbing and the image tools: sprite images drawn into the
// current drawing screen (all pixels, the mask colour transparent, turned
// by the pending rotation or scaled by the pending zoom), a rectangle of the
// current screen grabbed into an image, and the tools that change an image
// in place (outline, erosion, colour remap). Unlike the active sprites, a
// paste changes the screen's pixels.
#pragma once

#include <cstdint>

struct SpriteRecord;

// The images below point at an image's width field and come with the
// record's width w and height h; mirror is 1 left-right, 2 top-bottom, 3
// both. Every paste is clipped to the graphics window cut to the drawing
// screen (on banks too).

// All pixels of the image at (x, y) (PasteIcon; map tiles).
void gqel_paste(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror, const uint8_t* image);
// The pixels that are not the mask colour (PasteSprite).
void gqel_paste_masked(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror, const uint8_t* image);
// The image turned about its centre by the pending rotation; masked skips
// the mask colour. The mirror code is not used (rotated images never are).
void gqel_paste_rotate(int32_t masked, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror,
                       const uint8_t* image);
// The image scaled to zoom_w x zoom_h, into the display buffer (to_display
// 1) or into the current screen (0, which then updates at once when
// automatic update is on); the mirror flags are not applied.
void gqel_paste_zoom(int32_t zoom_w, int32_t zoom_h, int32_t to_display, int32_t masked, int32_t x, int32_t y,
                     int32_t w, int32_t h, int32_t mirror, const uint8_t* image);

// True when the rectangle x1 .. x2 - 1, y1 .. y2 - 1 has a width and
// height of 0 to 65535, the sizes an image's 16-bit header holds.
bool grab_size_fits(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Replace the record's image by columns x1 .. x2 - 1 of rows y1 .. y2 - 1
// of the current screen (0 outside it): 0; 30 without a record; 12 for a
// size that is negative or beyond the image header's 16 bits (the record
// unchanged); 3 when memory runs out (the record left empty).
int do_grab(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SpriteRecord* record);

// Outline: every mask-colour pixel with a 4-neighbour in the image that is
// not the mask colour becomes `colour`. 0, or -1 when memory ran out (the
// image unchanged).
int sprite_edge(uint8_t* image, int32_t w, int32_t h, int32_t colour);
// Erosion: every pixel on the border or with a mask-colour 4-neighbour
// becomes the mask colour. 0, or -1 when memory ran out.
int sprite_trim(uint8_t* image, int32_t w, int32_t h);
// Every pixel p becomes the current palette's colour nearest to entry p of
// `palette` (768 bytes); a pending Ctrl+Break stops it and stays pending. 0.
int sprite_remap(uint8_t* image, int32_t w, int32_t h, const uint8_t* palette);
