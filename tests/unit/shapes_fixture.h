// A run of the runtime on a fresh virtual PC in a graphics mode, with
// helpers that put sprite images in the store and read the main screen;
// every counted block must be released by the end of each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/core/alloc.h"
#include "runtime/run.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

struct ShapesRun : testing::Test {
    int32_t count_before = 0, td_before = 0;
    void SetUp() override {
        vpc_reset(vpc_test_config());
        count_before = malfreecntr;
        td_before = td_mem_count;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
    }
    void TearDown() override {
        qel_alloc_fail_after(0);
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
        EXPECT_EQ(td_mem_count, td_before) << "Td blocks left behind";
    }
    // Append an image of w x h whose pixel (row, column) is colour(row, column).
    static void add_image(int32_t w, int32_t h, const std::function<uint8_t(int, int)>& colour) {
        ASSERT_EQ(ins_sprite(top_sprite_no + 1), 0);
        auto* image = static_cast<uint8_t*>(qmalloc(size_t(w) * size_t(h) + 4));
        ASSERT_NE(image, nullptr);
        image[0] = uint8_t(w);
        image[1] = uint8_t(w >> 8);
        image[2] = uint8_t(h);
        image[3] = uint8_t(h >> 8);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) image[4 + r * w + c] = colour(r, c);
        tmp_sprite->width = w;
        tmp_sprite->height = h;
        tmp_sprite->image = image;
        ASSERT_EQ(built_sprite_table(), 0);
    }
    // Append an image of one colour.
    static void add_plain(int32_t w, int32_t h, uint8_t colour) {
        add_image(w, h, [colour](int, int) { return colour; });
    }
    // A pixel of the main screen buffer.
    static uint8_t main_pixel(int x, int y) { return vdu_scr[4 + size_t(y) * size_t(g_winresx) + size_t(x)]; }
    // How many pixels of the main screen are not 0.
    static int painted() {
        int n = 0;
        for (int32_t i = 0; i < g_winresx * g_winresy; ++i) n += vdu_scr[4 + i] != 0;
        return n;
    }
    // A file of the test's own (named after the process, as other runs may
    // share the directory), written with `text`; its path.
    static std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }
};
