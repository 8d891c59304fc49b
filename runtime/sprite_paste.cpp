// Pastes into the current drawing screen, each clipped to the graphics
// window cut to that screen before a byte is written, so no window or
// position reaches past a row or the buffer; the grab into an image, its
// size checked against the 16-bit header first; and the image tools, which
// work from an unchanged copy of the image.
#include "runtime/sprite_paste.h"

#include <algorithm>
#include <cstring>

#include "platform/arena.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/screens.h"
#include "runtime/sprite_draw.h"
#include "runtime/sprite_slots.h"
#include "runtime/sprite_store.h"

namespace {

// The paste clip: the graphics window, its left and top raised to 0, its
// right and bottom cut to the drawing screen (whose buffer is s).
SpriteClip paste_clip(const ScreenBuf& s) {
    return {std::max(g_winx, 0), std::max(g_winy, 0), std::min({g_winx2, cur_winresx, s.width}),
            std::min({g_winy2, cur_winresy, s.height})};
}

// Where a single-pixel write lands on the drawing screen: inside the window
// on the main screen, anywhere in a bank.
SpriteClip put_pixel_clip(const ScreenBuf& s) {
    if (cur_screen == 0)
        return {std::max(g_winx, 0), std::max(g_winy, 0), std::min(g_winx2, s.width), std::min(g_winy2, s.height)};
    return {0, 0, s.width, s.height};
}

// The rows i0 .. i1 - 1 and columns j0 .. j1 - 1 of a w x h image at (x, y)
// that fall inside a clip; empty when i1 <= i0 or j1 <= j0.
struct Span {
    int32_t i0, i1, j0, j1;
};
Span visible(const SpriteClip& c, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Worked out in 64 bits and held to 0 .. the size, so a position far
    // off the screen gives an empty span rather than a wrapped one.
    auto hold = [](int64_t v, int32_t size) { return int32_t(std::clamp<int64_t>(v, 0, size)); };
    return {hold(int64_t(c.y0) - y, h), hold(int64_t(c.y1) - y, h), hold(int64_t(c.x0) - x, w),
            hold(int64_t(c.x1) - x, w)};
}

// The mirrored or plain paste of the visible part, masked or not.
void paste_rows(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror, const uint8_t* image, bool masked) {
    ScreenBuf s;
    if (!image || w <= 0 || h <= 0 || !current_screen(&s)) return;
    const Span v = visible(paste_clip(s), x, y, w, h);
    if (v.i1 <= v.i0 || v.j1 <= v.j0) return;
    const uint8_t* pixels = image + 4;
    const uint8_t mask = maskcol;
    const size_t run = size_t(v.j1 - v.j0);
    for (int32_t i = v.i0; i < v.i1; ++i) {
        const int32_t r = (mirror & 2) ? h - 1 - i : i;
        const uint8_t* src = pixels + size_t(r) * size_t(w);
        uint8_t* dst = s.pixels + size_t(y + i) * size_t(s.width) + size_t(x + v.j0);
        if (mirror & 1) {
            const uint8_t* from = src + (w - 1 - v.j0);
            if (masked) {
                for (size_t k = 0; k < run; ++k)
                    if (from[-ptrdiff_t(k)] != mask) dst[k] = from[-ptrdiff_t(k)];
            } else {
                for (size_t k = 0; k < run; ++k) dst[k] = from[-ptrdiff_t(k)];
            }
        } else if (masked) {
            const uint8_t* from = src + v.j0;
            for (size_t k = 0; k < run; ++k)
                if (from[k] != mask) dst[k] = from[k];
        } else {
            std::memcpy(dst, src + v.j0, run);
        }
    }
}

// A temporary copy of an image's pixels for the tools (not counted in the
// program's allocation count, but failing as any allocation can).
int32_t tool_blocks = 0;
uint8_t* tool_copy(const uint8_t* pixels, size_t n) {
    auto* copy = static_cast<uint8_t*>(qel_alloc(&tool_blocks, n));
    if (copy) std::memcpy(copy, pixels, n);
    return copy;
}
// Release such a copy.
void tool_free(uint8_t* copy) {
    qel_free(&tool_blocks, copy);
}

// True when the image has pixels to work on.
bool has_pixels(const uint8_t* image, int32_t w, int32_t h) { return image && w > 0 && h > 0; }

}  // namespace

void gqel_paste(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror, const uint8_t* image) {
    paste_rows(x, y, w, h, mirror, image, false);
}

void gqel_paste_masked(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror, const uint8_t* image) {
    paste_rows(x, y, w, h, mirror, image, true);
}

void gqel_paste_rotate(int32_t masked, int32_t x, int32_t y, int32_t w, int32_t h, int32_t, const uint8_t* image) {
    ScreenBuf s;
    if (!current_screen(&s)) return;
    const SpriteClip c = paste_clip(s);
    rotate_sprite_walk(want_to_rot, x, y, w, h, image, masked != 0, c,
                       [&s](int32_t tx, int32_t ty, uint8_t p) { s.pixels[size_t(ty) * size_t(s.width) + size_t(tx)] = p; });
}

void gqel_paste_zoom(int32_t zoom_w, int32_t zoom_h, int32_t to_display, int32_t masked, int32_t x, int32_t y,
                     int32_t w, int32_t h, int32_t, const uint8_t* image) {
    if (!image || w <= 0 || h <= 0) return;
    if (to_display) {
        zoom_sprite_walk(zoom_w, zoom_h, x, y, w, h, image, masked != 0, display_clip(),
                         [](int32_t tx, int32_t ty, uint8_t p) { qel_p_pixel(tx, ty, p); });
        return;
    }
    ScreenBuf s;
    if (!current_screen(&s)) return;
    const SpriteClip c = put_pixel_clip(s);
    zoom_sprite_walk(zoom_w, zoom_h, x, y, w, h, image, masked != 0, c,
                     [&s](int32_t tx, int32_t ty, uint8_t p) { s.pixels[size_t(ty) * size_t(s.width) + size_t(tx)] = p; });
    updatescreen_if_auto();
}

bool grab_size_fits(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Worked out in 64 bits: the 32-bit difference of two coordinates can wrap.
    const int64_t w = int64_t(x2) - x1, h = int64_t(y2) - y1;
    return w >= 0 && h >= 0 && w <= 65535 && h <= 65535;
}

int do_grab(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SpriteRecord* record) {
    if (!record) return kNoSprites;
    if (!grab_size_fits(x1, y1, x2, y2)) return kOutOfRange;
    const int64_t w = int64_t(x2) - x1, h = int64_t(y2) - y1;
    qfree(record->image);
    record->image = nullptr;
    record->width = record->height = 0;
    auto* image = static_cast<uint8_t*>(qmalloc(size_t(w) * size_t(h + 1) + 5));
    if (!image) return kOutOfMemory;
    std::memset(image, 0, size_t(w) * size_t(h + 1) + 5);
    store_le16(image, int32_t(w));
    store_le16(image + 2, int32_t(h));
    uint8_t* out = image + 4;
    for (int64_t i = 0; i < h; ++i)
        for (int64_t j = 0; j < w; ++j) *out++ = uint8_t(qelg_get_pixel(int32_t(x1 + j), int32_t(y1 + i)));
    arena_share(image, kArenaWholeBlock);
    record->image = image;
    record->width = int32_t(w);
    record->height = int32_t(h);
    return kOk;
}

int sprite_edge(uint8_t* image, int32_t w, int32_t h, int32_t colour) {
    if (!has_pixels(image, w, h)) return 0;
    uint8_t* px = image + 4;
    uint8_t* was = tool_copy(px, size_t(w) * size_t(h));
    if (!was) return -1;
    const uint8_t mask = maskcol;
    auto opaque = [&](int32_t i, int32_t j) {
        return i >= 0 && j >= 0 && i < h && j < w && was[size_t(i) * size_t(w) + size_t(j)] != mask;
    };
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            if (was[size_t(i) * size_t(w) + size_t(j)] == mask &&
                (opaque(i - 1, j) || opaque(i + 1, j) || opaque(i, j - 1) || opaque(i, j + 1)))
                px[size_t(i) * size_t(w) + size_t(j)] = uint8_t(colour);
    tool_free(was);
    return 0;
}

int sprite_trim(uint8_t* image, int32_t w, int32_t h) {
    if (!has_pixels(image, w, h)) return 0;
    uint8_t* px = image + 4;
    uint8_t* was = tool_copy(px, size_t(w) * size_t(h));
    if (!was) return -1;
    const uint8_t mask = maskcol;
    auto masked = [&](int32_t i, int32_t j) { return was[size_t(i) * size_t(w) + size_t(j)] == mask; };
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) {
            const bool border = i == 0 || j == 0 || i == h - 1 || j == w - 1;
            if (border || masked(i - 1, j) || masked(i + 1, j) || masked(i, j - 1) || masked(i, j + 1))
                px[size_t(i) * size_t(w) + size_t(j)] = mask;
        }
    tool_free(was);
    return 0;
}

int sprite_remap(uint8_t* image, int32_t w, int32_t h, const uint8_t* palette) {
    if (!has_pixels(image, w, h) || !palette) return 0;
    screen_remap(ScreenBuf{image + 4, w, h}, palette);
    return 0;
}
