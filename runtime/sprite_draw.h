// The two ways a sprite image is drawn other than pixel for pixel, shared
// by the compositor (into the display buffer) and the paste commands (into
// the current screen): turned about its centre by the rotation walk, and
// scaled by the zoom walk. Each hands every pixel it writes, already
// clipped, to the caller's put(x, y, colour).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/compositor.h"
#include "runtime/screens.h"
#include "runtime/trig_tables.h"

// The image (pointing at its width field; w x h) at (x, y) turned by
// (code - 1000) degrees, 0 for a lower code: for every radius below the
// larger side and every degree, the source pixel at that radius and degree
// from the centre goes to the same radius at the degree plus the angle,
// both positions truncated toward zero; mask-colour pixels are skipped
// when masked.
template <typename Put>
void rotate_sprite_walk(int32_t code, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* image, bool masked,
                        const SpriteClip& c, Put put) {
    if (!image || w <= 0 || h <= 0) return;
    int32_t a = code - 1000;
    if (a < 0) a = 0;
    a %= 360;  // the tables hold two turns
    const uint8_t* pixels = image + 4;
    const uint8_t mask = maskcol;
    const float cx = float(w / 2), cy = float(h / 2);
    const int32_t radius = std::max(w, h);
    for (int32_t r = 0; r < radius; ++r) {
        const float fr = float(r);
        for (int32_t j = 0; j < 360; ++j) {
            const int32_t sc = int32_t(cx + fr * cos_table[j]);
            const int32_t sr = int32_t(cy + fr * sin_table[j]);
            if (sc < 0 || sr < 0 || sc >= w || sr >= h) continue;
            const uint8_t p = pixels[size_t(sr) * size_t(w) + size_t(sc)];
            if (masked && p == mask) continue;
            const int64_t dx = int64_t(x) + int32_t(cx + fr * cos_table[j + a]);
            const int64_t dy = int64_t(y) + int32_t(cy + fr * sin_table[j + a]);
            if (dx < c.x0 || dx >= c.x1 || dy < c.y0 || dy >= c.y1) continue;
            put(int32_t(dx), int32_t(dy), p);
        }
    }
}

// The image (w x h) at (x, y) scaled to zoom_w x zoom_h by the zoom
// scaling of `psprite_zoom_x`, columns within each row and rows the same
// way, written from (x, y) on in the order the scaling gives; mask-colour
// pixels are skipped when masked. The mirror flags play no part.
template <typename Put>
void zoom_sprite_walk(int32_t zoom_w, int32_t zoom_h, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* image,
                      bool masked, const SpriteClip& c, Put put) {
    if (!image || w <= 0 || h <= 0) return;
    static std::vector<int32_t> cols, rows;
    cols.resize(size_t(w));
    rows.resize(size_t(h));
    psprite_zoom_x(w, zoom_w, cols.data());
    psprite_zoom_x(h, zoom_h, rows.data());
    const uint8_t* pixels = image + 4;
    const uint8_t mask = maskcol;
    int64_t dy = y;
    for (int32_t i = 0; i < h && dy < c.y1; ++i) {
        const int64_t row_end = dy + rows[size_t(i)];
        for (int64_t ty = std::max<int64_t>(dy, c.y0); ty < row_end && ty < c.y1; ++ty) {
            int64_t dx = x;
            for (int32_t j = 0; j < w && dx < c.x1; ++j) {
                const int64_t col_end = dx + cols[size_t(j)];
                const uint8_t p = pixels[size_t(i) * size_t(w) + size_t(j)];
                if (!masked || p != mask)
                    for (int64_t tx = std::max<int64_t>(dx, c.x0); tx < col_end && tx < c.x1; ++tx)
                        put(int32_t(tx), int32_t(ty), p);
                dx = col_end;
            }
        }
        dy = row_end;
    }
}
