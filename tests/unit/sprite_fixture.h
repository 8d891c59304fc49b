// What the sprite tests share: a run in a graphics mode on a fresh virtual
// PC whose counted allocations must balance by the end of each test, images
// added to the store straight from their pixels, sprite files built byte by
// byte, and the drawing screen read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/run.h"
#include "runtime/screens.h"
#include "runtime/sprite_paste.h"
#include "runtime/sprite_store.h"

namespace spritetest {

using Bytes = std::vector<uint8_t>;

// An image as a file holds it: its size and its pixels row by row.
struct Image {
    int32_t w, h;
    Bytes px;
};

// A w x h image with pixel (row i, column j) = f(i, j).
inline Image image_of(int32_t w, int32_t h, const std::function<uint8_t(int, int)>& f) {
    Image im{w, h, {}};
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) im.px.push_back(f(i, j));
    return im;
}
inline Image solid(int32_t w, int32_t h, uint8_t colour) {
    return image_of(w, h, [colour](int, int) { return colour; });
}

// The palette block a test file carries: entry i is (i & 63, i >> 2 & 63, 7), then a 0.
inline Bytes test_palette_block() {
    Bytes p;
    for (int i = 0; i < 256; ++i) {
        p.push_back(uint8_t(i & 63));
        p.push_back(uint8_t((i >> 2) & 63));
        p.push_back(7);
    }
    p.push_back(0);
    return p;
}

// A sprite file: 102, the count (the number of images unless given), the
// images, the palette block.
inline Bytes sprite_file(const std::vector<Image>& images, int32_t count = -1, const Bytes& palette = test_palette_block()) {
    Bytes f{102};
    const int32_t n = count < 0 ? int32_t(images.size()) : count;
    f.push_back(uint8_t(n & 0xFF));
    f.push_back(uint8_t(n >> 8));
    for (const Image& im : images) {
        f.push_back(uint8_t(im.w & 0xFF));
        f.push_back(uint8_t(im.w >> 8));
        f.push_back(uint8_t(im.h & 0xFF));
        f.push_back(uint8_t(im.h >> 8));
        f.insert(f.end(), im.px.begin(), im.px.end());
    }
    f.insert(f.end(), palette.begin(), palette.end());
    return f;
}

// A run in mode 3 (320 x 200) with the automatic update off.
struct SpriteRun : testing::Test {
    int32_t count_before = 0;
    std::string dir;

    void SetUp() override {
        vpc_reset(vpc_test_config());
        qel_alloc_fail_after(0);
        count_before = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
        ASSERT_EQ(set_screen_mode(3), kOk);
        autoupdate = 0;
        dir = testing::TempDir() + "sprites_" + std::to_string(getpid()) + "/";
        mkdir(dir.c_str(), 0700);
    }
    void TearDown() override {
        qel_alloc_fail_after(0);
        end_run();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
    }
    // Hooks for fixtures that hold more than the runtime's own state.
    virtual void end_run() { runtime_run_end(); }

    // A file of these bytes in the test's directory; its full name.
    std::string file(const std::string& name, const Bytes& bytes) const {
        const std::string path = dir + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    // The bytes of a file in the test's directory.
    Bytes read_file(const std::string& name) const {
        Bytes b;
        FILE* f = std::fopen((dir + name).c_str(), "rb");
        if (!f) return b;
        for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(uint8_t(c));
        std::fclose(f);
        return b;
    }

    // Append an image to the store (and rebuild the index).
    static void add(const Image& im) {
        ASSERT_EQ(ins_sprite(top_sprite_no + 1), 0);
        auto* block = static_cast<uint8_t*>(qmalloc(im.px.size() + 4));
        store_le16(block, im.w);
        store_le16(block + 2, im.h);
        std::copy(im.px.begin(), im.px.end(), block + 4);
        tmp_sprite->image = block;
        tmp_sprite->width = im.w;
        tmp_sprite->height = im.h;
        ASSERT_EQ(built_sprite_table(), 0);
    }
    // Image n of the store as it stands (size from the record, pixels from the image).
    static Image stored(int32_t n) {
        const SpriteRecord* rec = sprite_record(n);
        if (!rec) return {-1, -1, {}};
        Image im{rec->width, rec->height, {}};
        if (rec->image && rec->width > 0 && rec->height > 0)
            im.px.assign(rec->image + 4, rec->image + 4 + size_t(rec->width) * size_t(rec->height));
        return im;
    }
    // The widths of images 1 to N, in order.
    static std::vector<int32_t> widths() {
        std::vector<int32_t> w;
        for (int32_t n = 1; n <= top_sprite_no; ++n) w.push_back(sprite_record(n) ? sprite_record(n)->width : -1);
        return w;
    }
    // The main screen's pixel at (x, y).
    static uint8_t at(int32_t x, int32_t y) { return vdu_scr[4 + size_t(y) * size_t(g_winresx) + size_t(x)]; }
    // Fill the main screen with one colour.
    static void fill_main(uint8_t colour) {
        std::fill(vdu_scr + 4, vdu_scr + 4 + size_t(g_winresx) * size_t(g_winresy), colour);
    }
};

}  // namespace spritetest
