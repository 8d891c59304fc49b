// Text of the Mode-X library: characters of a Mode-X font (one bit per
// pixel, each row written with at most three combined map masks) and of a
// colour font (glyphs as planar bitmaps), plain or clipped, and formatted
// text drawn character by character.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "runtime/modex/modex.h"
#include "runtime/modex/vram.h"

using namespace modex;

namespace {

// A little-endian 16-bit field.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The longest formatted text: 99 characters and the terminator.
constexpr size_t kFormatBuffer = 100;

// A Mode-X font: a font bank from its fourth byte, so the bank's glyph
// count lies in the two bytes before it.
struct MonoFont {
    int first, count, height, advance;
    const unsigned char* glyphs;
    int glyph_size() const { return advance == 0 ? height + 1 : height; }
    bool has(int c) const { return c >= first && c < first + count; }
    const unsigned char* glyph(int c) const { return glyphs + size_t(c - first) * size_t(glyph_size()); }
    // The advance of a glyph: the header's, or its own byte for a proportional font.
    int advance_of(int c) const { return advance ? advance : (has(c) ? glyph(c)[height] : 0); }
};

// The fields of a Mode-X font.
MonoFont mono_font(const unsigned char* font) {
    return MonoFont{le16(font), le16(font - 2), font[2], font[3], font + 4};
}

// Draw rows first_row .. end_row - 1 of a glyph, byte columns first_col ..
// last_col of the three it spans.
void draw_mono(int x, int y, int page, int colour, const unsigned char* glyph, int first_row, int end_row,
               int first_col, int last_col) {
    int64_t dest = int64_t(page) + int64_t(y) * ScrnLogicalByteWidth + (x >> 2);
    int shift = x & 3;
    for (int row = first_row; row < end_row; ++row) {
        unsigned bits = glyph[row];
        if (!bits) continue;
        unsigned v = bits << shift;
        for (int j = first_col; j <= last_col; ++j) {
            uint8_t nibble = static_cast<uint8_t>((v >> (4 * j)) & 0x0F);
            if (!nibble) continue;
            set_map_mask(nibble);
            write8(dest + int64_t(row) * ScrnLogicalByteWidth + j, static_cast<uint8_t>(colour));
        }
    }
}

// A colour font's glyph of code c (from the first code on), and its advance.
struct ColourGlyph {
    const unsigned char* bitmap;
    int advance;
};

// The glyph of code c of a colour font; false below its first code.
bool colour_glyph(const unsigned char* font, int c, ColourGlyph* out) {
    int first = font[0], advance = font[3];
    if (c < first) return false;
    const unsigned char* glyph0 = font + 4;
    size_t pixels = 4u * le16(glyph0) * le16(glyph0 + 2);
    size_t stride = 4 + pixels + (advance == 0 ? 1 : 0);
    out->bitmap = glyph0 + size_t(c - first) * stride;
    out->advance = advance ? advance : out->bitmap[4 + pixels];
    return true;
}

}  // namespace

int x_char_put(int x, int y, int page, int colour, const unsigned char* font, int c) {
    MonoFont f = mono_font(font);
    c &= 0xFF;
    if (!f.has(c)) return f.advance;
    draw_mono(x, y, page, colour, f.glyph(c), 0, f.height, 0, 2);
    return f.advance_of(c);
}

int x_char_put_clipxy(int x, int y, int page, int colour, const unsigned char* font, int c) {
    MonoFont f = mono_font(font);
    c &= 0xFF;
    int first_row = 0;
    if (y < text_YClipMin) {
        first_row = text_YClipMin - y;
        if (first_row >= f.height) return 0;
    }
    if (y > text_YClipMax) return 0;
    int end_row = std::min(f.height, text_YClipMax - y + 1);
    if (!f.has(c)) return f.advance;
    int column = x >> 2, first_col = 0, last_col = 2;
    int k = text_XClipMin - column;
    if (k > 0) {
        first_col = k;
    } else {
        int r = text_XClipMax - column;
        last_col = std::min(2, r);
    }
    if (first_col <= last_col) draw_mono(x, y, page, colour, f.glyph(c), first_row, end_row, first_col, last_col);
    return f.advance_of(c);
}

int x_color_char_put(int x, int y, int page, const unsigned char* font, int c) {
    ColourGlyph g;
    if (!colour_glyph(font, c & 0xFF, &g)) return font[3];
    x_put_PBM_masked(x, y, page, g.bitmap);
    return g.advance;
}

int x_color_char_put_clipxy(int x, int y, int page, const unsigned char* font, int c) {
    ColourGlyph g;
    if (!colour_glyph(font, c & 0xFF, &g)) return font[3];
    x_put_PBM_masked_clipxy(x, y, page, g.bitmap);
    return g.advance;
}

void x_printf(int x, int y, int page, int colour, const unsigned char* font, const char* format, ...) {
    char text[kFormatBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    for (const char* p = text; *p; ++p) x += x_char_put(x, y, page, colour, font, static_cast<unsigned char>(*p));
}

void x_printf_clipxy(int x, int y, int page, int colour, const unsigned char* font, const char* format, ...) {
    char text[kFormatBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    for (const char* p = text; *p; ++p)
        x += x_char_put_clipxy(x, y, page, colour, font, static_cast<unsigned char>(*p));
}

int x_cprintf(int x, int y, int page, const unsigned char* font, const char* format, ...) {
    char text[kFormatBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    int last = 0;
    for (const char* p = text; *p; ++p) {
        last = x_color_char_put(x, y, page, font, static_cast<unsigned char>(*p));
        x += last;
    }
    return last;
}

int x_cprintf_clipxy(int x, int y, int page, const unsigned char* font, const char* format, ...) {
    char text[kFormatBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    int last = 0;
    for (const char* p = text; *p; ++p) {
        last = x_color_char_put_clipxy(x, y, page, font, static_cast<unsigned char>(*p));
        x += last;
    }
    return last;
}

void x_set_cliptext(int left, int top, int right, int bottom) {
    text_XClipMin = left;
    text_YClipMin = top;
    text_XClipMax = right;
    text_YClipMax = bottom;
}
