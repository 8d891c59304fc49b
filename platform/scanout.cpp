// The scan-out of the virtual adapter: walks the CRTC's address counter row
// by row as the hardware does (start address, offset per row, the split at
// the line compare, byte, word or double-word addressing) and turns what it
// fetches into RGB through the attribute controller and the DAC. Only reads
// the adapter's state.
#include "scanout.h"

#include <algorithm>
#include <cstring>

#include "cp437_font.h"
#include "lowmem.h"
#include "vesa.h"
#include "vga.h"

namespace {

// The DAC as packed RGB (red in the low byte), with the pel mask applied to
// the index.
struct Palette {
    uint32_t rgb[256];
};

// The DAC's 256 entries as packed 8-bit RGB.
void build_palette(const VgaState& s, Palette* p) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = s.dac + (i & s.pel_mask) * 3;
        p->rgb[i] = uint32_t(dac_to_8bit(e[0])) | (uint32_t(dac_to_8bit(e[1])) << 8) |
                    (uint32_t(dac_to_8bit(e[2])) << 16);
    }
}

// Store a pixel; the fourth byte written lands on the next pixel (or the
// spare byte at the end), which is written over next.
inline uint8_t* put_pixel(uint8_t* out, uint32_t rgb) {
    std::memcpy(out, &rgb, 4);
    return out + 3;
}

// The CRTC's memory address for counter value `c`: byte, word (MA13 or MA15
// into bit 0) or double-word addressing (MA12 and MA13 into bits 0 and 1).
struct Addressing {
    int mode;   // 0 byte, 1 word, 2 double word
    int wrap;   // the bit that word mode moves into bit 0
    uint32_t map(uint32_t c) const {
        switch (mode) {
            case 2: return ((c << 2) | ((c >> 14) & 3)) & 0xFFFF;
            case 1: return ((c << 1) | ((c >> wrap) & 1)) & 0xFFFF;
            default: return c & 0xFFFF;
        }
    }
};

// The addressing the CRTC's mode registers select.
Addressing addressing(const VgaState& s) {
    Addressing a{};
    if (s.crtc[0x14] & 0x40) a.mode = 2;
    else if (s.crtc[0x17] & 0x40) a.mode = 0;
    else a.mode = 1;
    a.wrap = (s.crtc[0x17] & 0x20) ? 15 : 13;
    return a;
}

// The vertical geometry shared by text and graphics: scan lines shown, scan
// lines per row (character height, doubled by bit 7 of the maximum scan
// line register), rows, and the row at which the split screen starts.
struct Rows {
    uint32_t lines, per_row, rows, split;
};

// The vertical geometry of the registers.
Rows rows_of(const VgaState& s) {
    Rows r{};
    r.lines = s.crtc[0x12] | ((s.crtc[7] & 0x02) << 7) | ((s.crtc[7] & 0x40) << 3);
    r.lines += 1;
    r.per_row = ((s.crtc[9] & 0x1F) + 1u) * ((s.crtc[9] & 0x80) ? 2u : 1u);
    r.rows = r.lines / r.per_row;
    if (r.rows == 0) r.rows = 1;
    uint32_t compare = s.crtc[0x18] | ((s.crtc[7] & 0x10) << 4) | ((s.crtc[9] & 0x40) << 3);
    // The address counter restarts at 0 on the scan line after the compare.
    r.split = (compare + 1 + r.per_row - 1) / r.per_row;
    return r;
}

// The counter value at the start of row `r`.
uint32_t row_counter(const VgaState& s, const Rows& g, uint32_t r) {
    uint32_t offset = s.crtc[0x13] * 2u;
    return r < g.split ? s.start_latched + r * offset : (r - g.split) * offset;
}

// Size a frame and clear it to black.
void blank(Frame* out, int width, int height) {
    out->width = width;
    out->height = height;
    out->rgb.assign(size_t(width) * size_t(height) * 3 + 1, 0);
}

// 256-colour graphics from the four planes: each character clock gives four
// pixels, one from each plane at the address of the counter.
void scan_graphics(const VgaState& s, const Palette& pal, Frame* out) {
    Rows g = rows_of(s);
    uint32_t chars = s.crtc[1] + 1u;
    int width = static_cast<int>(chars * 4);
    blank(out, width, static_cast<int>(g.rows));
    if (!(s.ac[0x10] & 0x40)) return;  // 16-colour planar graphics are not shown
    Addressing a = addressing(s);
    uint32_t pan = (s.ac[0x13] & 7) >> 1;
    const uint8_t* p0 = s.planes[0];
    const uint8_t* p1 = s.planes[1];
    const uint8_t* p2 = s.planes[2];
    const uint8_t* p3 = s.planes[3];
    uint8_t* o = out->rgb.data();
    for (uint32_t r = 0; r < g.rows; ++r) {
        uint32_t c = row_counter(s, g, r);
        uint32_t shift = (r >= g.split && (s.ac[0x10] & 0x20)) ? 0 : pan;
        if (shift == 0) {
            for (uint32_t k = 0; k < chars; ++k) {
                uint32_t addr = a.map(c + k);
                o = put_pixel(o, pal.rgb[p0[addr]]);
                o = put_pixel(o, pal.rgb[p1[addr]]);
                o = put_pixel(o, pal.rgb[p2[addr]]);
                o = put_pixel(o, pal.rgb[p3[addr]]);
            }
        } else {
            for (uint32_t x = 0; x < chars * 4; ++x) {
                uint32_t q = x + shift;
                o = put_pixel(o, pal.rgb[s.planes[q & 3][a.map(c + q / 4)]]);
            }
        }
    }
}

// The DAC index of an attribute-controller palette entry in text modes.
uint8_t text_colour(const VgaState& s, uint8_t attribute_index) {
    uint8_t v = s.ac[attribute_index & 0x0F];
    uint8_t select = s.ac[0x14];
    if (s.ac[0x10] & 0x80) return static_cast<uint8_t>(((select & 0x0C) << 4) | ((select & 0x03) << 4) | (v & 0x0F));
    return static_cast<uint8_t>(((select & 0x0C) << 4) | (v & 0x3F));
}

// Text from text memory at B8000h: a character and an attribute byte per
// cell, glyphs from the 8x8 font for character heights up to 8, else 8x16.
void scan_text(const VgaState& s, const Palette& pal, uint64_t frame, Frame* out) {
    Rows g = rows_of(s);
    uint32_t cols = s.crtc[1] + 1u;
    uint32_t char_dots = (s.seq[1] & 1) ? 8 : 9;
    uint32_t widen = (s.seq[1] & 0x08) ? 2 : 1;
    uint32_t height = (s.crtc[9] & 0x1F) + 1u;
    uint32_t doubling = (s.crtc[9] & 0x80) ? 2 : 1;
    int width = static_cast<int>(cols * char_dots * widen);
    int lines = static_cast<int>(g.rows * height * doubling);
    blank(out, width, lines);
    Addressing a = addressing(s);
    const uint8_t* text = lowmem() + kTextMemBase;
    bool blink = (s.ac[0x10] & 0x08) != 0;
    bool blink_off = ((frame >> 4) & 1) != 0;
    bool line_graphics = (s.ac[0x10] & 0x04) != 0;
    uint8_t* o = out->rgb.data();
    for (uint32_t r = 0; r < g.rows; ++r) {
        uint32_t c = row_counter(s, g, r);
        for (uint32_t line = 0; line < height * doubling; ++line) {
            uint32_t glyph_row = line / doubling;
            for (uint32_t k = 0; k < cols; ++k) {
                uint32_t addr = a.map(c + k) & 0x7FFE;
                uint8_t ch = text[addr];
                uint8_t attr = text[(addr + 1) & 0x7FFF];
                uint8_t bits = 0;
                if (height <= 8) bits = glyph_row < 8 ? kCp437Font8x8[ch][glyph_row] : 0;
                else bits = glyph_row < 16 ? kCp437Font8x16[ch][glyph_row] : 0;
                uint8_t bg_index = blink ? ((attr >> 4) & 7) : (attr >> 4);
                uint32_t fg = pal.rgb[text_colour(s, attr & 0x0F)];
                uint32_t bg = pal.rgb[text_colour(s, bg_index)];
                if (blink && (attr & 0x80) && blink_off) fg = bg;
                for (uint32_t x = 0; x < char_dots; ++x) {
                    bool on;
                    if (x < 8) on = (bits & (0x80 >> x)) != 0;
                    else on = line_graphics && ch >= 0xC0 && ch <= 0xDF && (bits & 1);
                    for (uint32_t w = 0; w < widen; ++w) o = put_pixel(o, on ? fg : bg);
                }
            }
        }
    }
}

// A VESA mode: 256 colours, one byte per pixel from the frame buffer.
void scan_svga(const VgaState& s, const Palette& pal, Frame* out) {
    blank(out, s.svga_width, s.svga_height);
    const uint8_t* fb = vesa_frame_buffer();
    if (!fb) return;
    uint8_t* o = out->rgb.data();
    for (int y = 0; y < s.svga_height; ++y) {
        size_t at = size_t(y) * size_t(s.svga_pitch);
        if (at + size_t(s.svga_width) > kVesaMemorySize) break;
        const uint8_t* row = fb + at;
        for (int x = 0; x < s.svga_width; ++x) o = put_pixel(o, pal.rgb[row[x]]);
    }
}

}  // namespace

void scanout_frame(Frame* out, uint64_t frame) {
    const VgaState& s = vga_state();
    Palette pal;
    build_palette(s, &pal);
    out->graphics = s.svga || (s.gc[6] & 1);
    if (s.svga) {
        scan_svga(s, pal, out);
    } else if (s.gc[6] & 1) {
        scan_graphics(s, pal, out);
    } else {
        scan_text(s, pal, frame, out);
    }
    // The palette source bit clear, or the screen switched off: black.
    if (!(s.ac_index & 0x20) || (s.seq[1] & 0x20)) std::fill(out->rgb.begin(), out->rgb.end(), 0);
}

uint64_t frame_hash(const Frame& frame) {
    uint64_t h = 0xcbf29ce484222325ull;
    size_t n = size_t(frame.width) * size_t(frame.height) * 3;
    const uint8_t* p = frame.rgb.data();
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}
