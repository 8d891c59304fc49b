// The sprite slot commands over the compositor's slot arrays and the
// pending rotation and zoom requests that the Sprite and paste commands
// take.
#include "runtime/sprite_slots.h"

#include <cstring>

#include "runtime/compositor.h"
#include "runtime/core/status.h"
#include "runtime/screens.h"

// Keeps at most one pending rotation or zoom, which the next successful placement copies into its
// slot and then clears. Commands that touch slots first require graphics mode, then a valid slot,
// and return a status code, with results going out through a pointer. The mirror commands only do
// arithmetic on image numbers and refuse to run while a request is pending, because mirroring is
// not combined with rotation or zoom.
int32_t want_to_rot = 0;
uint8_t want_to_zoom = 0;
int32_t want_to_zoom_x = 0, want_to_zoom_y = 0;

namespace {

// True for a slot the commands accept: 0 to the slot total (one more than drawn).
bool slot_ok(int32_t slot) { return sprite_on && slot >= 0 && slot <= sprite_slot_total; }

}  // namespace

// The zoom sizes may stay stale, since placement reads them only while want_to_zoom is set.
void clear_sprite_requests() {
    want_to_rot = 0;
    want_to_zoom = 0;
}

int sprite_switch_on(int32_t slot) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!slot_ok(slot)) return kOutOfRange;
    sprite_on[slot] = 1;
    return kOk;
}

int sprite_switch_off(int32_t count, int32_t slot) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (count >= 1) {
        if (!slot_ok(slot)) return kOutOfRange;
        sprite_on[slot] = 0;
        return kOk;
    }
    // Slots run from 0 to the total inclusive, hence the extra byte.
    if (sprite_on) std::memset(sprite_on, 0, size_t(sprite_slot_total) + 1);
    return kOk;
}

int sprite_place(int32_t slot, int32_t x, int32_t y, int32_t image) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!slot_ok(slot)) return kSpriteNotDefined;
    int32_t mirror = 0;
    const int32_t n = split_image_number(image, &mirror);
    if (n < 1 || n > top_sprite_no) return kOutOfRange;
    sprite_xpos[slot] = x;
    sprite_ypos[slot] = y;
    // The mirror part is put back after the range check on the bare number: 20005 splits into
    // image 5 and mirror 2, then is stored as 20005 again.
    sprite_imageno[slot] = n + 10000 * mirror;
    if (want_to_zoom) {
        // The rotation field doubles as the zoom marker, so a slot holds either a turn or a zoom.
        sprite_rotate[slot] = kZoomCode;
        sprite_zoom_x[slot] = want_to_zoom_x;
        sprite_zoom_y[slot] = want_to_zoom_y;
    } else {
        sprite_rotate[slot] = want_to_rot;
    }
    // Reached only on success, so a placement refused above leaves the request pending for the
    // next one.
    clear_sprite_requests();
    sprite_on[slot] = 1;
    mark_screen_changed();
    return kOk;
}

int sprite_col(int32_t slot, int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!slot_ok(slot)) return kOutOfRange;
    *value = sprite_on[slot] ? check_sprite_col(slot, -1) : 0;
    return kOk;
}

int sprite_in_col(int32_t a, int32_t b, int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!slot_ok(a) || !slot_ok(b)) return kOutOfRange;
    *value = sprite_on[a] && sprite_on[b] && check_sprite_col(a, b) != -1 ? 1 : 0;
    return kOk;
}

int sprite_priority(int32_t on) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    priority_on = on > 0 ? 1 : 0;
    return kOk;
}

int sprite_hrev(int32_t image, int32_t* value) {
    if (want_to_rot) return kRotateWithRevs;
    if (want_to_zoom) return kZoomWithRevs;
    *value = image < 10000 ? image + 10000 : image - 10000;
    return kOk;
}

int sprite_vrev(int32_t image, int32_t* value) {
    if (want_to_rot) return kRotateWithRevs;
    if (want_to_zoom) return kZoomWithRevs;
    *value = image < 20000 ? image + 20000 : image - 20000;
    return kOk;
}

// Toggles both mirror bits: 5 becomes 30005, 10005 becomes 20005, and each turns back the same
// way.
int sprite_rev(int32_t image, int32_t* value) {
    if (want_to_rot) return kRotateWithRevs;
    if (want_to_zoom) return kZoomWithRevs;
    *value = image > 29999 ? image - 30000 : image > 19999 ? image - 10000 : image > 9999 ? image + 10000 : image + 30000;
    return kOk;
}

int sprite_rotate_request(int32_t angle, int32_t image, int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    *value = image;
    if (image > 9999) return kRotateWithRevs;
    if (want_to_zoom) return kRotateAndZoom;
    if (angle < -360 || angle > 360) return kOutOfRange;
    if (angle == 360 || angle == -360) angle = 0;
    if (angle < 0) angle += 360;
    // The 1000 keeps angle 0 distinct from no request: -90 becomes 270 and is stored as 1270,
    // while 360 becomes 0 and is stored as 1000.
    want_to_rot = angle + 1000;
    return kOk;
}

int sprite_zoom_request(int32_t width, int32_t height, int32_t image, int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    *value = image;
    if (image > 9999) return kZoomWithRevs;
    if (want_to_rot) return kRotateAndZoom;
    want_to_zoom_x = width;
    want_to_zoom_y = height;
    want_to_zoom = 1;
    return kOk;
}

int sprite_x(int32_t slot, int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (sprite_store_empty()) return kNoSprites;
    // Slot 0 passes slot_ok but is refused here; a slot that is switched off still reports its
    // last position.
    if (slot < 1 || !slot_ok(slot)) return kOutOfRange;
    *value = sprite_xpos[slot];
    return kOk;
}

int sprite_y(int32_t slot, int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (sprite_store_empty()) return kNoSprites;
    if (slot < 1 || !slot_ok(slot)) return kOutOfRange;
    *value = sprite_ypos[slot];
    return kOk;
}
