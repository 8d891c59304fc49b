// The alert window: a one-line message in a raised box with an OK button,
// or OK and CANCEL, waiting for a click or a key. Graphics modes draw it
// into the current screen with 3D borders (`win`), text modes as a
// double-line box of characters with a drop shadow (`twin`); both restore
// what they covered and return 1 for OK, 0 for CANCEL.
#pragma once

#include <cstdint>

// The longest message that fits the box in the current mode: in graphics
// the box with its shadow stays within the 300 columns of the background
// store (46 characters); in text the box and its shadow stay on the screen
// (the columns less 4).
int32_t win_fit_length(int32_t length);

// The alert window of graphics modes at (x, y); 1 OK, 0 CANCEL.
int32_t win(int32_t x, int32_t y, int32_t two, const char* text);
// The alert window of text modes at column x, row y (from 1); 1 or 0.
int32_t twin(int32_t x, int32_t y, int32_t two, const char* text);

// A 3D frame: top and left edges in `tl`, right and bottom in `br`; y cut
// to the screen's height.
void win_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tl, int32_t br);
// The OK (20 x 10) and CANCEL (43 x 10) buttons of the graphics window.
void win_button_ok(int32_t pressed, int32_t x, int32_t y, int32_t face, int32_t high, int32_t shadow, int32_t text);
void win_button_cancel(int32_t pressed, int32_t x, int32_t y, int32_t face, int32_t high, int32_t shadow,
                       int32_t text);
// Save and restore the pixels of columns x1 .. x2 - 1, rows y1 .. y2 - 1
// (at most 300 columns and 200 rows) in the shared background store.
void win_save_back(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void win_restore_back(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A text-mode button "  OKAY  " or " CANCEL " at (x, y) with its shadow.
void draw_button(int32_t x, int32_t y, int32_t cancel, int32_t pressed);
// The drop shadow right of and below a text box: those cells keep their
// characters in colour 8 on 0.
void f_req_draw_shadow(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The character of a text cell, 0 off the screen.
uint8_t f_req_gettextchar(int32_t x, int32_t y);
