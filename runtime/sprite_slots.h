// The commands over the active sprite slots and their codes: placing,
// switching and testing the slots the compositor draws, drawing in y order,
// the mirror parts of image numbers and the rotation and zoom a Sprite (or
// paste) command takes from the pending requests. Each returns 0 or the
// status of the first check that fails, changing nothing then.
#pragma once

#include <cstdint>

#include "runtime/sprite_store.h"

// The pending requests: a rotation (0 none, else 1000 + the angle 0 to
// 359) and a zoom to want_to_zoom_x x want_to_zoom_y; every Sprite command
// and paste that runs to its end clears both.
extern int32_t want_to_rot;
extern uint8_t want_to_zoom;
extern int32_t want_to_zoom_x, want_to_zoom_y;

// Clear both pending requests.
void clear_sprite_requests();

// SpriteOn, SpriteOff (count 0: every slot).
int sprite_switch_on(int32_t slot);
int sprite_switch_off(int32_t count, int32_t slot);
// Sprite: slot at (x, y) showing image (with its mirror part).
int sprite_place(int32_t slot, int32_t x, int32_t y, int32_t image);
// SpriteCol: the slot touching `slot` (-1 none, 0 when it is off).
int sprite_col(int32_t slot, int32_t* value);
// SpriteInCol: 1 when slots a and b touch.
int sprite_in_col(int32_t a, int32_t b, int32_t* value);
// Priority.
int sprite_priority(int32_t on);
// Hrev, Vrev, Rev: the image number with its mirror part changed.
int sprite_hrev(int32_t image, int32_t* value);
int sprite_vrev(int32_t image, int32_t* value);
int sprite_rev(int32_t image, int32_t* value);
// Rotate and ZoomIn: arm a request; the result is the image number.
int sprite_rotate_request(int32_t angle, int32_t image, int32_t* value);
int sprite_zoom_request(int32_t width, int32_t height, int32_t image, int32_t* value);
// GetSpriteX, GetSpriteY.
int sprite_x(int32_t slot, int32_t* value);
int sprite_y(int32_t slot, int32_t* value);
