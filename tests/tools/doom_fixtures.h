// DOOM map lumps for the wad2zon tests, written here field by field at the
// offsets of the DOOM map format: 4-byte vertexes, 14-byte linedefs,
// 30-byte sidedefs, 26-byte sectors. The two-sector map is a rectangle
// split by one two-sided line, with texture names in odd cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

namespace tooltest {

struct LumpVertex {
    int16_t x, y;
};
struct LumpLinedef {
    int16_t start, end;
    int16_t right, left = -1;
    int16_t tag = 0;
};
struct LumpSidedef {
    int16_t sector;
    std::string upper = "-", middle = "-", lower = "-";
    int16_t x_off = 0, y_off = 0;
};
struct LumpSector {
    int16_t floor, ceil;
    std::string floor_tex, ceil_tex;
    int16_t tag = 0;
};

struct DoomLumps {
    std::vector<LumpVertex> vertexes;
    std::vector<LumpLinedef> linedefs;
    std::vector<LumpSidedef> sidedefs;
    std::vector<LumpSector> sectors;

    // VERTEXES: x (0), y (2).
    std::vector<uint8_t> vertex_bytes() const {
        std::vector<uint8_t> b;
        for (const LumpVertex& v : vertexes) {
            put16(b, v.x);
            put16(b, v.y);
        }
        return b;
    }
    // LINEDEFS: start (0), end (2), flags (4), special (6), tag (8), right (10), left (12).
    std::vector<uint8_t> linedef_bytes() const {
        std::vector<uint8_t> b;
        for (const LumpLinedef& l : linedefs) {
            put16(b, l.start);
            put16(b, l.end);
            put16(b, 1);
            put16(b, 0);
            put16(b, l.tag);
            put16(b, l.right);
            put16(b, l.left);
        }
        return b;
    }
    // SIDEDEFS: x offset (0), y offset (2), upper (4), lower (12), middle (20), sector (28).
    std::vector<uint8_t> sidedef_bytes() const {
        std::vector<uint8_t> b;
        for (const LumpSidedef& s : sidedefs) {
            put16(b, s.x_off);
            put16(b, s.y_off);
            put_field(b, s.upper, 8);
            put_field(b, s.lower, 8);
            put_field(b, s.middle, 8);
            put16(b, s.sector);
        }
        return b;
    }
    // SECTORS: floor (0), ceiling (2), floor texture (4), ceiling texture (12), light (20), special (22), tag (24).
    std::vector<uint8_t> sector_bytes() const {
        std::vector<uint8_t> b;
        for (const LumpSector& s : sectors) {
            put16(b, s.floor);
            put16(b, s.ceil);
            put_field(b, s.floor_tex, 8);
            put_field(b, s.ceil_tex, 8);
            put16(b, 160);
            put16(b, 0);
            put16(b, s.tag);
        }
        return b;
    }
    // Write the four lump files into a directory.
    void write_to(const std::string& dir) const {
        write_bytes(dir + "/VERTEXES", vertex_bytes());
        write_bytes(dir + "/LINEDEFS", linedef_bytes());
        write_bytes(dir + "/SIDEDEFS", sidedef_bytes());
        write_bytes(dir + "/SECTORS", sector_bytes());
    }
};

// Two sectors side by side: sector 0 from x -96 to -32, sector 1 from -32
// to 32, both from y -32 to 32, split by the two-sided linedef 1 (v1-v4).
//
//   v5(-96,32) --l2-- v4(-32,32) --l6-- v3(32,32)
//       |l3   sector 0    |l1   sector 1     |l5
//   v0(-96,-32) --l0-- v1(-32,-32) --l4-- v2(32,-32)
//
// Sidedefs 0 to 3 face sector 0, 4 to 7 sector 1; sidedef 7 is the left
// side of linedef 1. Names come in lower and mixed case, "-" and "f_sky1"
// mean none, "FLOOR4_8" and "Bigdoor2" fill their 8 bytes without a NUL,
// and the left side's "neveruse" is never read.
inline DoomLumps two_sector_map() {
    DoomLumps m;
    m.vertexes = {{-96, -32}, {-32, -32}, {32, -32}, {32, 32}, {-32, 32}, {-96, 32}};
    m.sectors = {{0, 128, "flat5_4", "F_SKY1", 0}, {24, 96, "FLOOR4_8", "ceil3_5", 5}};
    m.sidedefs = {
        {0, "-", "startan3", "-"},
        {0, "Bigdoor2", "-", "STEP6", 16, -8},
        {0, "-", "STARTAN3", "-"},
        {0, "-", "SUPPORT2", "-"},
        {1, "f_sky1", "brown1", "-"},
        {1, "-", "BROWN1", "-"},
        {1, "-", "compsta1", "-"},
        {1, "neveruse", "neveruse", "neveruse"},
    };
    m.linedefs = {
        {0, 1, 0},      {1, 4, 1, 7, 3}, {4, 5, 2}, {5, 0, 3},
        {1, 2, 4},      {2, 3, 5},       {3, 4, 6},
    };
    return m;
}

}  // namespace tooltest

namespace tooltest {

// What the two-sector map becomes, worked out from the map by hand:
// MinX -96 and MinY -32, so point x = (x + 96) * 2 and y = (y + 32) * 2;
// heights doubled; a sector tag 0 and a linedef tag 0 become -1.
struct ZonePointWant {
    int32_t x, y;
};
struct ZoneRegionWant {
    int32_t floor_h, ceil_h;
    const char *floor_tex, *ceil_tex;
    int32_t tag;
};
struct ZoneWallWant {
    int32_t type, p1, p2, front, back;
    const char *top, *mid, *bot;
    int32_t tex_x, tex_y, tag;
};
inline const ZonePointWant kTwoSectorPoints[] = {{0, 0}, {128, 0}, {256, 0}, {256, 128}, {128, 128}, {0, 128}};
inline const ZoneRegionWant kTwoSectorRegions[] = {{0, 256, "FLAT5_4", "NO_NAME", -1},
                                                   {48, 192, "FLOOR4_8", "CEIL3_5", 5}};
inline const ZoneWallWant kTwoSectorWalls[] = {
    {2, 0, 1, 0, -1, "NO_NAME", "STARTAN3", "NO_NAME", 0, 0, -1},
    {1, 1, 4, 0, 1, "BIGDOOR2", "NO_NAME", "STEP6", 16, -8, 3},
    {2, 4, 5, 0, -1, "NO_NAME", "STARTAN3", "NO_NAME", 0, 0, -1},
    {2, 5, 0, 0, -1, "NO_NAME", "SUPPORT2", "NO_NAME", 0, 0, -1},
    {2, 1, 2, 1, -1, "NO_NAME", "BROWN1", "NO_NAME", 0, 0, -1},
    {2, 2, 3, 1, -1, "NO_NAME", "BROWN1", "NO_NAME", 0, 0, -1},
    {2, 3, 4, 1, -1, "NO_NAME", "COMPSTA1", "NO_NAME", 0, 0, -1},
};
// Sector textures first (floor, then ceiling), then each wall's top, middle, bottom.
inline const char kTwoSectorTexList[] = "FLAT5_4\nFLOOR4_8\nCEIL3_5\nSTARTAN3\nBIGDOOR2\nSTEP6\nSUPPORT2\nBROWN1\nCOMPSTA1\n";

}  // namespace tooltest
