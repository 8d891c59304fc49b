// The sprite commands over the sprite store, the active sprite slots and the
// paste routines: each checks in the language's order (the mode first where
// a command needs a graphics mode, then each argument), returns 0 or the
// status of the first failure, and leaves its result through an out
// parameter. The image-number modifiers Hrev, Vrev and Rev mirror a number;
// Rotate and ZoomIn arm a rotation or a scaling for the next paste or
// Sprite command and return the image number.
#pragma once

#include <cstdint>

// Image numbers carry a mirror code m as n + 10000 x m: 1 left-right, 2
// top-bottom, 3 both.
inline constexpr int32_t kMirrorLeftRight = 10000;
inline constexpr int32_t kMirrorTopBottom = 20000;
inline constexpr int32_t kMirrorBoth = 30000;

// Split an image number into its mirror code and the number without it.
int32_t split_image_number(int32_t number, int32_t* mirror);

// Run start: no rotation or zoom pending.
void sprite_commands_run_start();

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

int sprites_grab(int32_t image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // GetSprite
// PasteIcon (masked false) and PasteSprite (masked true).
int sprites_paste(int32_t x, int32_t y, int32_t image, bool masked);
int sprites_edge(int32_t image);                                 // SpriteEdge
int sprites_trim(int32_t image);                                 // SpriteTrim
int sprites_remap(int32_t image);                                // SpriteRemap

// ---- Slots -----------------------------------------------------------------------

int sprites_on(int32_t slot);                                    // SpriteOn
int sprites_off(int32_t slot);                                   // SpriteOff slot
int sprites_off_all();                                           // SpriteOff
int sprites_place(int32_t slot, int32_t x, int32_t y, int32_t image);  // Sprite
// SpriteCol: 0 for a slot that is off (the same value as slot 0 colliding),
// else the first slot that collides with it, or -1.
int sprites_col(int32_t slot, int32_t* out);
int sprites_in_col(int32_t a, int32_t b, int32_t* out);          // SpriteInCol
int sprites_priority(int32_t on);                                // Priority
int sprites_get_x(int32_t slot, int32_t* out);                   // GetSpriteX
int sprites_get_y(int32_t slot, int32_t* out);                   // GetSpriteY

// ---- Image-number modifiers -------------------------------------------------------

int sprites_hrev(int32_t image, int32_t* out);                   // Hrev
int sprites_vrev(int32_t image, int32_t* out);                   // Vrev
int sprites_rev(int32_t image, int32_t* out);                    // Rev
int sprites_rotate(int32_t angle, int32_t image, int32_t* out);  // Rotate
int sprites_zoom_in(int32_t width, int32_t height, int32_t image, int32_t* out);  // ZoomIn
