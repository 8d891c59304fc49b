// The screen model of the runtime: the numbered screen modes and the switch
// between them, the main screen buffer and the display buffer, screen banks,
// which screen is drawn on and which is shown, single pixels, cleared
// rectangles, block copies between screens, whole-screen mirroring and
// colour remapping, the nearest-colour search and the Td engine's view copy.
// Everything here draws into memory; only the compositor puts frames on the
// display.
#pragma once

#include <cstdint>

#include "runtime/core/screen_select.h"
#include "runtime/modes.h"

// ---- State -----------------------------------------------------------------

// The main screen buffer (u16 width, u16 height, pixels) and the display
// buffer the compositor builds frames in (planar in Mode-X modes, a screen
// buffer in VESA modes); both of the mode's size, or null before the first
// graphics mode and after buffers that could not be made.
extern uint8_t* vdu_scr;
extern uint8_t* pvdu_scr;
// Scroll offset applied when a screen bank is shown.
extern int32_t screen_offx, screen_offy;
// Double buffering: frames go to the hidden Mode-X page.
extern uint8_t our_doublebuff;
// The hidden page has been shown an odd number of times since double
// buffering was switched on.
extern uint8_t pages_swapped;
// The graphics window on the main screen: left and top inclusive, right and
// bottom exclusive; pixel writes to the main screen are clipped to it.
extern int32_t g_winx, g_winy, g_winx2, g_winy2;
// The mask (transparent) colour of masked copies and sprites.
extern uint8_t maskcol;
// The current palette: 256 entries of red, green, blue, each 0 to 63.
extern uint8_t our_pal[768];

// The graphics text state: cursor, colours and style switches.
extern int32_t g_cursx, g_cursy;
extern int32_t g_inkcol, g_papercol, g_shadowcol;
extern uint8_t shadow_on, bold_on, under_on, italic_on, text_clip;
// The last point Plot and Draw drew (the mode switch and Cls reset it).
extern int32_t last_pixel_x, last_pixel_y;

// The text screen: window (1-based columns and rows), colours and the
// cursor shape in the console's numbering (0 none, 1 solid, 2 normal).
extern uint8_t twin_x1, twin_y1, twin_x2, twin_y2;
extern uint8_t t_ink, t_paper;
extern uint8_t curs_type;

// True in a planar VGA mode (3 to 8) and in a VESA mode (9 to 11).
inline bool in_modex_mode() { return curmode >= 3 && curmode <= 8; }
inline bool in_vesa_mode() { return curmode >= 9 && curmode <= 11; }

// ---- Screens as buffers ----------------------------------------------------

// The pixels of one screen and its size.
struct ScreenBuf {
    uint8_t* pixels;
    int32_t width, height;
};

// 0 when bank n is a screen bank: reserved, kind byte 23 and a header whose
// width x height pixels fit the bank's length; 12 for a number outside 1 to
// the bank count, 25 for a bank not reserved, 56 otherwise.
int screen_bank_check(int32_t n);
// Screen n as a buffer (0 the main screen buffer, n screen bank n): false
// when there is no such screen (no main buffer, or a bank that is not a
// whole screen).
bool screen_buf(int32_t n, ScreenBuf* out);
// The current drawing screen as a buffer, its rows `cur_winresx` wide:
// false when there is none (no main buffer, or a bank that no longer holds
// a screen of the drawing size).
bool current_screen(ScreenBuf* out);

// ---- Mode switch -------------------------------------------------------------

// Switch to mode n: 0; 12 for a number outside 0 to 11 (nothing changes);
// 34 when the Mode-X or VESA mode set fails; 3 when the buffers cannot be
// made (the mode is set then, with no buffers).
int set_screen_mode(int32_t n);
// Make the main screen buffer and the display buffer of the mode's size,
// freeing the old ones first: 0, or 1 when memory ran out (both are null then).
int make_video_buffers();
// Free both buffers.
void free_video_buffers();
// The screen state of the run-time defaults: drawing and visible screens
// the main screen, offsets, mask, window and cursors 0, ink 77, double
// buffering off, automatic update on, the mouse pointer hidden.
void reset_screen_state();

// ---- Pixels and rectangles -----------------------------------------------------

// A pixel of the current drawing screen: on the main screen only inside the
// graphics window, on a bank inside the bank.
void qelg_put_pixel(int32_t x, int32_t y, int32_t colour);
// The colour at (x, y) of the current drawing screen; 0 outside it.
int32_t qelg_get_pixel(int32_t x, int32_t y);
// Fill columns x1 .. x2 - 1 of rows y1 .. y2 - 1 of the current drawing
// screen (clamped to it, the window not applied); then update at once when
// automatic update is on.
void gqel_cls(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
// 1 when x1 <= px <= x2 and y1 <= py <= y2.
int in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
// Copy the rectangle x1 .. x2 - 1, y1 .. y2 - 1 of `source` to (dx, dy) of
// `dest`, masked (pixels of `maskcol` skipped) or not; `same` when both are
// one buffer, so that overlapping areas copy as from an untouched source.
void gqel_screen_copy(const ScreenBuf& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const ScreenBuf& dest, int32_t dx, int32_t dy, bool masked, bool same);
// Copy the rectangle of `a` to (dx, dy) of `dest`, taking `b`'s pixel at the
// same position where `a`'s is the mask colour.
void gqel_screen_dual_copy(const ScreenBuf& a, const ScreenBuf& b, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, const ScreenBuf& dest, int32_t dx, int32_t dy);
// Mirror a screen: 1 left-right, 2 top-bottom, 3 both.
void screen_rev(const ScreenBuf& screen, int32_t how);
// Replace every pixel p by the current palette's colour nearest to entry p
// of `palette` (768 bytes); a pending Ctrl+Break stops it early.
void screen_remap(const ScreenBuf& screen, const uint8_t* palette);
// The entry of the current palette nearest to (r, g, b), the lowest index
// winning ties.
int32_t find_closest(int32_t r, int32_t g, int32_t b);
// Copy a block of w x h pixels (rows of w) to (x, y) of the current drawing
// screen, cut at its right and bottom edges.
void blit_to_screen(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels);
// The mode's width and height in pixels.
int32_t get_screen_width();
int32_t get_screen_height();

// Straight into the display buffer of a VESA mode (rows of g_winresx; x2
// and y2 exclusive; positions outside the mode are skipped).
void svga_put_pixel(int32_t x, int32_t y, int32_t colour);
void svga_hline(int32_t x1, int32_t x2, int32_t y, int32_t colour);
void svga_rect_fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
