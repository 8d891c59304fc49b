// The compositor and the active sprites: each frame is rebuilt from the
// visible screen into the display buffer (planar in Mode-X modes, linear in
// VESA modes), the slots are drawn into it straight in that layout, the
// pointer last, and the frame goes to a Mode-X page or into VESA memory.
#include "runtime/compositor.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/modex/modex.h"
#include "runtime/runtime_stubs.h"
#include "runtime/screens.h"
#include "runtime/sprite_draw.h"
#include "runtime/sprite_store.h"
#include "runtime/svga.h"

int32_t sprite_slot_total = 0;
int32_t* sprite_xpos = nullptr;
int32_t* sprite_ypos = nullptr;
int32_t* sprite_imageno = nullptr;
uint8_t* sprite_on = nullptr;
int32_t* sprite_rotate = nullptr;
int32_t* sprite_zoom_x = nullptr;
int32_t* sprite_zoom_y = nullptr;
uint8_t* sprite_drawen = nullptr;
uint8_t priority_on = 0;

uint8_t autoupdate = 1;
uint8_t screen_dirty = 0;
int32_t update_count = 0;
int32_t update_every = 2500;
uint8_t update_out_mem = 0;

// 15 outline, 207 fill, 0 clear.
const uint8_t inmouse[4 + 8 * 12] = {
    8,  0,   12,  0,                           //
    15, 15,  0,   0,   0,   0,   0,   0,       //
    15, 207, 15,  0,   0,   0,   0,   0,       //
    15, 207, 207, 15,  0,   0,   0,   0,       //
    15, 207, 207, 207, 15,  0,   0,   0,       //
    15, 207, 207, 207, 207, 15,  0,   0,       //
    15, 207, 207, 207, 207, 207, 15,  0,       //
    15, 207, 207, 15,  15,  15,  15,  15,      //
    15, 207, 15,  207, 207, 207, 15,  15,      //
    15, 207, 15,  207, 207, 207, 15,  0,       //
    15, 15,  0,   15,  207, 207, 207, 15,      //
    0,  0,   0,   0,   15,  207, 207, 15,      //
    0,  0,   0,   0,   0,   15,  15,  0,       //
};

namespace {

// The display buffer's byte of pixel (x, y), the position inside the mode.
inline uint8_t* display_byte(int32_t x, int32_t y) {
    if (in_vesa_mode()) return pvdu_scr + 4 + size_t(y) * size_t(g_winresx) + size_t(x);
    const size_t plane = size_t(g_winresx) * size_t(g_winresy) / 4;
    return pvdu_scr + 4 + size_t(y) * size_t(g_winresx / 4) + size_t(x >> 2) + size_t(x & 3) * plane;
}

// True when the display buffer is there to draw in.
bool display_ready() { return pvdu_scr && vdu_scr && curmode >= 3; }

// The base picture: a screen buffer of the mode's size into the display buffer.
void base_from(const uint8_t* screen) {
    if (in_vesa_mode())
        std::memcpy(pvdu_scr, screen, size_t(g_winresx) * size_t(g_winresy) + 4);
    else
        x_BM_to_PBM(screen, pvdu_scr);
}

// The base picture from the visible screen; false when the frame must not be put.
bool build_base() {
    if (cur_vis_screen == 0) {
        base_from(vdu_scr);
        return true;
    }
    ScreenBuf bank;
    if (!screen_buf(cur_vis_screen, &bank)) return false;
    if (screen_offx == 0 && screen_offy == 0 && bank.width == g_winresx && bank.height == g_winresy) {
        base_from(bank.pixels - 4);
        return true;
    }
    const size_t w = size_t(g_winresx), h = size_t(g_winresy);
    auto* temp = static_cast<uint8_t*>(qmalloc(w * h + 8));
    if (!temp) {
        update_out_mem = 1;
        return false;
    }
    store_le16(temp, g_winresx);
    store_le16(temp + 2, g_winresy);
    uint8_t* out = temp + 4;
    std::memset(out, 0, w * h);
    // Screen pixel (x, y) is bank pixel (x + offx, y + offy) where that lies in the bank.
    const int64_t sx0 = std::max<int64_t>(0, -int64_t(screen_offx));
    const int64_t sx1 = std::min<int64_t>(int64_t(w), int64_t(bank.width) - screen_offx);
    if (sx1 > sx0)
        for (size_t y = 0; y < h; ++y) {
            const int64_t by = int64_t(y) + screen_offy;
            if (by < 0 || by >= bank.height) continue;
            std::memcpy(out + y * w + size_t(sx0), bank.pixels + size_t(by) * size_t(bank.width) + size_t(sx0 + screen_offx),
                        size_t(sx1 - sx0));
        }
    base_from(temp);
    qfree(temp);
    return true;
}

// Draw an image by the slot's rotation code.
void draw_coded(int32_t slot, const uint8_t* image, int32_t w, int32_t h, int32_t flags) {
    const int32_t code = sprite_rotate[slot];
    const int32_t x = sprite_xpos[slot], y = sprite_ypos[slot];
    if (code == kZoomCode)
        qel_pzoomdrawsprite(sprite_zoom_x[slot], sprite_zoom_y[slot], x, y, w, h, flags, image);
    else if (code != 0)
        qel_protatedrawsprite(code, x, y, w, h, flags, image);
    else
        qel_pdrawsprite(x, y, w, h, flags, image);
}

// Draw one slot: nothing when it is off, the store is empty or the image
// is missing or empty.
void draw_slot(int32_t slot) {
    if (!sprite_on[slot] || sprite_store_empty()) return;
    int32_t flags = 0;
    const SpriteRecord* rec = sprite_record(split_image_number(sprite_imageno[slot], &flags));
    if (!rec || !rec->image || rec->width <= 0 || rec->height <= 0) return;
    draw_coded(slot, rec->image, rec->width, rec->height, flags);
}

// The pointer, drawn last: the arrow for image number -1, else its image.
void draw_pointer() {
    if (sprite_imageno[0] == -1)
        draw_coded(0, inmouse, 8, 12, 0);
    else
        draw_slot(0);
}

// The slots in y order: the lowest y first, equal y by slot number, y at
// the bound or beyond never.
void draw_in_y_order(int32_t first) {
    static std::vector<int32_t> order;
    order.clear();
    for (int32_t s = first; s < sprite_slot_total; ++s) {
        sprite_drawen[s] = 0;
        if (sprite_ypos[s] < kPriorityBound) order.push_back(s);
    }
    std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) { return sprite_ypos[a] < sprite_ypos[b]; });
    for (int32_t s : order) {
        sprite_drawen[s] = 1;
        draw_slot(s);
    }
}

// The pixel of an image at row i, column j as seen through mirror flags.
inline uint8_t image_pixel(const uint8_t* pixels, int32_t w, int32_t h, int32_t flags, int32_t i, int32_t j) {
    const int32_t r = (flags & 2) ? h - 1 - i : i;
    const int32_t c = (flags & 1) ? w - 1 - j : j;
    return pixels[4 + size_t(r) * size_t(w) + size_t(c)];
}

// An image, its size and its mirror flags, for the collision test.
struct Shape {
    const uint8_t* pixels;
    int32_t w, h, flags;
};

// Slot s's image for the collision test; false when it has none.
bool slot_shape(int32_t s, Shape* out) {
    if (sprite_imageno[s] == -1) {
        *out = {inmouse, 8, 12, 0};
        return true;
    }
    int32_t flags = 0;
    const int32_t n = split_image_number(sprite_imageno[s], &flags);
    const SpriteRecord* rec = sprite_record(n);
    if (!rec || !rec->image || rec->width <= 0 || rec->height <= 0) return false;
    *out = {rec->image, rec->width, rec->height, flags};
    return true;
}

// True when the images of slots a and b overlap with two opaque pixels;
// only when a corner of a's box lies in b's box.
bool shapes_touch(int32_t a, const Shape& sa, int32_t b, const Shape& sb) {
    const int64_t ax = sprite_xpos[a], ay = sprite_ypos[a], bx = sprite_xpos[b], by = sprite_ypos[b];
    const int64_t ax2 = ax + sa.w - 1, ay2 = ay + sa.h - 1, bx2 = bx + sb.w - 1, by2 = by + sb.h - 1;
    auto in_b = [&](int64_t x, int64_t y) { return bx <= x && x <= bx2 && by <= y && y <= by2; };
    if (!in_b(ax, ay) && !in_b(ax2, ay) && !in_b(ax2, ay2) && !in_b(ax, ay2)) return false;
    const int64_t x0 = std::max(ax, bx), x1 = std::min(ax2, bx2), y0 = std::max(ay, by), y1 = std::min(ay2, by2);
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const uint8_t pa = image_pixel(sa.pixels, sa.w, sa.h, sa.flags, int32_t(y - ay), int32_t(x - ax));
            if (pa == maskcol) continue;
            const uint8_t pb = image_pixel(sb.pixels, sb.w, sb.h, sb.flags, int32_t(y - by), int32_t(x - bx));
            if (pb != maskcol) return true;
        }
    return false;
}

}  // namespace

// ---- Sprite slots ------------------------------------------------------------------

int alloc_sprite_slots(int32_t total) {
    free_sprite_slots();
    if (total < 0) total = 0;
    const size_t n = size_t(total) + 1;
    sprite_xpos = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    sprite_ypos = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    sprite_imageno = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    sprite_on = static_cast<uint8_t*>(qcalloc(n, 1));
    sprite_rotate = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    sprite_zoom_x = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    sprite_zoom_y = static_cast<int32_t*>(qcalloc(n, sizeof(int32_t)));
    sprite_drawen = static_cast<uint8_t*>(qcalloc(n, 1));
    if (!sprite_xpos || !sprite_ypos || !sprite_imageno || !sprite_on || !sprite_rotate || !sprite_zoom_x ||
        !sprite_zoom_y || !sprite_drawen) {
        free_sprite_slots();
        return 1;
    }
    sprite_slot_total = total;
    sprite_imageno[0] = -1;
    return 0;
}

void free_sprite_slots() {
    for (void* p : {static_cast<void*>(sprite_xpos), static_cast<void*>(sprite_ypos), static_cast<void*>(sprite_imageno),
                    static_cast<void*>(sprite_on), static_cast<void*>(sprite_rotate), static_cast<void*>(sprite_zoom_x),
                    static_cast<void*>(sprite_zoom_y), static_cast<void*>(sprite_drawen)})
        qfree(p);
    sprite_xpos = sprite_ypos = sprite_imageno = sprite_rotate = sprite_zoom_x = sprite_zoom_y = nullptr;
    sprite_on = sprite_drawen = nullptr;
    sprite_slot_total = 0;
}

// ---- Frames ----------------------------------------------------------------------------

void updatescreen() {
    // Without buffers (a text mode, or buffers that could not be made) there is no frame.
    if (!display_ready()) return;
    if (!build_base()) return;
    if (sprite_on) {
        const bool pointer_shown = mouseavail && mousevis == 1;
        if (pointer_shown) {
            // The position in pixels: the driver's x, which counts half
            // pixels in graphics modes, comes halved.
            int32_t mx = 0, my = 0;
            read_mouse_position(&mx, &my);
            sprite_xpos[0] = mx;
            sprite_ypos[0] = my;
        }
        const bool pointer_active = pointer_shown && sprite_on[0] == 1;
        if (!priority_on) {
            for (int32_t s = pointer_active ? 1 : 0; s < sprite_slot_total; ++s) draw_slot(s);
        } else {
            draw_in_y_order(pointer_shown ? 1 : 0);
        }
        if (pointer_active) draw_pointer();
    }
    if (in_vesa_mode())
        svga_flush(pvdu_scr + 4);
    else
        x_put_PBM(0, 0, our_doublebuff ? HiddenPageOffs : Page0_Offs, pvdu_scr);
}

void check_auto_update() {
    if (!screen_dirty) return;
    if (++update_count > update_every) {
        screen_dirty = 0;
        update_count = 0;
        updatescreen();
    }
}

void mark_screen_changed() {
    if (autoupdate) screen_dirty = 1;
}

void updatescreen_if_auto() {
    if (curmode >= 3 && autoupdate) updatescreen();
}

// ---- Sprite drawing ------------------------------------------------------------------------

SpriteClip display_clip() {
    auto cut = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    return {cut(g_winx, g_winresx), cut(g_winy, g_winresy), cut(g_winx2, g_winresx), cut(g_winy2, g_winresy)};
}

void qel_p_pixel(int32_t x, int32_t y, int32_t colour) {
    if (!display_ready()) return;
    const SpriteClip c = display_clip();
    if (x < c.x0 || x >= c.x1 || y < c.y0 || y >= c.y1) return;
    *display_byte(x, y) = static_cast<uint8_t>(colour);
}

void qel_pdrawsprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mirror, const uint8_t* pixels) {
    if (!display_ready() || !pixels || w <= 0 || h <= 0) return;
    const SpriteClip c = display_clip();
    const int64_t i0 = std::max<int64_t>(0, int64_t(c.y0) - y), i1 = std::min<int64_t>(h, int64_t(c.y1) - y);
    const int64_t j0 = std::max<int64_t>(0, int64_t(c.x0) - x), j1 = std::min<int64_t>(w, int64_t(c.x1) - x);
    for (int64_t i = i0; i < i1; ++i)
        for (int64_t j = j0; j < j1; ++j) {
            const uint8_t p = image_pixel(pixels, w, h, mirror, int32_t(i), int32_t(j));
            if (p != maskcol) *display_byte(int32_t(x + j), int32_t(y + i)) = p;
        }
}

void qel_protatedrawsprite(int32_t code, int32_t x, int32_t y, int32_t w, int32_t h, int32_t, const uint8_t* pixels) {
    if (!display_ready()) return;
    const SpriteClip c = display_clip();
    rotate_sprite_walk(code, x, y, w, h, pixels, true, c,
                       [](int32_t tx, int32_t ty, uint8_t p) { *display_byte(tx, ty) = p; });
}

int64_t psprite_zoom_x(int32_t src, int32_t dst, int32_t* counts) {
    if (src <= 0) return 0;
    int64_t total = 0;
    if (dst >= src) {
        // Every column per + 1 times, and one more after every step columns.
        const int64_t extra = int64_t(dst) - src;
        const int64_t per = extra / src;
        const int64_t rest = extra - int64_t(src) * per;
        const int64_t step = rest ? src / rest : 0;
        int64_t counter = 0;
        for (int32_t j = 0; j < src; ++j) {
            int64_t n = 1 + per;
            ++counter;
            if (step != 0 && counter > step) {
                ++n;
                counter = 0;
            }
            counts[j] = int32_t(n);
            total += n;
        }
        return total;
    }
    // Reducing: a column is kept while the counter stays below the ratio.
    const float ratio = float(src) / float(int64_t(src) - dst);
    int32_t counter = 0;
    for (int32_t j = 0; j < src; ++j) {
        ++counter;
        if (ratio > float(counter)) {
            counts[j] = 1;
            ++total;
        } else {
            counts[j] = 0;
            counter = 0;
        }
    }
    return total;
}

void qel_pzoomdrawsprite(int32_t zoom_w, int32_t zoom_h, int32_t x, int32_t y, int32_t w, int32_t h, int32_t,
                         const uint8_t* pixels) {
    if (!display_ready()) return;
    const SpriteClip c = display_clip();
    zoom_sprite_walk(zoom_w, zoom_h, x, y, w, h, pixels, true, c,
                     [](int32_t tx, int32_t ty, uint8_t p) { *display_byte(tx, ty) = p; });
}

// ---- Collision -----------------------------------------------------------------------------

int32_t check_sprite_col(int32_t slot, int32_t other) {
    if (!sprite_on || slot < 0 || slot > sprite_slot_total || sprite_store_empty()) return -1;
    Shape a;
    if (!slot_shape(slot, &a)) return -1;
    int32_t from = 0, to = sprite_slot_total;
    if (other != -1) {
        if (other < 0 || other > sprite_slot_total) return -1;
        from = to = other;
    }
    for (int32_t s = from; s <= to; ++s) {
        if (s == slot || sprite_on[s] != 1) continue;
        Shape b;
        if (!slot_shape(s, &b)) continue;
        if (shapes_touch(slot, a, s, b)) return s;
    }
    return -1;
}
