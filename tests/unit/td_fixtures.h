// The levels and texture libraries the Td tests load, written by the
// formats' own writers: Q3D levels (a box room, a step corridor, a room
// with a hole in its ceiling), texture files in the plain and the library
// form, and a run of the runtime in a graphics mode with a
// scratch directory, which checks that the Td counter ends at zero.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/core/alloc.h"
#include "runtime/modes.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/le_bytes.h"
#include "runtime/td/q3d_format.h"
#include "runtime/td/qtt_format.h"
#include "tests/unit/cmd_fixture.h"

namespace tdtest {

// ---- Q3D levels ----------------------------------------------------------------

// Levels are written by the file format's own writer.
using Q3dArea = Q3dAreaSpec;
using Q3dWall = Q3dWallSpec;
using Q3dLevel = Q3dLevelSpec;

// One square room 0..256 with the player at its middle (point 4). Walls
// run around it with their front toward the inside.
inline Q3dLevel box_room() {
    Q3dLevel l;
    l.points = {{0, 0}, {256, 0}, {256, 256}, {0, 256}, {128, 128}};
    l.areas = {Q3dArea{}};
    l.walls = {{0, 0, 3}, {0, 3, 2}, {0, 2, 1}, {0, 1, 0}};
    l.start = 4;
    return l;
}

// Room A (0..256, floor 0) opens through a two-sided wall at x = 256 into
// corridor B (256..512) whose floor is 24 units higher.
inline Q3dLevel step_corridor() {
    Q3dLevel l;
    l.points = {{0, 0}, {256, 0}, {256, 256}, {0, 256}, {512, 0}, {512, 256}, {128, 128}};
    Q3dArea corridor;
    corridor.floor = 24;
    l.areas = {Q3dArea{}, corridor};
    Q3dWall shared{0, 2, 1};
    shared.back = 1;
    shared.mid = "NULL";
    Q3dWall top_b{0, 2, 5}, right_b{0, 5, 4}, bottom_b{0, 4, 1};
    top_b.front = right_b.front = bottom_b.front = 1;
    l.walls = {{0, 0, 3}, {0, 3, 2}, shared, {0, 1, 0}, top_b, right_b, bottom_b};
    l.start = 6;
    return l;
}

// Room A (0..256) with a hole H (96..160) in its ceiling: H has no ceiling
// texture and the area U above it. The player stands in A at (32, 128).
inline Q3dLevel ceiling_hole() {
    Q3dLevel l;
    l.points = {{0, 0},    {256, 0},   {256, 256}, {0, 256}, {96, 96},
                {160, 96}, {160, 160}, {96, 160},  {32, 128}};
    Q3dArea room, hole, upper;
    hole.ceil_tex = "";
    hole.above = 2;
    upper.floor = 128;
    upper.ceil = 256;
    l.areas = {room, hole, upper};
    auto inner = [](int16_t p1, int16_t p2) {
        Q3dWall w{0, p1, p2};
        w.front = 1;
        w.back = 0;
        w.mid = "";
        return w;
    };
    l.walls = {{0, 0, 3}, {0, 3, 2}, {0, 2, 1}, {0, 1, 0}, inner(4, 7), inner(7, 6), inner(6, 5), inner(5, 4)};
    l.start = 8;
    return l;
}

// ---- Texture files -------------------------------------------------------------

struct QttPicture {
    std::string name;
    int16_t col_len = 4, col_count = 4;
    int16_t v_origin = 0, h_origin = 0;
    std::vector<uint8_t> pixels = {};  // col_len x col_count (filled with a pattern when empty)
};

// One picture record (its pixels a pattern when none are given).
inline void put_picture(std::vector<uint8_t>& b, const QttPicture& p) {
    std::vector<uint8_t> pixels = p.pixels;
    if (pixels.empty()) {
        const int32_t n = int32_t{p.col_len} * p.col_count;
        for (int32_t i = 0; i < n; ++i) pixels.push_back(static_cast<uint8_t>(i * 7 + 1));
    }
    qtt_put_picture(b, p.name, p.col_len, p.col_count, p.v_origin, p.h_origin, pixels.data(), pixels.size());
}

// The plain form: "Tx", a NUL, one byte, then the pictures.
inline std::vector<uint8_t> qtt_plain(const std::vector<QttPicture>& pictures) {
    std::vector<uint8_t> b;
    qtt_put_plain_header(b);
    for (const QttPicture& p : pictures) put_picture(b, p);
    return b;
}

// The library form: "Qw", a NUL, a version byte, sides and frames, the
// slot names and mirror flags, then the pictures.
inline std::vector<uint8_t> qtt_library(int32_t sides, int32_t frames, const std::vector<std::string>& names,
                                        const std::vector<uint8_t>& mirrors,
                                        const std::vector<QttPicture>& pictures) {
    std::vector<uint8_t> b;
    qtt_put_library_header(b, static_cast<uint16_t>(sides), static_cast<uint16_t>(frames));
    for (const std::string& n : names) le_put_name(b, n, kQttNameSize);
    b.insert(b.end(), mirrors.begin(), mirrors.end());
    for (const QttPicture& p : pictures) put_picture(b, p);
    return b;
}

// ---- A run in a graphics mode --------------------------------------------------

// A run of the runtime in mode 3 (320 x 200) with the engine configured for
// the screen and a scratch directory; the Td counter must end at zero.
struct TdRun : RunFixture {
    std::filesystem::path dir;
    int32_t saved_mode = 1;

    void SetUp() override {
        RunFixture::SetUp();
        char tmpl[] = "/tmp/qel_td_XXXXXX";
        dir = mkdtemp(tmpl);
        saved_mode = curmode;
        curmode = 3;
        Config(320, 200);
        td_clear_error();
    }
    void TearDown() override {
        curmode = saved_mode;
        td_clear_error();
        RunFixture::TearDown();
        EXPECT_EQ(td_mem_count, 0) << "Td blocks left behind";
        std::filesystem::remove_all(dir);
    }
    // Write bytes as a file of the scratch directory; its full name.
    std::string write(const char* name, const std::vector<uint8_t>& bytes) const {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The latched error as code and name (0 and "" when none), clearing it.
    std::pair<int32_t, std::string> take_error() {
        if (!td_error.set) return {0, ""};
        std::pair<int32_t, std::string> e{td_error.code, td_error.name};
        td_clear_error();
        return e;
    }
};

}  // namespace tdtest
