// The screen commands: which screen is drawn on and which is shown, screen
// banks, rectangle copies between screens and between Mode-X pages,
// mirroring and remapping whole screens, double buffering, the automatic
// update and palette cycling. Every command but ReserveAsScreen needs a
// graphics mode (35 before anything else); each returns 0 or the status of
// the first check that fails, changing nothing then.
#pragma once

#include <cstdint>

// Palette cycling: 0 off, 1 rightwards (ShiftUp), 2 leftwards (ShiftDown),
// negative while paused; the range, the delay in ticks and the ticks counted.
extern int32_t our_little_cycle;
extern int32_t our_little_cycle_st;
extern int32_t our_little_cycle_ed;
extern int32_t our_little_cycle_de;
extern int32_t cycle_counter;

// DoubleBuffer with (count 1) or without an argument.
int screen_double_buffer(int32_t count, int32_t on);
// Update.
int screen_update();
// GetScreen, GetScreenInFront.
int screen_current(int32_t* value);
int screen_in_front(int32_t* value);
// ScreenSwap.
int screen_swap();
// CopyFrontToBack (front_to_back) and CopyBackToFront.
int screen_copy_pages(bool front_to_back);
// ScreenCopy and ScreenMCopy (masked).
int screen_copy(int32_t source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dest, int32_t x, int32_t y,
                bool masked);
// ScreenDCopy: between Mode-X pages 0 (hidden), 1 (visible) and 2 (the third).
int screen_dcopy(int32_t source_page, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dest_page, int32_t x,
                 int32_t y);
// ScreenDualCopy.
int screen_dual_copy(int32_t a, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dest, int32_t x,
                     int32_t y);
// WaitVbl.
int screen_wait_vbl();
// ReserveAsScreen: bank n becomes a zeroed screen of width x height with the
// current palette behind it (any mode).
int reserve_as_screen(int32_t bank, int32_t width, int32_t height);
// Screen: drawing goes to bank n (0 the main screen).
int screen_select(int32_t bank);
// SetMask.
int screen_set_mask(int32_t colour);
// AutoUpdate.
int screen_auto_update(int32_t on);
// ScreenToFront: bank n is shown (0 the main screen).
int screen_to_front(int32_t bank);
// UpDateEvery.
int screen_update_every(int32_t ticks);
// ScreenOffset.
int screen_offset(int32_t x, int32_t y);
// ScreenHrev (1), ScreenVrev (2), ScreenRev (3).
int screen_mirror(int32_t bank, int32_t how);
// ScreenRemap: bank `screen`'s pixels remapped from the palette in bank `palette`.
int screen_remap_bank(int32_t screen, int32_t palette);
// Shift: resume (above 0) or pause palette cycling.
int palette_shift(int32_t on);
// ShiftUp (direction 1) and ShiftDown (direction 2).
int palette_cycle(int32_t direction, int32_t speed, int32_t first, int32_t last);
// One tick of palette cycling (while it runs).
void check_cycle_update();
