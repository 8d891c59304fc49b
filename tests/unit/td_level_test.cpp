// Q3D levels: what a sound level builds (points, areas, walls, the player,
// the first view, wall lists, default shade tables), the consistency
// errors and their order, the point-in-area search, and damaged files.
#include <gtest/gtest.h>

#include "interp/report.h"
#include "runtime/core/screen_select.h"
#include "runtime/td/commands.h"
#include "runtime/td/core.h"
#include "runtime/td/hooks.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"
#include "tests/unit/td_fixtures.h"

using namespace tdtest;

namespace {

using Error = std::pair<int32_t, std::string>;

// Fixture for the level tests. load_pictures() comes first, so that the level's surfaces find
// their pictures by name; load() then writes the level's bytes to the scratch directory and reads
// them back through LoadLevel, leaving any error in the latch for the test to take.
struct TdLevel : TdRun {
    // The pictures the fixture levels name, from a plain texture file.
    void load_pictures() {
        const std::string file = write("walls.qtt", qtt_plain({{"STONE", 64, 64}, {"BRICK", 64, 32}, {"SKY", 64, 128}}));
        td_load_texture(file.c_str(), "");
        ASSERT_FALSE(td_error.set) << td_error.name;
    }
    // Load a level from its bytes written as a file.
    void load(const Q3dLevel& level) { load(level.bytes()); }
    void load(const std::vector<uint8_t>& bytes) {
        const std::string file = write("level.q3d", bytes);
        LoadLevel(file.c_str());
    }
    TdArea* area(int32_t i) { return td_rec<TdArea>(td_areas, i); }
    TdWall* wall(int32_t i) { return td_rec<TdWall>(td_walls, i); }
};

// The box room with extra walls 4..n-1 that the area search never meets
// (both points left of every start), so wall numbers can be chosen.
Q3dLevel box_with_walls(int walls) {
    Q3dLevel l = box_room();
    while (static_cast<int>(l.walls.size()) < walls) l.walls.push_back({0, 0, 3});
    return l;
}

TEST_F(TdLevel, ABoxRoomLoadsWithThePlayerAndOneViewCoveringTheScreen) {
    load_pictures();
    Q3dLevel l = box_room();
    l.walls[2].tex_x = 5;
    l.walls[2].tex_y = 9;
    l.start_height = 0;
    l.player_height = 50;
    load(l);
    ASSERT_FALSE(td_error.set) << td_error.code << " " << td_error.name;
    EXPECT_TRUE(td_level_loaded);
    EXPECT_EQ(td_points.used, 5);
    EXPECT_EQ(td_areas.used, 1);
    EXPECT_EQ(td_walls.used, 4);

    // The player stands on the start point record itself.
    ASSERT_EQ(td_objects.used, 1);
    TdObject* player = td_rec<TdObject>(td_objects, 0);
    EXPECT_EQ(player->point, td_rec<TdPoint>(td_points, 4));
    EXPECT_EQ(player->point->x, 128 * 65536);
    EXPECT_EQ(player->flags, 48u);
    EXPECT_EQ(player->height, 50 * 65536);
    EXPECT_EQ(player->width, 32 * 65536);
    EXPECT_EQ(player->area, area(0));
    EXPECT_EQ(area(0)->objects, player);
    EXPECT_EQ(player->ref.texture, nullptr);
    ASSERT_NE(player->hook, nullptr);
    EXPECT_STREQ(player->hook->name, "OPLAY");
    // Exactly one pending entry: the player's frame hook.
    ASSERT_EQ(td_pending_count, 1);
    EXPECT_EQ(td_pending[0].owner, player);

    ASSERT_EQ(td_views.used, 1);
    TdView* view = td_rec<TdView>(td_views, 0);
    EXPECT_EQ(td_current_view, view);
    EXPECT_EQ(view->viewer, player);
    EXPECT_EQ(view->x, 0);
    EXPECT_EQ(view->y, 0);
    EXPECT_EQ(view->w, 320);
    EXPECT_EQ(view->h, 200);
    EXPECT_EQ(view->light, 160 * 65536);
    // 52428 is 0.8 in 16.16, cut down from 52428.8, so the eye stands just under 40 units up for a
    // player of 50.
    EXPECT_EQ(view->eye_height, 50 * 52428) << "0.8 of the player's height";
    EXPECT_STREQ(view->hook->name, "VDEF");
    EXPECT_NE(view->buffer, nullptr);
    EXPECT_EQ(view->rows[199], view->buffer + 199 * 320);
    EXPECT_EQ(view->horizon, 99);
    EXPECT_EQ(view->focal, 160 * 90203);

    // Walls: lengths, offsets from bytes 37 and 39, textures, the area's list.
    EXPECT_EQ(wall(0)->length, 256 * 65536);
    EXPECT_EQ(wall(2)->tex_x, 5 * 65536);
    EXPECT_EQ(wall(2)->tex_y, 9 * 65536);
    EXPECT_STREQ(wall(1)->mid_ref.picture->name, "BRICK");
    EXPECT_EQ(wall(1)->mid_ref.texture, wall(3)->top_ref.texture) << "one texture shared by every surface naming it";
    EXPECT_STREQ(area(0)->floor_ref.picture->name, "STONE");
    ASSERT_EQ(area(0)->wall_count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(area(0)->walls[i], wall(i));
    EXPECT_EQ(area(0)->frame_stamp, -1);
    // The default shade tables: one table of 16 levels.
    EXPECT_EQ(td_shades.tables, 1);
    EXPECT_EQ(td_shades.levels, 16);
}

TEST_F(TdLevel, AStepCorridorLinksBothAreasThroughTheSharedWall) {
    load_pictures();
    load(step_corridor());
    ASSERT_FALSE(td_error.set) << td_error.name;
    EXPECT_TRUE(td_level_loaded);
    TdWall* shared = wall(2);
    EXPECT_EQ(shared->front, area(0));
    EXPECT_EQ(shared->back, area(1));
    EXPECT_EQ(shared->mid_ref.texture, nullptr) << "\"NULL\" names no texture";
    ASSERT_EQ(area(0)->wall_count, 4);
    ASSERT_EQ(area(1)->wall_count, 4);
    // The two-sided wall 2 is in both lists, in area 0 through its front and in area 1 through its
    // back, so seven walls give four entries to each area. The order is that of the wall numbers.
    const TdWall* expected_b[] = {wall(2), wall(4), wall(5), wall(6)};
    int32_t index = 0;
    // The index is the caller's cursor, which the call moves on past the wall it returns. After
    // the last wall the result is null, and a negative cursor gives null too.
    for (const TdWall* w : expected_b) EXPECT_EQ(td_next_area_wall(area(1), &index), w);
    EXPECT_EQ(td_next_area_wall(area(1), &index), nullptr);
    index = -1;
    EXPECT_EQ(td_next_area_wall(area(1), &index), nullptr);
    // The corridor's floor is 24 units up.
    EXPECT_EQ(td_find_area(384 << 16, 128 << 16, 24 << 16, 0), area(1));
    // The point lies over the corridor, whose floor is at 24, so a height of 0 is beneath it and
    // no area matches: both the outline and the height have to fit.
    EXPECT_EQ(td_find_area(384 << 16, 128 << 16, 0, 0), nullptr);
    EXPECT_EQ(td_find_area(128 << 16, 128 << 16, 0, 0), area(0));
    EXPECT_EQ(td_rec<TdObject>(td_objects, 0)->area, area(0));
}

TEST_F(TdLevel, ARoomWithACeilingHoleHasTheAreaAboveTheHole) {
    load_pictures();
    load(ceiling_hole());
    ASSERT_FALSE(td_error.set) << td_error.name;
    EXPECT_TRUE(td_level_loaded);
    EXPECT_EQ(area(1)->above, area(2));
    EXPECT_EQ(area(1)->has_ceil_tex, 0);
    EXPECT_EQ(area(1)->ceil_ref.texture, nullptr);
    EXPECT_EQ(area(0)->above, nullptr);
    EXPECT_EQ(area(2)->floor_h, 128 * 65536);
    // The point (128, 128) is within the hole's outline, 96 to 160, and x = 40 is left of it.
    // Height 50 is below the upper area's floor of 128, so the result is the hole itself, not the
    // area linked above it.
    EXPECT_EQ(td_find_area(128 << 16, 128 << 16, 50 << 16, 0), area(1));
    EXPECT_EQ(td_find_area(40 << 16, 128 << 16, 50 << 16, 0), area(0));
    EXPECT_EQ(td_rec<TdObject>(td_objects, 0)->area, area(0));
    // The four inner walls have the hole in front and the room behind, so they count for both: 4
    // for the hole and 4 + 4 for the room. No wall names the upper area, which hangs on the hole's
    // link to it.
    EXPECT_EQ(area(1)->wall_count, 4);
    EXPECT_EQ(area(0)->wall_count, 8);
    EXPECT_EQ(area(2)->wall_count, 0);
}

TEST_F(TdLevel, TheAreaSearchCountsTheRaysLineAsAboveAndTheCeilingAsOutside) {
    load_pictures();
    load(box_room());
    ASSERT_TRUE(td_level_loaded);
    // A point on a wall end's y line counts as above the ray.
    EXPECT_EQ(td_find_area(128 << 16, 256 << 16, 0, 0), area(0));
    // On y = 256 the right wall's end at 256 counts as above and its end at 0 as below, so the ray
    // crosses the wall. On y = 0 both ends count as above and nothing is crossed.
    EXPECT_EQ(td_find_area(128 << 16, 0, 0, 0), nullptr);
    // The floor height belongs to the area, the ceiling height does not.
    EXPECT_EQ(td_find_area(128 << 16, 128 << 16, 127 << 16, 0), area(0));
    EXPECT_EQ(td_find_area(128 << 16, 128 << 16, 128 << 16, 0), nullptr);
    EXPECT_EQ(td_find_area(300 << 16, 128 << 16, 0, 0), nullptr) << "outside the room";
    // Walls of type bit 2 are passed over when asked.
    wall(2)->type = 4;
    // Wall 2 is the right side of the room, x = 256. Without it the point has no area although the
    // left wall is still there, so the search looks toward larger x. With the last argument 0 the
    // wall counts again.
    EXPECT_EQ(td_find_area(128 << 16, 128 << 16, 0, 1), nullptr);
    EXPECT_EQ(td_find_area(128 << 16, 128 << 16, 0, 0), area(0));
}

TEST_F(TdLevel, ConsistencyErrorsAreLatchedWithTheirNumberAndOnlyTheFirstCounts) {
    load_pictures();
    struct Case {
        const char* what;
        Q3dLevel level;
        std::string name;
    };
    std::vector<Case> cases;
    {
        Q3dLevel l = box_with_walls(8);
        l.walls[7] = {0, 2, 2};
        cases.push_back({"equal points", l, "Point 1 = Point 2: Wall 7"});
    }
    {
        Q3dLevel l = box_room();
        // The resize adds areas with default values that no wall refers to. They are checked all
        // the same, so the error names area 3.
        l.areas.resize(4);
        l.areas[3].ceil_tex = "";
        cases.push_back({"no ceiling", l, "No AreaAbove,CTex,Back: Area 3"});
    }
    {
        Q3dLevel l = box_room();
        l.areas.resize(2);
        // The name "null" means no texture whatever its case; step_corridor() writes it as "NULL".
        l.areas[1].floor_tex = "null";
        cases.push_back({"no floor", l, "No AreaBelow,FloorTex: Area 1"});
    }
    {
        Q3dLevel l = box_room();
        l.areas[0].above = 5;
        cases.push_back({"area above", l, "Undefined Area Above: Area 0"});
    }
    {
        Q3dLevel l = box_room();
        l.areas[0].below = 1;
        cases.push_back({"area below", l, "Undefined AreaBelow: Area 0"});
    }
    {
        Q3dLevel l = box_with_walls(6);
        l.walls[5].back = 9;
        cases.push_back({"back area", l, "Undefined BackArea: Wall 5"});
    }
    {
        // Two errors: the first found is the one reported.
        Q3dLevel l = box_with_walls(8);
        // Areas are checked before walls, so area 0 without a floor is reported although walls 5
        // and 7 have equal points.
        l.walls[5] = {0, 1, 1};
        l.walls[7] = {0, 3, 3};
        l.areas[0].floor_tex = "";
        cases.push_back({"two errors", l, "No AreaBelow,FloorTex: Area 0"});
    }
    for (const Case& c : cases) {
        load(c.level);
        // Taking the error clears the latch. With it still set, the error of td_render() below
        // would not be latched and the next load would be refused.
        EXPECT_EQ(take_error(), (Error{-1, c.name})) << c.what;
        EXPECT_FALSE(td_level_loaded) << c.what;
        // The level stays in memory but is not marked loaded: rendering refuses it.
        td_render();
        EXPECT_EQ(take_error(), (Error{-1, "Td Map Not Loaded"})) << c.what;
    }
}

TEST_F(TdLevel, ASkyDropsTheMissingCeilingButNotALaterError) {
    load_pictures();
    Q3dLevel l = box_room();
    l.areas.resize(4);
    l.areas[3].ceil_tex = "";
    l.sky = "SKY";
    load(l);
    EXPECT_FALSE(td_error.set) << td_error.name;
    EXPECT_TRUE(td_level_loaded);
    EXPECT_STREQ(td_sky.picture->name, "SKY");
    EXPECT_EQ(td_sky.texture->frame_stamp, 0) << "the sky is marked used at once";
    EXPECT_EQ(td_sky.picture->use_count, 1);

    // The same level now gets a sound wall 4 and a wall 5 with equal points. The sky that excuses
    // area 3 from having a ceiling must not excuse this as well.
    l.walls.push_back({0, 0, 3});
    l.walls.push_back({0, 1, 1});
    load(l);
    EXPECT_EQ(take_error(), (Error{-1, "Point 1 = Point 2: Wall 5"}));
    EXPECT_FALSE(td_level_loaded);
}

TEST_F(TdLevel, AStartPointOutsideEveryAreaIsMissingAndTheLevelIsNotLoaded) {
    load_pictures();
    Q3dLevel l = box_room();
    l.points[4] = {1000, 1000};
    load(l);
    EXPECT_EQ(take_error(), (Error{-6, "StartPos Area"}));
    EXPECT_FALSE(td_level_loaded);
    td_render();
    EXPECT_EQ(take_error(), (Error{-1, "Td Map Not Loaded"}));
    // It wins over a point error found earlier in the file.
    l.walls.push_back({0, 2, 2});
    load(l);
    // Here a later error replaces an earlier one: wall 4 with equal points would be reported as
    // -1, yet the missing start area takes its place. It also shows that equal points do not stop
    // the load before the start search.
    EXPECT_EQ(take_error(), (Error{-6, "StartPos Area"}));
}

TEST_F(TdLevel, AWallWithoutItsPointsOrFrontAreaStopsTheLoadBeforeTheSearch) {
    load_pictures();
    const struct {
        int16_t p1, p2, front;
        const char* name;
    } cases[] = {
        {99, 1, 0, "Undefined Point 1: Wall 2"},
        {2, -1, 0, "Undefined Point 2: Wall 2"},
        {2, 1, 3, "Undefined FrontArea: Wall 2"},
        {2, 1, -2, "Undefined FrontArea: Wall 2"},
    };
    for (auto c : cases) {
        Q3dLevel l = box_room();
        l.walls[2].p1 = c.p1;
        l.walls[2].p2 = c.p2;
        l.walls[2].front = c.front;
        load(l);
        EXPECT_EQ(take_error(), (Error{-1, c.name}));
        EXPECT_FALSE(td_level_loaded);
        // The box room has points 0 to 4 and one area, so the indices 99, -1, 3 and -2 are out of
        // range. Such a wall cannot be followed by the area search, so the load ends before the
        // player and the view are made.
        EXPECT_EQ(td_objects.used, 0) << c.name << ": no player is made";
        EXPECT_EQ(td_views.used, 0);
        // The walls are in memory; their getters stay safe.
        int32_t x = -1;
        EXPECT_EQ(td_cmd_get_wall(2, 0, &x), 0);
    }
}

TEST_F(TdLevel, AStartIndexOutsideThePointsIsRefused) {
    load_pictures();
    for (int16_t start : {5, -1, 32767}) {
        Q3dLevel l = box_room();
        l.start = start;
        load(l);
        EXPECT_EQ(take_error(), (Error{-6, "StartPos Area"})) << start;
        EXPECT_FALSE(td_level_loaded);
        EXPECT_EQ(td_objects.used, 0);
    }
}

TEST_F(TdLevel, MissingPicturesAreNamedAndTheFirstWins) {
    load(box_room());
    EXPECT_EQ(take_error(), (Error{-6, "STONE"}));
    // The level itself is whole: its surfaces have textures without pictures.
    EXPECT_TRUE(td_level_loaded);
    // The texture record is made even when its picture is missing, so code that uses a surface has
    // to test the picture pointer apart from the texture pointer.
    EXPECT_NE(area(0)->floor_ref.texture, nullptr);
    EXPECT_EQ(area(0)->floor_ref.picture, nullptr);
}

TEST_F(TdLevel, WallLengthsAreRootsOfSquaresTakenIn64Bits) {
    load_pictures();
    Q3dLevel l = box_room();
    // Points 5 and 6 are 60000 and 30000 apart, so the squares sum to 4.5 billion, past 32 bits.
    // The root, 67082, does not fit 16.16 either and is held at 32767.
    l.points.push_back({-30000, 1000});
    l.points.push_back({30000, 31000});
    l.points.push_back({3, 4});
    l.walls.push_back({0, 5, 6});
    l.walls.push_back({0, 0, 7});
    load(l);
    ASSERT_TRUE(td_level_loaded) << td_error.name;
    EXPECT_EQ(wall(4)->length, 32767 * 65536) << "67,082 units: as long as 16.16 holds";
    EXPECT_EQ(wall(5)->length, 5 * 65536);
}

TEST_F(TdLevel, TheScreenSizeSettingShapesTheFirstView) {
    load_pictures();
    // The setting is read when the load makes the first view, so it has to be in place beforehand.
    // It is a global, and is put back at the end for later tests.
    td_screen_size = TdScreenSize{1, 10, 20, 100, 50};
    load(box_room());
    ASSERT_TRUE(td_level_loaded);
    TdView* v = td_current_view;
    EXPECT_EQ(v->x, 10);
    EXPECT_EQ(v->y, 20);
    EXPECT_EQ(v->w, 100);
    EXPECT_EQ(v->h, 50);
    EXPECT_EQ(v->rows[49], v->buffer + 49 * 100);
    td_screen_size = TdScreenSize{};
}

TEST_F(TdLevel, ANewLevelReplacesTheOldOneAndTexturesSurvive) {
    load_pictures();
    load(step_corridor());
    ASSERT_TRUE(td_level_loaded);
    // Textures are counted before the second load because they outlive a level: the same number
    // must remain after the replacement and after ClearLevel().
    const int32_t textures = td_textures.used;
    load(box_room());
    ASSERT_TRUE(td_level_loaded);
    EXPECT_EQ(td_areas.used, 1);
    EXPECT_EQ(td_objects.used, 1);
    EXPECT_EQ(td_views.used, 1);
    EXPECT_EQ(td_pending_count, 1);
    EXPECT_EQ(td_textures.used, textures);
    ClearLevel();
    EXPECT_FALSE(td_level_loaded);
    EXPECT_EQ(td_current_view, nullptr);
    EXPECT_EQ(td_pending_count, 0);
    EXPECT_EQ(td_textures.used, textures);
}

TEST_F(TdLevel, FilesThatDoNotOpenAreEmptyOrAreNotLevelsAreRefused) {
    LoadLevel((dir / "none.q3d").string().c_str());
    EXPECT_EQ(take_error().first, -4);
    const std::string empty = write("empty.q3d", {});
    LoadLevel(empty.c_str());
    EXPECT_EQ(take_error(), (Error{-4, empty}));
    const std::string other = write("other.q3d", {'Q', '3', 'd', 0, '2'});
    LoadLevel(other.c_str());
    EXPECT_EQ(take_error(), (Error{-5, other}));
    // Nothing is loaded while an error is latched.
    load_pictures();
    td_latch(-1, "held");
    load(box_room());
    EXPECT_FALSE(td_level_loaded);
    EXPECT_EQ(take_error(), (Error{-1, "held"}));
}

// Damaged files: each is refused as not a level, before anything is built.
TEST_F(TdLevel, DamagedFilesAreRefusedWithoutBuildingAnything) {
    load_pictures();
    const std::vector<uint8_t> good = box_room().bytes();
    // Writes a 16-bit value, low byte first, into a copy of the good file. By the cases below, the
    // counts of points, areas and walls lie at bytes 25, 27 and 29.
    auto with16 = [&](size_t at, int32_t v) {
        std::vector<uint8_t> b = good;
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        return b;
    };
    // A header of 46 bytes and five points of 8 put the areas at 86; one area of 28 bytes puts the
    // walls at 114, and a wall takes 41 bytes.
    const size_t areas_at = 46 + 8 * 5, walls_at = areas_at + 28;
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"last wall cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"points above the table size", with16(25, 2049)},
        {"negative points", with16(25, -1)},
        {"negative areas", with16(27, -3)},
        {"more walls than the file holds", with16(29, 5)},
        {"areas above the table size", with16(27, 30000)},
    };
    // A name field is 9 bytes, 8 characters and a NUL. Filling all of it leaves the name without
    // an end, so a reader looking for the NUL would run on into the next field.
    auto unended = [&](size_t field) {
        std::vector<uint8_t> b = good;
        for (size_t i = 0; i < 9; ++i) b[field + i] = 'A';
        return b;
    };
    cases.push_back({"sky name without a NUL", unended(37)});
    cases.push_back({"ceiling name without a NUL", unended(areas_at + 6)});
    cases.push_back({"floor name without a NUL", unended(areas_at + 15)});
    cases.push_back({"top name without a NUL", unended(walls_at + 6)});
    cases.push_back({"middle name without a NUL", unended(walls_at + 41 + 15)});
    cases.push_back({"bottom name without a NUL", unended(walls_at + 3 * 41 + 24)});
    for (const auto& [what, bytes] : cases) {
        td_load_level_image(bytes.data(), bytes.size(), "bad.q3d");
        EXPECT_EQ(take_error(), (Error{-5, "bad.q3d"})) << what;
        EXPECT_FALSE(td_level_loaded) << what;
        EXPECT_EQ(td_points.used + td_areas.used + td_walls.used + td_objects.used, 0) << what;
    }
    // A name of 8 characters with its NUL is sound.
    Q3dLevel l = box_room();
    // The error changes from -5 to -6: the file is accepted as a level, and what is missing is the
    // picture of this name.
    l.walls[0].top = "ABCDEFGH";
    td_load_level_image(l.bytes().data(), l.bytes().size(), "ok.q3d");
    EXPECT_EQ(take_error(), (Error{-6, "ABCDEFGH"}));
}

// The reports a program sees for the level errors.
TEST_F(TdLevel, TheErrorsReachTheReportWithTheirTexts) {
    const struct {
        int32_t code;
        const char* name;
        const char* text;
    } cases[] = {
        {-4, "LEVEL.Q3D", "Error: Cannot Open File"},
        {-5, "LEVEL.Q3D", "Error: InCorrect File Type"},
        {-1, "Point 1 = Point 2: Wall 7", "Error: Td: (Point 1 = Point 2: Wall 7)"},
        {-6, "StartPos Area", "Error: Td:Missing (StartPos Area)"},
    };
    for (auto c : cases) {
        td_latch(c.code, c.name);
        td_latch(-8, "later");
        // The status of a Td error is 92 less its code, so -1 becomes 93 and -6 becomes 98.
        const int32_t status = 92 - td_error.code;
        // Standard output is flushed before the capture starts, so that earlier text stays out of
        // it, and again before it is read, so that the whole report is in it.
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        report_error(status, kReportRun, 4, 0, 0, "prog.qel", "", false);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("\n") + c.text + ":(line 3:offset 0)\n");
        td_clear_error();
    }
}

}  // namespace
