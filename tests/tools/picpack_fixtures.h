// Object definitions (.tex) and picture files (.pic) for the picpack tests,
// written here field by field at the offsets of their layouts, and the
// object of 4 sides by 2 frames that the tests pack: two pictures, each
// named four times in different letter cases. Picture files hold their
// pixels transposed, as the engine's columns: a row of the file is a
// column on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

namespace tooltest {

struct TexCell {
    int16_t frame, delay, next;
};

// An object definition; each name is its 10 raw bytes.
struct TexFile {
    uint16_t sides = 0, sides2 = 0, frames = 0;
    std::vector<TexCell> cells;
    std::array<int16_t, 16> actions{};
    std::vector<std::array<uint8_t, 10>> names;
    std::vector<uint8_t> mirrors;

    // 4 bytes not read, S (4), the second side count (6), F (8), K (10), the
    // cells (12), 16 actions (12 + 6K), the names (44 + 6K), the mirrors.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b = {'O', 'B', 'J', '1'};
        put16(b, sides);
        put16(b, sides2);
        put16(b, frames);
        put16(b, static_cast<int32_t>(cells.size()));
        for (const TexCell& c : cells) {
            put16(b, c.frame);
            put16(b, c.delay);
            put16(b, c.next);
        }
        for (int16_t a : actions) put16(b, a);
        for (const auto& n : names) b.insert(b.end(), n.begin(), n.end());
        b.insert(b.end(), mirrors.begin(), mirrors.end());
        return b;
    }
};

// A 10-byte name field: the text, then zeros, then `after` from the byte after the NUL.
inline std::array<uint8_t, 10> tex_name(const std::string& text, const std::string& after = "") {
    std::array<uint8_t, 10> n{};
    for (size_t i = 0; i < text.size() && i < 10; ++i) n[i] = static_cast<uint8_t>(text[i]);
    for (size_t i = 0; i < after.size() && text.size() + 1 + i < 10; ++i)
        n[text.size() + 1 + i] = static_cast<uint8_t>(after[i]);
    return n;
}

// A picture file: 4 bytes not read, W (4), H (6), x origin (8), y origin
// (10), a count (12), then the W x H pixels row by row.
struct PicFile {
    uint16_t w = 0;
    int16_t h = 0, x = 0, y = 0;
    uint16_t count = 0;
    std::vector<uint8_t> pixels;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b = {'P', 'I', 'C', '1'};
        put16(b, w);
        put16(b, h);
        put16(b, x);
        put16(b, y);
        put16(b, count);
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// The walker: 4 sides by 2 frames, 3 cells, its 8 slots naming "RoboA"
// (frame 0) and "RoboL" (frame 1) four times each in different cases; the
// first name has bytes after its NUL.
inline TexFile walker_tex() {
    TexFile t;
    t.sides = 4;
    t.sides2 = 5;
    t.frames = 2;
    t.cells = {{0, 5, 1}, {1, 5, 2}, {1, 10, -1}};
    for (int i = 0; i < 16; ++i) t.actions[static_cast<size_t>(i)] = static_cast<int16_t>(i == 0 ? -1 : 2 * i);
    t.names = {tex_name("RoboA", "junk"), tex_name("roboa"), tex_name("ROBOA"), tex_name("RoboA"),
               tex_name("RoboL"),         tex_name("ROBOL"), tex_name("robol"), tex_name("RoboL")};
    t.mirrors = {0, 1, 0, 1, 0, 0, 1, 1};
    return t;
}

// "RoboA": 32 x 16 pixels, origins 8 and 16, count 3.
inline PicFile robo_a() {
    PicFile p{32, 16, 8, 16, 3, {}};
    for (int i = 0; i < 32 * 16; ++i) p.pixels.push_back(static_cast<uint8_t>(i * 5 + 3));
    return p;
}

// The ink of the L picture.
inline constexpr uint8_t kInk = 9;

// "RoboL": an L 4 pixels wide and 6 tall on the screen, stored transposed:
// W 6 (a column's length, the height on the screen), H 4 (the columns).
// File row 0 is the L's upright (every pixel); rows 1 to 3 are columns 1
// to 3, inked only at their bottom pixel (index 5), the L's foot.
inline PicFile robo_l() {
    PicFile p{6, 4, 6, 2, 1, {}};
    p.pixels = {kInk, kInk, kInk, kInk, kInk, kInk,  //
                0,    0,    0,    0,    0,    kInk,  //
                0,    0,    0,    0,    0,    kInk,  //
                0,    0,    0,    0,    0,    kInk};
    return p;
}

}  // namespace tooltest
