// The glyph code of the graphics text: the current font (the built-in font
// or a font bank chosen by SetFont), one glyph drawn at a position into the
// current drawing screen or straight into the display buffer, and the pixel
// width of a string. The console printer builds bold, shadow and underlined
// text from the glyph call.
#pragma once

#include <cstdint>

// Font metrics of the graphics printer: the character width (7) that line
// wrapping and tabs use, and the line height (10 for the built-in font,
// the glyph height of a font chosen by SetFont).
extern int32_t g_charw, g_charh;

// The run state of the graphics text: which font is current. A font bank is
// held by its number, not by a pointer into its block, so that Erase,
// Reserve or Bload of the bank never leaves the printer reading freed
// memory; its bytes are checked again before every use.
struct GraphicsTextState {
    int32_t font_bank;  // 0 the built-in font, n font bank n
};
extern GraphicsTextState graphics_text;

// The built-in font current again (the line height is not touched).
void reset_graphics_text();

// The current font's bytes (a font bank's layout): the built-in font, or the
// chosen bank's block while it still holds a font whose glyphs fit in its
// length; null when it no longer does (its characters then have no glyphs).
const uint8_t* the_infont();

// Draw character `ch` (taken as 0 to 255) of `font` with its top-left corner
// at (x, y) in `colour`: into the current drawing screen through
// qelg_put_pixel, or with `to_display` straight into the display buffer of a
// VESA mode. Returns the glyph's width, 0 when the font has no glyph for it
// (or there is no font). With italics on, the upper rows are drawn one pixel
// to the right.
int32_t qelg_print_char(int to_display, int32_t x, int32_t y, int32_t colour, const uint8_t* font, int32_t ch);
// The pixel width of a text in the current font: the widths of its
// characters that have glyphs; 0 without a current font.
int32_t getlenofgstr(const char* text);
// Print a text with the built-in font straight into the display buffer at
// the graphics text cursor, advancing g_cursx by each width drawn.
void svga_print_string(int32_t colour, const char* text);

// SetFont: bank 0 chooses the built-in font and keeps the line height;
// another bank must be a reserved font bank whose glyphs fit in its length
// (12, 25, 37), and its glyph height becomes the line height. 35 in a text
// mode before anything else.
int set_font(int32_t bank);
