// q3ddis on Q3D level files: the older form it reads (the engine's form
// with the 13 bytes after the start point taken out), the engine's own
// form read the same way and so shifted, the version digit, files cut
// short, tables past 1,000 records; and the Q3D writer's bytes at the
// offsets of the level layout.
#include <gtest/gtest.h>

#include <string>

#include "runtime/td/q3d_format.h"
#include "tests/tools/tool_run.h"

using namespace tooltest;

namespace {

const std::string kQ3ddis = Q3DDIS_PATH;

using Q3ddisTest = ScratchDir;

// A level with two points, two areas and one wall, in fields that show
// signs and widths: an area type above 32767, a name that fills its 9 bytes.
Q3dLevelSpec listed_level() {
    Q3dLevelSpec l;
    l.version = '3';
    l.title = "listing";
    l.points = {{-5, 70000}, {64, 0}};
    Q3dAreaSpec a;
    a.type = 0x8001;
    a.ceil = 128;
    a.floor = 16;
    a.ceil_tex = "CEIL";
    a.floor_tex = "FLOORTEX";
    a.above = -1;
    a.below = 1;
    Q3dAreaSpec b;
    b.ceil_tex = "";
    b.floor_tex = "NULL";
    l.areas = {a, b};
    Q3dWallSpec w;
    w.type = 3;
    w.p1 = 0;
    w.p2 = 1;
    w.top = "ABCDEFGHI";
    w.mid = "MID";
    w.bot = "";
    w.front = 0;
    w.back = -1;
    w.tex_x = 40000;
    w.tex_y = 7;
    l.walls = {w};
    l.start = 1;
    l.start_height = 16;
    l.player_height = 50;
    l.sky = "SKY1";
    return l;
}

// The older form: the engine's bytes without the eye height, player height and sky name.
std::vector<uint8_t> old_form(const Q3dLevelSpec& l) {
    std::vector<uint8_t> b = l.bytes();
    b.erase(b.begin() + 33, b.begin() + 46);
    return b;
}

TEST(Q3dFormat, TheWriterPutsEveryFieldWhereTheLevelLayoutSays) {
    const std::vector<uint8_t> b = listed_level().bytes();
    ASSERT_EQ(b.size(), 46u + 2 * 8 + 2 * 28 + 41);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "Q3D");
    EXPECT_EQ(b[4], '3');
    EXPECT_EQ(name_at(b, 5, 20), "listing");
    EXPECT_EQ(s16_at(b, 25), 2);
    EXPECT_EQ(s16_at(b, 27), 2);
    EXPECT_EQ(s16_at(b, 29), 1);
    EXPECT_EQ(s16_at(b, 31), 1);
    EXPECT_EQ(s16_at(b, 33), 16);
    EXPECT_EQ(s16_at(b, 35), 50);
    EXPECT_EQ(name_at(b, 37, 9), "SKY1");
    EXPECT_EQ(s32_at(b, 46), -5);
    EXPECT_EQ(s32_at(b, 50), 70000);
    const size_t area = 46 + 16;
    EXPECT_EQ(s16_at(b, area) & 0xFFFF, 0x8001);
    EXPECT_EQ(s16_at(b, area + 2), 128);
    EXPECT_EQ(s16_at(b, area + 4), 16);
    EXPECT_EQ(name_at(b, area + 6, 9), "CEIL");
    EXPECT_EQ(name_at(b, area + 15, 9), "FLOORTEX");
    EXPECT_EQ(s16_at(b, area + 24), -1);
    EXPECT_EQ(s16_at(b, area + 26), 1);
    const size_t wall = area + 56;
    EXPECT_EQ(s16_at(b, wall), 3);
    EXPECT_EQ(s16_at(b, wall + 2), 0);
    EXPECT_EQ(s16_at(b, wall + 4), 1);
    EXPECT_EQ(name_at(b, wall + 6, 9), "ABCDEFGHI");
    EXPECT_EQ(name_at(b, wall + 15, 9), "MID");
    EXPECT_EQ(name_at(b, wall + 24, 9), "");
    EXPECT_EQ(s16_at(b, wall + 33), 0);
    EXPECT_EQ(s16_at(b, wall + 35), -1);
    EXPECT_EQ(s16_at(b, wall + 37) & 0xFFFF, 40000);
    EXPECT_EQ(s16_at(b, wall + 39), 7);
}

TEST_F(Q3ddisTest, WithoutAFileItPrintsItsUsageAndEndsWith255) {
    const Ran r = run(kQ3ddis, {});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Usage: Q3ddis File.zon\n");
}

TEST_F(Q3ddisTest, AFileThatDoesNotOpenEndsWith255) {
    const Ran r = run(kQ3ddis, {"none.q3d"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Cannot open none.q3d\n");
}

// Area type 0x8001 prints as the signed -32767; heights and texture
// offsets as their unsigned values; a 9-character name whole.
TEST_F(Q3ddisTest, ListsALevelInTheOlderForm) {
    write("old.q3d", old_form(listed_level()));
    const Ran r = run(kQ3ddis, {"old.q3d"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Q3D (3) listing\nnumpoints 2\nnumregions 2\nnumwalls 1\nstartpoint 1\n"
              "Points\nPoint 0: x -5 : y 70000 \nPoint 1: x 64 : y 0 \n"
              "Regions\n"
              "Region 0: Type -32767 : FloorH 16 : CeilH 128 : RegionB 1 : RegionA -1 : FloorT FLOORTEX : CeilT CEIL\n"
              "Region 1: Type 0 : FloorH 0 : CeilH 128 : RegionB -1 : RegionA -1 : FloorT NULL : CeilT \n"
              "Walls\n"
              "Wall 0: Type 3 : p1 0 : p2 1 : regionF 0 : regionB -1 : topTex ABCDEFGHI : MidTex MID : BotTex  : "
              "texX 40000 : TexY 7\n");
}

// The engine's form: its points are read from offset 33, so the first
// point's x is the start height (16) and player height (50) as one 32-bit
// word, 16 + 50 x 65536, and its y the bytes "SKY1"; the second point's x
// is the four NULs after "SKY1", its y the sky field's last byte (0) and
// the first three bytes of the real first point's x (-5: FB FF FF).
TEST_F(Q3ddisTest, ALevelInTheEnginesFormReadsItsRecordsThirteenBytesEarly) {
    write("new.q3d", listed_level().bytes());
    const Ran r = run(kQ3ddis, {"new.q3d"});
    EXPECT_EQ(r.status, 0);
    const long y1 = static_cast<long>(static_cast<int32_t>(0xFFFFFB00u));
    const std::string want = "Q3D (3) listing\nnumpoints 2\nnumregions 2\nnumwalls 1\nstartpoint 1\nPoints\n"
                             "Point 0: x " + std::to_string(16 + 50 * 65536) + " : y " +
                             std::to_string(0x31594B53) + " \nPoint 1: x 0 : y " + std::to_string(y1) + " \nRegions\n";
    EXPECT_EQ(r.out.substr(0, want.size()), want);
}

TEST_F(Q3ddisTest, TheVersionIsTheCharactersDistanceFromZero) {
    const struct {
        char version;
        const char* shown;
    } cases[] = {{'3', "(3)"}, {'0', "(0)"}, {'9', "(9)"}, {'A', "(17)"}, {' ', "(-16)"}};
    for (const auto& c : cases) {
        Q3dLevelSpec l;
        l.title = "v";
        l.version = c.version;
        write("v.q3d", old_form(l));
        const Ran r = run(kQ3ddis, {"v.q3d"});
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), std::string("Q3D ") + c.shown + " v") << c.version;
    }
}

TEST_F(Q3ddisTest, AMagicAndATitleWithoutANulPrintOnlyTheirOwnBytes) {
    Q3dLevelSpec l;
    l.title = "abcdefghijklmnopqrst";  // all 20 bytes
    std::vector<uint8_t> b = old_form(l);
    b[3] = 'Z';
    write("full.q3d", b);
    const Ran r = run(kQ3ddis, {"full.q3d"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "Q3DZ (2) abcdefghijklmnopqrst\n");
}

TEST_F(Q3ddisTest, AFileShorterThanItsCountsIsRefusedWith255) {
    const std::vector<uint8_t> whole = old_form(listed_level());
    for (size_t size : {whole.size() - 1, size_t{33 + 8}, size_t{32}, size_t{0}}) {
        write("cut.q3d", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        const Ran r = run(kQ3ddis, {"cut.q3d"});
        EXPECT_EQ(r.status, 255) << size;
        EXPECT_EQ(r.out, "Cannot read cut.q3d\n") << size;
    }
}

TEST_F(Q3ddisTest, MoreThanAThousandWallsListTheFirstThousand) {
    Q3dLevelSpec l = listed_level();
    l.walls.assign(1002, l.walls[0]);
    write("big.q3d", old_form(l));
    const Ran r = run(kQ3ddis, {"big.q3d"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("numwalls 1002\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nWall 999: "), std::string::npos);
    EXPECT_EQ(r.out.find("\nWall 1000: "), std::string::npos);
    EXPECT_EQ(r.err, "Only the first 1000 walls are listed\n");
}

}  // namespace
