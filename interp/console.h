// Console output shared by the engine, the command bodies and the compiled
// runtime: the fixed-point number text, the graphics-mode text printer, the
// printer output and the mouse-moved test.
#pragma once

#include <cstddef>
#include <cstdint>

// The text of a real scaled by the fixed scale, with the current number of
// decimals and trailing zeros cut (5 prints as 5.0, -0.5 as -0.5).
void fixed_to_text(int32_t value, char* buf, size_t size);
// Print a text at the graphics text cursor in the ink and style switches.
void g_printstr(const char* text);
// Print one character at the graphics text cursor.
void g_printchar(int32_t ch);
// Send a text to the printer; 0, 71 ("Printer Out of Paper") or 72 ("Printer Error").
int s_lprint_s(const char* text);
// 1 when the mouse moved since the last test (the screen is then marked changed), else 0.
int32_t s_MouseMoved();
// Write text at the text cursor, and start a new line, on the text screen.
void console_write(const char* text, size_t len);
void console_newline();
