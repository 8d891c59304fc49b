// The text-screen and mode commands: cursor, colours, windows, clearing,
// and rectangles of text saved into and restored from banks. Most work in
// both kinds of mode: on the text screen through the console library in
// modes 0 to 2, on the graphics cursor, window and colours in modes 3 to 11.
// Each returns 0 or the status of the first check that fails (26 for a
// text-only command in a graphics mode, 35 for a graphics-only one in a
// text mode, then each argument in order), changing nothing then.
#pragma once

#include <cstdint>

// The text screen's size: 40 or 80 columns, 25 or 50 rows.
int32_t text_columns();
int32_t text_rows();

// Mode: the mode switch.
int text_set_mode(int32_t mode);
// Cls and DCls with `count` arguments (0, 1 or 5): the colour for this one
// clear, the rectangle x1, y1 To x2, y2. DCls fills the display itself.
int text_cls(int32_t count, int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int text_dcls(int32_t count, int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Cline, DelLine, InsLine (text modes only).
int text_clear_line();
int text_delete_line();
int text_insert_line();
// GetText: the rectangle's cells into bank n as a text bank.
int text_get(int32_t bank, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// PutText: a text bank's cells back from (x, y).
int text_put(int32_t bank, int32_t x, int32_t y);
// CopyText: the rectangle copied so that its top left lands at (x, y).
int text_copy(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y);
// Locate and Cmove.
int text_locate(int32_t x, int32_t y);
int text_cmove(int32_t dx, int32_t dy);
// Cursor: 0 none, 1 the underline, 2 the block.
int text_cursor_shape(int32_t shape);
// GetPaper, GetInk.
int text_get_paper(int32_t* value);
int text_get_ink(int32_t* value);
// Paper; Ink with (count 2) or without a paper.
int text_paper(int32_t colour);
int text_ink(int32_t count, int32_t ink, int32_t paper);
// CursX, CursY.
int text_cursor_x(int32_t* value);
int text_cursor_y(int32_t* value);
// Window.
int text_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// GetChar: the character at (x, y).
int text_get_char(int32_t x, int32_t y, char* out);
// GetWinRight, GetWinBottom, GetWinLeft, GetWinTop, GetScrX, GetScrY.
int text_window_right(int32_t* value);
int text_window_bottom(int32_t* value);
int text_window_left(int32_t* value);
int text_window_top(int32_t* value);
int text_screen_x(int32_t* value);
int text_screen_y(int32_t* value);
// Center: the text centred on its line.
int text_center(const char* text);
// Cup, Cdown, Cleft, Cright: the key codes of the cursor keys.
enum class CursorKey { up, down, left, right };
int32_t text_cursor_key(CursorKey key);
// Shadow, Bold, Underline, Italic (graphics modes only).
enum class TextStyle { shadow, bold, underline, italic };
int text_style(TextStyle style, int32_t on);
// ShadowColour.
int text_shadow_colour(int32_t colour);
// Text: the text at (x, y).
int text_at(int32_t x, int32_t y, const char* text);
// GetCharLen: the text's width in pixels in the current font.
int text_char_len(const char* text, int32_t* value);
// TextClip.
int text_set_clip(int32_t on);
