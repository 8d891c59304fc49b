// The sprite commands over the sprite store, the grab and the paste
// routines and the image tools: each checks in the language's order (the
// mode first where a command needs a graphics mode, then each argument),
// returns 0 or the status of the first failure, and leaves its result
// through an out parameter. The active slots' commands and the
// image-number codes are in sprite_slots.h.
#pragma once

#include <cstdint>

// ---- The store ---------------------------------------------------------------------

// EraseSprite: free every image of the store and its index.
int sprites_erase();
// LoadSprite: append a sprite file's images, emptying the store first when keep is 0.
int sprites_load(const char* file, int32_t keep);
// SaveSprite: write the store and the current palette as a sprite file.
int sprites_save(const char* file);
// InsSprite: an empty image at that number, the later ones moving up.
int sprites_insert(int32_t image);
// DelSprite: delete the image, the later ones moving down.
int sprites_delete(int32_t image);
// GetSpriteMaxX: the image's width.
int sprites_width(int32_t image, int32_t* out);
// GetSpriteMaxY: the image's height.
int sprites_height(int32_t image, int32_t* out);
// GetMaxSprite: the number of images.
int sprites_count(int32_t* out);
// GetSpriteBase: the address of the image's screen buffer (0 for an empty image).
int sprites_base(int32_t image, int32_t* out);
// DetectVGA: 1 when a VGA answers, else 0.
int sprites_detect_vga(int32_t* out);
// GetSpritePalette: the palette of the last sprite file becomes the current one.
int sprites_get_palette();

// ---- Grabbing, pasting and the image tools ---------------------------------------

// GetSprite: the rectangle x1, y1 To x2, y2 (in either order) of the current
// screen into image n, one past the last making a new image.
int sprite_grab(int32_t image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// PasteIcon (masked false) and PasteSprite (masked true).
int sprites_paste(int32_t x, int32_t y, int32_t image, bool masked);
// SpriteEdge: outline the image's shape in the graphics ink colour.
int sprites_edge(int32_t image);
// SpriteTrim: cut the mask-colour border one pixel into the shape.
int sprites_trim(int32_t image);
// SpriteRemap: each pixel the current palette's nearest colour to its sprite-palette entry.
int sprites_remap(int32_t image);
