// Entry points of the screen, copy and update commands for translated
// programs, over the runtime's screen functions. Translated programs have
// no deferred update and no palette cycling: a command that changes what
// is shown updates the screen at once when automatic update is on, and
// UpDateEvery, Shift, ShiftUp and ShiftDown only check their arguments.
#include "compiled/entry.h"
#include "runtime/compositor.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/screen_commands.h"

using namespace compiled;

namespace {

// 35 in a text mode: the check of a graphics command that does nothing more.
int graphics_only() { return in_graphics_mode() ? kOk : kNotInGfxMode; }

// The check of ShiftUp and ShiftDown: graphics only, the range's two
// entries 0 to 256.
int shift_range_check(long first, long last) {
    if (int s = graphics_only()) return s;
    if (first < 0 || first > 256 || last < 0 || last > 256) return kOutOfRange;
    return kOk;
}

}  // namespace

extern "C" {

void s_DoubleBuffer0(void) { failed(screen_double_buffer(0, 0)); }
void s_DoubleBuffer1(long on) { failed(screen_double_buffer(1, i32(on))); }
void s_Update(void) {
    check_break();
    failed(screen_update());
}
long s_GetScreen(void) { return int_of(screen_current); }
long s_GetScreenInFront(void) { return int_of(screen_in_front); }
void s_ScreenSwap(void) { failed(screen_swap()); }
void s_CopyFrontToBack(void) { failed(screen_copy_pages(true)); }
void s_CopyBackToFront(void) { failed(screen_copy_pages(false)); }
void s_ScreenCopy(long from, long x1, long y1, long x2, long y2, long to, long x, long y) {
    failed(screen_copy(i32(from), i32(x1), i32(y1), i32(x2), i32(y2), i32(to), i32(x), i32(y), false));
}
void s_ScreenMCopy(long from, long x1, long y1, long x2, long y2, long to, long x, long y) {
    failed(screen_copy(i32(from), i32(x1), i32(y1), i32(x2), i32(y2), i32(to), i32(x), i32(y), true));
}
void s_ScreenDCopy(long from, long x1, long y1, long x2, long y2, long to, long x, long y) {
    failed(screen_dcopy(i32(from), i32(x1), i32(y1), i32(x2), i32(y2), i32(to), i32(x), i32(y)));
}
void s_ScreenDualCopy(long a, long b, long x1, long y1, long x2, long y2, long to, long x, long y) {
    failed(screen_dual_copy(i32(a), i32(b), i32(x1), i32(y1), i32(x2), i32(y2), i32(to), i32(x), i32(y)));
}
void s_WaitVbl(void) { failed(screen_wait_vbl()); }
void s_ReserveAsScreen(long bank, long width, long height) {
    failed(reserve_as_screen(i32(bank), i32(width), i32(height)));
}
void s_Screen(long bank) { failed(screen_select(i32(bank))); }
void s_SetMask(long colour) { failed(screen_set_mask(i32(colour))); }
void s_AutoUpdate(long on) { failed(screen_auto_update(i32(on))); }
void s_ScreenToFront(long bank) { failed(screen_to_front(i32(bank))); }
void s_UpDateEvery(long) { failed(graphics_only()); }
void s_ScreenOffset(long x, long y) { updated(screen_offset(i32(x), i32(y))); }
void s_ScreenHrev(long bank) { failed(screen_mirror(i32(bank), 1)); }
void s_ScreenVrev(long bank) { failed(screen_mirror(i32(bank), 2)); }
void s_ScreenRev(long bank) { failed(screen_mirror(i32(bank), 3)); }
void s_ScreenRemap(long bank, long palette) { failed(screen_remap_bank(i32(bank), i32(palette))); }
void s_Shift(long) { failed(graphics_only()); }
void s_ShiftUp(long, long first, long last) { failed(shift_range_check(first, last)); }
void s_ShiftDown(long, long first, long last) { failed(shift_range_check(first, last)); }

}  // extern "C"
