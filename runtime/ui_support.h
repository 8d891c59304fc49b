// What the modal dialogs (the alert window, the file requester and the
// menus) share: the mouse pointer in the mode's units, one turn of a modal
// loop, the keys they read, single text cells written and read straight
// into the text screen, filled rectangles and text in graphics modes, and
// the one background store of 300 x 215 pixels that a graphics dialog
// saves what it covers into.
#pragma once

#include <cstdint>

// ---- Mouse pointer -------------------------------------------------------------

// The pointer position in the mode's units: graphics pixels (driver x / 2,
// driver y); text the column (driver x / 8 + 1, or / 16 + 1 in the
// 40-column mode) and the row (driver y / 8 + 1). 0 without a mouse.
int32_t pointer_x();
int32_t pointer_y();
// The mouse buttons held, 0 without a mouse.
int32_t pointer_buttons();
// 1 when the pointer, in the mode's units, lies inside the rectangle,
// edges included.
int32_t pointer_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Show or hide the text-mode pointer through the driver (with a mouse).
void pointer_show_text();
void pointer_hide_text();

// The pointer of translated programs' graphics dialogs: their own 8 x 12
// arrow at the mouse position over everything, whether or not the program
// shows its pointer and whatever image its pointer slot holds (set by the
// compiled runtime; the interpreter's dialogs show the program's pointer).
extern uint8_t dialog_own_pointer;
// The program's pointer as a dialog found it.
struct DialogPointerKeep {
    bool kept;
    uint8_t on, visible;
    int32_t image, rotate;
};
// At the start of a graphics dialog: with the own pointer, the pointer
// slot shows the built-in arrow while a mouse driver answers.
DialogPointerKeep dialog_pointer_begin();
// At its end: the program's pointer as it was.
void dialog_pointer_end(const DialogPointerKeep& keep);

// ---- Modal loops ---------------------------------------------------------------

// One turn of a modal loop: the virtual PC's idle hook, so input arrives
// and a headless run that waits in vain meets the machine's dead end. True
// when a Ctrl+Break (or the host's request to end) was taken: the dialog
// then ends as cancelled and the break is reported after it.
bool dialog_turn();

// A key waiting, 0 when none. The alert windows take, with the own
// keyboard handler, the ring's character byte (0 for keys without one);
// from the console an extended key gives its second byte.
int32_t dialog_key_char();
// The same with an extended key as 200 + its scan code (the text alert
// window and the file requester).
int32_t dialog_key_200();
// The same with a key that has no character as 256 + its scan code (the
// menus).
int32_t dialog_key_256();

// ---- Text cells ----------------------------------------------------------------

// The text screen's columns and rows in the current mode.
int32_t screen_columns();
int32_t screen_rows();
// Write one cell (1-based column and row, absolute); cells off the screen
// are skipped.
void put_text_cell(int32_t x, int32_t y, uint8_t ch, uint8_t attr);
// Write a text from (x, y) along the row in one attribute.
void put_text_row(int32_t x, int32_t y, const char* text, uint8_t attr);
// The character of a cell, 0 off the screen.
uint8_t get_text_cell_char(int32_t x, int32_t y);
// Saved cells of a rectangle cut to the screen: allocated in the
// interpreter's counter; restore puts them back and frees them.
struct SavedCells {
    int32_t x1, y1, x2, y2;
    uint8_t* cells;
};
bool save_text_cells(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SavedCells* out);
void restore_text_cells(SavedCells* saved);
// A text attribute from a colour and a background.
inline uint8_t text_attr(int32_t colour, int32_t background) {
    return static_cast<uint8_t>(((background & 7) << 4) | (colour & 15));
}
// Put the text window, cursor position and shape, background and colour
// back as the text-screen commands last set them.
void restore_text_state(int32_t cursor_x, int32_t cursor_y);

// ---- Graphics ------------------------------------------------------------------

// Fill columns x1 .. x2 - 1 of rows y1 .. y2 - 1 of the current drawing
// screen (each pixel as qelg_put_pixel writes it).
void dialog_fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
// Print a text at (x, y) in a colour with the graphics text printer,
// leaving its cursor and ink as they were.
void dialog_print_at(int32_t x, int32_t y, const char* text, int32_t colour);

// ---- Background store ------------------------------------------------------------

inline constexpr int32_t kBackStoreColumns = 300;
inline constexpr int32_t kBackStoreRows = 215;
// Pixel (column c, row r) of the saved rectangle is at c * 215 + r.
extern uint8_t dialog_back_store[kBackStoreColumns * kBackStoreRows];
// Save the current screen's pixels of columns x1 .. x2 - 1 and rows
// y1 .. y2 - 1, at most `max_cols` columns and `max_rows` rows from the
// corner (each at most the store's), stopping at the screen's edge.
void back_store_save(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t max_cols, int32_t max_rows);
// Write the same pixels back.
void back_store_restore(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t max_cols, int32_t max_rows);
