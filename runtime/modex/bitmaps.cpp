// The drawing half of the Mode-X library without text: linear images to
// planar bitmaps, planar puts (plain or with colour 0 transparent, clipped
// or not) one plane at a time with the map mask written once per plane,
// tiles, run-length bitmaps, rectangle fills, latch copies and pixels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/modex/modex.h"
#include "runtime/modex/vram.h"

using namespace modex;

namespace {

// Map masks of the first and last byte column of a span, by x modulo 4
// (the last by the exclusive right x).
constexpr uint8_t kLeftMask[4] = {0x0F, 0x0E, 0x0C, 0x08};
constexpr uint8_t kRightMask[4] = {0x0F, 0x01, 0x03, 0x07};

// A little-endian 16-bit field.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A planar bitmap's header and planes.
struct Planar {
    int width;   // byte columns
    int height;  // lines
    const unsigned char* planes;
    size_t plane_size;
};

// The header and planes of a planar bitmap.
Planar planar_of(const unsigned char* bitmap) {
    Planar b{le16(bitmap), le16(bitmap + 2), bitmap + 4, 0};
    b.plane_size = size_t(b.width) * size_t(b.height);
    return b;
}

// The plane mask after one left rotation; true when it carried into the
// next byte column.
bool rotate_mask(unsigned* mask) {
    bool carry = (*mask & 0x80) != 0;
    *mask = ((*mask << 1) | (carry ? 1u : 0u)) & 0xFF;
    return carry;
}

// Copy `rows` rows of `width` bytes (source stride `stride`) to the
// destination, one logical line apart; masked: 0 bytes are left out.
void put_rows(int64_t dest, const unsigned char* src, int stride, int width, int rows, bool masked) {
    if (width <= 0) return;
    for (int r = 0; r < rows; ++r) {
        if (masked) {
            for (int i = 0; i < width; ++i)
                if (src[i]) write8(dest + i, src[i]);
        } else {
            write_run(dest, src, size_t(width));
        }
        dest += ScrnLogicalByteWidth;
        src += stride;
    }
}

// The unclipped put of every plane.
void put_planar(int x, int y, int page, const Planar& b, bool masked) {
    int64_t dest = int64_t(page) + int64_t(y) * ScrnLogicalByteWidth + (x >> 2);
    unsigned mask = 0x11u << (x & 3);
    for (int plane = 0; plane < 4; ++plane) {
        set_map_mask(static_cast<uint8_t>(mask & 0x0F));
        put_rows(dest, b.planes + size_t(plane) * b.plane_size, b.width, b.width, b.height, masked);
        if (rotate_mask(&mask)) ++dest;
    }
}

// The clipped puts against the bitmap clip rectangle: 1 when nothing shows.
int put_clipped(int x, int y, int page, const unsigned char* bitmap, bool masked, bool clip_x, bool clip_y) {
    Planar b = planar_of(bitmap);
    int height = b.height, first_row = 0;
    if (clip_y) {
        int d = YClipMin - y;
        if (d > 0) {
            if (d >= height) return 1;
            first_row = d;
            y += d;
            height -= d;
        } else {
            if (YClipMax < y) return 1;
            if (YClipMax - y < height) height = YClipMax - y + 1;
        }
    }
    int column = x >> 2, width = b.width, source_column = 0;
    bool left_clipped = false, right_clipped = false;
    if (clip_x) {
        int d = XClipMin - column;
        if (d > 0) {
            if (d >= width) return 1;
            column += d;
            width -= d;
            source_column = d;
            left_clipped = true;
        } else {
            if (XClipMax < column) return 1;
            if (XClipMax - column < width) {
                width = XClipMax - column + 1;
                right_clipped = true;
            }
        }
    }
    int64_t dest = int64_t(page) + int64_t(y) * ScrnLogicalByteWidth + column;
    unsigned mask = 0x11u << (x & 3);
    for (int plane = 0; plane < 4; ++plane) {
        set_map_mask(static_cast<uint8_t>(mask & 0x0F));
        const unsigned char* src = b.planes + size_t(plane) * b.plane_size + size_t(first_row) * size_t(b.width);
        put_rows(dest, src + source_column, b.width, width, height, masked);
        if (rotate_mask(&mask)) {
            // The planes after the carry lie one column right on screen.
            if (left_clipped) {
                ++width;
                --source_column;
            } else if (right_clipped) {
                --width;
                ++dest;
            } else {
                ++dest;
            }
        }
    }
    return 0;
}

// A tile: `size` x `size` pixels, planes right after the header.
void put_tile(int x, int y, int page, const unsigned char* bitmap, int size, int first_row, int rows) {
    Planar b{size / 4, size, bitmap + 4, size_t(size / 4) * size_t(size)};
    int64_t dest = int64_t(page) + int64_t(y) * ScrnLogicalByteWidth + (x >> 2);
    unsigned mask = 0x11u << (x & 3);
    for (int plane = 0; plane < 4; ++plane) {
        set_map_mask(static_cast<uint8_t>(mask & 0x0F));
        put_rows(dest, b.planes + size_t(plane) * b.plane_size + size_t(first_row) * size_t(b.width), b.width, b.width,
                 rows, false);
        if (rotate_mask(&mask)) ++dest;
    }
}

// The run-length form of a bitmap for a screen `screen_width` byte columns
// wide, into `out` (nullptr: only counted); the bytes it takes.
int encode_rle(const unsigned char* bitmap, unsigned char* out, int screen_width) {
    Planar b = planar_of(bitmap);
    int skip = screen_width - b.width;
    int n = 0;
    auto emit = [&](int v) {
        if (out) out[n] = static_cast<unsigned char>(v);
        ++n;
    };
    for (int plane = 0; plane < 4; ++plane) {
        const unsigned char* p = b.planes + size_t(plane) * b.plane_size;
        bool open = false;  // a 0 was emitted and its count is due
        int run = 0, column = 0;
        for (size_t i = 0; i < b.plane_size; ++i) {
            unsigned char v = p[i];
            ++column;
            if (!open) {
                if (v) {
                    emit(v);
                } else {
                    emit(0);
                    open = true;
                    run = 1;
                }
            } else if (v == 0) {
                if (run < 255) {
                    ++run;
                } else {
                    emit(255);
                    emit(0);
                    run = 1;
                }
            } else {
                emit(run);
                emit(v);
                open = false;
                run = 0;
            }
            if (column == b.width) {
                column = 0;
                if (!open) {
                    if (skip > 0) {
                        emit(0);
                        open = true;
                        run = skip;
                    }
                } else if (run + skip < 255) {
                    run += skip;
                } else if (skip == 0) {
                    // A full run at a row end with nothing to skip: its count
                    // alone closes it (a 0 after it would open a run whose
                    // count is never written).
                    emit(run);
                    open = false;
                    run = 0;
                } else {
                    emit(run);
                    emit(0);
                    run = skip;
                }
            }
        }
        if (!open) {
            emit(0);
            emit(0);
        } else {
            emit(0);
        }
    }
    return n;
}

}  // namespace

void x_BM_to_PBM(const unsigned char* screen, unsigned char* planar) {
    int width = le16(screen), height = le16(screen + 2);
    planar[0] = static_cast<unsigned char>((width / 4) & 0xFF);
    planar[1] = static_cast<unsigned char>((width / 4) >> 8);
    planar[2] = screen[2];
    planar[3] = screen[3];
    size_t n = size_t(width) * size_t(height) / 4;
    const unsigned char* src = screen + 4;
    unsigned char* p0 = planar + 4;
    unsigned char* p1 = p0 + n;
    unsigned char* p2 = p1 + n;
    unsigned char* p3 = p2 + n;
    for (size_t i = 0; i < n; ++i, src += 4) {
        p0[i] = src[0];
        p1[i] = src[1];
        p2[i] = src[2];
        p3[i] = src[3];
    }
}

void x_put_PBM(int x, int y, int page, const unsigned char* bitmap) { put_planar(x, y, page, planar_of(bitmap), false); }

void x_put_PBM_masked(int x, int y, int page, const unsigned char* bitmap) {
    put_planar(x, y, page, planar_of(bitmap), true);
}

int x_put_PBM_clipx(int x, int y, int page, const unsigned char* bitmap) {
    return put_clipped(x, y, page, bitmap, false, true, false);
}
int x_put_PBM_clipy(int x, int y, int page, const unsigned char* bitmap) {
    return put_clipped(x, y, page, bitmap, false, false, true);
}
int x_put_PBM_clipxy(int x, int y, int page, const unsigned char* bitmap) {
    return put_clipped(x, y, page, bitmap, false, true, true);
}
int x_put_PBM_masked_clipx(int x, int y, int page, const unsigned char* bitmap) {
    return put_clipped(x, y, page, bitmap, true, true, false);
}
int x_put_PBM_masked_clipy(int x, int y, int page, const unsigned char* bitmap) {
    return put_clipped(x, y, page, bitmap, true, false, true);
}
int x_put_PBM_masked_clipxy(int x, int y, int page, const unsigned char* bitmap) {
    return put_clipped(x, y, page, bitmap, true, true, true);
}

void x_set_cliprect(int left, int top, int right, int bottom) {
    XClipMin = std::min(left, right);
    XClipMax = std::max(left, right);
    YClipMin = std::min(top, bottom);
    YClipMax = std::max(top, bottom);
}

void x_tile16(int x, int y, int page, const unsigned char* bitmap) { put_tile(x, y, page, bitmap, 16, 0, 16); }

void x_tile32(int x, int y, int page, const unsigned char* bitmap) { put_tile(x, y, page, bitmap, 32, 0, 32); }

void x_tile32_clipy(int x, int y, int page, const unsigned char* bitmap) {
    int top = YClipMin - y;
    if (top > 0) {
        if (top >= 32) return;
        put_tile(x, y + top, page, bitmap, 32, top, 32 - top);
        return;
    }
    if (YClipMax < y) return;
    put_tile(x, y, page, bitmap, 32, 0, std::min(32, YClipMax - y + 1));
}

int x_PBM_to_RLE(const unsigned char* bitmap, unsigned char* out, int screen_width) {
    return encode_rle(bitmap, out, screen_width);
}

int x_sizeof_RLE(const unsigned char* bitmap, int screen_width) { return encode_rle(bitmap, nullptr, screen_width); }

void x_put_RLE(int x, int y, int page, const unsigned char* rle) {
    int64_t dest = int64_t(page) + int64_t(y) * ScrnLogicalByteWidth + (x >> 2);
    unsigned mask = 0x11u << (x & 3);
    const unsigned char* p = rle;
    for (int plane = 0; plane < 4; ++plane) {
        set_map_mask(static_cast<uint8_t>(mask & 0x0F));
        int64_t d = dest;
        for (;;) {
            unsigned char token = *p++;
            if (token) {
                write8(d++, token);
                continue;
            }
            unsigned char count = *p++;
            if (!count) break;
            d += count;
        }
        if (rotate_mask(&mask)) ++dest;
    }
}

void x_rect_fill(int x0, int y0, int x1, int y1, int page, int colour) {
    if (x1 <= x0 || y1 <= y0) return;
    int c0 = x0 >> 2, c1 = (x1 - 1) >> 2;
    uint8_t left = kLeftMask[x0 & 3], right = kRightMask[x1 & 3];
    uint8_t c = static_cast<uint8_t>(colour);
    // The middle bytes of a row; a run longer than the 64 KB of a plane
    // would only write the same bytes again.
    int64_t span = int64_t(c1) - c0 - 1;
    std::vector<uint8_t> middle(span > 0 ? size_t(std::min<int64_t>(span, 0x10000)) : 0, c);
    for (int y = y0; y < y1; ++y) {
        int64_t row = int64_t(page) + int64_t(y) * ScrnLogicalByteWidth;
        if (c0 == c1) {
            set_map_mask(left & right);
            write8(row + c0, c);
            continue;
        }
        set_map_mask(left);
        write8(row + c0, c);
        if (!middle.empty()) {
            set_map_mask(0x0F);
            write_run(row + c0 + 1, middle.data(), middle.size());
        }
        set_map_mask(right);
        write8(row + c1, c);
    }
}

void x_cp_vid_rect(int sx0, int sy0, int sx1, int sy1, int dx, int dy, int source_page, int dest_page,
                   int source_width, int dest_width) {
    if (sx1 <= sx0 || sy1 <= sy0) return;
    int c0 = sx0 >> 2, c1 = (sx1 - 1) >> 2;
    uint8_t left = kLeftMask[sx0 & 3], right = kRightMask[sx1 & 3];
    set_reg(kGraphics, kBitMask, 0x00);
    for (int y = sy0, row = 0; y < sy1; ++y, ++row) {
        int64_t src = int64_t(source_page) + int64_t(y) * (source_width / 4);
        int64_t dst = int64_t(dest_page) + int64_t(dy + row) * (dest_width / 4) + (dx >> 2) - c0;
        // Each byte: read from the source (the latches take all four
        // planes), written to the destination (the bit mask 0 writes the latches).
        auto copy = [&](int column) {
            read8(src + column);
            write8(dst + column, 0);
        };
        if (c0 == c1) {
            set_map_mask(left & right);
            copy(c0);
            continue;
        }
        set_map_mask(left);
        copy(c0);
        if (c1 - c0 > 1) {
            set_map_mask(0x0F);
            for (int column = c0 + 1; column < c1; ++column) copy(column);
        }
        set_map_mask(right);
        copy(c1);
    }
    set_reg(kGraphics, kBitMask, 0xFF);
}

void x_put_pixel(int x, int y, int page, int colour) {
    set_map_mask(static_cast<uint8_t>(1u << (x & 3)));
    write8(int64_t(page) + int64_t(y) * ScrnLogicalByteWidth + (x >> 2), static_cast<uint8_t>(colour));
}

int x_get_pixel(int x, int y, int page) {
    set_reg(kGraphics, kReadMap, static_cast<uint8_t>(x & 3));
    return read8(int64_t(page) + int64_t(y) * ScrnLogicalByteWidth + (x >> 2));
}
