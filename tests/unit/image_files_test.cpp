// Picture files and the palette commands on the virtual PC: BMP files of
// every depth and layout read onto the main screen and into banks (the
// stored row length as the width, top-down files, the failures and their
// messages), BMP files written and read back, PCX files with their runs and
// palettes, GetPalette, SetColour and the rest of the palette commands, and
// a fixed-seed batch of damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "platform/config.h"
#include "platform/vga.h"
#include "platform/vpc.h"
#include "runtime/builtin_data.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/graphics_text.h"
#include "runtime/image_files.h"
#include "runtime/palette_commands.h"
#include "runtime/run.h"
#include "runtime/screen_io.h"
#include "runtime/screens.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// A BMP file: `w` x `h` (a negative h stored top row first), `bits` per
// pixel, palette entry i = (i, 2i, 3i) mod 64 in 6 bits (stored x 4),
// pixel (x, y) from the top = pix(x, y), rows padded to four bytes; the
// image size field `image_size` (-1: the padded size).
template <class Pix>
Bytes make_bmp(int32_t w, int32_t h, int bits, Pix pix, int64_t image_size = -1, uint32_t compression = 0) {
    const int entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const int32_t rows = h < 0 ? -h : h;
    const int32_t row_bytes = (w * bits + 31) / 32 * 4;
    const uint32_t offset = 54 + 4 * entries;
    Bytes b(offset + size_t(row_bytes) * size_t(rows), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    put16(b, 26, 1);
    put16(b, 28, uint32_t(bits));
    put32(b, 30, compression);
    put32(b, 34, uint32_t(image_size < 0 ? int64_t(row_bytes) * rows : image_size));
    for (int i = 0; i < entries; ++i) {
        b[54 + 4 * i] = uint8_t((3 * i % 64) * 4);
        b[54 + 4 * i + 1] = uint8_t((2 * i % 64) * 4);
        b[54 + 4 * i + 2] = uint8_t((i % 64) * 4);
    }
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t file_row = h < 0 ? y : rows - 1 - y;
        uint8_t* row = b.data() + offset + size_t(file_row) * size_t(row_bytes);
        for (int32_t x = 0; x < w; ++x) {
            const int v = pix(x, y);
            if (bits == 8) row[x] = uint8_t(v);
            if (bits == 4) row[x / 2] |= uint8_t(x % 2 ? v & 15 : (v & 15) << 4);
            if (bits == 1) row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
        }
    }
    return b;
}

// A PCX file of w x h from (x0, y0): `data` as its run-length stream and a
// trailing palette of entry i = (i, i, i) in 8 bits x 4.
Bytes make_pcx(int16_t x0, int16_t y0, int16_t x1, int16_t y1, const Bytes& data) {
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    put16(b, 4, uint16_t(x0));
    put16(b, 6, uint16_t(y0));
    put16(b, 8, uint16_t(x1));
    put16(b, 10, uint16_t(y1));
    for (uint8_t v : data) b.push_back(v);
    b.push_back(12);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) b.push_back(uint8_t((i % 64) * 4 + 3));
    return b;
}

// Run-length data giving `count` pixels of colour c, in runs of up to 63.
void runs(Bytes& d, uint8_t c, int count) {
    while (count > 0) {
        const int n = count > 63 ? 63 : count;
        d.push_back(uint8_t(0xC0 | n));
        d.push_back(c);
        count -= n;
    }
}

struct ImageFilesTest : testing::Test {
    int32_t count_before = 0;
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qel_images_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        vpc_reset(vpc_test_config());
        count_before = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
        ASSERT_EQ(set_screen_mode(3), 0);
    }
    void TearDown() override {
        qel_alloc_fail_after(0);
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
        EXPECT_EQ(bmp_malfree, 0) << "image-file blocks left behind";
        std::filesystem::remove_all(dir);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    std::string write(const char* name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path(name);
    }
    Bytes read(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static int bank_w(int n) { return load_le16(mem_bank[n - 1] + 1); }
    static int bank_h(int n) { return load_le16(mem_bank[n - 1] + 3); }
    static uint8_t bank_px(int n, int x, int y) { return mem_bank[n - 1][5 + y * bank_w(n) + x]; }
    static uint8_t main_px(int x, int y) { return vdu_scr[4 + y * g_winresx + x]; }
    // Make bank n a w x h screen bank with pixel (x, y) = (x + 3y) mod 256,
    // `palette_bytes` bytes after the pixels.
    static void screen_bank(int n, int w, int h, int palette_bytes) {
        ASSERT_EQ(bank_reserve(n, w * h + 5 + palette_bytes), 0);
        uint8_t* b = mem_bank[n - 1];
        b[0] = 23;
        store_le16(b + 1, w);
        store_le16(b + 3, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b[5 + y * w + x] = uint8_t(x + 3 * y);
        for (int i = 0; i < palette_bytes; ++i) b[5 + w * h + i] = uint8_t(i % 61);
    }
};

auto pattern = [](int x, int y) { return (x * 7 + y * 13) & 255; };

TEST_F(ImageFilesTest, ABmpLoadsAsWideAsItsStoredRows) {
    struct Case {
        int32_t w;
        int64_t image_size;
        int loaded_w;
    };
    const Case cases[] = {
        {322, 65600, 328},      // the image size over the height
        {322, 0, 324},          // no image size: the row padded to four bytes
        {322, 322 * 200, 322},  // an image size of the bare rows
        {320, -1, 320},
    };
    for (const Case& c : cases) {
        const std::string f = write("a.bmp", make_bmp(c.w, 200, 8, pattern, c.image_size));
        ASSERT_EQ(load_bmp(f.c_str(), 2), kOk) << c.w << " " << c.image_size;
        EXPECT_EQ(bank_w(2), c.loaded_w);
        EXPECT_EQ(bank_h(2), 200);
        EXPECT_EQ(mem_bsize[1], c.loaded_w * 200 + 773);
        EXPECT_STREQ(mem_bank_name[1], "Screen");
        // The bottom row is stored first, so it comes out whole whatever the
        // width; the rows above it are read at the stored row length.
        for (int x = 0; x < 8; ++x) EXPECT_EQ(bank_px(2, x, 199), pattern(x, 199)) << x;
        // The second row read starts loaded_w bytes into the stored rows.
        const int stored = (c.w + 3) / 4 * 4, k = c.loaded_w;
        const int col = k % stored, row = 199 - k / stored;
        EXPECT_EQ(bank_px(2, 0, 198), col < c.w ? pattern(col, row) : 0) << c.loaded_w;
        // Onto the main screen only the mode's size is taken.
        EXPECT_EQ(load_bmp(f.c_str(), 0), c.loaded_w == 320 ? kOk : kScreenDifferentSize);
    }
}

TEST_F(ImageFilesTest, AnEightBitBmpFillsTheMainScreenAndThePaletteRightWayUp) {
    for (int32_t h : {200, -200}) {
        std::memset(vdu_scr + 4, 0, 64000);
        const std::string f = write("p.bmp", make_bmp(320, h, 8, pattern));
        ASSERT_EQ(load_bmp(f.c_str(), 0), kOk) << h;
        for (int y : {0, 1, 100, 199})
            for (int x : {0, 5, 319}) EXPECT_EQ(main_px(x, y), pattern(x, y)) << x << "," << y << " h " << h;
        EXPECT_EQ(load_le16(vdu_scr), 320);
        EXPECT_EQ(load_le16(vdu_scr + 2), 200);
        // Entry 5 = (5, 10, 15), in the current palette and in the DAC.
        EXPECT_EQ(our_pal[15], 5);
        EXPECT_EQ(our_pal[16], 10);
        EXPECT_EQ(our_pal[17], 15);
        uint8_t dac[3];
        vga_dac_entry(5, dac);
        EXPECT_EQ(dac[0], 5);
        EXPECT_EQ(dac[2], 15);
    }
}

TEST_F(ImageFilesTest, OneAndFourBitBmpsGiveTheirIndicesAndPalettes) {
    auto checker = [](int x, int y) { return (x + y) % 2; };
    const std::string one = write("1.bmp", make_bmp(13, 5, 1, checker));
    ASSERT_EQ(load_bmp(one.c_str(), 1), kOk);
    EXPECT_EQ(bank_w(1), 32);  // the 4-byte row counts as the width
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(bank_px(1, x, y), checker(x, y)) << x << "," << y;
    EXPECT_EQ(bmp_state.cur_pal[3], 1);  // entry 1 = (1, 2, 3)
    EXPECT_EQ(bmp_state.cur_pal[5], 3);

    auto sixteen = [](int x, int y) { return (x + 5 * y) % 16; };
    const std::string four = write("4.bmp", make_bmp(7, -3, 4, sixteen));
    ASSERT_EQ(load_bmp(four.c_str(), 1), kOk);
    EXPECT_EQ(bank_w(1), 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(bank_px(1, x, y), sixteen(x, y)) << x << "," << y;
    // The palette behind the pixels: entry 15 = (15, 30, 45).
    const uint8_t* pal = mem_bank[0] + 5 + 8 * 3;
    EXPECT_EQ(pal[45], 15);
    EXPECT_EQ(pal[46], 30);
    EXPECT_EQ(pal[47], 45);
}

TEST_F(ImageFilesTest, BmpFailuresGiveTheirMessages) {
    struct Case {
        const char* what;
        Bytes file;
        int bank;
        int status;
    };
    Bytes short_header = make_bmp(320, 200, 8, pattern);
    short_header.resize(30);
    const Case cases[] = {
        {"run-length compressed", make_bmp(320, 200, 8, pattern, -1, 1), 0, kBmpCompressed},
        {"run-length compressed, into a bank", make_bmp(320, 200, 8, pattern, -1, 1), 4, kBmpCompressed},
        {"24 bits", make_bmp(320, 200, 24, pattern), 0, kBmpTrueColour},
        {"height 0", make_bmp(320, 0, 8, pattern), 4, kFileError},
        {"width 0", make_bmp(0, 10, 8, pattern, 0), 4, kFileError},
        {"headers cut short", short_header, 4, kFileError},
        {"wider than a screen", make_bmp(70000, 1, 8, pattern), 4, kFileError},
        {"more pixels than a bank can hold", make_bmp(1, 1, 8, pattern, 0xFFFFFFF0u), 4, kFileError},
    };
    for (const Case& c : cases) {
        const std::string f = write("bad.bmp", c.file);
        EXPECT_EQ(load_bmp(f.c_str(), c.bank), c.status) << c.what;
        EXPECT_EQ(bmp_malfree, 0) << c.what;
    }
    // 65532 x 65535: more pixels than a bank's length can count.
    Bytes huge = make_bmp(1, 1, 8, pattern);
    put32(huge, 18, 65532);
    put32(huge, 22, 65535);
    put32(huge, 34, 0);
    EXPECT_EQ(load_bmp(write("huge.bmp", huge).c_str(), 4), kOutOfMemory);
    EXPECT_EQ(load_bmp(path("none.bmp").c_str(), 0), kFileNotFound);
    // A failed load into a bank leaves it empty.
    EXPECT_FALSE(bank_reserved(4));
    // 320 x 200 in mode 4 (320 x 240).
    const std::string f = write("p.bmp", make_bmp(320, 200, 8, pattern));
    ASSERT_EQ(set_screen_mode(4), 0);
    EXPECT_EQ(load_bmp(f.c_str(), 0), kScreenDifferentSize);
    // In a text mode only the bank form works.
    ASSERT_EQ(set_screen_mode(1), 0);
    EXPECT_EQ(load_bmp(f.c_str(), 0), kNotInGfxMode);
    EXPECT_EQ(load_bmp(f.c_str(), 4), kOk);
    EXPECT_EQ(load_bmp(f.c_str(), mem_bank_count + 1), kOutOfRange);
}

TEST_F(ImageFilesTest, SaveBmpWritesItsHeaderPaletteAndUnpaddedRows) {
    screen_bank(1, 4, 2, 768);
    ASSERT_EQ(save_bmp(path("s.bmp").c_str(), 1), kOk);
    const Bytes b = read("s.bmp");
    ASSERT_EQ(b.size(), 1086u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(load_le32(&b[2]), 1086);
    EXPECT_EQ(load_le32(&b[10]), 1078);
    EXPECT_EQ(load_le32(&b[14]), 40);
    EXPECT_EQ(load_le32(&b[18]), 4);
    EXPECT_EQ(load_le32(&b[22]), 2);
    EXPECT_EQ(load_le16(&b[26]), 1);
    EXPECT_EQ(load_le16(&b[28]), 8);
    EXPECT_EQ(load_le32(&b[30]), 0);
    EXPECT_EQ(load_le32(&b[34]), 8);
    // The bank's own palette (entry 1 = bytes 3, 4, 5) as blue, green, red, 0, times 4.
    EXPECT_EQ(b[54 + 4], 5 * 4);
    EXPECT_EQ(b[54 + 5], 4 * 4);
    EXPECT_EQ(b[54 + 6], 3 * 4);
    EXPECT_EQ(b[54 + 7], 0);
    // Bottom row first: row 1 is 3, 4, 5, 6; row 0 is 0, 1, 2, 3.
    EXPECT_EQ(Bytes(b.begin() + 1078, b.end()), (Bytes{3, 4, 5, 6, 0, 1, 2, 3}));

    // A bank without a palette is saved with the current one.
    screen_bank(2, 4, 2, 0);
    our_pal[3] = 9;
    ASSERT_EQ(save_bmp(path("t.bmp").c_str(), 2), kOk);
    EXPECT_EQ(read("t.bmp")[54 + 6], 9 * 4);

    EXPECT_EQ(save_bmp(path("u.bmp").c_str(), 3), kNotReserved);
    ASSERT_EQ(bank_reserve(3, 10), 0);
    EXPECT_EQ(save_bmp(path("u.bmp").c_str(), 3), kNotScreenBank);
    EXPECT_EQ(save_bmp((dir + "/no/such/dir.bmp").c_str(), 1), kFileError);
}

TEST_F(ImageFilesTest, ABmpSavedFromABankOrTheScreenLoadsBackTheSame) {
    screen_bank(1, 321, 7, 768);
    ASSERT_EQ(save_bmp(path("w.bmp").c_str(), 1), kOk);
    EXPECT_EQ(load_le32(&read("w.bmp")[34]), 321 * 7);
    ASSERT_EQ(load_bmp(path("w.bmp").c_str(), 2), kOk);
    ASSERT_EQ(mem_bsize[1], mem_bsize[0]);
    EXPECT_EQ(std::memcmp(mem_bank[0], mem_bank[1], size_t(mem_bsize[0])), 0);

    for (int i = 0; i < 64000; ++i) vdu_scr[4 + i] = uint8_t(i * 31 / 7);
    for (int i = 0; i < 768; ++i) our_pal[i] = uint8_t(i % 64);
    const Bytes before(vdu_scr + 4, vdu_scr + 4 + 64000);
    ASSERT_EQ(save_bmp(path("m.bmp").c_str(), 0), kOk);
    std::memset(vdu_scr + 4, 0, 64000);
    std::memset(our_pal, 0, 768);
    ASSERT_EQ(load_bmp(path("m.bmp").c_str(), 0), kOk);
    EXPECT_EQ(Bytes(vdu_scr + 4, vdu_scr + 4 + 64000), before);
    EXPECT_EQ(our_pal[767], 767 % 64);
}

TEST_F(ImageFilesTest, PcxRunsFillExactlyThePictureAndThePaletteIsShifted) {
    // 320 x 200: 63,990 pixels of colour 4, then one run of 20 where 10 remain.
    Bytes d;
    runs(d, 4, 63990);
    d.push_back(0xC0 | 20);
    d.push_back(9);
    const std::string f = write("p.pcx", make_pcx(0, 0, 319, 199, d));
    vdu_scr[4 + 64000] = 77;
    ASSERT_EQ(load_pcx(f.c_str(), 0), kOk);
    EXPECT_EQ(main_px(0, 0), 4);
    EXPECT_EQ(main_px(309, 199), 4);
    EXPECT_EQ(main_px(310, 199), 9);
    EXPECT_EQ(main_px(319, 199), 9);
    EXPECT_EQ(vdu_scr[4 + 64000], 77);
    EXPECT_EQ(our_pal[3 * 10], (10 * 4 + 3) >> 2);

    // Into a bank: any size, from any origin; single bytes below C0h are pixels.
    Bytes small = {1, 2, 0xC3, 7, 0xC0, 5, 8, 0xC9, 6};
    const std::string g = write("s.pcx", make_pcx(-2, 10, 1, 11, small));
    ASSERT_EQ(load_pcx(g.c_str(), 3), kOk);
    EXPECT_EQ(bank_w(3), 4);
    EXPECT_EQ(bank_h(3), 2);
    EXPECT_EQ(mem_bsize[2], 8 + 773);
    EXPECT_STREQ(mem_bank_name[2], "Screen");
    EXPECT_EQ(Bytes(mem_bank[2] + 5, mem_bank[2] + 13), (Bytes{1, 2, 7, 7, 7, 8, 6, 6}));
    EXPECT_EQ(mem_bank[2][13 + 3 * 200], (200 % 64 * 4 + 3) >> 2);

    // Maximum below minimum: no picture. The wrong size on the main screen: 58.
    const std::string neg = write("n.pcx", make_pcx(10, 0, 5, 3, small));
    EXPECT_EQ(load_pcx(neg.c_str(), 3), kFileError);
    EXPECT_FALSE(bank_reserved(3));
    EXPECT_EQ(load_pcx(g.c_str(), 0), kScreenDifferentSize);
    EXPECT_EQ(load_pcx(path("none.pcx").c_str(), 0), kFileNotFound);
    EXPECT_EQ(load_pcx(path("none.pcx").c_str(), 3), kFileNotFound);
    EXPECT_EQ(load_pcx(g.c_str(), -1), kOutOfRange);
}

TEST_F(ImageFilesTest, SetColourGetColourRgbAndTheDac) {
    EXPECT_EQ(rgb_value(1, 2, 3), 66051);
    ASSERT_EQ(set_colour(1, 4128768), kOk);
    int32_t v = 0;
    ASSERT_EQ(get_colour(1, &v), kOk);
    EXPECT_EQ(v, 4128768);
    uint8_t dac[3];
    vga_dac_entry(1, dac);
    EXPECT_EQ(dac[0], 63);
    EXPECT_EQ(dac[1], 0);
    EXPECT_EQ(dac[2], 0);
    ASSERT_EQ(set_colour(2, rgb_value(10, 20, 30)), kOk);
    ASSERT_EQ(get_colour(2, &v), kOk);
    EXPECT_EQ(v, rgb_value(10, 20, 30));

    EXPECT_EQ(set_colour(1, 0x1000000), kOutOfRange);
    EXPECT_EQ(set_colour(1, -1), kOutOfRange);
    EXPECT_EQ(set_colour(256, 0), kOutOfRange);
    EXPECT_EQ(get_colour(-1, &v), kOutOfRange);
    EXPECT_EQ(find_closest_colour(0x1000000, &v), kOutOfRange);
    ASSERT_EQ(find_closest_colour(0x3F0000, &v), kOk);
    EXPECT_EQ(v, 1);

    ASSERT_EQ(set_screen_mode(1), 0);
    EXPECT_EQ(set_colour(1, 0), kNotInGfxMode);
    EXPECT_EQ(get_colour(1, &v), kNotInGfxMode);
    EXPECT_EQ(fade_in(), kNotInGfxMode);
    EXPECT_EQ(set_default_palette(), kNotInGfxMode);
    EXPECT_EQ(get_palette(0, false, 0), kNotInGfxMode);
}

TEST_F(ImageFilesTest, SetPaletteDefaultPaletteBlackAndFades) {
    std::memset(our_pal, 0, 768);
    ASSERT_EQ(bank_reserve(5, 100), 0);
    std::memset(mem_bank[4], 50, 100);
    ASSERT_EQ(set_palette_from_bank(5), kOk);
    EXPECT_EQ(our_pal[98], 50);   // entry 32, blue
    EXPECT_EQ(our_pal[99], 50);   // entry 33, red: one component of the 34th
    EXPECT_EQ(our_pal[100], 0);
    EXPECT_EQ(set_palette_from_bank(6), kNotReserved);
    EXPECT_EQ(set_palette_from_bank(0), kOutOfRange);

    ASSERT_EQ(set_default_palette(), kOk);
    EXPECT_EQ(std::memcmp(our_pal, default_palette, 768), 0);
    ASSERT_EQ(palette_black(), kOk);
    uint8_t dac[3];
    vga_dac_entry(77, dac);
    EXPECT_EQ(dac[0] | dac[1] | dac[2], 0);
    EXPECT_EQ(std::memcmp(our_pal, default_palette, 768), 0);
    ASSERT_EQ(fade_in(), kOk);
    vga_dac_entry(77, dac);
    EXPECT_EQ(dac[0], default_palette[77 * 3]);
    ASSERT_EQ(fade_out(), kOk);
    vga_dac_entry(77, dac);
    EXPECT_EQ(dac[0] | dac[1] | dac[2], 0);
}

TEST_F(ImageFilesTest, GetPaletteMakesAPaletteBankAndReadsOnlyWholePalettes) {
    std::memset(our_pal, 7, 768);
    // Palette bank 0 is refused before anything is read or freed.
    EXPECT_EQ(get_palette(0, true, 0), kOutOfRange);
    EXPECT_EQ(get_palette(-1, false, 0), kOutOfRange);
    EXPECT_EQ(get_palette(mem_bank_count + 1, false, 0), kOutOfRange);
    // A palette bank of the current palette.
    ASSERT_EQ(get_palette(0, true, 6), kOk);
    EXPECT_EQ(mem_bsize[5], 768);
    EXPECT_STREQ(mem_bank_name[5], "Palette");
    EXPECT_EQ(mem_bank[5][767], 7);

    // A screen bank with its palette: copied into the palette bank ...
    screen_bank(1, 10, 10, 768);
    ASSERT_EQ(get_palette(1, true, 6), kOk);
    EXPECT_EQ(mem_bank[5][0], 0);
    EXPECT_EQ(mem_bank[5][767], 767 % 61);
    // ... or, without one, into the current palette.
    ASSERT_EQ(get_palette(1, false, 0), kOk);
    EXPECT_EQ(our_pal[767], 767 % 61);

    std::memset(our_pal, 7, 768);
    // A bank of just its pixels (as ReserveAsScreen makes) carries none;
    // one longer by more than 100 bytes but short of 768 carries none either.
    screen_bank(2, 10, 10, 0);
    screen_bank(3, 10, 10, 200);
    ASSERT_EQ(get_palette(2, false, 0), kOk);
    ASSERT_EQ(get_palette(3, false, 0), kOk);
    EXPECT_EQ(our_pal[0], 7);
    EXPECT_EQ(our_pal[767], 7);
    EXPECT_EQ(get_palette(4, false, 0), kNotReserved);
    ASSERT_EQ(bank_reserve(4, 10), 0);
    EXPECT_EQ(get_palette(4, false, 0), kNotScreenBank);
}

// Damaged copies of good files: each byte of a few positions changed, the
// file cut short or grown, from a fixed seed. Every load must end with a
// status of its own list and leave no counted block behind.
TEST_F(ImageFilesTest, DamagedFilesFailCleanly) {
    auto grad = [](int x, int y) { return x ^ y; };
    Bytes pcx_data;
    runs(pcx_data, 3, 20);
    for (int i = 0; i < 20; ++i) pcx_data.push_back(uint8_t(i));
    Bytes font = {105, 3, 0, 65, 0, 4, 0};
    for (int g = 0; g < 3; ++g) font.insert(font.end(), {1, 3, 7, 15, 5});
    Bytes screen = {23, 6, 0, 4, 0};
    screen.resize(5 + 24 + 768, 9);
    const std::vector<Bytes> seeds = {
        make_bmp(320, 200, 8, grad), make_bmp(17, -9, 8, grad), make_bmp(30, 5, 4, grad),
        make_bmp(33, 3, 1, grad),    make_pcx(0, 0, 7, 4, pcx_data), font, screen,
    };
    // A machine of 48 MB, so that sizes a damaged header promises fail
    // quickly for want of memory.
    arena_set_limit(arena_used_bytes() + (size_t(48) << 20));
    std::mt19937 rng(3109);
    for (int round = 0; round < 600; ++round) {
        Bytes f = seeds[rng() % seeds.size()];
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
                case 0:
                case 1: f[rng() % f.size()] = uint8_t(rng()); break;
                case 2: f.resize(rng() % (f.size() + 1)); break;
                default: f.resize(f.size() + rng() % 64, uint8_t(rng())); break;
            }
            if (f.empty()) f.push_back(0);
        }
        // Header fields are where damage matters most: hit one of them.
        if (f.size() > 40) f[2 + rng() % 36] = uint8_t(rng());
        const std::string p = write("d.bin", f);
        const char* file = p.c_str();
        const int bmp_main = load_bmp(file, 0), bmp_bank = load_bmp(file, 1);
        for (int s : {bmp_main, bmp_bank})
            EXPECT_TRUE(s == kOk || s == kBmpCompressed || s == kBmpTrueColour || s == kOutOfMemory ||
                        s == kFileError || s == kScreenDifferentSize)
                << "round " << round << " status " << s;
        const int pcx_main = load_pcx(file, 0), pcx_bank = load_pcx(file, 2);
        EXPECT_TRUE(pcx_main == kOk || pcx_main == kScreenDifferentSize) << "round " << round;
        EXPECT_TRUE(pcx_bank == kOk || pcx_bank == kFileError || pcx_bank == kOutOfMemory) << "round " << round;
        const int scr_main = load_screen(file, 0), scr_bank = load_screen(file, 3);
        EXPECT_TRUE(scr_main == kOk || scr_main == kNotScreenFile || scr_main == kScreenDifferentSize)
            << "round " << round;
        EXPECT_TRUE(scr_bank == kOk || scr_bank == kNotScreenFile) << "round " << round;
        const int fnt = bank_load(file, 4, BankFileKind::font);
        EXPECT_TRUE(fnt == kOk || fnt == kNotFontFile) << "round " << round;
        if (fnt == kOk) {
            EXPECT_EQ(set_font(4), kOk) << "round " << round;
            getlenofgstr("ABCDEFGHIJ");
        }
        // Whatever loaded is drawn and saved again without reading past it.
        for (int n = 1; n <= 3; ++n)
            if (bank_reserved(n) && screen_bank_check(n) == kOk) {
                const int saved = save_bmp(path("o.bmp").c_str(), n);
                EXPECT_TRUE(saved == kOk || saved == kOutOfMemory) << "round " << round;
                EXPECT_EQ(get_palette(n, false, 0), kOk);
            }
        set_font(0);
        bank_erase_all();
        EXPECT_EQ(bmp_malfree, 0) << "round " << round;
    }
    arena_set_limit(0);
}

}  // namespace
