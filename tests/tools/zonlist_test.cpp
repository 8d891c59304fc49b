// zonlist on zone files: one wad2zon wrote from the two-sector map, and
// ones written here with a path, an object and a view that the listing
// must step over; names that fill their fields, magic and title without
// a NUL, tables past the listing's 1,000 records, and files cut short.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/tools/doom_fixtures.h"
#include "tests/tools/tool_run.h"
#include "tools/zone_file.h"

using namespace tooltest;

namespace {

const std::string kZonlist = ZONLIST_PATH;
const std::string kWad2zon = WAD2ZON_PATH;

using ZonlistTest = ScratchDir;

// The listing's line of a wall.
std::string wall_line(int i, long type, int p1, int p2, int front, int back, const char* top, const char* mid,
                      const char* bot, int tex_x, int tex_y) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Wall %d: Type %ld : p1 %d : p2 %d : regionF %d : regionB %d : topTex %s : MidTex %s : BotTex %s "
                  ": texX %d : TexY %d\n",
                  i, type, p1, p2, front, back, top, mid, bot, tex_x, tex_y);
    return text;
}

// A record of `size` bytes of 0xEE, which a listing that does not step
// over it whole would read as its neighbours' fields.
template <size_t N>
std::array<uint8_t, N> filler() {
    std::array<uint8_t, N> a;
    a.fill(0xEE);
    return a;
}

// A zone with one path, two points, one region, one wall, one object and one view.
ZoneImage small_zone() {
    ZoneImage z;
    z.paths = {filler<kZonePathSize>()};
    z.points = {{0, -70000, 123456, 0, 5}, {7, 40, -2, 9, -1}};
    ZoneRegion g{};
    g.type = -2;
    g.floor_h = -16;
    g.ceil_h = 300;
    g.below = 3;
    g.above = -1;
    g.floor_tex = zone_name("ABCDEFGH");
    g.ceil_tex = zone_name("ABCDEFGHI");
    g.third = zone_name("THIRD");
    g.tag = 9;
    z.regions = {g};
    ZoneWall w{};
    w.type = 70000;
    w.p1 = 1;
    w.p2 = 0;
    w.front = 0;
    w.back = -1;
    w.top = zone_name("TOP");
    w.mid = zone_name("MIDDLE");
    w.bot = zone_name("");
    w.fourth = zone_name("FOURTH");
    w.tex_x = -5;
    w.tex_y = 31000;
    z.walls = {w};
    z.objects = {filler<kZoneObjectSize>()};
    z.views = {filler<kZoneViewSize>()};
    z.trailer.title = "Small zone";
    return z;
}

TEST_F(ZonlistTest, WithoutAFileItPrintsItsUsageAndEndsWith255) {
    const Ran r = run(kZonlist, {});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Usage: Zonlist File.zon\n");
}

TEST_F(ZonlistTest, AFileThatDoesNotOpenEndsWith255) {
    const Ran r = run(kZonlist, {"none.zon"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Cannot open none.zon\n");
}

TEST_F(ZonlistTest, ListsWhatWad2zonWroteWithNoPathsObjectsOrViewsAndItsTitle) {
    two_sector_map().write_to(dir.string());
    ASSERT_EQ(run(kWad2zon, {"map.zon"}).status, 0);
    const Ran r = run(kZonlist, {"map.zon"});
    EXPECT_EQ(r.status, 0);

    std::string want = "ZF6 Doom zone\nnumpaths 0\nnumpoints 6\nnumregions 2\nnumwalls 7\nnumobjects 0\nnumviews 0\n";
    want += "Points\n";
    char line[256];
    for (int i = 0; i < 6; ++i) {
        // wad2zon leaves the link 0.
        std::snprintf(line, sizeof line, "Point %d: x %d : y %d : link 0\n", i, kTwoSectorPoints[i].x,
                      kTwoSectorPoints[i].y);
        want += line;
    }
    want += "Regions\n";
    for (int i = 0; i < 2; ++i) {
        const ZoneRegionWant& g = kTwoSectorRegions[i];
        std::snprintf(line, sizeof line,
                      "Region %d: Type 0 : FloorH %d : CeilH %d : RegionB -1 : RegionA -1 : FloorT %s : CeilT %s\n", i,
                      g.floor_h, g.ceil_h, g.floor_tex, g.ceil_tex);
        want += line;
    }
    want += "Walls\n";
    for (int i = 0; i < 7; ++i) {
        const ZoneWallWant& w = kTwoSectorWalls[i];
        want += wall_line(i, w.type, w.p1, w.p2, w.front, w.back, w.top, w.mid, w.bot, w.tex_x, w.tex_y);
    }
    EXPECT_EQ(r.out, want);
}

// 16 + 132 (path) + 2 x 16 + 43 + 58 + 54 (object) + 27 (view) + 72.
TEST_F(ZonlistTest, StepsOverAPathAnObjectAndAView) {
    const std::vector<uint8_t> bytes = zone_write(small_zone());
    ASSERT_EQ(bytes.size(), 16u + 132 + 2 * 16 + 43 + 58 + 54 + 27 + 72);
    // The first point's x lies after the header and the path.
    EXPECT_EQ(s32_at(bytes, 16 + 132 + 4), -70000);
    write("small.zon", bytes);

    const Ran r = run(kZonlist, {"small.zon"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "ZF6 Small zone\nnumpaths 1\nnumpoints 2\nnumregions 1\nnumwalls 1\nnumobjects 1\nnumviews 1\n"
              "Points\nPoint 0: x -70000 : y 123456 : link 5\nPoint 1: x 40 : y -2 : link -1\n"
              "Regions\nRegion 0: Type -2 : FloorH -16 : CeilH 300 : RegionB 3 : RegionA -1 : "
              "FloorT ABCDEFGH : CeilT ABCDEFGHI\n"
              "Walls\n" +
                  wall_line(0, 70000, 1, 0, 0, -1, "TOP", "MIDDLE", "", -5, 31000));
    EXPECT_EQ(r.err, "");
}

TEST_F(ZonlistTest, AMagicAndATitleWithoutANulPrintOnlyTheirOwnBytes) {
    ZoneImage z = small_zone();
    std::vector<uint8_t> bytes = zone_write(z);
    bytes[3] = 'X';
    const size_t title = bytes.size() - 72;
    for (size_t i = 0; i < 24; ++i) bytes[title + i] = static_cast<uint8_t>('a' + i);
    write("odd.zon", bytes);
    const Ran r = run(kZonlist, {"odd.zon"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "ZF6X abcdefghijklmnopqrstuvwx\n");
}

// Only the title of the trailer is read; a file that ends before it, or
// inside any record, is refused.
TEST_F(ZonlistTest, AFileCutShortIsRefusedWith255) {
    const std::vector<uint8_t> whole = zone_write(small_zone());
    const size_t title_end = whole.size() - 72 + 24;
    struct Case {
        size_t size;
        bool lists;
    };
    const Case cases[] = {{whole.size(), true}, {title_end, true}, {title_end - 1, false},
                          {16 + 132 + 20, false}, {16 + 100, false}, {15, false}, {0, false}};
    for (const Case& c : cases) {
        write("cut.zon", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.size)));
        const Ran r = run(kZonlist, {"cut.zon"});
        if (c.lists) {
            EXPECT_EQ(r.status, 0) << c.size;
            EXPECT_EQ(r.out.substr(0, 15), "ZF6 Small zone\n") << c.size;
        } else {
            EXPECT_EQ(r.status, 255) << c.size;
            EXPECT_EQ(r.out, "Cannot read cut.zon\n") << c.size;
        }
    }
}

TEST_F(ZonlistTest, NegativeCountsListNoRecords) {
    std::vector<uint8_t> bytes = zone_write(ZoneImage{});
    bytes[6] = 0xFF;  // points -1
    bytes[7] = 0xFF;
    write("neg.zon", bytes);
    const Ran r = run(kZonlist, {"neg.zon"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("ZF6 \nnumpaths 0\nnumpoints -1\nnumregions 0\n") +
                         "numwalls 0\nnumobjects 0\nnumviews 0\nPoints\nRegions\nWalls\n");
}

// The tables hold 1,000 points: the listing shows the first 1,000, says so,
// and still finds the walls after the points it stepped over.
TEST_F(ZonlistTest, MoreThanAThousandPointsListTheFirstThousand) {
    ZoneImage z = small_zone();
    z.points.clear();
    for (int i = 0; i < 1001; ++i) z.points.push_back({0, i, -i, 0, 0});
    write("big.zon", zone_write(z));
    const Ran r = run(kZonlist, {"big.zon"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("numpoints 1001\n"), std::string::npos);
    EXPECT_NE(r.out.find("Point 999: x 999 : y -999 : link 0\nRegions\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Point 1000:"), std::string::npos);
    EXPECT_NE(r.out.find(wall_line(0, 70000, 1, 0, 0, -1, "TOP", "MIDDLE", "", -5, 31000)), std::string::npos);
    EXPECT_EQ(r.err, "Only the first 1000 points are listed\n");
}

}  // namespace
