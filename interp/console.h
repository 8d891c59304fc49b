// Console output shared by the engine, the command bodies and the compiled
// runtime: the fixed-point number text and the graphics-mode text printer.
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
// Write text at the text cursor, and start a new line, on the text screen.
void console_write(const char* text, size_t len);
void console_newline();
