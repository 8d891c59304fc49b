// The screen model: the mode switch over the console library, the Mode-X
// library and the VESA driver; the main screen buffer and the display
// buffer; screen banks checked against their length before any pixel of
// them is touched; pixel access, rectangle fills, block copies, mirroring,
// remapping and the nearest-colour search on those buffers.
#include "runtime/screens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/conio.h"
#include "platform/dpmi.h"
#include "platform/extender.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/break_state.h"
#include "runtime/core/status.h"
#include "runtime/modex/modex.h"
#include "runtime/graphics_text.h"
#include "runtime/runtime_stubs.h"
#include "runtime/sprite_slots.h"
#include "runtime/svga.h"
#include "runtime/td/core.h"

// Keeps the main screen in memory and draws on it or on a screen bank, whichever cur_screen names.
// A mode switch sets the mode's size first, derives the window and drawing size from it, and then
// builds the main and display buffers, so that order must stay. The main buffer starts with width
// and height as 16-bit words and its pixels follow at offset 4; a screen bank has a type byte
// before them, so its pixels start at offset 5. Fills, copies and remapping reach either kind
// through a ScreenBuf, while the svga_ functions write to the display buffer alone.
uint8_t* vdu_scr = nullptr;
// In a VESA mode this has the same layout as vdu_scr; in a Mode-X mode it holds what x_BM_to_PBM
// makes of it.
uint8_t* pvdu_scr = nullptr;
int32_t screen_offx = 0, screen_offy = 0;
uint8_t our_doublebuff = 0;
uint8_t pages_swapped = 0;
// The right and bottom edges are exclusive: a full 320x200 window is 0, 0, 320, 200.
int32_t g_winx = 0, g_winy = 0, g_winx2 = 0, g_winy2 = 0;
uint8_t maskcol = 0;
// Three bytes per entry, red, green and blue, so entry i starts at 3 * i.
uint8_t our_pal[768];

int32_t g_cursx = 0, g_cursy = 0;
int32_t g_inkcol = 77, g_papercol = 0, g_shadowcol = 0;
uint8_t shadow_on = 0, bold_on = 0, under_on = 0, italic_on = 0, text_clip = 0;
int32_t last_pixel_x = 0, last_pixel_y = 0;

// Text window edges count from 1 and are inclusive, unlike the graphics window.
uint8_t twin_x1 = 1, twin_y1 = 1, twin_x2 = 80, twin_y2 = 25;
uint8_t t_ink = 7, t_paper = 0;
uint8_t curs_type = 2;

namespace {

// The pixel sizes of the planar VGA modes 3 to 8.
struct ModeSize {
    int32_t width, height;
};
// Mode n is at index n - 3; mode 5, for example, is 320x400.
constexpr ModeSize kModexSizes[6] = {{320, 200}, {320, 240}, {320, 400}, {320, 480}, {360, 240}, {360, 480}};
// The VESA mode numbers of modes 9 to 11.
constexpr int kVesaModes[3] = {0x100, 0x101, 0x103};

// A BIOS video mode set (int 10h, function 0).
void bios_set_mode(int mode) {
    DpmiRegs r{};
    // Masking to the low byte keeps AH at 0, which selects the mode set function.
    r.set_ax(static_cast<uint16_t>(mode & 0xFF));
    dpmi_simulate_real_mode_interrupt(0x10, &r);
}

// The graphics window becomes the whole mode.
void window_to_mode() {
    g_winx = 0;
    g_winy = 0;
    g_winx2 = g_winresx;
    g_winy2 = g_winresy;
}

// The mouse driver's ranges for the mode's size; x counts half pixels.
void mouse_ranges_for_mode() {
    mouse(8, 0, 2 * g_winresx);
    mouse(9, 0, g_winresy);
}

// The pixels of the current drawing screen when it is a bank that holds a
// screen of at least cur_winresx x cur_winresy pixels; null otherwise.
uint8_t* current_bank_pixels() {
    // The bank is checked again at each access, because it may have been freed or replaced since
    // screen_select stored its size. Rows are stepped by that stored size, not by the one in the
    // block's header.
    if (!bank_reserved(cur_screen)) return nullptr;
    const uint8_t* block = mem_bank[cur_screen - 1];
    if (block[0] != 23 || cur_winresx < 0 || cur_winresy < 0) return nullptr;
    // The product is taken in 64 bits, since two 16-bit sizes can overflow 32. A 320x200 screen
    // needs 5 + 64000 = 64005 bytes, the length reserve_as_screen gives its bank.
    if (5 + int64_t(cur_winresx) * cur_winresy > mem_bsize[cur_screen - 1]) return nullptr;
    return mem_bank[cur_screen - 1] + 5;
}

// v held to lo .. hi.
int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A pending Ctrl+Break that a long loop stops for (and leaves pending).
bool break_pending() {
    if (!breakon) return false;
    // The program's own keyboard handler keeps its own break flag; without that handler the
    // extender is asked.
    return keyboard_installed ? ctrl_break != 0 : extender_ctrl_break_pending();
}

}  // namespace

// ---- Screens as buffers -------------------------------------------------------------

// The current drawing screen as a buffer (its stride the drawing size).
bool current_screen(ScreenBuf* out) {
    // Unlike screen_buf, which takes a screen number and reads the size from the header, this
    // follows the current selection and its stored size. False means there is nothing to draw on,
    // and out is left alone.
    if (cur_screen == 0) {
        if (!vdu_scr) return false;
        *out = {vdu_scr + 4, g_winresx, g_winresy};
        return true;
    }
    uint8_t* px = current_bank_pixels();
    if (!px) return false;
    *out = {px, cur_winresx, cur_winresy};
    return true;
}

int screen_bank_check(int32_t n) {
    // This must pass before the block is looked up, as bank n sits at index n - 1. Screen 0 has no
    // bank, so screen_select and screen_to_front deal with it before calling here.
    if (int s = bank_check(n)) return s;
    const uint8_t* block = mem_bank[n - 1];
    return bank_holds_screen(block, mem_bsize[n - 1]) ? kOk : kNotScreenBank;
}

bool screen_buf(int32_t n, ScreenBuf* out) {
    if (n == 0) {
        if (!vdu_scr) return false;
        *out = {vdu_scr + 4, load_le16(vdu_scr), load_le16(vdu_scr + 2)};
        return true;
    }
    if (screen_bank_check(n) != kOk) return false;
    uint8_t* block = mem_bank[n - 1];
    *out = {block + 5, load_le16(block + 1), load_le16(block + 3)};
    return true;
}

// ---- Mode switch ----------------------------------------------------------------------

void free_video_buffers() {
    qfree(vdu_scr);
    // A null pointer is how the drawing functions know there is no screen, and it keeps a later
    // call from freeing the same block twice.
    vdu_scr = nullptr;
    qfree(pvdu_scr);
    pvdu_scr = nullptr;
}

int make_video_buffers() {
    free_video_buffers();
    // The size comes from the mode being set, so g_winresx and g_winresy must already hold it.
    const size_t pixels = size_t(g_winresx) * size_t(g_winresy);
    vdu_scr = static_cast<uint8_t*>(qmalloc(pixels + 8));
    pvdu_scr = static_cast<uint8_t*>(qmalloc(pixels + 8));
    if (!vdu_scr || !pvdu_scr) {
        // Either both buffers exist or neither does, so the one that was allocated is given back.
        free_video_buffers();
        return 1;
    }
    // The four bytes beyond the pixel count cover the header; for 320x200, 64004 bytes are
    // cleared.
    std::memset(vdu_scr, 0, pixels + 4);
    store_le16(vdu_scr, g_winresx);
    store_le16(vdu_scr + 2, g_winresy);
    if (in_vesa_mode())
        std::memcpy(pvdu_scr, vdu_scr, pixels + 4);
    else
        x_BM_to_PBM(vdu_scr, pvdu_scr);
    return 0;
}

int set_screen_mode(int32_t n) {
    // A number outside the modes changes nothing.
    if (n < 0 || n > 11) return kOutOfRange;
    // The display goes back to page 0 before the page state below is forgotten.
    if (in_modex_mode() && VisiblePageOffs != Page0_Offs) x_show_page(Page0_Offs);
    our_doublebuff = 0;
    pages_swapped = 0;
    g_cursx = g_cursy = 0;
    last_pixel_x = last_pixel_y = 0;
    // From one graphics mode to another through the BIOS text mode 3.
    if (n > 2 && curmode > 2) {
        x_set_text_mode();
        bios_set_mode(3);
    }
    if (n >= 9) {
        // Mode 10, for example, takes index 1, VESA mode 0x101. The size is then read from the
        // driver, not from a table.
        if (!svga_set_mode(kVesaModes[n - 9])) return kModeSwitchFailed;
        g_winresx = svga.width;
        g_winresy = svga.height;
        window_to_mode();
    } else if (n <= 2) {
        if (curmode > 2) x_set_text_mode();
        // Mode 0 is 40x25, mode 1 is 80x25 and mode 2 is 80x50.
        const int cols = n == 0 ? 40 : 80, rows = n == 2 ? 50 : 25;
        textmode(n == 0 ? C40 : n == 1 ? C80 : C4350);
        window(1, 1, cols, rows);
        textcolor(7);
        textbackground(0);
        twin_x1 = 1;
        twin_y1 = 1;
        twin_x2 = static_cast<uint8_t>(cols);
        twin_y2 = static_cast<uint8_t>(rows);
        t_ink = 7;
        t_paper = 0;
    } else {
        // The library counts its modes from 1, so modes 3 to 8 become 1 to 6, while the size table
        // below counts from 0.
        if (!x_set_mode(n - 2)) return kModeSwitchFailed;
        g_winresx = kModexSizes[n - 3].width;
        g_winresy = kModexSizes[n - 3].height;
        window_to_mode();
    }
    // The x clips are in units of four pixels: a window 320 wide ends at 319 / 4 = 79.
    if (n > 2) {
        // The Mode-X clips are inclusive: the last column and line of the mode.
        x_set_cliprect(g_winx / 4, g_winy, (g_winx2 - 1) / 4, g_winy2 - 1);
        x_set_cliptext(g_winx / 4, g_winy, (g_winx2 - 1) / 4, g_winy2 - 1);
        mouse_ranges_for_mode();
    }
    curmode = n;
    if (n <= 2) return kOk;
    Config(g_winresx, g_winresy);
    // A new graphics mode starts with the main screen both drawn on and shown, whatever bank was
    // selected before.
    cur_winresx = g_winresx;
    cur_winresy = g_winresy;
    cur_screen = 0;
    cur_vis_screen = 0;
    // On failure the mode stays switched and both buffers are null; the palette and the mouse
    // probe are then skipped.
    if (make_video_buffers()) return kOutOfMemory;
    x_set_palette(our_pal);
    // The mouse is probed until it is found once; display_run_start clears the flag, so each run
    // probes again.
    if (!mouseavail && mouse(4, 0, 0) != 0) {
        mouseavail = 1;
        mouse(7, 100, 100);
    }
    if (mouseavail) mouse_ranges_for_mode();
    return kOk;
}

void reset_screen_state() {
    cur_screen = 0;
    cur_vis_screen = 0;
    cur_winresx = g_winresx;
    cur_winresy = g_winresy;
    screen_offx = screen_offy = 0;
    maskcol = 0;
    priority_on = 0;
    // The window is left empty, so qelg_put_pixel draws nothing on the main screen until
    // window_to_mode opens it again.
    g_winx = g_winy = g_winx2 = g_winy2 = 0;
    g_cursx = g_cursy = 0;
    last_pixel_x = last_pixel_y = 0;
    g_inkcol = 77;
    g_papercol = 0;
    g_shadowcol = 0;
    g_charw = 7;
    g_charh = 10;
    our_doublebuff = 0;
    pages_swapped = 0;
    autoupdate = 1;
    mousevis = 0;
    shadow_on = bold_on = under_on = italic_on = 0;
    want_to_rot = 0;
    want_to_zoom = 0;
    want_to_zoom_x = want_to_zoom_y = 0;
}

// ---- Pixels and rectangles ---------------------------------------------------------------

void qelg_put_pixel(int32_t x, int32_t y, int32_t colour) {
    if (cur_screen == 0) {
        // The graphics window clips the main screen only; a bank is clipped to its own size below.
        if (!vdu_scr || x < g_winx || x >= g_winx2 || y < g_winy || y >= g_winy2) return;
        // The window lies in the mode; the buffer's own size bounds it too.
        if (x < 0 || y < 0 || x >= g_winresx || y >= g_winresy) return;
        // Only the low byte of the colour is kept. In a 320-wide mode, pixel (10, 2) is at 4 + 640
        // + 10 = 654.
        vdu_scr[4 + size_t(y) * size_t(g_winresx) + size_t(x)] = static_cast<uint8_t>(colour);
        return;
    }
    if (x < 0 || y < 0 || x >= cur_winresx || y >= cur_winresy) return;
    if (uint8_t* px = current_bank_pixels()) px[size_t(y) * size_t(cur_winresx) + size_t(x)] = static_cast<uint8_t>(colour);
}

int32_t qelg_get_pixel(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= cur_winresx || y >= cur_winresy) return 0;
    ScreenBuf s;
    // A point off the screen, or no screen at all, reads as colour 0, which a caller cannot tell
    // from a real pixel of 0.
    if (!current_screen(&s) || x >= s.width || y >= s.height) return 0;
    return s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
}

void gqel_cls(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    ScreenBuf s;
    if (!current_screen(&s)) return;
    // The fill is held to the screen's size, not to the graphics window. The right and bottom
    // edges are exclusive, and corners in reverse order fill nothing.
    x1 = clamp(x1, 0, s.width);
    x2 = clamp(x2, 0, s.width);
    y1 = clamp(y1, 0, s.height);
    y2 = clamp(y2, 0, s.height);
    if (x2 > x1)
        for (int32_t y = y1; y < y2; ++y)
            std::memset(s.pixels + size_t(y) * size_t(s.width) + size_t(x1), static_cast<uint8_t>(colour), size_t(x2 - x1));
    if (autoupdate) updatescreen();
}

int in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
    // All four edges count as inside, unlike the exclusive right and bottom edges of the copies
    // and fills.
    return x1 <= px && px <= x2 && y1 <= py && py <= y2 ? 1 : 0;
}

void gqel_screen_copy(const ScreenBuf& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const ScreenBuf& dest, int32_t dx, int32_t dy, bool masked, bool same) {
    if (!source.pixels || !dest.pixels) return;
    // Cutting the source at 0 does not move the destination: columns -10 to 20 sent to x = 50
    // become columns 0 to 19 at 50 to 69.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 < 0 || y2 < 0) return;
    // Both corners are at least 0 by now, so the subtraction cannot overflow.
    const int32_t w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0) return;
    // Columns beyond the source's width and rows past its height are not copied.
    const int32_t cols = std::min<int32_t>(w, source.width - x1);
    const int32_t rows = std::min<int32_t>(h, source.height - y1);
    if (cols <= 0 || rows <= 0) return;
    const uint8_t* from = source.pixels + size_t(y1) * size_t(source.width) + size_t(x1);
    size_t stride = size_t(source.width);
    uint8_t* temp = nullptr;
    bool bottom_up = false;
    // The masked loop runs left to right, so moving a block right within its own rows would read
    // pixels it had just written.
    if (same && dy == y1 && in_box(x1, y1, x2, y2, dx, dy)) {
        // Sideways within the same rows: copy from an untouched block.
        temp = static_cast<uint8_t*>(qmalloc(size_t(cols) * size_t(rows) + 4));
        // Without memory for the block, nothing is copied and the caller is not told.
        if (!temp) return;
        for (int32_t i = 0; i < rows; ++i)
            std::memcpy(temp + 4 + size_t(i) * size_t(cols), from + size_t(i) * stride, size_t(cols));
        from = temp + 4;
        stride = size_t(cols);
    } else if (same && dy > y1) {
        // Moving down, the last row must go first: with rows 0 to 9 sent to row 2, going from the
        // top would overwrite row 2 before it was read.
        bottom_up = true;
    }
    // The destination columns that lie in the destination.
    const int64_t j0 = std::max<int64_t>(0, -int64_t(dx));
    // With dx = -5, 20 columns and a destination 320 wide, j runs from 5 to 20, so 15 columns land
    // at 0 to 14. The 64-bit sums hold for extreme dx.
    const int64_t j1 = std::min<int64_t>(cols, int64_t(dest.width) - dx);
    if (j1 > j0) {
        for (int32_t k = 0; k < rows; ++k) {
            const int32_t i = bottom_up ? rows - 1 - k : k;
            const int64_t ty = int64_t(dy) + i;
            if (ty < 0 || ty >= dest.height) continue;
            const uint8_t* s = from + size_t(i) * stride + size_t(j0);
            uint8_t* d = dest.pixels + size_t(ty) * size_t(dest.width) + size_t(int64_t(dx) + j0);
            if (!masked) {
                // Source and destination rows may overlap when a screen is copied onto itself,
                // which memcpy does not allow.
                std::memmove(d, s, size_t(j1 - j0));
            } else {
                for (int64_t j = 0; j < j1 - j0; ++j)
                    if (s[j] != maskcol) d[j] = s[j];
            }
        }
    }
    qfree(temp);
}

void gqel_screen_dual_copy(const ScreenBuf& a, const ScreenBuf& b, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, const ScreenBuf& dest, int32_t dx, int32_t dy) {
    // Pixels are written as they are read, with no care for overlap; screen_dual_copy refuses a
    // destination that is also a source.
    if (!a.pixels || !b.pixels || !dest.pixels) return;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 < 0 || y2 < 0) return;
    const int32_t w = x2 - x1, h = y2 - y1;
    if (w < 1 || h < 1) return;
    for (int32_t i = 0; i < h; ++i) {
        const int32_t sy = y1 + i;
        const int64_t ty = int64_t(dy) + i;
        if (sy >= a.height || ty < 0 || ty >= dest.height) continue;
        for (int32_t j = 0; j < w; ++j) {
            const int32_t sx = x1 + j;
            const int64_t tx = int64_t(dx) + j;
            // A position outside A is skipped even where B has a pixel.
            if (sx >= a.width || tx < 0 || tx >= dest.width) continue;
            uint8_t p = a.pixels[size_t(sy) * size_t(a.width) + size_t(sx)];
            // Where B has no pixel the mask colour of A stays.
            if (p == maskcol && sx < b.width && sy < b.height) p = b.pixels[size_t(sy) * size_t(b.width) + size_t(sx)];
            dest.pixels[size_t(ty) * size_t(dest.width) + size_t(tx)] = p;
        }
    }
}

void screen_rev(const ScreenBuf& screen, int32_t how) {
    if (!screen.pixels) return;
    const size_t w = size_t(screen.width), h = size_t(screen.height);
    // Mirroring both ways (3) turns the screen by 180 degrees; a value other than 1 to 3 changes
    // nothing.
    if (how == 1 || how == 3)
        for (size_t y = 0; y < h; ++y) std::reverse(screen.pixels + y * w, screen.pixels + y * w + w);
    // Only half the rows are visited, as each swap settles two; with 5 rows, row 2 stays in place.
    if (how == 2 || how == 3)
        for (size_t j = 0; j < h / 2; ++j) std::swap_ranges(screen.pixels + j * w, screen.pixels + j * w + w, screen.pixels + (h - 1 - j) * w);
}

void screen_remap(const ScreenBuf& screen, const uint8_t* palette) {
    // The palette must hold 768 bytes; screen_remap_bank checks that before calling.
    if (!screen.pixels || !palette) return;
    // Each colour's nearest entry depends on the colour alone.
    uint8_t nearest[256];
    for (int p = 0; p < 256; ++p)
        nearest[p] = static_cast<uint8_t>(find_closest(palette[3 * p], palette[3 * p + 1], palette[3 * p + 2]));
    for (int32_t y = 0; y < screen.height; ++y) {
        vpc_poll();
        // A break leaves the rows above remapped and the rest as they were.
        if (break_pending()) return;
        uint8_t* row = screen.pixels + size_t(y) * size_t(screen.width);
        for (int32_t x = 0; x < screen.width; ++x) row[x] = nearest[row[x]];
    }
}

int32_t find_closest(int32_t r, int32_t g, int32_t b) {
    // The distance is the sum of the three component differences, at most 765 for byte values, so
    // the first entry always beats the starting 65535.
    int32_t best = 65535, found = 0;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t d = std::abs(r - our_pal[3 * i]) + std::abs(g - our_pal[3 * i + 1]) + std::abs(b - our_pal[3 * i + 2]);
        if (d == 0) return i;
        // The strict comparison gives a tie to the lowest index.
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

void blit_to_screen(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels) {
    ScreenBuf s;
    // A negative x or y draws nothing at all; only the right and bottom edges are clipped.
    if (!pixels || !current_screen(&s) || x < 0 || y < 0 || w <= 0 || h <= 0) return;
    if (x == 0 && y == 0 && w == s.width && h == s.height) {
        std::memcpy(s.pixels, pixels, size_t(w) * size_t(h));
        return;
    }
    // At x = 300 on a 320-wide screen, a picture 100 wide gives 20 pixels a row, while the source
    // still steps by 100.
    const int32_t len = std::min(w, s.width - x), rows = std::min(h, s.height - y);
    if (len <= 0 || rows <= 0) return;
    for (int32_t i = 0; i < rows; ++i)
        std::memcpy(s.pixels + size_t(y + i) * size_t(s.width) + size_t(x), pixels + size_t(i) * size_t(w), size_t(len));
}

// This is the mode's size, even while drawing goes to a bank of another size.
int32_t get_screen_width() { return g_winresx; }
int32_t get_screen_height() { return g_winresy; }

void svga_put_pixel(int32_t x, int32_t y, int32_t colour) { svga_rect_fill(x, y, x + 1, y + 1, colour); }

// The pixel at x2 is not drawn, as the fill's right edge is exclusive.
void svga_hline(int32_t x1, int32_t x2, int32_t y, int32_t colour) { svga_rect_fill(x1, y, x2, y + 1, colour); }

void svga_rect_fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    // The main screen buffer is not touched, and outside a VESA mode nothing is drawn.
    if (!pvdu_scr || !in_vesa_mode()) return;
    x1 = clamp(x1, 0, g_winresx);
    x2 = clamp(x2, 0, g_winresx);
    y1 = clamp(y1, 0, g_winresy);
    y2 = clamp(y2, 0, g_winresy);
    // A negative width would become a huge size_t in the memset below.
    if (x2 <= x1) return;
    for (int32_t y = y1; y < y2; ++y)
        std::memset(pvdu_scr + 4 + size_t(y) * size_t(g_winresx) + size_t(x1), static_cast<uint8_t>(colour), size_t(x2 - x1));
}
