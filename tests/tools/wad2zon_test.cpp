// wad2zon on DOOM lumps of our own: the report lines, the zone file's
// bytes at the offsets of its layout, TEX_LIST, the record limits, the
// missing files, and the maps it refuses because they name records that
// are not there or heights that do not fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/tools/doom_fixtures.h"
#include "tests/tools/tool_run.h"

using namespace tooltest;

namespace {

// run_tool changes to the scratch directory before execv, so this path must be absolute; a
// relative one would be looked up in there.
const std::string kWad2zon = WAD2ZON_PATH;
// Every expected output of wad2zon below starts with this text. kUsage is built from it while the
// file's constants are initialised, so it has to stay defined first.
const std::string kBanner = "\nDOOM to ZON converter.\n";
const std::string kUsage = kBanner + "\nUSAGE:  WAD2ZON zone.zon\nBuilds Zeph zone (ZF6) file from Doom data.\n";

// Runs happen with the scratch directory as the working directory, so the tool finds the lumps by
// their bare names and leaves out.zon and TEX_LIST beside them, where SetUp and TearDown give each
// test a clean start.
struct Wad2zonTest : ScratchDir {
    // Write the lumps and convert them into out.zon.
    Ran convert(const DoomLumps& m) {
        m.write_to(dir.string());
        return run(kWad2zon, {"out.zon"});
    }
};

// The report lines up to "Building ZON...".
std::string report(int points, int regions, int walls, int min_x, int max_x, int min_y, int max_y) {
    // The fixed text is under 90 characters and seven ints take at most 11 each, so 256 bytes hold
    // the report without cutting it.
    char text[256];
    std::snprintf(text, sizeof text,
                  "Read DOOM data...\nPoints: %d, Regions: %d, Walls: %d\nX: (%d) - (%d), Y: (%d) - (%d)\n"
                  "Building ZON...\n",
                  points, regions, walls, min_x, max_x, min_y, max_y);
    return kBanner + text;
}

// Checks the fixture itself against DOOM's record sizes: 6 vertexes of 4 bytes, 7 linedefs of 14,
// 8 sidedefs of 30 and 2 sectors of 26 give 24 + 98 + 240 + 52 = 414.
TEST_F(Wad2zonTest, TheTwoSectorMapIsOurs414BytesOfLumps) {
    const DoomLumps m = two_sector_map();
    EXPECT_EQ(m.vertex_bytes().size() + m.linedef_bytes().size() + m.sidedef_bytes().size() +
                  m.sector_bytes().size(),
              414u);
}

TEST_F(Wad2zonTest, ConvertsTheTwoSectorMapWithItsReport) {
    const Ran r = convert(two_sector_map());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, report(6, 2, 7, -96, 32, -32, 32));
    EXPECT_EQ(read_text(path("TEX_LIST")), kTwoSectorTexList);
}

// Header, points, regions, walls and trailer at the offsets of the zone layout.
TEST_F(Wad2zonTest, TheZoneFileHoldsEveryRecordWhereItsLayoutSays) {
    // ASSERT rather than EXPECT here and on the size: the field readers use at(), which would
    // throw on a missing or short file and hide the real failure.
    ASSERT_EQ(convert(two_sector_map()).status, 0);
    const std::vector<uint8_t> z = read_bytes(path("out.zon"));
    // 16 + 16 V + 43 S + 58 L + 72 with 6 vertexes, 2 sectors, 7 linedefs.
    ASSERT_EQ(z.size(), 16u + 16 * 6 + 43 * 2 + 58 * 7 + 72);
    ASSERT_EQ(z.size(), 676u);

    // The length 4 keeps the NUL in the expected string; without it the literal would end at "ZF6"
    // and never equal the four bytes read.
    EXPECT_EQ(std::string(z.begin(), z.begin() + 4), std::string("ZF6\0", 4));
    // Paths, points, regions, walls, objects and views, as 16-bit words from offset 4 to the end
    // of the 16-byte header. The converter makes no paths, objects or views.
    const int32_t counts[] = {0, 6, 2, 7, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s16_at(z, 4 + 2 * i), counts[i]) << "count " << i;

    for (size_t i = 0; i < 6; ++i) {
        const size_t at = 16 + 16 * i;
        EXPECT_EQ(s32_at(z, at), 0) << "point " << i;
        EXPECT_EQ(s32_at(z, at + 4), kTwoSectorPoints[i].x) << "point " << i;
        EXPECT_EQ(s32_at(z, at + 8), kTwoSectorPoints[i].y) << "point " << i;
    }
    for (size_t i = 0; i < 2; ++i) {
        // Regions follow the header and six points: 16 + 16 x 6 = 112.
        const size_t at = 112 + 43 * i;
        const ZoneRegionWant& w = kTwoSectorRegions[i];
        EXPECT_EQ(s32_at(z, at), 0) << "region " << i;
        EXPECT_EQ(s16_at(z, at + 4), w.floor_h) << "region " << i;
        EXPECT_EQ(s16_at(z, at + 6), w.ceil_h) << "region " << i;
        EXPECT_EQ(s16_at(z, at + 8), -1) << "region " << i;
        EXPECT_EQ(s16_at(z, at + 10), -1) << "region " << i;
        EXPECT_EQ(name_at(z, at + 12, 9), w.floor_tex) << "region " << i;
        EXPECT_EQ(name_at(z, at + 21, 9), w.ceil_tex) << "region " << i;
        EXPECT_EQ(name_at(z, at + 30, 9), "NO_NAME") << "region " << i;
        EXPECT_EQ(s16_at(z, at + 39), 0) << "region " << i;
        EXPECT_EQ(s16_at(z, at + 41), w.tag) << "region " << i;
    }
    for (size_t i = 0; i < 7; ++i) {
        // Walls follow the two regions: 112 + 43 x 2 = 198.
        const size_t at = 198 + 58 * i;
        const ZoneWallWant& w = kTwoSectorWalls[i];
        EXPECT_EQ(s32_at(z, at), w.type) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 4), w.p1) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 6), w.p2) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 8), w.front) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 10), w.back) << "wall " << i;
        EXPECT_EQ(name_at(z, at + 12, 9), w.top) << "wall " << i;
        EXPECT_EQ(name_at(z, at + 21, 9), w.mid) << "wall " << i;
        EXPECT_EQ(name_at(z, at + 30, 9), w.bot) << "wall " << i;
        EXPECT_EQ(name_at(z, at + 39, 9), "NO_NAME") << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 48), 0) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 50), w.tex_x) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 52), w.tex_y) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 54), 0) << "wall " << i;
        EXPECT_EQ(s16_at(z, at + 56), w.tag) << "wall " << i;
    }
    // An 8-character name keeps its NUL in the 9-byte field.
    EXPECT_EQ(z.at(112 + 43 + 12 + 8), 0);

    // The trailer is the last 72 bytes: 198 + 58 x 7 = 604, and 604 + 72 = 676. It holds a 24-byte
    // title, four 9-byte names up to offset 60, and six 16-bit words.
    const size_t t = 604;
    EXPECT_EQ(name_at(z, t, 24), "Doom zone");
    EXPECT_EQ(name_at(z, t + 24, 9), "PALETTE");
    EXPECT_EQ(name_at(z, t + 33, 9), "NO_NAME");
    EXPECT_EQ(name_at(z, t + 42, 9), "BACK2");
    EXPECT_EQ(name_at(z, t + 51, 9), "NO_NAME");
    const int32_t words[] = {120, -1, 200, 200, 400, 100};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s16_at(z, t + 60 + 2 * i), words[i]) << "trailer word " << i;
}

TEST_F(Wad2zonTest, TheBoundsStartAt10000AndMinus10000AndWidenByEveryVertex) {
    struct Case {
        const char* what;
        std::vector<LumpVertex> vertexes;
        int min_x, max_x, min_y, max_y;
        // A point is stored as its distance from the reported minimum, doubled. In the first case
        // (1000, 7) with minimum (0, 5) becomes (2000, 4).
        int32_t last_x, last_y;  // the last point in the zone file
    };
    // The second case shows that the minimum is not always a vertex: both x values lie above the
    // starting 10000, which therefore stays, and 11000 is stored as (11000 - 10000) x 2 = 2000.
    const Case cases[] = {
        {"x from 0 to 1000", {{0, 5}, {1000, 7}}, 0, 1000, 5, 7, 2000, 4},
        {"every x above 10000", {{12000, 10500}, {11000, 10600}}, 10000, 12000, 10000, 10600, 2000, 1200},
        {"negative corners", {{-300, -200}, {-100, -50}}, -300, -100, -200, -50, 400, 300},
    };
    for (const Case& c : cases) {
        DoomLumps m;
        m.vertexes = c.vertexes;
        const Ran r = convert(m);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, report(2, 0, 0, c.min_x, c.max_x, c.min_y, c.max_y)) << c.what;
        const std::vector<uint8_t> z = read_bytes(path("out.zon"));
        ASSERT_EQ(z.size(), 16u + 32 + 72) << c.what;
        // Skips the 16-byte header, the first 16-byte point and the 4-byte field ahead of x.
        EXPECT_EQ(s32_at(z, 16 + 16 + 4), c.last_x) << c.what;
        EXPECT_EQ(s32_at(z, 16 + 16 + 8), c.last_y) << c.what;
    }
}

// With no vertex to widen them the bounds stay inverted, minimum 10000 above maximum -10000. The
// run still succeeds and writes a header, a trailer and an empty TEX_LIST.
TEST_F(Wad2zonTest, AnEmptyMapKeepsTheStartingBounds) {
    const Ran r = convert(DoomLumps{});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, report(0, 0, 0, 10000, -10000, 10000, -10000));
    EXPECT_EQ(read_bytes(path("out.zon")).size(), 16u + 72);
    EXPECT_EQ(read_text(path("TEX_LIST")), "");
}

TEST_F(Wad2zonTest, WithoutExactlyOneArgumentItPrintsItsUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"a.zon", "b.zon"}}) {
        const Ran r = run(kWad2zon, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, kUsage);
    }
}

TEST_F(Wad2zonTest, AMissingLumpIsNamedAndEndsTheRunWithStatus1) {
    for (const char* missing : {"VERTEXES", "LINEDEFS", "SIDEDEFS", "SECTORS"}) {
        // All four lumps are written again on each pass, which restores the one removed by the
        // pass before, so exactly one is missing.
        two_sector_map().write_to(dir.string());
        std::filesystem::remove(dir / missing);
        const Ran r = run(kWad2zon, {"out.zon"});
        EXPECT_EQ(r.status, 1) << missing;
        EXPECT_EQ(r.out, kBanner + "Read DOOM data...\nCould not open " + missing + "!\n") << missing;
        EXPECT_FALSE(exists("out.zon")) << missing;
    }
}

// Each kind of record: 2,047 are accepted, the 2,048th is too many.
TEST_F(Wad2zonTest, TwoThousandFortySevenRecordsOfAKindAreAcceptedAndOneMoreIsTooMany) {
    for (const char* kind : {"VERTEXES", "LINEDEFS", "SIDEDEFS", "SECTORS"}) {
        for (int count : {2047, 2048}) {
            // A small valid map, of which one kind is then grown. The added linedefs and sidedefs
            // repeat indexes that exist, so the 2,047 case can fail only on the count.
            DoomLumps m;
            m.vertexes = {{0, 0}, {64, 0}};
            m.sectors = {{0, 128, "FLOOR", "CEIL"}};
            m.sidedefs = {{0}};
            m.linedefs = {{0, 1, 0}};
            const std::string k = kind;
            if (k == "VERTEXES") m.vertexes.resize(count, {5, 5});
            if (k == "LINEDEFS") m.linedefs.resize(count, {0, 1, 0});
            if (k == "SIDEDEFS") m.sidedefs.resize(count, {0});
            if (k == "SECTORS") m.sectors.resize(count, {0, 64, "FLOOR", "CEIL"});
            const Ran r = convert(m);
            if (count == 2047) {
                EXPECT_EQ(r.status, 0) << kind << " " << r.out;
            } else {
                EXPECT_EQ(r.status, 2) << kind;
                // The limit is met while the lumps are being read, so the output has no line of
                // counts and bounds. Status 2 marks a full table, here and for textures.
                EXPECT_EQ(r.out, kBanner + "Read DOOM data...\nToo many " + k + "!\n") << kind;
            }
            std::filesystem::remove(dir / "out.zon");
        }
    }
}

TEST_F(Wad2zonTest, ALumpThatEndsInsideARecordIsRefused) {
    two_sector_map().write_to(dir.string());
    std::vector<uint8_t> sidedefs = two_sector_map().sidedef_bytes();
    // Leaves the eighth sidedef with 29 of its 30 bytes; write then replaces the whole lump from
    // write_to with the short one.
    sidedefs.resize(sidedefs.size() - 1);
    write("SIDEDEFS", sidedefs);
    const Ran r = run(kWad2zon, {"out.zon"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner + "Read DOOM data...\nSIDEDEFS ends inside a record!\n");
    EXPECT_FALSE(exists("out.zon"));
}

// Records that name records which are not there, and heights that do not
// fit once doubled, are refused before any file is written.
TEST_F(Wad2zonTest, AMapWhoseIndexesOrHeightsAreOutOfRangeIsRefused) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; one that
        // captured would not convert.
        void (*damage)(DoomLumps&);
        const char* message;
        int status;
    };
    // The indexes past the end start at the first bad value: the map has 6 vertexes, 8 sidedefs
    // and 2 sectors, so 6, 8 and 2 are refused. For heights, 16384 x 2 = 32768 and -16385 x 2 =
    // -32770 both miss the signed 16-bit range by the smallest possible step.
    const Case cases[] = {
        {"start vertex past the end", [](DoomLumps& m) { m.linedefs[2].start = 6; }, "LINEDEF 2: no VERTEX 6!\n", 3},
        {"end vertex negative", [](DoomLumps& m) { m.linedefs[4].end = -3; }, "LINEDEF 4: no VERTEX -3!\n", 3},
        {"no right sidedef", [](DoomLumps& m) { m.linedefs[0].right = -1; }, "LINEDEF 0: no SIDEDEF -1!\n", 3},
        {"right sidedef past the end", [](DoomLumps& m) { m.linedefs[6].right = 8; }, "LINEDEF 6: no SIDEDEF 8!\n", 3},
        {"left sidedef past the end", [](DoomLumps& m) { m.linedefs[1].left = 100; }, "LINEDEF 1: no SIDEDEF 100!\n",
         3},
        {"right side's sector past the end", [](DoomLumps& m) { m.sidedefs[3].sector = 2; },
         "SIDEDEF 3: no SECTOR 2!\n", 3},
        {"left side's sector negative", [](DoomLumps& m) { m.sidedefs[7].sector = -1; },
         "SIDEDEF 7: no SECTOR -1!\n", 3},
        {"floor too high to double", [](DoomLumps& m) { m.sectors[1].floor = 16384; },
         "SECTOR 1: height 16384 out of range!\n", 3},
        {"ceiling too low to double", [](DoomLumps& m) { m.sectors[0].ceil = -16385; },
         "SECTOR 0: height -16385 out of range!\n", 3},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the damage of one cannot set off the message expected
        // by another.
        DoomLumps m = two_sector_map();
        c.damage(m);
        const Ran r = convert(m);
        EXPECT_EQ(r.status, c.status) << c.what;
        // The checks run after the report is printed, so the message follows it. No case touches a
        // vertex position or a record count, which is why the report is the same for all.
        EXPECT_EQ(r.out, report(6, 2, 7, -96, 32, -32, 32) + c.message) << c.what;
        EXPECT_FALSE(exists("out.zon")) << c.what;
        EXPECT_FALSE(exists("TEX_LIST")) << c.what;
    }
}

TEST_F(Wad2zonTest, HeightsAtTheEdgeOfTheFieldAreDoubled) {
    DoomLumps m = two_sector_map();
    m.sectors[0].floor = -16384;
    m.sectors[0].ceil = 16383;
    ASSERT_EQ(convert(m).status, 0);
    const std::vector<uint8_t> z = read_bytes(path("out.zon"));
    // -16384 x 2 fills the field's lower end exactly; 16383 x 2 = 32766 is the largest even value
    // it holds. These pair with the refused 16384 and -16385 above.
    EXPECT_EQ(s16_at(z, 112 + 4), -32768);
    EXPECT_EQ(s16_at(z, 112 + 6), 32766);
}

// The list holds 2,047 distinct names: "T0000" to "T2046" fit, "T2047" does not.
TEST_F(Wad2zonTest, TheTextureListHolds2047Names) {
    for (int names : {2047, 2048}) {
        // 1,024 sectors, well under the sector limit, bring two names each. Only the last ceiling
        // differs between the passes: for i = 1023 it is T2047 when 2,048 names are wanted, and
        // "-" otherwise, which the list does not count as a name.
        DoomLumps m;
        char a[16], b[16];
        for (int i = 0; i < 1024; ++i) {
            std::snprintf(a, sizeof a, "T%04d", 2 * i);
            std::snprintf(b, sizeof b, "T%04d", 2 * i + 1);
            m.sectors.push_back({0, 64, a, 2 * i + 1 < names ? b : "-"});
        }
        const Ran r = convert(m);
        if (names == 2047) {
            EXPECT_EQ(r.status, 0);
            const std::string list = read_text(path("TEX_LIST"));
            EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2047);
            EXPECT_EQ(list.substr(list.size() - 6), "T2046\n");
        } else {
            EXPECT_EQ(r.status, 2);
            // The map has no vertexes, so the report shows the starting bounds.
            EXPECT_EQ(r.out, report(0, 1024, 0, 10000, -10000, 10000, -10000) + "Too many textures!\n");
            EXPECT_FALSE(exists("out.zon"));
        }
        std::filesystem::remove(dir / "TEX_LIST");
        std::filesystem::remove(dir / "out.zon");
    }
}

TEST_F(Wad2zonTest, AZoneFileOrTexListThatCannotBeCreatedEndsWithStatus1) {
    two_sector_map().write_to(dir.string());
    // A directory of that name makes opening the file for writing fail whatever rights the test
    // runs with, which a read-only file would not do for root.
    std::filesystem::create_directory(dir / "out.zon");
    Ran r = run(kWad2zon, {"out.zon"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, report(6, 2, 7, -96, 32, -32, 32) + "Could not open zone file!\n");

    // The name is still free because the run above stopped at the zone file, before TEX_LIST.
    std::filesystem::create_directory(dir / "TEX_LIST");
    r = run(kWad2zon, {"new.zon"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, report(6, 2, 7, -96, 32, -32, 32) + "Could not save TEX_LIST!\n");
    // The zone file is written before TEX_LIST, so it is left complete even though the run ends
    // with status 1.
    EXPECT_EQ(read_bytes(path("new.zon")).size(), 676u);
}

}  // namespace
