// Td auto features: the positions each mode walks through, the delay,
// replacement by target, type and part, what each type changes, the errors
// of animations and targets, and features that outlive their level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "interp/dispatch.h"
#include "runtime/td/autos.h"
#include "tests/unit/td_world.h"

using namespace tdtest;

namespace {

using Error = std::pair<int32_t, std::string>;

// The number of auto features.
int feature_count() {
    // Features hang in one linked list, whatever their kind or target, so this counts wall, area
    // and object features together.
    int n = 0;
    for (const TdAuto* f = td_autos; f; f = f->next) ++n;
    return n;
}

// The feature list is not tied to a level: loading another level leaves it as it was. Tests here
// that load several levels therefore remove their features by hand between cases.
struct TdAutos : TdWorld {
    // The floor of area 0, whole units, after each of `count` frames.
    std::vector<int32_t> floors(int count) {
        // The floor is read after the frame has run. Entry 0 is thus already the result of the
        // first activation, which shows the start position and not the start plus one step.
        std::vector<int32_t> seen;
        for (int i = 0; i < count; ++i) {
            frames();
            seen.push_back(td_whole(area(0)->floor_h));
        }
        return seen;
    }
    // Define picture (0) or texture (1) animation a from names and delays.
    void define(int32_t a, int32_t type, const std::vector<std::pair<const char*, int32_t>>& frames) {
        // An ASSERT macro returns from the function it stands in, so it needs a void function. A
        // failure here ends this helper, not the test that called it.
        ASSERT_EQ(call(kCmdTdSetAnim, {a, type}), 0);
        for (auto [name, delay] : frames) ASSERT_EQ(call(kCmdTdAnim, {a, name, delay}), 0);
        // A status of 0 does not prove success, since td commands can return 0 and leave their
        // failure in td_error. The latch has to be looked at as well.
        ASSERT_FALSE(td_error.set) << td_error.name;
    }
};

TEST_F(TdAutos, AMovingFloorOnceGoesUpByItsStepAndEnds) {
    load(box_room());
    // The arguments are target, type, step, start, end, mode, part and delay. Object features read
    // the middle ones differently, as speeds and counts.
    ASSERT_EQ(call(kCmdTdSetAuto, {0, kTdAutoMoveFloor, 2, 0, 64, kTdAutoOnce, 0, 0}), 0);
    EXPECT_EQ(value_of(kCmdTdHasWallAuto, {0}), 1);
    std::vector<int32_t> expected;
    // The end is exclusive: 64 / 2 gives 32 positions, the last of them 62, and the floor never
    // shows 64.
    for (int p = 0; p < 64; p += 2) expected.push_back(p);
    EXPECT_EQ(floors(32), expected) << "0, 2, ... 62 in 32 activations";
    EXPECT_EQ(value_of(kCmdTdHasWallAuto, {0}), 0) << "then the feature is gone";
    // Removing a feature does not put its target back; the floor stays at the last position shown.
    EXPECT_EQ(floors(3), (std::vector<int32_t>{62, 62, 62}));
}

// With step 2 and end 8 the positions are 0, 2, 4 and 6. Loop and return turn round at 6 without
// showing it twice, return ends on reaching 0 again, and repeat jumps from 6 straight to 0. A
// negative step needs a negative end and mirrors this.
TEST_F(TdAutos, EachModeWalksItsPositions) {
    const struct {
        const char* what;
        int32_t mode, step, end;
        std::vector<int32_t> floors;
        bool gone;
    } cases[] = {
        {"loop", kTdAutoLoop, 2, 8, {0, 2, 4, 6, 4, 2, 0, 2, 4, 6, 4, 2}, false},
        {"return", kTdAutoReturn, 2, 8, {0, 2, 4, 6, 4, 2, 0, 0, 0}, true},
        {"repeat", kTdAutoRepeat, 2, 8, {0, 2, 4, 6, 0, 2, 4, 6, 0}, false},
        {"once", kTdAutoOnce, 2, 8, {0, 2, 4, 6, 6, 6}, true},
        {"loop down", kTdAutoLoop, -2, -8, {0, -2, -4, -6, -4, -2, 0, -2, -4, -6}, false},
        {"return down", kTdAutoReturn, -2, -8, {0, -2, -4, -6, -4, -2, 0, 0}, true},
        {"repeat down", kTdAutoRepeat, -3, -9, {0, -3, -6, 0, -3}, false},
    };
    for (const auto& c : cases) {
        load(box_room());
        ASSERT_EQ(td_cmd_set_auto(0, kTdAutoMoveFloor, c.step, 0, c.end, c.mode, 0, 0), 0) << c.what;
        EXPECT_EQ(floors(static_cast<int>(c.floors.size())), c.floors) << c.what;
        // The second argument picks the kind of feature: 0 for those of walls and areas, 1 for
        // those of objects.
        EXPECT_EQ(td_has_auto(0, 0), c.gone ? 0 : 1) << c.what;
        // The loop and repeat cases are still running here and would outlive the next load, moving
        // the floor of the following case.
        td_remove_auto(0, 0);
    }
}

TEST_F(TdAutos, ADelayOf2ActsEveryThirdFrame) {
    Q3dLevel l = box_room();
    // A floor that is not at 0 shows that positions are added to the loaded height instead of
    // replacing it.
    l.areas[0].floor = 10;
    l.start_height = 10;
    load(l);
    ASSERT_EQ(td_cmd_set_auto(0, kTdAutoMoveFloor, 2, 0, 64, kTdAutoLoop, 0, 2), 0);
    // The feature acts in frames 3, 6 and 9 with positions 0, 2 and 4, giving 10, 12 and 14. The
    // first activation shows position 0, so the floor seems still until frame 6.
    EXPECT_EQ(floors(10), (std::vector<int32_t>{10, 10, 10, 10, 10, 12, 12, 12, 14, 14}));
}

TEST_F(TdAutos, ASecondPartIsASecondFeatureTheSamePartReplacesTheFirst) {
    load(box_room());
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoMoveWall, 4, 0, 100, kTdAutoOnce, 1, 0), 0);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoMoveWall, 4, 0, 100, kTdAutoOnce, 2, 0), 0);
    EXPECT_EQ(feature_count(), 2);
    // This moves both features off position 0, so that the 0 checked below can only come from a
    // fresh start.
    frames(3);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoMoveWall, 4, 0, 100, kTdAutoOnce, 1, 0), 0);
    EXPECT_EQ(feature_count(), 2);
    // The feature just set is at the head of the list, even though part 2 was set after the first
    // part 1.
    EXPECT_EQ(td_autos->part, 1);
    EXPECT_EQ(td_autos->position, 0) << "the new feature starts again";
    // Object features are replaced by target and type whatever their part.
    place(1, 60, 200);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectTurn, 4, 5, 0, 0, 0, 0), 0);
    // Part 3 instead of 0 would make a second feature on a wall. Here it replaces the turn before
    // it, so the count goes from 2 to 3 and not to 4.
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectTurn, 4, 5, 0, 0, 3, 0), 0);
    EXPECT_EQ(feature_count(), 3);
    // Another target or type is another feature.
    ASSERT_EQ(td_cmd_set_auto(2, kTdAutoMoveWall, 4, 0, 100, kTdAutoOnce, 1, 0), 0);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectMove, 4, 5, 0, 0, 0, 0), 0);
    EXPECT_EQ(feature_count(), 5);
}

TEST_F(TdAutos, AMovingWallSlidesOneCoordinateOrItsTexture) {
    // Wall 1 runs from point 3 (0, 256) to point 2 (256, 256); three
    // activations of step 4 leave the offset at 8.
    const struct {
        // Parts 1 to 4 move p1's x, p1's y, p2's x and p2's y; 5 and 6 shift the texture along x
        // and y. Part 0 is accepted but moves nothing.
        int32_t part;
        TdFixed x1, y1, x2, y2, tx, ty;
    } cases[] = {
        {1, fx(8), fx(256), fx(256), fx(256), 0, 0}, {2, 0, fx(264), fx(256), fx(256), 0, 0},
        {3, 0, fx(256), fx(264), fx(256), 0, 0},     {4, 0, fx(256), fx(256), fx(264), 0, 0},
        {5, 0, fx(256), fx(256), fx(256), fx(8), 0}, {6, 0, fx(256), fx(256), fx(256), 0, fx(8)},
        {0, 0, fx(256), fx(256), fx(256), 0, 0},
    };
    for (auto c : cases) {
        load(box_room());
        ASSERT_EQ(td_cmd_set_auto(1, kTdAutoMoveWall, 4, 0, 100, kTdAutoOnce, c.part, 0), 0);
        // The offsets shown are 0, 4 and 8, so a point loaded at 256 ends at 264.
        frames(3);
        const TdWall* w = wall(1);
        EXPECT_EQ(w->p1->x, c.x1) << c.part;
        EXPECT_EQ(w->p1->y, c.y1) << c.part;
        EXPECT_EQ(w->p2->x, c.x2) << c.part;
        EXPECT_EQ(w->p2->y, c.y2) << c.part;
        EXPECT_EQ(w->tex_x, c.tx) << c.part;
        EXPECT_EQ(w->tex_y, c.ty) << c.part;
        // With part 1 the ends are only 248 apart by now, yet the stored length is still 256, so
        // it must not be taken as the current distance.
        EXPECT_EQ(w->length, fx(256)) << "the length stays as loaded";
        td_remove_auto(1, 0);
    }
    // Points are shared: wall 0 ends where wall 1 begins.
    load(box_room());
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoMoveWall, 4, 0, 100, kTdAutoOnce, 1, 0), 0);
    // Two activations show offsets 0 and 4. Moving one wall's end therefore drags the neighbour
    // that uses the same point.
    frames(2);
    EXPECT_EQ(wall(0)->p2->x, fx(4));
}

TEST_F(TdAutos, APictureAnimationShowsItsFramesOnAWallOrAnAreasSurface) {
    // Each part names the surface that shows the animation's pictures.
    for (int32_t part = 0; part <= 4; ++part) {
        load(box_room());
        define(1, 0, {{"LAMP", 0}, {"ROBOT", 0}, {"STONE", 0}});
        // Parts 0 to 2 are surfaces of a wall, 3 and 4 of an area, so the part decides whether the
        // target number means a wall or an area.
        const int32_t target = part <= 2 ? 1 : 0;
        // For an animation the fourth argument is its number and the fifth the count of frames to
        // walk. The positions are 0, 1 and 2, with 3 exclusive as for movement.
        ASSERT_EQ(td_cmd_set_auto(target, kTdAutoAnim, 1, 1, 3, kTdAutoLoop, part, 0), 0);
        std::vector<std::string> shown;
        for (int i = 0; i < 6; ++i) {
            frames();
            shown.push_back(td_get_texture(target, part));
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"LAMP", "ROBOT", "STONE", "ROBOT", "LAMP", "ROBOT"})) << part;
        EXPECT_FALSE(td_error.set) << td_error.name;
        // The other surfaces keep their pictures.
        for (int32_t other = 0; other <= 4; ++other) {
            if (other == part) continue;
            EXPECT_STREQ(td_get_texture(other <= 2 ? 1 : 0, other), other <= 2 ? "BRICK" : "STONE") << other;
        }
        td_remove_auto(target, 0);
    }
}

TEST_F(TdAutos, AnAnimationRunningOutOfFramesStopsTheFramesFeatures) {
    Q3dLevel l = box_room();
    l.areas[0].floor = 10;
    l.start_height = 10;
    load(l);
    define(1, 0, {{"LAMP", 0}, {"ROBOT", 0}});
    // The older feature raises the floor; the newer runs past its animation's two frames.
    ASSERT_EQ(td_cmd_set_auto(0, kTdAutoMoveFloor, 1, 0, 100, kTdAutoLoop, 0, 0), 0);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoAnim, 1, 1, 5, kTdAutoLoop, 0, 0), 0);
    // Both features act in these two frames: the floor shows positions 0 and 1 while the animation
    // shows its two pictures. The third frame asks for a third picture, which animation 1 does not
    // have.
    EXPECT_EQ(floors(2), (std::vector<int32_t>{10, 11}));
    frames();
    EXPECT_EQ(error(), (Error{-1, "Out Of Anim Seq"}));
    // The newer feature runs first, and its error ends the pass before the older one is reached.
    // Otherwise the floor would be at 12.
    EXPECT_EQ(td_whole(area(0)->floor_h), 11) << "the older feature did not act in that frame";
    // A frame naming a picture that is not there.
    td_remove_auto(1, 0);
    // The count of used pictures is one past the last valid index, the smallest number that names
    // no picture. The feature can still be set; the error comes when a frame tries to show it.
    td_anims[1].frames[0] = td_pictures.used;
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoAnim, 1, 1, 5, kTdAutoLoop, 0, 0), 0);
    frames();
    EXPECT_EQ(error(), (Error{-7, "Td Object Not Loaded"}));
}

TEST_F(TdAutos, AnimationFeaturesNeedADefinedAnimationOfTheirKind) {
    load(box_room());
    place(1, 60, 200);
    define(2, 0, {{"LAMP", 0}});
    define(3, 1, {{"STONE", 0}});
    const struct {
        int32_t target, type, anim;
        Error error;
    } cases[] = {
        {1, kTdAutoAnim, 0, {-1, "Anim Not Defined"}},     {1, kTdAutoAnim, 3, {-8, "Wrong AnimType"}},
        {1, kTdAutoAnim, 99, {-1, "Anim Not Defined"}},    {1, kTdAutoObjectAnim, 2, {-8, "Wrong AnimType"}},
        {1, kTdAutoObjectAnim, 5, {-1, "Anim Not Defined"}}, {1, kTdAutoAnim, 2, {0, ""}},
        {1, kTdAutoObjectAnim, 3, {0, ""}},
    };
    for (auto c : cases) {
        td_free_autos();
        // The command returns 0 even when it refuses the animation. The refusal shows only in the
        // latched error and in the feature not being added.
        ASSERT_EQ(td_cmd_set_auto(c.target, c.type, 1, c.anim, 1, kTdAutoLoop, 0, 0), 0);
        EXPECT_EQ(error(), c.error) << c.type << " " << c.anim;
        EXPECT_EQ(feature_count(), c.error.first ? 0 : 1) << c.type << " " << c.anim;
    }
}

TEST_F(TdAutos, TargetsAndArgumentsAreChecked) {
    // The box room with two areas more than walls need: 4 walls, 6 areas.
    Q3dLevel l = box_room();
    // Having more areas than walls lets a target tell the two limits apart: 5 is a valid area but
    // no wall, so a check against the wrong count would show up in the cases below.
    l.areas.resize(6);
    load(l);
    define(1, 0, {{"LAMP", 0}});
    // Walls and areas are checked against the loaded level, and type 8, mode 4, part 7 and -1 for
    // each are refused. An object's number is not checked against the objects present: 500 is
    // accepted, and such a feature waits for its object.
    const struct {
        int32_t target, type, mode, part, status;
    } cases[] = {
        {3, kTdAutoMoveWall, 0, 1, kOk},          {4, kTdAutoMoveWall, 0, 1, kOutOfRange},
        {-1, kTdAutoMoveWall, 0, 1, kOutOfRange}, {5, kTdAutoMoveFloor, 0, 0, kOk},
        {6, kTdAutoMoveFloor, 0, 0, kOutOfRange}, {5, kTdAutoAnim, 0, 3, kOk},
        {5, kTdAutoAnim, 0, 4, kOk},              {4, kTdAutoAnim, 0, 0, kOutOfRange},
        {6, kTdAutoAnim, 0, 4, kOutOfRange},      {3, kTdAutoAnim, 0, 2, kOk},
        {0, 8, 0, 0, kOutOfRange},                {0, -1, 0, 0, kOutOfRange},
        {0, kTdAutoMoveFloor, 4, 0, kOutOfRange}, {0, kTdAutoMoveFloor, -1, 0, kOutOfRange},
        {0, kTdAutoMoveFloor, 0, 7, kOutOfRange}, {0, kTdAutoMoveFloor, 0, -1, kOutOfRange},
        {500, kTdAutoObjectTurn, 0, 0, kOk},
    };
    for (auto c : cases) {
        td_free_autos();
        // Bad targets, types, modes and parts come back as the command's own status, unlike
        // animation errors, which are latched behind a 0.
        EXPECT_EQ(call(kCmdTdSetAuto, {c.target, c.type, 1, 1, 8, c.mode, c.part, 0}), c.status)
            << c.target << " " << c.type << " " << c.mode << " " << c.part;
        EXPECT_EQ(feature_count(), c.status == kOk ? 1 : 0);
    }
    // An animation of the last area's ceiling runs without touching a wall.
    td_free_autos();
    // Area 5 has no wall of the same number, so a step that used the target as a wall index here
    // would go past the four walls.
    ASSERT_EQ(td_cmd_set_auto(5, kTdAutoAnim, 1, 1, 8, kTdAutoLoop, 4, 0), 0);
    frames();
    EXPECT_STREQ(td_get_texture(5, 4), "LAMP");
    EXPECT_STREQ(td_get_texture(3, 1), "BRICK");
}

TEST_F(TdAutos, FeaturesOutliveTheirLevelAndWaitWhileTheirTargetIsMissing) {
    Q3dLevel big = box_room();
    big.points.push_back({10, 10});
    big.points.push_back({20, 10});
    big.walls.push_back({0, 5, 6});  // wall 4, inside the room
    load(big);
    ASSERT_EQ(td_cmd_set_auto(4, kTdAutoMoveWall, 1, 0, 100, kTdAutoLoop, 1, 0), 0);
    frames(2);
    EXPECT_EQ(wall(4)->p1->x, fx(11));
    load(box_room());
    std::vector<TdFixed> before;
    for (int i = 0; i < td_points.used; ++i) before.push_back(td_rec<TdPoint>(td_points, i)->x);
    // The feature finds no wall 4 in these frames. It must neither latch an error nor move a point
    // of the smaller level.
    frames(3);
    EXPECT_FALSE(td_error.set) << td_error.name;
    for (int i = 0; i < td_points.used; ++i) EXPECT_EQ(td_rec<TdPoint>(td_points, i)->x, before[i]) << i;
    EXPECT_EQ(value_of(kCmdTdHasWallAuto, {4}), 1) << "kept for a level that has the wall";
    load(big);
    frames();
    // Waiting does not use up positions. Offsets 0 and 1 were shown before, so the next is 2 and
    // the point is at 10 + 2; had the three idle frames counted, it would be at 15.
    EXPECT_EQ(wall(4)->p1->x, fx(12)) << "acting again, from its saved points";
}

TEST_F(TdAutos, AnObjectTurnsByItsCountOfTurns) {
    load(box_room());
    // Here the third argument is the angle added in each activation and the fourth the number of
    // turns.
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectTurn, 100, 3, 0, 0, 0, 0), 0);
    frames(2);
    EXPECT_EQ(td_has_auto(1, 1), 1) << "no object 1 yet: the feature waits";
    place(1, 60, 200);
    std::vector<int32_t> angles;
    for (int i = 0; i < 5; ++i) {
        frames();
        angles.push_back(obj(1)->angle);
    }
    // All three turns are still there although two frames passed before the object was placed: a
    // waiting feature does not spend its count.
    EXPECT_EQ(angles, (std::vector<int32_t>{100, 200, 300, 300, 300}));
    EXPECT_EQ(td_has_auto(1, 1), 0);
    // A negative count turns the other way; target 0 is the viewer.
    ASSERT_EQ(td_cmd_set_auto(0, kTdAutoObjectTurn, 100, -2, 0, 0, 0, 0), 0);
    // The two turns of -100 are done after two frames, and the third changes nothing. Angles wrap
    // within a circle of 2048, so -200 is stored as 1848.
    frames(3);
    EXPECT_EQ(obj(0)->angle, 2048 - 200);
}

TEST_F(TdAutos, AnObjectMovesByItsThreeCounts) {
    load(box_room());
    place(1, 60, 200);
    ASSERT_EQ(td_cmd_set_fall(1, 0), 0);
    // Sideways count -2 (speed P1 = 3 to the right), forward count 1 (P2 = 5),
    // vertical count 2 (P1 up).
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectMove, 3, 5, -2, 1, 2, 0), 0);
    // The object faces along +x, so forward adds 5 to x, and right is toward -y, taking 3 from y.
    // The height rises by 3. Each count then moves one closer to 0, leaving -1, 0 and 1.
    frames();
    EXPECT_EQ(obj(1)->point->x, fx(65));
    EXPECT_EQ(obj(1)->point->y, fx(197));
    EXPECT_EQ(obj(1)->z, fx(3));
    // The forward count is used up, so x stays at 65 while the other two make their last move.
    frames();
    EXPECT_EQ(obj(1)->point->x, fx(65));
    EXPECT_EQ(obj(1)->point->y, fx(194));
    EXPECT_EQ(obj(1)->z, fx(6));
    EXPECT_EQ(td_has_auto(1, 1), 1);
    // Reaching 0 does not remove the feature at once. It is still listed after the second frame,
    // and this third one finds nothing left to do and drops it without moving the object.
    frames();
    EXPECT_EQ(td_has_auto(1, 1), 0) << "all three counts at 0";
    EXPECT_EQ(obj(1)->point->y, fx(194));
}

TEST_F(TdAutos, AnObjectAnimationHoldsEachTextureForPartPlusOneActivations) {
    load(box_room());
    const std::string file = write("anim.qtt", qtt_library(1, 4, {"ROBOT", "LAMP", "ROBOT", "LAMP"}, {0, 0, 0, 0}, {}));
    td_load_texture(file.c_str(), "WALKER");
    ASSERT_FALSE(td_error.set);
    // The frames' delays name the texture's frame: 2, and 40 (past the 16 a texture has).
    define(3, 1, {{"BRICK", 0}, {"WALKER", 2}, {"WALKER", 40}});
    place(1, 60, 200);
    // Part 1 holds each entry for two activations. Looping over three entries gives positions 0,
    // 1, 2, 1, so eight activations show BRICK twice and then WALKER six times.
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectAnim, 1, 3, 3, kTdAutoLoop, 1, 0), 0);
    TdTexture* walker = td_rec<TdTexture>(td_textures, td_texture_index("WALKER"));
    std::vector<std::string> names;
    // The last two animation entries share the name WALKER, so only the frame pointers can tell
    // them apart.
    std::vector<int16_t*> frames_shown;
    for (int i = 0; i < 8; ++i) {
        frames();
        names.push_back(obj(1)->ref.texture->name);
        frames_shown.push_back(obj(1)->ref.frame);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BRICK", "BRICK", "WALKER", "WALKER", "WALKER", "WALKER", "WALKER",
                                               "WALKER"}));
    EXPECT_EQ(frames_shown[2], walker->frame_ptr[2]);
    EXPECT_EQ(frames_shown[4], walker->frame_ptr[15]) << "a frame index past 15 shows the last frame pointer";
    EXPECT_EQ(frames_shown[6], walker->frame_ptr[2]) << "looping back";
    // The viewer's texture is never changed.
    ASSERT_EQ(td_cmd_set_auto(0, kTdAutoObjectAnim, 1, 3, 3, kTdAutoLoop, 0, 0), 0);
    frames(2);
    EXPECT_EQ(obj(0)->ref.texture, nullptr);
}

TEST_F(TdAutos, SeekingAndWatchingObjectsTurnTowardTheirQuarry) {
    load(box_room());
    place(1, 60, 200);
    place(2, 60, 100);  // straight below object 1 (toward -y): 1,536 units
    // Watching turns the short way round, by P1 x 5 units, and stays put.
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectWatch, 10, 2, 4, 0, 0, 0), 0);
    // From angle 0 to 1536 is 1536 units one way and 512 the other, so the turn is negative. It is
    // 10 x 5 = 50 units, stored as 1998.
    frames();
    EXPECT_EQ(obj(1)->angle, 2048 - 50);
    EXPECT_EQ(obj(1)->point->x, fx(60));
    // Seeking also goes forward by E.
    obj(1)->angle = 0;
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectSeek, 10, 2, 4, 0, 0, 0), 0);
    // Seeking and watching are different types, so the second does not replace the first, and both
    // would turn the object in the same frame.
    EXPECT_EQ(feature_count(), 2);
    // Removal goes by target and kind, not by type, so it clears both features. Seeking is then
    // set again to act alone, which the single turn of 50 below depends on.
    td_remove_auto(1, 1);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectSeek, 10, 2, 4, 0, 0, 0), 0);
    frames();
    EXPECT_EQ(obj(1)->angle, 2048 - 50);
    // The turn comes before the step: the object goes 4 units along its new heading, to about
    // (63.95, 199.39). Along the old heading y would have stayed at 200.
    EXPECT_NEAR(units(obj(1)->point->x), 60 + 4 * std::cos(50 * 2 * M_PI / 2048), 0.01);
    EXPECT_NEAR(units(obj(1)->point->y), 200 - 4 * std::sin(50 * 2 * M_PI / 2048), 0.01);
    td_remove_auto(1, 1);
    // Straight behind: a turn only when both face the same way.
    ASSERT_EQ(td_cmd_object(1, 100, 200, 0, 0, 0, "STONE", nullptr), 0);
    // The quarry is at angle 1024 from object 1, exactly half a circle, so neither way round is
    // shorter. Both objects face angle 0, and the turn goes the positive way.
    ASSERT_EQ(td_cmd_object(2, 40, 200, 0, 0, 0, "STONE", nullptr), 0);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectWatch, 10, 2, 0, 0, 0, 0), 0);
    frames();
    EXPECT_EQ(obj(1)->angle, 50);
    // Object 1 is set back to 0 so that the quarry is exactly behind it again. Only the quarry's
    // own angle, 10 instead of 0, differs from the frame before.
    obj(1)->angle = 0;
    obj(2)->angle = 10;
    frames();
    EXPECT_EQ(obj(1)->angle, 0);
}

TEST_F(TdAutos, AFeatureWithoutMemoryIsLatchedAndNotAdded) {
    load(box_room());
    // A count of 1 makes the very next allocation fail. It is set after the level is loaded, so
    // the feature's own record is the one that gets no memory.
    qel_alloc_fail_after(1);
    ASSERT_EQ(call(kCmdTdSetAuto, {0, kTdAutoMoveFloor, 2, 0, 64, kTdAutoOnce, 0, 0}), 0);
    qel_alloc_fail_after(0);
    EXPECT_EQ(error(), (Error{-2, "TdAutoFeatures"}));
    EXPECT_EQ(feature_count(), 0);
}

TEST_F(TdAutos, RemovalAndTestCommandsMatchByKind) {
    load(box_room());
    place(1, 60, 200);
    // Target 1 gets a feature of each kind, so removing one can be seen to leave the other
    // although the number is the same.
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoMoveWall, 1, 0, 9, kTdAutoLoop, 1, 0), 0);
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectTurn, 1, 9, 0, 0, 0, 0), 0);
    ASSERT_EQ(td_cmd_set_auto(0, kTdAutoMoveFloor, 1, 0, 9, kTdAutoLoop, 0, 0), 0);
    EXPECT_EQ(value_of(kCmdTdHasWallAuto, {1}), 1);
    EXPECT_EQ(value_of(kCmdTdHasObjectAuto, {1}), 1);
    ASSERT_EQ(call(kCmdTdRemoveObjectAuto, {1}), 0);
    EXPECT_EQ(value_of(kCmdTdHasObjectAuto, {1}), 0);
    EXPECT_EQ(value_of(kCmdTdHasWallAuto, {1}), 1);
    ASSERT_EQ(call(kCmdTdRemoveWallAuto, {1}), 0);
    EXPECT_EQ(value_of(kCmdTdHasWallAuto, {1}), 0);
    // This is the floor feature of area 0. Areas and walls share one kind, so the wall command
    // answers for both.
    EXPECT_EQ(value_of(kCmdTdHasWallAuto, {0}), 1) << "another target's feature stays";
    EXPECT_EQ(value_of(kCmdTdHasObjectAuto, {7}), 0);
    EXPECT_EQ(feature_count(), 1);
}

}  // namespace
