// The host terminal: raw mode for key input with the terminal's key
// sequences turned into PC keys, and the escape-sequence backend that draws
// the text screen (colours, CP437 glyphs, cursor) where it changed.
#pragma once

#include <cstddef>
#include <cstdint>

// Put standard input's terminal into raw mode (restored at exit); false
// when standard input is not a terminal.
bool terminal_enter_raw();
void terminal_leave_raw();
// Whether standard input's terminal is in raw mode now.
bool terminal_is_raw();
// Read what has been typed without waiting; the number of bytes.
int terminal_read_keys(uint8_t* buf, size_t n);
// Turn terminal bytes into PC keys at the keyboard controller: arrows and
// the other cursor keys, F1-F12, Backspace, Enter, Esc; Ctrl+C is the
// host's Ctrl+Break; UTF-8 becomes CP437.
void terminal_feed_keys(const uint8_t* buf, int n);

// Draw the text screen (cols x rows cells of character and attribute) on
// the terminal: only the cells that changed since the last call.
void terminal_render(const uint8_t* cells, int cols, int rows, int cursor_x, int cursor_y, bool cursor_on);
// Forget what the terminal shows (the next render draws everything).
void terminal_invalidate();
// Leave the terminal usable: colours reset, cursor below the last row drawn.
void terminal_finish();
