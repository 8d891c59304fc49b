// The Td commands of the views and the routing of every Td command through
// the dispatcher: the mode check before the arguments, the current view's
// direction, rectangle and light, the pictures surfaces show, views and the
// viewer before a level is loaded, and views kept inside the screen when
// the graphics mode changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/commands.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/td/shade.h"
#include "runtime/td/view_commands.h"
#include "tests/unit/td_world.h"

using namespace tdtest;

namespace {

using Error = std::pair<int32_t, std::string>;

struct TdViews : TdWorld {};

TEST_F(TdViews, TdCommandsInATextModeAreRefusedBeforeTheirArguments) {
    load(box_room());
    curmode = 1;
    // Arguments every one of these would refuse with 12 in a graphics mode.
    const struct {
        int32_t number;
        std::vector<Arg> args;
    } cases[] = {
        {kCmdTdMove, {-1, 5}},
        {kCmdTdGetObjectX, {9999}},
        {kCmdTdSetScreenSize, {0, 0, 0, 0}},
        {kCmdTdSetShade, {99}},
        {kCmdTdObjectVisible, {0}},
        {kCmdTdSetTopTexture, {99, "STONE"}},
        {kCmdTdMakePalette, {33, 16, 5}},
        {kCmdTdSetViewDir, {0, 60}},
        {kCmdTdRender, {}},
        {kCmdTdGetCeilTexture, {99}},
    };
    for (const auto& c : cases) {
        clear_arg_slots();
        int k = 0;
        for (const Arg& a : c.args) {
            if (a.is_text)
                arg_str[k] = qstrdup(a.storage.c_str());
            else
                arg_int[k] = a.value;
            ++k;
        }
        arg_count = static_cast<uint8_t>(k);
        EXPECT_EQ(run_sysproc(c.number), kNotInGfxMode) << "command " << c.number;
        clear_arg_slots();
    }
    // TdGetRelative is not refused: it checks its object and answers.
    EXPECT_EQ(call(kCmdTdGetRelative, {0}), 0);
    EXPECT_EQ(call(kCmdTdGetRelative, {td_max_objects + 1}), kOutOfRange);
    EXPECT_FALSE(td_error.set);
    curmode = 3;
}

TEST_F(TdViews, ViewDirectionIsKeptInEngineUnits) {
    load(box_room());
    ASSERT_EQ(call(kCmdTdSetViewDir, {0, 60}), 0);
    EXPECT_EQ(td_current_view->pitch, 256) << "300 is clamped to 256";
    EXPECT_EQ(value_of(kCmdTdGetViewDirY, {}), 51);
    ASSERT_EQ(call(kCmdTdSetViewDir, {72, -60}), 0);
    EXPECT_EQ(td_current_view->angle, 360);
    EXPECT_EQ(td_current_view->pitch, -255);
    EXPECT_EQ(value_of(kCmdTdGetViewDirX, {}), 72);
    EXPECT_EQ(value_of(kCmdTdGetViewDirY, {}), -51) << "-255 / 5, truncated";
    // The horizon row of the 200-row view: ((pitch + 127) x 200) >> 8.
    ASSERT_EQ(call(kCmdTdSetViewDir, {0, 0}), 0);
    EXPECT_EQ(td_current_view->horizon, 99);
    ASSERT_EQ(call(kCmdTdSetViewDir, {0, 20}), 0);
    EXPECT_EQ(td_current_view->horizon, (227 * 200) >> 8);
}

TEST_F(TdViews, LightDistanceIsClampedToOneTo1024) {
    load(box_room());
    EXPECT_EQ(value_of(kCmdTdGetLight, {}), 160) << "a new view's light";
    const struct {
        int32_t given, kept;
    } cases[] = {{300, 300}, {0, 1}, {-5, 1}, {1024, 1024}, {5000, 1024}};
    for (auto c : cases) {
        ASSERT_EQ(call(kCmdTdSetLight, {c.given}), 0);
        EXPECT_EQ(value_of(kCmdTdGetLight, {}), c.kept) << c.given;
        EXPECT_EQ(td_current_view->light, fx(c.kept));
    }
}

TEST_F(TdViews, ScreenSizeIsCheckedInOrderAndGivesTheViewItsRectangle) {
    load(box_room());
    const struct {
        int32_t x, y, w, h, status;
    } cases[] = {
        {0, 0, 320, 200, 0},   {-1, 0, 320, 200, 12}, {321, 0, 10, 10, 12}, {0, -1, 10, 10, 12},
        {0, 201, 10, 10, 12},  {0, 0, 0, 200, 12},    {0, 0, 321, 200, 12}, {0, 0, 320, 0, 12},
        {0, 0, 320, 201, 12},  {320, 200, 1, 1, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(call(kCmdTdSetScreenSize, {c.x, c.y, c.w, c.h}), c.status)
            << c.x << " " << c.y << " " << c.w << " " << c.h;
    ASSERT_EQ(call(kCmdTdSetScreenSize, {40, 20, 200, 100}), 0);
    const TdView* v = td_current_view;
    EXPECT_EQ(v->x, 40);
    EXPECT_EQ(v->y, 20);
    EXPECT_EQ(v->w, 200);
    EXPECT_EQ(v->h, 100);
    EXPECT_EQ(v->owned_size, 200 * 100);
    EXPECT_EQ(v->rows[99], v->buffer + 99 * 200);
    EXPECT_EQ(v->focal, 100 * 90203) << "(w >> 1) x 1.3764";
    EXPECT_EQ(v->horizon, (127 * 100) >> 8) << "the horizon follows the new height";
    EXPECT_TRUE(td_screen_size.set);
    EXPECT_FALSE(td_error.set);
}

TEST_F(TdViews, ScreenSizeBeforeALoadIsKeptForTheLevelsFirstView) {
    ASSERT_EQ(call(kCmdTdSetScreenSize, {10, 20, 100, 50}), 0);
    EXPECT_FALSE(td_error.set) << "documented before a load: no error";
    load(box_room());
    const TdView* v = td_current_view;
    EXPECT_EQ(v->x, 10);
    EXPECT_EQ(v->y, 20);
    EXPECT_EQ(v->w, 100);
    EXPECT_EQ(v->h, 50);
}

TEST_F(TdViews, NoViewOrViewerIsTouchedBeforeALevelIsLoaded) {
    // Shade tables exist without a level, so TdSetShade gets past its check.
    MakePal(1, 16, 0, 255);
    int32_t v = -1;
    const struct {
        const char* what;
        int status;
    } cases[] = {
        {"TdSetViewDir", td_cmd_set_view_dir(10, 10)},
        {"TdGetViewDirX", td_cmd_get_view_dir(0, &v)},
        {"TdGetLight", td_cmd_get_light(&v)},
        {"TdSetLight", td_cmd_set_light(100)},
        {"TdSetShade", td_cmd_set_shade(0)},
        {"TdMove 0", td_cmd_move(0, 5)},
        {"TdTurn 0", td_cmd_turn(0, 5)},
        {"TdSetHeight 0", td_cmd_set_height(0, 5)},
        {"TdGetObjectX 0", td_cmd_get_object_value(0, kTdValueX, &v)},
        {"TdObject 0", td_cmd_object(0, 1, 2, 3, 4, 0, "STONE", nullptr)},
        {"TdGetDistance 0,1", td_cmd_get_distance(0, 1, &v)},
        {"TdObjectVisible 1,0", td_cmd_object_visible(4, 1, 0, 10, 10, &v)},
        {"TdClearCol 0", td_cmd_clear_col(0, kTdColBoth)},
        {"TdSetFloorHeight 0,..,1", td_cmd_set_surface_height(0, 5, 1, 0)},
        {"TdGetRelative 0", td_cmd_get_relative(0, &v)},
    };
    for (auto c : cases) {
        EXPECT_EQ(c.status, 0) << c.what;
    }
    // Each latched the error in turn; the first is kept.
    EXPECT_EQ(error(), (Error{-1, "Td Map Not Loaded"}));
    // One at a time, each on its own.
    EXPECT_EQ(td_cmd_set_view_dir(10, 10), 0);
    EXPECT_EQ(error(), (Error{-1, "Td Map Not Loaded"}));
    EXPECT_EQ(td_cmd_get_relative(0, &v), 0);
    EXPECT_EQ(error(), (Error{-1, "Td Map Not Loaded"}));
    EXPECT_EQ(v, 0);
    // Argument checks still come first, and a slot object needs no view.
    EXPECT_EQ(td_cmd_set_shade(-1), kOutOfRange);
    EXPECT_EQ(td_cmd_move(-1, 5), kOutOfRange);
    EXPECT_EQ(td_cmd_object_visible(1, 0, 0, 0, 0, &v), kOutOfRange);
    EXPECT_EQ(td_cmd_move(1, 5), 0);
    EXPECT_FALSE(td_error.set);
}

TEST_F(TdViews, SurfacesShowThePictureNamed) {
    load(box_room());
    ASSERT_EQ(call(kCmdTdSetTopTexture, {1, "lamp"}), 0);
    ASSERT_EQ(call(kCmdTdGetTopTexture, {1}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "LAMP");
    ASSERT_EQ(call(kCmdTdSetMidTexture, {3, "ROBOT"}), 0);
    EXPECT_EQ(wall(3)->mid_ref.picture, td_rec<TdPicture>(td_pictures, td_picture_index("ROBOT")));
    ASSERT_EQ(call(kCmdTdSetBotTexture, {2, "NULL"}), 0);
    ASSERT_EQ(call(kCmdTdGetBotTexture, {2}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "") << "NULL shows none";
    ASSERT_EQ(call(kCmdTdSetCeilTexture, {0, "SKY"}), 0);
    ASSERT_EQ(call(kCmdTdGetCeilTexture, {0}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "SKY");
    EXPECT_FALSE(td_error.set);
    // A picture that is not loaded is latched with its name; the surface keeps its picture.
    ASSERT_EQ(call(kCmdTdSetFloorTexture, {0, "GHOST"}), 0);
    EXPECT_EQ(error(), (Error{-7, "GHOST"}));
    ASSERT_EQ(call(kCmdTdGetFloorTexture, {0}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "STONE");
    // Walls and areas outside the level.
    EXPECT_EQ(call(kCmdTdSetTopTexture, {4, "LAMP"}), kOutOfRange);
    EXPECT_EQ(call(kCmdTdSetMidTexture, {-1, "LAMP"}), kOutOfRange);
    EXPECT_EQ(call(kCmdTdSetFloorTexture, {1, "LAMP"}), kOutOfRange);
    EXPECT_FALSE(td_error.set);
}

TEST_F(TdViews, TheLastAreaOfALevelWithFewerWallsThanAreasTakesATexture) {
    // Three areas, four walls: the last area is 2, while walls run to 3.
    Q3dLevel l = ceiling_hole();
    l.walls.resize(4);
    l.areas[1].ceil_tex = "STONE";
    l.areas[1].above = -1;
    load(l);
    ASSERT_EQ(td_areas.used, 3);
    EXPECT_EQ(call(kCmdTdSetFloorTexture, {2, "LAMP"}), 0);
    EXPECT_EQ(call(kCmdTdSetFloorTexture, {3, "LAMP"}), kOutOfRange);
    ASSERT_EQ(call(kCmdTdGetFloorTexture, {2}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "LAMP");
}

// The mode switch: the screen's size, then the engine configured for it.
void switch_mode(int32_t w, int32_t h) {
    g_winresx = w;
    g_winresy = h;
    Config(w, h);
}

TEST_F(TdViews, AModeChangeAfterALoadKeepsEveryViewInsideTheNewScreen) {
    switch_mode(640, 480);
    load(box_room());
    TdView* v = td_current_view;
    ASSERT_EQ(v->w, 640);
    ASSERT_EQ(v->h, 480);
    ASSERT_EQ(call(kCmdTdSetScreenSize, {600, 400, 640, 480}), 0);
    switch_mode(320, 200);
    EXPECT_EQ(v->w, 320);
    EXPECT_EQ(v->h, 200);
    EXPECT_EQ(v->x, 320) << "a place past the new screen is kept at its edge";
    EXPECT_EQ(v->y, 200);
    EXPECT_EQ(v->owned_size, 320 * 200);
    EXPECT_EQ(v->focal, 160 * 90203);
    EXPECT_EQ(v->vfocal, static_cast<TdFixed>((int64_t{160 * 90203} * 54613) >> 16)) << "the new aspect";
    EXPECT_EQ(v->horizon, 99);
    EXPECT_EQ(td_screen_size.w, 320);
    EXPECT_EQ(td_screen_size.h, 200);
    // A frame of the level stays inside the new line tables.
    frames(2);
    EXPECT_FALSE(td_error.set) << td_error.name;
    // A view that fits is left its size.
    ASSERT_EQ(call(kCmdTdSetScreenSize, {0, 0, 100, 80}), 0);
    switch_mode(320, 240);
    EXPECT_EQ(v->w, 100);
    EXPECT_EQ(v->h, 80);
    EXPECT_EQ(v->vfocal, 50 * 90203) << "320 x 240 has the aspect 1.0";
    switch_mode(320, 200);
}

}  // namespace
