// The drawing, polygon, triangle and 3D-object commands. Drawing goes to
// the current drawing screen and only marks the screen changed (Bar
// updates at once through the rectangle fill); PSet and PGet reach the
// Mode-X display page itself. The triangles and 3D objects draw into the
// main screen buffer or a screen bank clipped to the window and to the
// bank, and draw nothing on a bank that does not hold a whole screen.
#include "runtime/shape_commands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "runtime/compositor.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/drawing.h"
#include "runtime/modex/modex.h"
#include "runtime/objects3d.h"
#include "runtime/polygon.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"
#include "runtime/triangle.h"

namespace {

// 35 outside the graphics modes.
int graphics_check() { return in_graphics_mode() ? kOk : kNotInGfxMode; }

// 12 unless a colour argument is 0 to 255.
int colour_check(int32_t colour) { return colour >= 0 && colour <= 255 ? kOk : kOutOfRange; }

// Put a rectangle in order: x1 <= x2 and y1 <= y2.
void order(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

// The Mode-X page PSet and PGet reach: the hidden page with double
// buffering on, else page 0.
int pixel_page() { return our_doublebuff ? HiddenPageOffs : Page0_Offs; }

// True when (x, y) lies on the mode's screen (right and bottom exclusive).
bool on_screen(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < g_winresx && y < g_winresy; }

// The checks of the textured commands: 35, 30 for an empty store, 70 for
// an image number outside it, 79 for an image that is not 64 x 64; the
// texture's pixels in *texture.
int texture_check(int32_t image, const uint8_t** texture) {
    if (int s = graphics_check()) return s;
    if (sprite_store_empty()) return kNoSprites;
    const SpriteRecord* r = sprite_record(image);
    if (!r) return kSpriteNotDefined;
    if (r->width != kTextureSize || r->height != kTextureSize || !r->image) return kSpriteNot64;
    *texture = r->image + 4;
    return kOk;
}

// One textured triangle into the current drawing screen.
void textured(bool masked, const uint8_t* texture, const int32_t* corners, const int32_t* uv) {
    ScreenBuf screen;
    if (!triangle_target(&screen)) return;
    TriVertex v[3];
    for (int k = 0; k < 3; ++k) v[k] = {texture, corners[2 * k], corners[2 * k + 1], uv[2 * k], uv[2 * k + 1]};
    draw_triangle(masked ? maskcol : -1, v, screen.width, screen.pixels);
}

// The texture corners (row u, column v) of the 7-argument triangle: its
// corners take the texture's top left, top right and bottom right.
constexpr int32_t kTriangleCorners[6] = {0, 0, 0, 63, 63, 63};
// The texture corners of a rectangle's halves a-c-d and a-b-d, with a the
// texture's top left, b its top right, c its bottom left and d its bottom
// right, so that the texture lies as a triangle's does (screen x along its
// columns, y along its rows). Taking the triangle's corners for a-c-d and
// (0, 0), (63, 0), (63, 63) for a-b-d, as written, gives c the top right
// texel and b the bottom left one: the texture came out transposed.
constexpr int32_t kRectangleACD[6] = {0, 0, 63, 0, 63, 63};
constexpr int32_t kRectangleABD[6] = {0, 0, 0, 63, 63, 63};

}  // namespace

// ---- Points and lines --------------------------------------------------------

int gfx_pset(int32_t count, int32_t x, int32_t y, int32_t colour) {
    if (in_vesa_mode()) return kNotInSvga;
    if (int s = graphics_check()) return s;
    if (count < 3) colour = g_inkcol;
    if (int s = colour_check(colour)) return s;
    if (on_screen(x, y)) x_put_pixel(x, y, pixel_page(), colour);
    return kOk;
}

int gfx_pget(int32_t x, int32_t y, int32_t* out) {
    if (in_vesa_mode()) return kNotInSvga;
    if (int s = graphics_check()) return s;
    *out = on_screen(x, y) ? x_get_pixel(x, y, pixel_page()) : 0;
    return kOk;
}

int gfx_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (int s = graphics_check()) return s;
    order(x1, y1, x2, y2);
    qel_line(x1, y1, x2, y1, g_inkcol);
    qel_line(x2, y1, x2, y2, g_inkcol);
    qel_line(x1, y2, x2, y2, g_inkcol);
    qel_line(x1, y1, x1, y2, g_inkcol);
    mark_screen_changed();
    return kOk;
}

int gfx_bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (int s = graphics_check()) return s;
    order(x1, y1, x2, y2);
    int32_t left = 0, top = 0, right = cur_winresx, bottom = cur_winresy;
    if (cur_screen == 0) {
        left = g_winx;
        top = g_winy;
        right = g_winx2;
        bottom = g_winy2;
    }
    x1 = std::clamp(x1, left, std::max(left, right));
    x2 = std::clamp(x2, left, std::max(left, right));
    y1 = std::clamp(y1, top, std::max(top, bottom));
    y2 = std::clamp(y2, top, std::max(top, bottom));
    gqel_cls(x1, y1, x2, y2, g_inkcol);
    return kOk;
}

int gfx_get_pixel(int32_t x, int32_t y, int32_t* out) {
    if (int s = graphics_check()) return s;
    *out = qelg_get_pixel(x, y);
    return kOk;
}

int gfx_pixel(int32_t count, int32_t x, int32_t y, int32_t colour) {
    if (int s = graphics_check()) return s;
    if (count < 3) colour = g_inkcol;
    if (int s = colour_check(colour)) return s;
    last_pixel_x = x;
    last_pixel_y = y;
    qelg_put_pixel(x, y, colour);
    mark_screen_changed();
    return kOk;
}

int gfx_fill(int32_t x, int32_t y) {
    if (int s = graphics_check()) return s;
    const int failed = do_fill(x, y, g_inkcol);
    mark_screen_changed();
    return failed ? kOutOfMemory : kOk;
}

int gfx_circle(int32_t x, int32_t y, int32_t radius) {
    if (int s = graphics_check()) return s;
    qelg_ellipse(x, y, radius, radius, g_inkcol);
    mark_screen_changed();
    return kOk;
}

int gfx_ellipse(int32_t x, int32_t y, int32_t rx, int32_t ry) {
    if (int s = graphics_check()) return s;
    qelg_ellipse(x, y, rx, ry, g_inkcol);
    mark_screen_changed();
    return kOk;
}

int gfx_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (int s = graphics_check()) return s;
    qel_line(x1, y1, x2, y2, g_inkcol);
    last_pixel_x = x2;
    last_pixel_y = y2;
    mark_screen_changed();
    return kOk;
}

int gfx_plot(int32_t x, int32_t y) {
    if (int s = graphics_check()) return s;
    last_pixel_x = x;
    last_pixel_y = y;
    return kOk;
}

int gfx_draw(int32_t dx, int32_t dy) {
    if (int s = graphics_check()) return s;
    // Positions wrap at 32 bits as every integer sum of the language does.
    const int32_t x = int32_t(uint32_t(last_pixel_x) + uint32_t(dx));
    const int32_t y = int32_t(uint32_t(last_pixel_y) + uint32_t(dy));
    qel_line(last_pixel_x, last_pixel_y, x, y, g_inkcol);
    last_pixel_x = x;
    last_pixel_y = y;
    mark_screen_changed();
    return kOk;
}

int gfx_zoom(int32_t count, const int32_t* args) {
    if (int s = graphics_check()) return s;
    const bool banks = count >= 10;
    int32_t source = cur_screen, dest = cur_screen;
    const int32_t* from = args;
    const int32_t* to = args + 4;
    if (banks) {
        source = args[0];
        dest = args[5];
        from = args + 1;
        to = args + 6;
    }
    int32_t sx1 = from[0], sy1 = from[1], sx2 = from[2], sy2 = from[3];
    int32_t dx1 = to[0], dy1 = to[1], dx2 = to[2], dy2 = to[3];
    order(sx1, sy1, sx2, sy2);
    order(dx1, dy1, dx2, dy2);
    if (banks) {
        // Each screen number is checked against the bank table before the
        // table is read: 12 outside it, 25 not reserved, 56 not a whole screen.
        for (int32_t n : {source, dest}) {
            if (n == 0) continue;
            if (n < 0 || n > mem_bank_count) return kOutOfRange;
            if (!bank_reserved(n)) return kNotReserved;
            if (screen_bank_check(n) != kOk) return kNotScreenBank;
        }
    }
    const auto extent = [](int32_t a, int32_t b) { return int32_t(uint32_t(b) - uint32_t(a)); };
    qelg_zoom(source, dest, sx1, sy1, extent(sx1, sx2), extent(sy1, sy2), dx1, dy1, extent(dx1, dx2),
              extent(dy1, dy2));
    mark_screen_changed();
    return kOk;
}

// ---- The collected polygon ---------------------------------------------------

int gfx_polygon_fill() {
    if (int s = graphics_check()) return s;
    if (!top_poly) return kOk;
    poly_fill_fan(g_inkcol);
    mark_screen_changed();
    return kOk;
}

int gfx_polygon_outline() {
    if (int s = graphics_check()) return s;
    if (!top_poly) return kOk;
    poly_outline(g_inkcol);
    mark_screen_changed();
    return kOk;
}

// ---- Textured triangles and rectangles -----------------------------------------

int gfx_triangle(bool masked, const int32_t* uv, const int32_t* corners, int32_t image) {
    const uint8_t* texture = nullptr;
    if (int s = texture_check(image, &texture)) return s;
    textured(masked, texture, corners, uv ? uv : kTriangleCorners);
    mark_screen_changed();
    return kOk;
}

int gfx_rectangle(bool masked, const int32_t* corners, int32_t image) {
    const uint8_t* texture = nullptr;
    if (int s = texture_check(image, &texture)) return s;
    const int32_t acd[6] = {corners[0], corners[1], corners[4], corners[5], corners[6], corners[7]};
    const int32_t abd[6] = {corners[0], corners[1], corners[2], corners[3], corners[6], corners[7]};
    textured(masked, texture, acd, kRectangleACD);
    textured(masked, texture, abd, kRectangleABD);
    mark_screen_changed();
    return kOk;
}

// ---- 3D objects --------------------------------------------------------------------

int gfx_load_3d_object(const char* file, const char* name) {
    if (std::char_traits<char>::length(name) > size_t(kObject3dNameMax)) return kIdNameTooLong;
    switch (load_3d_object(file, name)) {
        case -1: return kFileNotFound;
        case -2: return kOutOfMemory;
        default: return kOk;
    }
}

int gfx_draw_3d_object(int32_t x, int32_t y, int32_t zoom, float ax, float ay, float az, const char* name) {
    if (int s = graphics_check()) return s;
    const int result = draw_3d_object(x, y, zoom, ax, ay, az, name, 0);
    mark_screen_changed();
    switch (result) {
        case -1: return kObjectNotFound3d;
        case -2: return kNoSprites;
        case -3: return kSpriteNotDefined;
        case -4: return kSpriteNot64;
        case -5: return kOutOfMemory;
        default: return kOk;
    }
}

int gfx_set_3d_object_point(const char* name, int32_t point, int32_t x, int32_t y, int32_t z) {
    if (set_3d_object_point(name, point, x, y, z)) return kObjectNotFound3d;
    if (in_graphics_mode()) mark_screen_changed();
    return kOk;
}

int gfx_erase_3d_object(const char* name) {
    if (name)
        erase_3d_object(name);
    else
        free_3d_objects();
    return kOk;
}
