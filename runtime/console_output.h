// Console output that the interpreter's print opcode and the print
// functions of translated programs share: an item sent to the text screen,
// the graphics screen, the printer or a file channel, the tab and the line
// end of each, the graphics text printer and the number texts (fixed point
// for the interpreter, floats for translated programs).
#pragma once

#include <cstddef>
#include <cstdint>

// How the graphics text printer finishes a text. The interpreter draws the
// underline and only marks the screen changed (its engine updates later);
// translated programs draw no underline and update the screen at once.
enum class GraphicsPrintForm : uint8_t { interpreter, compiled };
// The form of the running program (the interpreter's unless a translated
// program's start-up chose its own).
extern GraphicsPrintForm g_print_form;

// Where a printed item goes: the screen (text or graphics by the mode), the
// printer, or the selected file channel (`cur_channel`).
enum class PrintDest : uint8_t { screen, printer, file };

// Room for the text of any printed number, float or fixed point.
inline constexpr size_t kNumberPrintSize = 64;

// A real scaled by 10 to the power of `decimals` (1 to 9) as text: the
// whole part, the point and exactly `decimals` digits, then trailing zeros
// cut with one digit kept after the point (5 prints as 5.0, -0.5 as -0.5).
// Decimals outside 1 to 9 give the empty text.
void fixed_to_text(int32_t value, int32_t decimals, char* buf, size_t size);
// A float as translated programs print it: "%f" with trailing zeros cut,
// one digit kept after the point (2.5 prints as 2.5, 10 as 10.0).
void float_to_text(float value, char* buf, size_t size);
// A 32-bit integer as decimal text.
void int_to_text(int32_t value, char* buf, size_t size);

// Print a text at the graphics text cursor with the style switches, moving
// to the next line at the graphics window's right edge (the rest dropped
// with TextClip on); then finish as `g_print_form` says.
void g_printstr(const char* text);
// Print one character through g_printstr.
void g_printchar(int32_t ch);
// The width the last g_printstr printed on its line since it began (0 after
// it moved to a new line); the input editor remembers it per character.
extern int32_t g_printed_width;

// Write text at the text cursor in the text colours, and start a new line
// on the standard output, on the text screen.
void console_write(const char* text, size_t len);
void console_newline();

// Print a text item to `dest`: 0; 13 ("File not Open") or 14 ("File IO
// Error") for the file channel; 71 or 72 from the printer. A null text
// prints nothing.
int print_item(PrintDest dest, const char* text);
// The tab of a Print: a tab character to the printer or a file; seven
// columns right on the text screen; seven character widths right in a
// graphics mode, to the next line when that comes within a character of
// the window's right edge.
int print_tab(PrintDest dest);
// The line end of a Print: a line feed to the printer or a file; a new line
// on the text screen; the window's left edge one line lower in a graphics
// mode.
int print_newline(PrintDest dest);
