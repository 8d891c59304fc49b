// The screen commands over the screen model and the compositor: banks are
// checked (range, reserved, a whole screen within the bank's length) in the
// order of the arguments before anything changes; page copies go through
// the Mode-X latches and stay inside video memory.
#include "runtime/screen_commands.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/modex/modex.h"
#include "runtime/screens.h"

int32_t our_little_cycle = 0;
int32_t our_little_cycle_st = 0;
int32_t our_little_cycle_ed = 0;
int32_t our_little_cycle_de = 0;
int32_t cycle_counter = 0;

namespace {

// Put a rectangle in order: x1 <= x2 and y1 <= y2.
void testandrev(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

// True for a bank number a screen argument may take: 0 (the main screen) to the bank count.
bool screen_number_ok(int32_t n) { return n >= 0 && n <= mem_bank_count; }

// 25 when a screen argument above 0 names a bank that is not reserved.
int reserved_check(int32_t n) { return n > 0 && !bank_reserved(n) ? kNotReserved : kOk; }

// 56 when a screen argument above 0 names a bank that is not a whole screen.
int screen_check(int32_t n) { return n > 0 && screen_bank_check(n) != kOk ? kNotScreenBank : kOk; }

// Show a changed screen at once when automatic update is on, so that the
// pages hold the latest frame.
void update_pending() {
    if (autoupdate && screen_dirty) {
        screen_dirty = 0;
        update_count = 0;
        updatescreen();
    }
}

// The offset of Mode-X page 0 (hidden), 1 (visible) or 2 (the third).
int page_offset(int32_t page) { return page == 0 ? HiddenPageOffs : page == 1 ? VisiblePageOffs : NonVisibleOffs; }

// 12 unless a page is 0 to 2 and lies inside video memory.
int page_check(int32_t page) {
    if (page < 0 || page > 2) return kOutOfRange;
    const int64_t size = int64_t(g_winresx / 4) * g_winresy;
    return page_offset(page) + size > 65536 ? kOutOfRange : kOk;
}

// v held to 0 .. hi.
int32_t cut(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

}  // namespace

int screen_double_buffer(int32_t count, int32_t on) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    update_pending();
    if (count == 0 || on > 0) {
        if (!our_doublebuff) pages_swapped = 0;
        our_doublebuff = 1;
        return kOk;
    }
    if (our_doublebuff && pages_swapped == 1 && in_modex_mode()) x_show_page(HiddenPageOffs);
    our_doublebuff = 0;
    pages_swapped = 0;
    return kOk;
}

int screen_update() {
    if (!in_graphics_mode()) return kNotInGfxMode;
    screen_dirty = 0;
    update_count = 0;
    updatescreen();
    return kOk;
}

int screen_current(int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    *value = cur_screen;
    return kOk;
}

int screen_in_front(int32_t* value) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    *value = cur_vis_screen;
    return kOk;
}

int screen_swap() {
    if (!in_graphics_mode()) return kNotInGfxMode;
    pages_swapped = static_cast<uint8_t>(1 - pages_swapped);
    update_pending();
    if (in_modex_mode() && our_doublebuff) x_show_page(HiddenPageOffs);
    return kOk;
}

int screen_copy_pages(bool front_to_back) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    update_pending();
    // Pages exist only in the Mode-X modes.
    if (!our_doublebuff || !in_modex_mode()) return kOk;
    const int from = front_to_back ? VisiblePageOffs : HiddenPageOffs;
    const int to = front_to_back ? HiddenPageOffs : VisiblePageOffs;
    // The window may be larger than the mode (a bank's window): the pages
    // hold the mode's size only.
    auto cut = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    const int32_t x1 = cut(g_winx, g_winresx), y1 = cut(g_winy, g_winresy);
    x_cp_vid_rect(x1, y1, cut(g_winx2, g_winresx), cut(g_winy2, g_winresy), x1, y1, from, to, g_winresx, g_winresx);
    return kOk;
}

int screen_copy(int32_t source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dest, int32_t x, int32_t y,
                bool masked) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!screen_number_ok(source) || !screen_number_ok(dest)) return kOutOfRange;
    if (int s = reserved_check(source)) return s;
    if (int s = reserved_check(dest)) return s;
    testandrev(x1, y1, x2, y2);
    if (int s = screen_check(source)) return s;
    if (int s = screen_check(dest)) return s;
    ScreenBuf from, to;
    if (screen_buf(source, &from) && screen_buf(dest, &to))
        gqel_screen_copy(from, x1, y1, x2, y2, to, x, y, masked, source == dest);
    updatescreen_if_auto();
    return kOk;
}

int screen_dcopy(int32_t source_page, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dest_page, int32_t x,
                 int32_t y) {
    if (in_vesa_mode()) return kNotInSvga;
    if (!in_graphics_mode()) return kNotInGfxMode;
    testandrev(x1, y1, x2, y2);
    while ((int64_t(x2) - x1) % 4 != 0) ++x2;
    if (int s = page_check(source_page)) return s;
    if (int s = page_check(dest_page)) return s;
    x1 = cut(x1, g_winresx);
    x2 = cut(x2, g_winresx);
    y1 = cut(y1, g_winresy);
    y2 = cut(y2, g_winresy);
    // The destination stays on its page too.
    if (x < 0) {
        x1 = int32_t(std::min<int64_t>(int64_t(x1) - x, x2));
        x = 0;
    }
    if (y < 0) {
        y1 = int32_t(std::min<int64_t>(int64_t(y1) - y, y2));
        y = 0;
    }
    if (int64_t(x) + (x2 - x1) > g_winresx) x2 = int32_t(std::max<int64_t>(x1, int64_t(x1) + g_winresx - x));
    if (int64_t(y) + (y2 - y1) > g_winresy) y2 = int32_t(std::max<int64_t>(y1, int64_t(y1) + g_winresy - y));
    update_pending();
    if (x2 > x1 && y2 > y1)
        x_cp_vid_rect(x1, y1, x2, y2, x, y, page_offset(source_page), page_offset(dest_page), g_winresx, g_winresx);
    return kOk;
}

int screen_dual_copy(int32_t a, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dest, int32_t x,
                     int32_t y) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!screen_number_ok(a) || !screen_number_ok(dest) || !screen_number_ok(b)) return kOutOfRange;
    if (int s = reserved_check(a)) return s;
    if (int s = reserved_check(dest)) return s;
    if (int s = reserved_check(b)) return s;
    testandrev(x1, y1, x2, y2);
    if (int s = screen_check(b)) return s;
    if (int s = screen_check(a)) return s;
    if (int s = screen_check(dest)) return s;
    if (dest == a || dest == b) return kSourceIsDestination;
    ScreenBuf sa, sb, to;
    if (screen_buf(a, &sa) && screen_buf(b, &sb) && screen_buf(dest, &to))
        gqel_screen_dual_copy(sa, sb, x1, y1, x2, y2, to, x, y);
    updatescreen_if_auto();
    return kOk;
}

int screen_wait_vbl() {
    if (!in_graphics_mode()) return kNotInGfxMode;
    x_wait_vertical_retrace_end();
    return kOk;
}

int reserve_as_screen(int32_t bank, int32_t width, int32_t height) {
    // The header holds 16-bit sizes, and the block must be addressable.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return kOutOfRange;
    const int64_t pixels = int64_t(width) * height;
    if (pixels + 5 + 769 > INT32_MAX - 2 || !bank_exists(bank)) return kOutOfRange;
    bank_release_screen(bank);
    bank_free(bank);
    auto* block = static_cast<uint8_t*>(qcalloc(size_t(pixels) + 5 + 769, 1));
    if (!block) {
        bank_block_changed(bank);
        return kOutOfMemory;
    }
    block[0] = 23;
    store_le16(block + 1, width);
    store_le16(block + 3, height);
    std::memcpy(block + pixels + 5, our_pal, sizeof our_pal);
    bank_set_block(bank, block, int32_t(pixels + 5));
    return bank_rename(bank, "Screen");
}

int screen_select(int32_t bank) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!screen_number_ok(bank)) return kOutOfRange;
    if (bank == 0) {
        cur_screen = 0;
        cur_winresx = g_winresx;
        cur_winresy = g_winresy;
        return kOk;
    }
    if (int s = screen_bank_check(bank)) return s;
    cur_winresx = load_le16(mem_bank[bank - 1] + 1);
    cur_winresy = load_le16(mem_bank[bank - 1] + 3);
    cur_screen = bank;
    return kOk;
}

int screen_set_mask(int32_t colour) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (colour < 0 || colour > 255) return kOutOfRange;
    maskcol = static_cast<uint8_t>(colour);
    return kOk;
}

int screen_auto_update(int32_t on) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (on > 0) {
        autoupdate = 1;
        updatescreen();
    } else {
        autoupdate = 0;
    }
    return kOk;
}

int screen_to_front(int32_t bank) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!screen_number_ok(bank)) return kOutOfRange;
    if (bank != 0)
        if (int s = screen_bank_check(bank)) return s;
    cur_vis_screen = bank;
    if (autoupdate) updatescreen();
    return kOk;
}

int screen_update_every(int32_t ticks) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    update_every = ticks < 0 ? 0 : ticks;
    return kOk;
}

int screen_offset(int32_t x, int32_t y) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    screen_offx = x;
    screen_offy = y;
    mark_screen_changed();
    return kOk;
}

int screen_mirror(int32_t bank, int32_t how) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (!screen_number_ok(bank)) return kOutOfRange;
    // The main screen has no bank: it counts as one not reserved.
    if (!bank_reserved(bank)) return kNotReserved;
    if (int s = screen_bank_check(bank)) return s;
    ScreenBuf s;
    if (screen_buf(bank, &s)) screen_rev(s, how);
    return kOk;
}

int screen_remap_bank(int32_t screen, int32_t palette) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (int s = bank_check(screen)) return s;
    if (int s = bank_check(palette)) return s;
    if (int s = screen_bank_check(screen)) return s;
    // A palette is 768 bytes: 256 entries of three.
    if (mem_bsize[palette - 1] < 768) return kOutOfRange;
    ScreenBuf s;
    if (screen_buf(screen, &s)) screen_remap(s, mem_bank[palette - 1]);
    return kOk;
}

int palette_shift(int32_t on) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (on > 0) {
        if (our_little_cycle < 0) our_little_cycle = -our_little_cycle;
    } else if (our_little_cycle > 0) {
        our_little_cycle = -our_little_cycle;
    }
    return kOk;
}

int palette_cycle(int32_t direction, int32_t speed, int32_t first, int32_t last) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    // Entries 0 to 255, the range in order.
    if (first < 0 || first > 255) return kOutOfRange;
    if (last < 0 || last > 255 || last < first) return kOutOfRange;
    our_little_cycle_st = first;
    our_little_cycle_ed = last;
    our_little_cycle_de = static_cast<int32_t>(static_cast<uint32_t>(speed) * 10000u + 10000u);
    our_little_cycle = direction;
    return kOk;
}

void check_cycle_update() {
    if (our_little_cycle <= 0) return;
    cycle_counter = static_cast<int32_t>(static_cast<uint32_t>(cycle_counter) + 1u);
    if (cycle_counter > our_little_cycle_de) {
        cycle_counter = 0;
        const int32_t count = our_little_cycle_ed - our_little_cycle_st + 1;
        if (our_little_cycle_st < 0 || our_little_cycle_ed > 255 || count < 1) return;
        if (our_little_cycle == 2)
            x_part_cycleL(our_little_cycle_st, count, our_pal);
        else
            x_part_cycleR(our_little_cycle_st, count, our_pal);
        x_set_palette(our_pal);
    }
}
