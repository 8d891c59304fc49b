// The graphics text's glyphs: the current font held by bank number and
// checked at each use, the glyph drawer for the drawing screen and for the
// VESA display buffer, the string width and SetFont.
#include "runtime/graphics_text.h"

#include "runtime/builtin_data.h"
#include "runtime/core/banks.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/screens.h"

int32_t g_charw = 7, g_charh = 10;
GraphicsTextState graphics_text{0};

namespace {

// The font header: glyph count, first code, height and fixed width.
struct FontHeader {
    int32_t count, first, height, fixed;
};

// The header fields of a font's bytes.
FontHeader header_of(const uint8_t* font) {
    return {load_le16(font + 1), load_le16(font + 3), font[5], font[6]};
}

// The glyph of character `ch` in `font` (its first row byte) and its width;
// null when the font has none for it.
const uint8_t* find_glyph(const uint8_t* font, int32_t ch, int32_t* width) {
    if (!font) return nullptr;
    const FontHeader h = header_of(font);
    const int32_t c = ch & 0xFF;
    if (c < h.first || c >= h.first + h.count) return nullptr;
    const int32_t g = c - h.first;
    const uint8_t* glyph = font + 7 + int64_t(g) * (h.fixed ? h.height : h.height + 1);
    *width = h.fixed ? h.fixed : glyph[h.height];
    return glyph;
}

}  // namespace

void reset_graphics_text() { graphics_text.font_bank = 0; }

const uint8_t* the_infont() {
    const int32_t n = graphics_text.font_bank;
    if (n == 0) return infont;
    if (!bank_reserved(n)) return nullptr;
    const uint8_t* block = mem_bank[n - 1];
    const int32_t length = mem_bsize[n - 1];
    if (length < 1 || block[0] != 'i' || !font_fits(block, length)) return nullptr;
    return block;
}

int32_t qelg_print_char(int to_display, int32_t x, int32_t y, int32_t colour, const uint8_t* font, int32_t ch) {
    int32_t width = 0;
    const uint8_t* glyph = find_glyph(font, ch, &width);
    if (!glyph) return 0;
    const int32_t height = font[5];
    // The display buffer has the mode's size; a drawing screen its own.
    const int64_t right = to_display ? g_winresx : cur_winresx;
    const int64_t bottom = to_display ? g_winresy : cur_winresy;
    const int32_t columns = width < 8 ? width : 8;
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t bits = glyph[i];
        if (!bits) continue;
        const int64_t py = int64_t(y) + i;
        if (py < 0 || py >= bottom) continue;
        const int32_t shift = italic_on && i < height / 2 - 1 ? 1 : 0;
        for (int32_t j = 0; j < columns; ++j) {
            if (!(bits & (1u << j))) continue;
            const int64_t px = int64_t(x) + j;
            if (px + shift >= right || px < 0) continue;
            if (to_display)
                svga_put_pixel(int32_t(px), int32_t(py), colour);
            else
                qelg_put_pixel(int32_t(px + shift), int32_t(py), colour);
        }
    }
    return width;
}

int32_t getlenofgstr(const char* text) {
    const uint8_t* font = the_infont();
    if (!font || !text) return 0;
    int32_t total = 0;
    for (const char* p = text; *p; ++p) {
        int32_t width = 0;
        if (find_glyph(font, static_cast<uint8_t>(*p), &width)) total += width;
    }
    return total;
}

void svga_print_string(int32_t colour, const char* text) {
    if (!text) return;
    for (const char* p = text; *p; ++p)
        g_cursx += qelg_print_char(1, g_cursx, g_cursy, colour, infont, static_cast<uint8_t>(*p));
}

int set_font(int32_t bank) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (bank == 0) {
        graphics_text.font_bank = 0;
        return kOk;
    }
    if (int s = bank_check(bank)) return s;
    const uint8_t* block = mem_bank[bank - 1];
    const int32_t length = mem_bsize[bank - 1];
    // The glyphs are read at 7 + g x (H + 1): a header promising more than
    // the bank holds is no font.
    if (length < 1 || block[0] != 'i' || !font_fits(block, length)) return kNotFontBank;
    graphics_text.font_bank = bank;
    g_charh = block[5];
    return kOk;
}
