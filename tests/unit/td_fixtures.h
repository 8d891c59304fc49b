// Test-only writers of the Td engine's files, and the levels and texture
// libraries the Td tests load: a Q3D writer (a box room, a step corridor, a
// room with a hole in its ceiling), a texture file builder in the plain and
// the library form, and a run of the runtime in a graphics mode with a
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
#include "tests/unit/cmd_fixture.h"

namespace tdtest {

// Little-endian writers.
inline void put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, int32_t v) {
    put16(b, v);
    put16(b, v >> 16);
}
// A name in a NUL-padded field of `width` bytes (cut to fit, so a name as
// long as the field has no NUL).
inline void put_name(std::vector<uint8_t>& b, const std::string& name, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// ---- Q3D levels ----------------------------------------------------------------

struct Q3dArea {
    uint16_t type = 0;
    uint16_t ceil = 128, floor = 0;
    std::string ceil_tex = "STONE", floor_tex = "STONE";
    int16_t above = -1, below = -1;
};

struct Q3dWall {
    uint16_t type = 0;
    int16_t p1 = 0, p2 = 0;
    std::string top = "BRICK", mid = "BRICK", bot = "BRICK";
    int16_t front = 0, back = -1;
    uint16_t tex_x = 0, tex_y = 0;
};

struct Q3dLevel {
    std::string title = "test level";
    std::vector<std::pair<int32_t, int32_t>> points;
    std::vector<Q3dArea> areas;
    std::vector<Q3dWall> walls;
    int16_t start = 0;
    uint16_t start_height = 0, player_height = 50;
    std::string sky;

    // The file: header, points, areas, walls.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b = {'Q', '3', 'D', 0, '2'};
        put_name(b, title, 20);
        put16(b, static_cast<int32_t>(points.size()));
        put16(b, static_cast<int32_t>(areas.size()));
        put16(b, static_cast<int32_t>(walls.size()));
        put16(b, start);
        put16(b, start_height);
        put16(b, player_height);
        put_name(b, sky, 9);
        for (auto [x, y] : points) {
            put32(b, x);
            put32(b, y);
        }
        for (const Q3dArea& a : areas) {
            put16(b, a.type);
            put16(b, a.ceil);
            put16(b, a.floor);
            put_name(b, a.ceil_tex, 9);
            put_name(b, a.floor_tex, 9);
            put16(b, a.above);
            put16(b, a.below);
        }
        for (const Q3dWall& w : walls) {
            put16(b, w.type);
            put16(b, w.p1);
            put16(b, w.p2);
            put_name(b, w.top, 9);
            put_name(b, w.mid, 9);
            put_name(b, w.bot, 9);
            put16(b, w.front);
            put16(b, w.back);
            put16(b, w.tex_x);
            put16(b, w.tex_y);
        }
        return b;
    }
};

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

// One picture record.
inline void put_picture(std::vector<uint8_t>& b, const QttPicture& p) {
    put_name(b, p.name, 10);
    put16(b, p.col_len);
    put16(b, p.col_count);
    put16(b, p.v_origin);
    put16(b, p.h_origin);
    if (!p.pixels.empty()) {
        b.insert(b.end(), p.pixels.begin(), p.pixels.end());
        return;
    }
    const int32_t n = int32_t{p.col_len} * p.col_count;
    for (int32_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 1));
}

// The plain form: "Tx", a NUL, one byte, then the pictures.
inline std::vector<uint8_t> qtt_plain(const std::vector<QttPicture>& pictures) {
    std::vector<uint8_t> b = {84, 120, 0, '1'};
    for (const QttPicture& p : pictures) put_picture(b, p);
    return b;
}

// The library form: "Qw", a NUL, a version byte, sides and frames, the
// slot names and mirror flags, then the pictures.
inline std::vector<uint8_t> qtt_library(int32_t sides, int32_t frames, const std::vector<std::string>& names,
                                        const std::vector<uint8_t>& mirrors,
                                        const std::vector<QttPicture>& pictures) {
    std::vector<uint8_t> b = {'Q', 'w', 0, '1'};
    put16(b, sides);
    put16(b, frames);
    for (const std::string& n : names) put_name(b, n, 10);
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
