// The sprite commands: the store's commands keep the index rebuilt after
// every change of the list (also after a sprite file that failed half-way,
// so the images it did read are reachable and no index is shorter than the
// store); the paste commands choose the zoomed, the rotated or the plain
// paste and then clear both pending requests.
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
#include "runtime/sprite_slots.h"
#include "runtime/sprite_store.h"

namespace {

// 35 outside a graphics mode.
int need_graphics() { return in_graphics_mode() ? kOk : kNotInGfxMode; }

// 30 when the store holds no image.
int need_sprites() { return sprite_store_empty() ? kNoSprites : kOk; }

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

}  // namespace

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

int sprite_grab(int32_t image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (int s = need_graphics()) return s;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (sprite_store_empty()) {
        // An empty store takes only image 1, and the current palette with it.
        if (image != 1) return kOutOfRange;
        if (!grab_size_fits(x1, y1, x2, y2)) return kOutOfRange;
        if (ins_sprite(1)) return kOutOfMemory;
        if (int s = rebuild_index()) return s;
        sprite_pal_from_current();
    }
    if (image < 1 || image > top_sprite_no + 1) return kOutOfRange;
    // A rectangle no image can hold is refused before anything changes.
    if (!grab_size_fits(x1, y1, x2, y2)) return kOutOfRange;
    if (image == top_sprite_no + 1) {
        if (ins_sprite(image)) return kOutOfMemory;
        // The new image is reachable through the index like every other.
        if (int s = rebuild_index()) return s;
    }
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
    clear_sprite_requests();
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
