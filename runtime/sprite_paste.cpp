// Pastes into the current drawing screen, each clipped to the graphics
// window cut to that screen before a byte is written, so no window or
// position reaches past a row or the buffer; the grab into an image, its
// size checked against the 16-bit header first; and the image tools, which
// work from an unchanged copy of the image.
#include "runtime/sprite_paste.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/arena.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/screens.h"
#include "runtime/sprite_slots.h"
#include "runtime/sprite_store.h"
#include "runtime/trig_tables.h"

namespace {

// A rectangle writes are clipped to: x0 <= x < x1, y0 <= y < y1.
struct Clip {
    int32_t x0, y0, x1, y1;
};

// The paste clip: the graphics window, its left and top raised to 0, its
// right and bottom cut to the drawing screen (whose buffer is s).
Clip paste_clip(const ScreenBuf& s) {
    return {std::max(g_winx, 0), std::max(g_winy, 0), std::min({g_winx2, cur_winresx, s.width}),
            std::min({g_winy2, cur_winresy, s.height})};
}

// Where a single-pixel write lands on the drawing screen: inside the window
// on the main screen, anywhere in a bank.
Clip put_pixel_clip(const ScreenBuf& s) {
    if (cur_screen == 0)
        return {std::max(g_winx, 0), std::max(g_winy, 0), std::min(g_winx2, s.width), std::min(g_winy2, s.height)};
    return {0, 0, s.width, s.height};
}

// The display buffer's clip: the graphics window cut to the mode.
Clip display_clip() {
    auto cut = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    return {cut(g_winx, g_winresx), cut(g_winy, g_winresy), cut(g_winx2, g_winresx), cut(g_winy2, g_winresy)};
}

// The rows i0 .. i1 - 1 and columns j0 .. j1 - 1 of a w x h image at (x, y)
// that fall inside a clip; empty when i1 <= i0 or j1 <= j0.
struct Span {
    int32_t i0, i1, j0, j1;
};
Span visible(const Clip& c, int32_t x, int32_t y, int32_t w, int32_t h) {
    return {int32_t(std::max<int64_t>(0, int64_t(c.y0) - y)), int32_t(std::min<int64_t>(h, int64_t(c.y1) - y)),
            int32_t(std::max<int64_t>(0, int64_t(c.x0) - x)), int32_t(std::min<int64_t>(w, int64_t(c.x1) - x))};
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

// The zoom scaling of a w x h image to zoom_w x zoom_h at (x, y): each
// written pixel (inside the clip, and not the mask colour when masked)
// goes to put(tx, ty, colour).
template <typename Put>
void zoom_walk(int32_t zoom_w, int32_t zoom_h, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* image,
               bool masked, const Clip& c, Put put) {
    static std::vector<int32_t> cols, rows;
    cols.resize(size_t(w));
    rows.resize(size_t(h));
    psprite_zoom_x(w, zoom_w, cols.data());
    psprite_zoom_x(h, zoom_h, rows.data());
    const uint8_t* pixels = image + 4;
    int64_t dy = y;
    for (int32_t i = 0; i < h && dy < c.y1; ++i) {
        const int64_t row_end = dy + rows[size_t(i)];
        for (int64_t ty = std::max<int64_t>(dy, c.y0); ty < row_end && ty < c.y1; ++ty) {
            int64_t dx = x;
            for (int32_t j = 0; j < w && dx < c.x1; ++j) {
                const int64_t col_end = dx + cols[size_t(j)];
                const uint8_t p = pixels[size_t(i) * size_t(w) + size_t(j)];
                if (!masked || p != maskcol)
                    for (int64_t tx = std::max<int64_t>(dx, c.x0); tx < col_end && tx < c.x1; ++tx)
                        put(int32_t(tx), int32_t(ty), p);
                dx = col_end;
            }
        }
        dy = row_end;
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
    if (!image || w <= 0 || h <= 0 || !current_screen(&s)) return;
    int32_t a = want_to_rot - 1000;
    if (a < 0) a = 0;
    a %= 360;  // the tables hold two turns
    const Clip c = paste_clip(s);
    const uint8_t* pixels = image + 4;
    const float cx = float(w / 2), cy = float(h / 2);
    const int32_t radius = std::max(w, h);
    for (int32_t r = 0; r < radius; ++r) {
        const float fr = float(r);
        for (int32_t j = 0; j < 360; ++j) {
            const int32_t sc = int32_t(cx + fr * cos_table[j]);
            const int32_t sr = int32_t(cy + fr * sin_table[j]);
            if (sc < 0 || sr < 0 || sc >= w || sr >= h) continue;
            const uint8_t p = pixels[size_t(sr) * size_t(w) + size_t(sc)];
            if (masked && p == maskcol) continue;
            const int64_t dx = int64_t(x) + int32_t(cx + fr * cos_table[j + a]);
            const int64_t dy = int64_t(y) + int32_t(cy + fr * sin_table[j + a]);
            if (dx < c.x0 || dx >= c.x1 || dy < c.y0 || dy >= c.y1) continue;
            s.pixels[size_t(dy) * size_t(s.width) + size_t(dx)] = p;
        }
    }
}

void gqel_paste_zoom(int32_t zoom_w, int32_t zoom_h, int32_t to_display, int32_t masked, int32_t x, int32_t y,
                     int32_t w, int32_t h, int32_t, const uint8_t* image) {
    if (!image || w <= 0 || h <= 0) return;
    if (to_display) {
        zoom_walk(zoom_w, zoom_h, x, y, w, h, image, masked != 0, display_clip(),
                  [](int32_t tx, int32_t ty, uint8_t p) { qel_p_pixel(tx, ty, p); });
        return;
    }
    ScreenBuf s;
    if (!current_screen(&s)) return;
    zoom_walk(zoom_w, zoom_h, x, y, w, h, image, masked != 0, put_pixel_clip(s),
              [&s](int32_t tx, int32_t ty, uint8_t p) { s.pixels[size_t(ty) * size_t(s.width) + size_t(tx)] = p; });
    updatescreen_if_auto();
}

int do_grab(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SpriteRecord* record) {
    if (!record) return kNoSprites;
    const int64_t w = int64_t(x2) - x1, h = int64_t(y2) - y1;
    // The image's header holds each size in 16 bits.
    if (w < 0 || h < 0 || w > 65535 || h > 65535) return kOutOfRange;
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
