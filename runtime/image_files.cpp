// BMP and PCX files to and from the main screen and screen banks. The BMP
// code keeps the headers, the palette and the stored pixels in one state
// between its header pass, its pixel pass and the conversion into a screen;
// the PCX code decodes its run-length stream straight into the screen.
#include "runtime/image_files.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_file.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/status.h"
#include "runtime/modex/modex.h"
#include "runtime/screens.h"

BmpState bmp_state{};

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int32_t kBmpPixelOffset = 1078;
constexpr int32_t kPcxHeaderBytes = 128;
constexpr int32_t kPaletteBytes = 768;
// A screen's width and height are 16-bit fields.
constexpr int64_t kMaxSide = 65535;
// A screen bank of w x h pixels is w x h + 773 bytes long, a 32-bit length.
constexpr int64_t kMaxPixels = INT32_MAX - 776;

// Little-endian fields of the file formats: read 16 and 32 bits, write them.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Read up to n bytes at the file's position; how many were read.
size_t read_some(FILE* f, void* to, size_t n) { return std::fread(to, 1, n, f); }

// Pixels per stored byte for 1, 4 and 8 bits per pixel.
int32_t pixels_per_byte(int32_t bits) { return bits == 1 ? 8 : bits == 4 ? 2 : 1; }

// The run-length pixels of a PCX file from its position into `count`
// pixels of `to`: a byte with both top bits set repeats the byte after it
// (its low 6 bits times), any other byte is one pixel; a run is cut where
// the pixels end, and a file that ends early leaves the rest as it was.
void decode_pcx(FILE* f, uint8_t* to, size_t count) {
    uint8_t buf[4096];
    size_t have = 0, at = 0, done = 0;
    // The next byte of the file, or -1 at its end.
    auto next = [&]() -> int {
        if (at == have) {
            have = read_some(f, buf, sizeof buf);
            at = 0;
            if (have == 0) return -1;
        }
        return buf[at++];
    };
    while (done < count) {
        const int b = next();
        if (b < 0) return;
        if ((b & 0xC0) == 0xC0) {
            const int value = next();
            if (value < 0) return;
            size_t run = size_t(b & 0x3F);
            if (run > count - done) run = count - done;
            std::memset(to + done, value, run);
            done += run;
        } else {
            to[done++] = uint8_t(b);
        }
    }
}

// The last 768 bytes of a PCX file, each component shifted from 8 to 6
// bits, into `palette`; nothing when the file is shorter than a palette.
void read_pcx_palette(FILE* f, uint8_t* palette) {
    uint8_t raw[kPaletteBytes];
    if (std::fseek(f, -kPaletteBytes, SEEK_END) != 0) return;
    const size_t got = read_some(f, raw, sizeof raw);
    for (size_t i = 0; i < got; ++i) palette[i] = uint8_t(raw[i] >> 2);
}

// Width and height of a PCX header (x min, y min, x max, y max as signed
// 16-bit values at 4, 6, 8 and 10).
void pcx_size(const uint8_t* header, int32_t* w, int32_t* h) {
    *w = int32_t(int16_t(le16(header + 8))) - int32_t(int16_t(le16(header + 4))) + 1;
    *h = int32_t(int16_t(le16(header + 10))) - int32_t(int16_t(le16(header + 6))) + 1;
}

}  // namespace

void free_bmp_image() {
    qel_free(&bmp_malfree, bmp_state.BMPimage);
    bmp_state.BMPimage = nullptr;
    bmp_state.image_bytes = 0;
}

void image_files_reset() {
    free_bmp_image();
    bmp_state.fail_kind = 0;
}

void set_the_header(int32_t w, int32_t h) {
    BmpState& b = bmp_state;
    const uint32_t pixels = uint32_t(w) * uint32_t(h);
    b.type = 0x4D42;  // "BM"
    b.file_size = pixels + uint32_t(kBmpPixelOffset);
    b.reserved1 = b.reserved2 = 0;
    b.pixel_offset = kBmpPixelOffset;
    b.info_size = kInfoHeaderBytes;
    b.width = w;
    b.height = h;
    b.planes = 1;
    b.bits = 8;
    b.compression = 0;
    b.image_size = pixels;
    std::memset(b.rest, 0, sizeof b.rest);
    b.top_down = false;
    b.row_bytes = w;
}

int AccessBMP(const char* file) {
    FILE* f = open_dos_file(file, "rb");
    if (!f) return 4;
    BmpState& b = bmp_state;
    uint8_t h[kFileHeaderBytes + kInfoHeaderBytes] = {};
    const size_t got = read_some(f, h, sizeof h);
    b.type = le16(h);
    b.file_size = le32(h + 2);
    b.reserved1 = le16(h + 6);
    b.reserved2 = le16(h + 8);
    b.pixel_offset = le32(h + 10);
    b.info_size = le32(h + 14);
    b.width = int32_t(le32(h + 18));
    b.height = int32_t(le32(h + 22));
    b.planes = le16(h + 26);
    b.bits = le16(h + 28);
    b.compression = le32(h + 30);
    b.image_size = le32(h + 34);
    std::memcpy(b.rest, h + 38, sizeof b.rest);
    if (got < sizeof h) {
        std::fclose(f);
        return 1;
    }
    // The palette follows the information header, whose size the file gives
    // (40 in the files written here, more in later versions of the format).
    if (b.info_size > kInfoHeaderBytes && b.info_size < 0x10000)
        std::fseek(f, long(kFileHeaderBytes) + long(b.info_size), SEEK_SET);
    const int entries = b.bits == 1 ? 2 : b.bits == 4 ? 16 : 256;
    for (int i = 0; i < entries; ++i) {
        uint8_t e[4];
        if (read_some(f, e, 4) < 4) break;  // a short file keeps the entries it did not reach
        b.cur_pal[i * 3] = uint8_t(e[2] / 4);
        b.cur_pal[i * 3 + 1] = uint8_t(e[1] / 4);
        b.cur_pal[i * 3 + 2] = uint8_t(e[0] / 4);
    }
    std::fclose(f);
    if (b.compression != 0) return 3;
    return b.bits == 1 || b.bits == 4 || b.bits == 8 ? -1 : 2;
}

int loadrestofBMP(const char* file) {
    BmpState& b = bmp_state;
    free_bmp_image();
    FILE* f = open_dos_file(file, "rb");
    if (!f) {
        b.fail_kind = 4;
        return -1;
    }
    const size_t bytes = size_t(b.row_bytes) * size_t(b.height < 0 ? -int64_t(b.height) : b.height);
    b.BMPimage = static_cast<uint8_t*>(qel_calloc(&bmp_malfree, bytes + 1, 1));
    if (!b.BMPimage) {
        std::fclose(f);
        b.fail_kind = 6;
        return -1;
    }
    b.image_bytes = bytes;
    // A file that ends early, or whose pixel offset lies beyond its end,
    // leaves the rest of the pixels 0.
    if (b.pixel_offset <= uint32_t(INT32_MAX) && std::fseek(f, long(b.pixel_offset), SEEK_SET) == 0)
        read_some(f, b.BMPimage, bytes);
    std::fclose(f);
    return 0;
}

int loadbmp(const char* file) {
    BmpState& b = bmp_state;
    const int access = AccessBMP(file);
    if (access != -1) {
        b.fail_kind = access == 2 ? 5 : access == 3 ? 3 : access == 4 ? 4 : access == 1 ? 1 : 6;
        return -1;
    }
    // The picture's rows: a negative height counts them from the top.
    const int64_t rows = b.height < 0 ? -int64_t(b.height) : int64_t(b.height);
    if (b.width <= 0 || rows == 0 || rows > kMaxSide) {
        b.fail_kind = 1;
        return -1;
    }
    b.top_down = b.height < 0;
    b.height = int32_t(rows);
    // The stored row length counts as the width: from the image size when
    // the file gives one, else the row padded to a multiple of four bytes.
    const int64_t per_byte = pixels_per_byte(b.bits);
    int64_t width = b.width;
    if (b.image_size != 0) {
        const int64_t from_size = int64_t(b.image_size) * per_byte / rows;
        if (from_size != width) width = from_size;
    } else {
        width = (width * b.bits + 31) / 32 * 4 * per_byte;
    }
    if (width <= 0 || width > kMaxSide) {
        b.fail_kind = 1;
        return -1;
    }
    if (width * rows > kMaxPixels) {
        b.fail_kind = 6;
        return -1;
    }
    b.width = int32_t(width);
    b.row_bytes = int32_t((width * b.bits + 7) / 8);
    return loadrestofBMP(file);
}

uint8_t* unpack_2_mem(uint8_t* old, bool as_bank) {
    const BmpState& b = bmp_state;
    if (!b.BMPimage) return old;
    const int32_t w = b.width, h = b.height;
    const size_t pixels = size_t(w) * size_t(h);
    auto* out = static_cast<uint8_t*>(qel_alloc(&bmp_malfree, pixels + (as_bank ? 776 : 8)));
    if (!out) return nullptr;
    uint8_t* to = out + (as_bank ? 5 : 4);
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* row = b.BMPimage + size_t(b.top_down ? r : h - 1 - r) * size_t(b.row_bytes);
        uint8_t* line = to + size_t(r) * size_t(w);
        if (b.bits == 8) {
            std::memcpy(line, row, size_t(w));
        } else if (b.bits == 4) {
            for (int32_t x = 0; x < w; ++x) line[x] = uint8_t((x & 1 ? row[x >> 1] : row[x >> 1] >> 4) & 15);
        } else {
            for (int32_t x = 0; x < w; ++x) line[x] = uint8_t(row[x >> 3] >> (7 - (x & 7)) & 1);
        }
    }
    if (as_bank) {
        out[0] = 23;
        store_le16(out + 1, w);
        store_le16(out + 3, h);
        std::memcpy(to + pixels, b.cur_pal, kPaletteBytes);
    } else {
        store_le16(out, w);
        store_le16(out + 2, h);
        std::memcpy(our_pal, b.cur_pal, kPaletteBytes);
    }
    qfree(old);
    return out;
}

void bmp_hand_over(void* block) {
    if (!block) return;
    --bmp_malfree;
    ++malfreecntr;
}

int repack_2_mem(const uint8_t* source, int32_t offset, bool palette_from_source) {
    BmpState& b = bmp_state;
    free_bmp_image();
    if (!source) return 1;
    const int32_t w = b.width, h = b.height;
    const size_t pixels = size_t(w) * size_t(h);
    b.BMPimage = static_cast<uint8_t*>(qel_alloc(&bmp_malfree, pixels + 5));
    if (!b.BMPimage) return -1;
    b.image_bytes = pixels;
    b.row_bytes = w;
    const uint8_t* from = source + offset;
    for (int32_t j = 0; j < h; ++j)
        std::memcpy(b.BMPimage + size_t(j) * size_t(w), from + size_t(h - 1 - j) * size_t(w), size_t(w));
    std::memcpy(b.cur_pal, palette_from_source ? from + pixels : our_pal, kPaletteBytes);
    return 0;
}

int saveBMP(const char* file) {
    const BmpState& b = bmp_state;
    FILE* f = dos_fopen(file, "wb");
    if (!f) return -1;
    uint8_t h[kFileHeaderBytes + kInfoHeaderBytes];
    put16(h, b.type);
    put32(h + 2, b.file_size);
    put16(h + 6, b.reserved1);
    put16(h + 8, b.reserved2);
    put32(h + 10, b.pixel_offset);
    put32(h + 14, b.info_size);
    put32(h + 18, uint32_t(b.width));
    put32(h + 22, uint32_t(b.height));
    put16(h + 26, b.planes);
    put16(h + 28, b.bits);
    put32(h + 30, b.compression);
    put32(h + 34, b.image_size);
    std::memcpy(h + 38, b.rest, sizeof b.rest);
    uint8_t pal[1024];
    for (int i = 0; i < 256; ++i) {
        pal[i * 4] = uint8_t(b.cur_pal[i * 3 + 2] * 4);
        pal[i * 4 + 1] = uint8_t(b.cur_pal[i * 3 + 1] * 4);
        pal[i * 4 + 2] = uint8_t(b.cur_pal[i * 3] * 4);
        pal[i * 4 + 3] = 0;
    }
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    ok = std::fwrite(pal, 1, sizeof pal, f) == sizeof pal && ok;
    ok = std::fseek(f, long(b.pixel_offset), SEEK_SET) == 0 && ok;
    if (b.image_bytes) ok = std::fwrite(b.BMPimage, 1, b.image_bytes, f) == b.image_bytes && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

int load_straight_pcx(const char* file) {
    if (!vdu_scr) return kNotInGfxMode;
    FILE* f = open_dos_file(file, "rb");
    if (!f) return kFileNotFound;
    uint8_t header[kPcxHeaderBytes] = {};
    read_some(f, header, sizeof header);
    int32_t w, h;
    pcx_size(header, &w, &h);
    if (w != g_winresx || h != g_winresy || load_le16(vdu_scr) != w || load_le16(vdu_scr + 2) != h) {
        std::fclose(f);
        return kScreenDifferentSize;
    }
    std::fseek(f, kPcxHeaderBytes, SEEK_SET);
    decode_pcx(f, vdu_scr + 4, size_t(w) * size_t(h));
    read_pcx_palette(f, our_pal);
    std::fclose(f);
    x_set_palette(our_pal);
    return kOk;
}

int load_pcx_bank(const char* file, int32_t n) {
    bank_free(n);
    FILE* f = open_dos_file(file, "rb");
    if (!f) return kFileNotFound;
    uint8_t header[kPcxHeaderBytes] = {};
    read_some(f, header, sizeof header);
    int32_t w, h;
    pcx_size(header, &w, &h);
    // A maximum below its minimum, or a side no screen header can hold, is
    // no picture.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        std::fclose(f);
        return kFileError;
    }
    const size_t pixels = size_t(w) * size_t(h);
    if (int64_t(pixels) > kMaxPixels) {
        std::fclose(f);
        return kOutOfMemory;
    }
    auto* block = static_cast<uint8_t*>(qcalloc(pixels + 776, 1));
    if (!block) {
        std::fclose(f);
        return kOutOfMemory;
    }
    block[0] = 23;
    store_le16(block + 1, w);
    store_le16(block + 3, h);
    std::fseek(f, kPcxHeaderBytes, SEEK_SET);
    decode_pcx(f, block + 5, pixels);
    read_pcx_palette(f, block + 5 + pixels);
    std::fclose(f);
    bank_set_block(n, block, int32_t(pixels + 773));
    return bank_rename(n, "Screen");
}
