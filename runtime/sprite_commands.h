// The sprite commands over the sprite store, the grab and the paste
// routines and the image tools: each checks in the language's order (the
// mode first where a command needs a graphics mode, then each argument),
// returns 0 or the status of the first failure, and leaves its result
// through an out parameter. The active slots' commands and the
// image-number codes are in sprite_slots.h.
#pragma once

#include <cstdint>

// ---- The store ---------------------------------------------------------------------

int sprites_erase();                                             // EraseSprite
int sprites_load(const char* file, int32_t keep);                // LoadSprite (keep 0 empties the store first)
int sprites_save(const char* file);                              // SaveSprite
int sprites_insert(int32_t image);                               // InsSprite
int sprites_delete(int32_t image);                               // DelSprite
int sprites_width(int32_t image, int32_t* out);                  // GetSpriteMaxX
int sprites_height(int32_t image, int32_t* out);                 // GetSpriteMaxY
int sprites_count(int32_t* out);                                 // GetMaxSprite
int sprites_base(int32_t image, int32_t* out);                   // GetSpriteBase
int sprites_detect_vga(int32_t* out);                            // DetectVGA
int sprites_get_palette();                                       // GetSpritePalette

// ---- Grabbing, pasting and the image tools ---------------------------------------

// GetSprite: the rectangle x1, y1 To x2, y2 (in either order) of the current
// screen into image n, one past the last making a new image.
int sprite_grab(int32_t image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// PasteIcon (masked false) and PasteSprite (masked true).
int sprites_paste(int32_t x, int32_t y, int32_t image, bool masked);
int sprites_edge(int32_t image);                                 // SpriteEdge
int sprites_trim(int32_t image);                                 // SpriteTrim
int sprites_remap(int32_t image);                                // SpriteRemap
