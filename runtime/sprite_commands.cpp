// The sprite commands: the store's commands keep the index rebuilt after
// every change of the list (also after a sprite file that failed half-way,
// so the images it did read are reachable and no index is shorter than the
// store); the paste commands choose the zoomed, the rotated or the plain
// paste and then clear both modifiers; Sprite fills a slot from the pending
// modifiers for the compositor to draw.
#include "runtime/sprite_commands.h"

#include <cstring>
#include <utility>

#include "platform/arena.h"
#include "runtime/compositor.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/modex/modex.h"
#include "runtime/screens.h"
#include "runtime/sprite_paste.h"
#include "runtime/sprite_store.h"

namespace {

// 35 outside a graphics mode.
int need_graphics() { return in_graphics_mode() ? kOk : kNotInGfxMode; }

// 30 when the store holds no image.
int need_sprites() { return sprite_store_empty() ? kNoSprites : kOk; }

// 12 unless the slot is 0 to `total_sprites`.
int slot_check(int32_t slot) { return slot < 0 || slot > sprite_slot_total ? kOutOfRange : kOk; }

// The record of image n when the store holds images: 30 when it is empty,
// 12 when n is not 1 to N.
int image_check(int32_t n, SpriteRecord** rec) {
    if (int s = need_sprites()) return s;
    *rec = sprite_record(n);
    return *rec ? kOk : kOutOfRange;
}

// Rebuild the index: 0, or 3 when memory ran out.
int rebuild_index() { return built_sprite_table() ? kOutOfMemory : kOk; }

// The sprite palette takes the current palette (an empty store's first image).
void sprite_pal_from_current() { std::memcpy(sprite_pal, our_pal, sizeof our_pal); }

// 67 while a rotation is pending, 74 while a zoom is.
int mirror_check() {
    if (want_to_rot) return kRotateWithRevs;
    if (want_to_zoom) return kZoomWithRevs;
    return kOk;
}

}  // namespace

int32_t split_image_number(int32_t number, int32_t* mirror) {
    *mirror = 0;
    if (number > kMirrorTopBottom - 1) {
        *mirror = 2;
        number -= kMirrorTopBottom;
    }
    if (number > kMirrorLeftRight - 1) {
        *mirror += 1;
        number -= kMirrorLeftRight;
    }
    return number;
}

void sprite_commands_run_start() { clear_sprite_modifiers(); }

// ---- The store ---------------------------------------------------------------------

int sprites_erase() {
    free_sprites();
    return kOk;
}

int sprites_load(const char* file, int32_t keep) {
    if (keep == 0) free_sprites();
    const int status = merge_sprite(file);
    const int index = rebuild_index();
    return status ? status : index;
}

int sprites_save(const char* file) {
    if (int s = need_sprites()) return s;
    return save_sprite(file);
}

int sprites_insert(int32_t image) {
    if (image < 1 || image > top_sprite_no + 1) return kOutOfRange;
    if (sprite_store_empty()) sprite_pal_from_current();
    if (ins_sprite(image)) return kOutOfMemory;
    return rebuild_index();
}

int sprites_delete(int32_t image) {
    if (int s = need_sprites()) return s;
    if (image < 1 || image > top_sprite_no) return kOutOfRange;
    if (del_sprite(image)) return kNoSprites;
    return rebuild_index();
}

int sprites_width(int32_t image, int32_t* out) {
    SpriteRecord* rec = nullptr;
    if (int s = image_check(image, &rec)) return s;
    *out = rec->width;
    return kOk;
}

int sprites_height(int32_t image, int32_t* out) {
    SpriteRecord* rec = nullptr;
    if (int s = image_check(image, &rec)) return s;
    *out = rec->height;
    return kOk;
}

int sprites_count(int32_t* out) {
    *out = top_sprite_no;
    return kOk;
}

int sprites_base(int32_t image, int32_t* out) {
    SpriteRecord* rec = nullptr;
    if (int s = image_check(image, &rec)) return s;
    *out = rec->image ? int32_t(arena_addr(rec->image)) : 0;
    return kOk;
}

int sprites_detect_vga(int32_t* out) {
    *out = x_detect_VGA();
    return kOk;
}

int sprites_get_palette() {
    if (int s = need_graphics()) return s;
    if (int s = need_sprites()) return s;
    std::memcpy(our_pal, sprite_pal, sizeof our_pal);
    x_set_palette(our_pal);
    return kOk;
}

// ---- Grabbing, pasting and the image tools ---------------------------------------

int sprites_grab(int32_t image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (int s = need_graphics()) return s;
    if (sprite_store_empty()) {
        // An empty store takes only image 1, and the current palette with it.
        if (image != 1) return kOutOfRange;
        if (ins_sprite(1)) return kOutOfMemory;
        if (int s = rebuild_index()) return s;
        sprite_pal_from_current();
    }
    if (image < 1 || image > top_sprite_no + 1) return kOutOfRange;
    if (image == top_sprite_no + 1) {
        if (ins_sprite(image)) return kOutOfMemory;
        // The new image is reachable through the index like every other.
        if (int s = rebuild_index()) return s;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return do_grab(x1, y1, x2, y2, sprite_record(image));
}

int sprites_paste(int32_t x, int32_t y, int32_t image, bool masked) {
    if (int s = need_graphics()) return s;
    if (int s = need_sprites()) return s;
    int32_t mirror = 0;
    const SpriteRecord* rec = sprite_record(split_image_number(image, &mirror));
    if (!rec) return kSpriteNotDefined;
    // An image without pixels is skipped, the modifiers left pending.
    if (!rec->image || rec->width <= 0 || rec->height <= 0) return kOk;
    const int32_t w = rec->width, h = rec->height;
    if (want_to_zoom)
        gqel_paste_zoom(want_to_zoom_x, want_to_zoom_y, 0, masked, x, y, w, h, mirror, rec->image);
    else if (want_to_rot > 999)
        gqel_paste_rotate(masked, x, y, w, h, mirror, rec->image);
    else if (masked)
        gqel_paste_masked(x, y, w, h, mirror, rec->image);
    else
        gqel_paste(x, y, w, h, mirror, rec->image);
    updatescreen_if_auto();
    clear_sprite_modifiers();
    return kOk;
}

int sprites_edge(int32_t image) {
    SpriteRecord* rec = nullptr;
    if (int s = image_check(image, &rec)) return s;
    return sprite_edge(rec->image, rec->width, rec->height, g_inkcol) ? kOutOfMemory : kOk;
}

int sprites_trim(int32_t image) {
    SpriteRecord* rec = nullptr;
    if (int s = image_check(image, &rec)) return s;
    return sprite_trim(rec->image, rec->width, rec->height) ? kOutOfMemory : kOk;
}

int sprites_remap(int32_t image) {
    if (int s = need_graphics()) return s;
    SpriteRecord* rec = nullptr;
    if (int s = image_check(image, &rec)) return s;
    sprite_remap(rec->image, rec->width, rec->height, sprite_pal);
    return kOk;
}

// ---- Slots -----------------------------------------------------------------------

int sprites_on(int32_t slot) {
    if (int s = need_graphics()) return s;
    if (int s = slot_check(slot)) return s;
    sprite_on[slot] = 1;
    return kOk;
}

int sprites_off(int32_t slot) {
    if (int s = need_graphics()) return s;
    if (int s = slot_check(slot)) return s;
    sprite_on[slot] = 0;
    return kOk;
}

int sprites_off_all() {
    if (int s = need_graphics()) return s;
    for (int32_t i = 0; i <= sprite_slot_total; ++i) sprite_on[i] = 0;
    return kOk;
}

int sprites_place(int32_t slot, int32_t x, int32_t y, int32_t image) {
    if (int s = need_graphics()) return s;
    if (slot < 0 || slot > sprite_slot_total) return kSpriteNotDefined;
    int32_t mirror = 0;
    const int32_t n = split_image_number(image, &mirror);
    if (n < 1 || n > top_sprite_no) return kOutOfRange;
    sprite_xpos[slot] = x;
    sprite_ypos[slot] = y;
    sprite_imageno[slot] = n + kMirrorLeftRight * mirror;
    if (want_to_zoom) {
        sprite_rotate[slot] = kZoomCode;
        sprite_zoom_x[slot] = want_to_zoom_x;
        sprite_zoom_y[slot] = want_to_zoom_y;
    } else {
        sprite_rotate[slot] = want_to_rot;
    }
    clear_sprite_modifiers();
    sprite_on[slot] = 1;
    mark_screen_changed();
    return kOk;
}

int sprites_col(int32_t slot, int32_t* out) {
    if (int s = need_graphics()) return s;
    if (int s = slot_check(slot)) return s;
    *out = sprite_on[slot] ? check_sprite_col(slot, -1) : 0;
    return kOk;
}

int sprites_in_col(int32_t a, int32_t b, int32_t* out) {
    if (int s = need_graphics()) return s;
    if (int s = slot_check(a)) return s;
    if (int s = slot_check(b)) return s;
    *out = sprite_on[a] && sprite_on[b] && check_sprite_col(a, b) != -1 ? 1 : 0;
    return kOk;
}

int sprites_priority(int32_t on) {
    if (int s = need_graphics()) return s;
    priority_on = on > 0 ? 1 : 0;
    return kOk;
}

int sprites_get_x(int32_t slot, int32_t* out) {
    if (int s = need_graphics()) return s;
    if (int s = need_sprites()) return s;
    if (slot < 1 || slot > sprite_slot_total) return kOutOfRange;
    *out = sprite_xpos[slot];
    return kOk;
}

int sprites_get_y(int32_t slot, int32_t* out) {
    if (int s = need_graphics()) return s;
    if (int s = need_sprites()) return s;
    if (slot < 1 || slot > sprite_slot_total) return kOutOfRange;
    *out = sprite_ypos[slot];
    return kOk;
}

// ---- Image-number modifiers -------------------------------------------------------

int sprites_hrev(int32_t image, int32_t* out) {
    if (int s = mirror_check()) return s;
    *out = image < kMirrorLeftRight ? image + kMirrorLeftRight : image - kMirrorLeftRight;
    return kOk;
}

int sprites_vrev(int32_t image, int32_t* out) {
    if (int s = mirror_check()) return s;
    *out = image < kMirrorTopBottom ? image + kMirrorTopBottom : image - kMirrorTopBottom;
    return kOk;
}

int sprites_rev(int32_t image, int32_t* out) {
    if (int s = mirror_check()) return s;
    if (image > kMirrorBoth - 1)
        *out = image - kMirrorBoth;
    else if (image > kMirrorTopBottom - 1)
        *out = image - kMirrorLeftRight;
    else if (image > kMirrorLeftRight - 1)
        *out = image + kMirrorLeftRight;
    else
        *out = image + kMirrorBoth;
    return kOk;
}

int sprites_rotate(int32_t angle, int32_t image, int32_t* out) {
    if (int s = need_graphics()) return s;
    *out = image;
    if (image > kMirrorLeftRight - 1) return kRotateWithRevs;
    if (want_to_zoom) return kRotateAndZoom;
    if (angle < -360 || angle > 360) return kOutOfRange;
    if (angle == 360 || angle == -360) angle = 0;
    if (angle < 0) angle += 360;
    want_to_rot = angle + 1000;
    return kOk;
}

int sprites_zoom_in(int32_t width, int32_t height, int32_t image, int32_t* out) {
    if (int s = need_graphics()) return s;
    *out = image;
    if (image > kMirrorLeftRight - 1) return kZoomWithRevs;
    if (want_to_rot) return kRotateAndZoom;
    want_to_zoom_x = width;
    want_to_zoom_y = height;
    want_to_zoom = 1;
    return kOk;
}
