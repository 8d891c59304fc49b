// Td objects, slots and animations: placing and moving objects by number,
// the slot settings that outlast them, removal, the object getters and
// setters and their argument checks, visibility, and the animation tables.
#include <gtest/gtest.h>

#include "interp/dispatch.h"
#include "runtime/modes.h"
#include "runtime/td/hooks.h"
#include "tests/unit/td_world.h"

using namespace tdtest;

namespace {

using Error = std::pair<int32_t, std::string>;

// Checks Td objects by running a command, or the runtime function beneath it, and then reading the
// engine's tables to see what changed. Tests that place objects load a small level first, since an
// object is made only where an area holds its position. Object n takes its height, width and flags
// from slot n - 1 when it is made; object 0 is the viewer and has no slot. Failures show in two
// ways: bad arguments come back as a return code, while missing names return 0 and latch an error
// in td_error.
struct TdObjects : TdWorld {};

TEST_F(TdObjects, AnObjectIsMadeWithItsSlotsSettingsInTheAreaItStandsIn) {
    load(step_corridor());
    // The slot is set while object 3 does not exist yet, so the values can only reach the object
    // by being read when it is made.
    ASSERT_EQ(td_cmd_set_object(3, 40, 12, "10010"), 0);
    const int32_t points = td_points.used;
    ASSERT_EQ(td_cmd_object(3, 300, 100, 24, 72, 0, "STONE", nullptr), 0);
    TdObject* o = obj(3);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(td_slots[2].object, o) << "object n lives in slot n - 1";
    EXPECT_EQ(o->height, fx(40));
    EXPECT_EQ(o->width, fx(12));
    // Each character of the string stands for one bit by its position: in "10010" the first gives
    // 2 and the fourth gives 8.
    EXPECT_EQ(o->flags, 2u | 8u);
    EXPECT_EQ(o->area, area(1)) << "the corridor holds (300, 100)";
    EXPECT_EQ(area(1)->objects, o);
    EXPECT_EQ(td_points.used, points + 1) << "a point of its own";
    EXPECT_NE(o->point, td_rec<TdPoint>(td_points, 6));
    EXPECT_EQ(o->point->x, fx(300));
    EXPECT_EQ(o->z, fx(24));
    // One language angle unit is five engine units, so 72 is stored as 360, and the getter below
    // divides it back to 72.
    EXPECT_EQ(o->angle, 360);
    EXPECT_EQ(o->hook, nullptr);
    ASSERT_NE(o->ref.texture, nullptr);
    EXPECT_STREQ(o->ref.texture->name, "STONE");
    int32_t angle = 0;
    ASSERT_EQ(td_cmd_get_object_value(3, kTdValueAngle, &angle), 0);
    EXPECT_EQ(angle, 72);
}

TEST_F(TdObjects, AnUntouchedSlotGivesHeight60Width16AndFlags48) {
    load(box_room());
    place(1, 60, 60);
    EXPECT_EQ(obj(1)->height, fx(60));
    EXPECT_EQ(obj(1)->width, fx(16));
    // 48 is 16 | 32, the same flags that the string "0110" would give.
    EXPECT_EQ(obj(1)->flags, 48u);
}

// A return of 0 with no latched error does not prove that an object exists. A caller has to look
// at the slot itself, as the tests do through obj().
TEST_F(TdObjects, APositionInNoAreaMakesNothingAndReportsNothing) {
    load(box_room());
    const int32_t points = td_points.used;
    ASSERT_EQ(td_cmd_object(1, 900, 900, 0, 0, 0, "STONE", nullptr), 0);
    EXPECT_FALSE(td_error.set);
    EXPECT_EQ(obj(1), nullptr);
    // The failed placement must not leave a point behind, or repeated attempts would fill the
    // point table.
    EXPECT_EQ(td_points.used, points);
    // Above the room's ceiling is in no area either.
    ASSERT_EQ(td_cmd_object(1, 60, 60, 500, 0, 0, "STONE", nullptr), 0);
    EXPECT_EQ(obj(1), nullptr);
}

// The area is looked up only when an object is made. A later TdObject call changes the point,
// height, angle and texture in place, so the area's object list and the area getter go on naming
// the old room even though (400, 100) lies in the corridor.
TEST_F(TdObjects, TdObjectOnAnExistingObjectKeepsItsOldArea) {
    load(step_corridor());
    place(1, 64, 64);
    TdObject* o = obj(1);
    ASSERT_EQ(o->area, area(0));
    ASSERT_EQ(td_cmd_object(1, 400, 100, 30, 10, 0, "BRICK", nullptr), 0);
    EXPECT_EQ(obj(1), o) << "the same object";
    EXPECT_EQ(o->point->x, fx(400));
    EXPECT_EQ(o->z, fx(30));
    EXPECT_EQ(o->angle, 50);
    EXPECT_STREQ(o->ref.texture->name, "BRICK");
    EXPECT_EQ(o->area, area(0)) << "still linked to the room it was made in";
    EXPECT_EQ(area(0)->objects, o);
    EXPECT_EQ(area(1)->objects, nullptr);
    int32_t index = -1;
    ASSERT_EQ(td_cmd_get_object_value(1, kTdValueArea, &index), 0);
    EXPECT_EQ(index, 0);
}

// The viewer takes the new position, height and angle (20 x 5 = 100), but the texture argument is
// ignored and its area is not looked up again.
TEST_F(TdObjects, ObjectZeroMovesTheViewerOnly) {
    load(box_room());
    TdObject* player = obj(0);
    TdArea* before = player->area;
    ASSERT_EQ(td_cmd_object(0, 40, 50, 7, 20, 3, "BRICK", nullptr), 0);
    EXPECT_EQ(player->point->x, fx(40));
    EXPECT_EQ(player->point->y, fx(50));
    EXPECT_EQ(player->z, fx(7));
    EXPECT_EQ(player->angle, 100);
    EXPECT_EQ(player->ref.texture, nullptr) << "the viewer's texture is not touched";
    EXPECT_EQ(player->area, before);
}

// The command still returns 0 here, so the failure can be seen only in the latched error. Which
// message appears depends on whether the 3D-model lookup is tried after the texture lookup.
TEST_F(TdObjects, AMissingTextureIsLatchedAndMakesNoObject) {
    load(box_room());
    // No texture of that name, and no 3D object of that name either.
    ASSERT_EQ(td_cmd_object(1, 60, 60, 0, 0, 0, "GHOST", nullptr), 0);
    EXPECT_EQ(error(), (Error{-6, "3d Object Not Loaded"}));
    EXPECT_EQ(obj(1), nullptr);
    // Without the 3D-model fallback the texture itself is reported missing.
    td_object(1, 60, 60, 0, 0, 0, "GHOST", 0, nullptr);
    EXPECT_EQ(error(), (Error{-6, "Td Object Not Loaded"}));
    EXPECT_EQ(obj(1), nullptr);
}

// Frame numbers 0 to 15 are accepted whatever the texture's real frame count. With 4 frames
// loaded, entries 4 to 15 of frame_ptr repeat frame 3, so a lookup within the range needs no
// further check against the count.
TEST_F(TdObjects, TheFrameIndexIsChecked) {
    load(box_room());
    // A library texture of 4 frames, one side each.
    const std::string file = write("anim.qtt", qtt_library(1, 4, {"ROBOT", "LAMP", "ROBOT", "LAMP"}, {0, 0, 0, 0}, {}));
    td_load_texture(file.c_str(), "WALKER");
    ASSERT_FALSE(td_error.set) << td_error.name;
    TdTexture* walker = td_rec<TdTexture>(td_textures, td_texture_index("WALKER"));
    for (int32_t frame : {0, 1, 3, 9, 15}) {
        ASSERT_EQ(td_cmd_object(1, 60, 60, 0, 0, frame, "WALKER", nullptr), 0) << frame;
        EXPECT_EQ(obj(1)->ref.frame, walker->frame_ptr[frame]) << frame;
    }
    // The loop ended on frame 15, which falls back to frame 3, the second LAMP in the list.
    EXPECT_STREQ(obj(1)->ref.picture->name, "LAMP") << "frames beyond the last show the last";
    for (int32_t frame : {-1, 16, 1000}) {
        EXPECT_EQ(td_cmd_object(1, 70, 70, 0, 0, frame, "WALKER", nullptr), kOutOfRange) << frame;
        // The call asked for x = 70; finding 60 shows that the frame is checked before the
        // object's position is written.
        EXPECT_EQ(obj(1)->point->x, fx(60)) << "nothing changes";
    }
    EXPECT_EQ(td_cmd_object(2, 70, 70, 0, 0, 16, "WALKER", nullptr), kOutOfRange);
    EXPECT_EQ(obj(2), nullptr);
}

// The angle is multiplied by 5 and then reduced to 0 to 2047, also for negative input. For example
// 500 gives 2500 - 2048 = 452, and -20 gives -100 + 2048 = 1948.
TEST_F(TdObjects, AnglesOfAnySizeWrapIntoOneTurn) {
    load(box_room());
    const struct {
        int32_t language, engine;
    } cases[] = {{72, 360}, {409, 2045}, {410, 2}, {500, 452}, {-20, 1948}, {-1000, 1144}, {100000, 288}};
    for (auto c : cases) {
        place(1, 60, 60, 0, c.language);
        EXPECT_EQ(obj(1)->angle, c.engine) << c.language;
    }
}

// Only the character '1' sets a bit; another character still uses up its position, so "x1" gives
// 16. Characters after the fifth are ignored, and a short string leaves the remaining bits clear.
TEST_F(TdObjects, SetObjectFlagsComeFromItsString) {
    const struct {
        const char* text;
        uint32_t flags;
    } cases[] = {
        {"", 0},         {"1", 2},        {"01", 16},     {"001", 32},       {"0001", 8},
        {"00001", 1u << 26}, {"11111", 2 | 16 | 32 | 8 | (1u << 26)}, {"0110", 48}, {"2", 0}, {"x1", 16},
        {"111111111", 2 | 16 | 32 | 8 | (1u << 26)},
    };
    for (auto c : cases) EXPECT_EQ(td_slot_flags(c.text), c.flags) << '"' << c.text << '"';
}

TEST_F(TdObjects, SetObjectOnAnExistingObjectReplacesAllItsFlags) {
    load(box_room());
    place(2, 60, 60);
    TdObject* o = obj(2);
    // The drawn flag is set by hand, so that the test has a bit to lose which does not come from
    // the settings string.
    o->flags |= kTdDrawn;
    ASSERT_EQ(td_cmd_set_fall(2, 0), 0);
    ASSERT_TRUE(o->flags & kTdNoFall);
    ASSERT_EQ(td_cmd_set_object(2, 30, 20, "0100"), 0);
    EXPECT_EQ(o->flags, 16u) << "the drawn flag and the no-fall bit are gone too";
    EXPECT_EQ(o->height, fx(30));
    EXPECT_EQ(o->width, fx(20));
    // The slot is updated along with the live object, but it keeps the height in whole units where
    // the object holds it in fixed point.
    EXPECT_EQ(td_slots[1].height, 30);
}

// Any value whose low eight bits are zero turns falling off. 256 and -256 therefore act like 0,
// while 0x1FF and -1 both have the low byte 0xFF and act like 1.
TEST_F(TdObjects, SetFallUsesTheLowByteOfItsSecondArgument) {
    load(box_room());
    place(1, 60, 60);
    const struct {
        int32_t on;
        bool no_fall;
    } cases[] = {{0, true}, {1, false}, {256, true}, {0x1FF, false}, {-256, true}, {-1, false}};
    for (auto c : cases) {
        ASSERT_EQ(td_cmd_set_fall(1, c.on), 0);
        EXPECT_EQ((obj(1)->flags & kTdNoFall) != 0, c.no_fall) << c.on;
    }
}

TEST_F(TdObjects, ObjectOffRemovesTheObjectAndItsPointAndEmptiesTheSlot) {
    load(box_room());
    // The counts are taken after loading because the level's own points and the viewer are already
    // in these tables.
    const int32_t points = td_points.used, objects = td_objects.used;
    place(1, 60, 60);
    place(2, 200, 60);
    ASSERT_EQ(td_cmd_object_off(1), 0);
    EXPECT_EQ(obj(1), nullptr);
    EXPECT_EQ(td_objects.used, objects + 1);
    EXPECT_EQ(td_points.used, points + 1) << "its point goes with it";
    EXPECT_EQ(obj(2)->point->x, fx(200)) << "the other keeps its own";
    // Object 1 has also been unlinked from the area's list, which would otherwise still lead to a
    // removed object.
    EXPECT_EQ(area(0)->objects, obj(2));
    // Placing and removing an object again and again never runs the tables out.
    for (int i = 0; i < 3000; ++i) {
        place(1, 60, 60);
        ASSERT_EQ(td_cmd_object_off(1), 0);
    }
    EXPECT_FALSE(td_error.set) << td_error.name;
    EXPECT_EQ(td_points.used, points + 1);
    // The level's points keep their numbers.
    int32_t x = 0;
    ASSERT_EQ(td_cmd_get_point(4, 0, &x), 0);
    EXPECT_EQ(x, 128);
}

TEST_F(TdObjects, AnObjectsOwnPictureIsFreedWhenItGoes) {
    load(box_room());
    place(1, 60, 60);
    place(2, 200, 60);
    const int32_t before = td_mem_count;
    // The object owns this block and it is freed with the object, so it must come from td_alloc,
    // whose count of live blocks the test follows.
    obj(1)->own_picture = static_cast<uint8_t*>(td_alloc(64 * 64 + 8));
    obj(2)->own_picture = static_cast<uint8_t*>(td_alloc(64 * 64 + 8));
    ASSERT_EQ(td_mem_count, before + 2);
    ASSERT_EQ(td_cmd_object_off(1), 0);
    EXPECT_EQ(td_mem_count, before + 1);
    // A new level forgets the other object, and its picture with it.
    load(box_room());
    EXPECT_EQ(td_mem_count, before) << "only the level's own blocks remain";
}

// Getters accept 0 to td_max_objects, since 0 is the viewer. Commands that work on a slot start at
// 1, because object 0 has none.
TEST_F(TdObjects, GettersOfMissingObjectsGiveZeroAndBadNumbersGive12) {
    load(step_corridor());
    place(1, 300, 100, 24, 10);
    int32_t v = -1;
    const struct {
        TdObjectValue which;
        int32_t value;
    } cases[] = {{kTdValueX, 300},     {kTdValueY, 100},        {kTdValueZ, 24},      {kTdValueAngle, 10},
                 {kTdValueHeight, 60}, {kTdValueFloor, 24},     {kTdValueCeiling, 128}, {kTdValueAreaType, 0},
                 {kTdValueArea, 1}};
    for (auto c : cases) {
        ASSERT_EQ(td_cmd_get_object_value(1, c.which, &v), 0);
        EXPECT_EQ(v, c.value) << c.which;
        ASSERT_EQ(td_cmd_get_object_value(2, c.which, &v), 0);
        // The read of object 1 just before left a nonzero v in every case but the area type, so
        // this 0 shows that the getter writes its result for a missing object too.
        EXPECT_EQ(v, 0) << "slot 2 is empty";
        EXPECT_EQ(td_cmd_get_object_value(td_max_objects + 1, c.which, &v), kOutOfRange);
        EXPECT_EQ(td_cmd_get_object_value(-1, c.which, &v), kOutOfRange);
    }
    ASSERT_EQ(td_cmd_get_object_value(td_max_objects, kTdValueX, &v), 0) << "the last object number is accepted";
    // Setters of a missing object do nothing.
    EXPECT_EQ(td_cmd_move(2, 5), 0);
    EXPECT_EQ(td_cmd_set_height(2, 5), 0);
    EXPECT_EQ(td_cmd_set_fall(2, 0), 0);
    // Slot-only commands refuse the viewer.
    EXPECT_EQ(td_cmd_set_object(0, 1, 1, ""), kOutOfRange);
    EXPECT_EQ(td_cmd_object_off(0), kOutOfRange);
    EXPECT_EQ(td_cmd_set_3d_object(0, 1, 2, 3), kOutOfRange);
    EXPECT_EQ(td_cmd_set_object(td_max_objects + 1, 1, 1, ""), kOutOfRange);
    EXPECT_EQ(td_cmd_set_object(td_max_objects, 1, 1, ""), kOk);
}

TEST_F(TdObjects, ObjectCommandsThroughTheDispatcher) {
    load(box_room());
    // TdObject with its three optional reals (scaled by 10^6).
    ASSERT_EQ(call(kCmdTdObject, {1, 60, 70, 0, 30, 0, "STONE", 1500000, -250000, 0}), 0);
    ASSERT_NE(obj(1), nullptr);
    EXPECT_FLOAT_EQ(obj(1)->model_angle[0], 1.5f);
    EXPECT_FLOAT_EQ(obj(1)->model_angle[1], -0.25f);
    ASSERT_EQ(call(kCmdTdObject, {1, 60, 70, 0, 30, 0, "STONE"}), 0);
    // Leaving the angles out resets them on an existing object; the 1.5 of the earlier call is not
    // kept.
    EXPECT_FLOAT_EQ(obj(1)->model_angle[0], 0.0f) << "seven arguments: angles 0";
    EXPECT_EQ(value_of(kCmdTdGetObjectAngle, {1}), 30);
    EXPECT_EQ(value_of(kCmdTdGetObjectY, {1}), 70);
    // Set3dObject keeps its three values and needs no graphics mode.
    curmode = 1;
    ASSERT_EQ(call(kCmdSet3dObject, {1, 1000000, 2000000, 3000000}), 0);
    EXPECT_FLOAT_EQ(obj(1)->rotation[2], 3.0f);
    EXPECT_EQ(call(kCmdTdGetObjectX, {1}), kNotInGfxMode);
    // The getters and commands below are refused outside a graphics mode, so the mode has to be
    // put back first.
    curmode = 3;
    ASSERT_EQ(call(kCmdTdSetObject, {1, 20, 10, "1"}), 0);
    EXPECT_EQ(value_of(kCmdTdGetHeight, {1}), 20);
    ASSERT_EQ(call(kCmdTdObjectOff, {1}), 0);
    EXPECT_EQ(obj(1), nullptr);
}

// The command refuses object 0 in this form, while the function beneath it accepts 0 and answers
// 0.
TEST_F(TdObjects, ObjectVisibleWithOneArgumentIsTheDrawnFlag) {
    load(box_room());
    place(3, 60, 60);
    EXPECT_EQ(call(kCmdTdObjectVisible, {0}), kOutOfRange);
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {3}), 0);
    obj(3)->flags |= kTdDrawn;
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {3}), 1);
    EXPECT_EQ(td_object_drawn(0), 0);
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {4}), 0) << "no such object";
    // A frame clears the drawn flag of every slot object first.
    frames();
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {3}), 0);
}

// The arguments are viewer, target, half-angle and distance. The half-angle is scaled by 5 like
// other angles, so 10 allows 50 units either side. A distance of -1 asks for the same area
// instead, and -2 drops both tests.
TEST_F(TdObjects, ObjectInViewLooksAlongTheFirstObjectsDirection) {
    load(step_corridor());
    // The player at (128, 128) facing +x; object 1 at 100 units ahead in the corridor's direction.
    place(1, 228, 128);
    place(2, 128, 228);  // 90 degrees to the left
    place(3, 300, 128, 24);  // ahead, on the corridor's floor
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 1, 10, 200}), 1) << "straight ahead, near enough";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 1, 10, 50}), 0) << "beyond the distance";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 2, 10, 200}), 0) << "outside 50 units either side";
    // A quarter turn is 512 of the 2048 units, so object 2 fits within 110 x 5 = 550 but not
    // within 50.
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 2, 110, 200}), 1) << "inside 550 units";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 1, 10, -1}), 1) << "same area, any distance";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 3, 10, -1}), 0) << "another area";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 3, 10, -2}), 1) << "only the angle counts";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 5, 10, -2}), 0) << "no such object";
    // Within 54 units of the viewer the angle counts twice: object 4 lies
    // 255 units off the viewer's direction, 45 units away by the quick distance.
    place(4, 158, 158);
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 4, 30, 100}), 1) << "255 is below twice 150";
    // The straight-line distance is about 42.4 and would pass a limit of 44; the quick distance of
    // 45 does not.
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 4, 30, 44}), 0) << "the distance is below the separation";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 4, 60, -1}), 1) << "no distance: the angle alone, 255 < 300";
    EXPECT_EQ(value_of(kCmdTdObjectVisible, {0, 4, 30, -1}), 0) << "no distance: the angle alone, 255 > 150";
    EXPECT_EQ(call(kCmdTdObjectVisible, {0, td_max_objects + 1, 10, 10}), kOutOfRange);
    EXPECT_EQ(value_of(kCmdTdGetDistance, {0, 1}), 100);
    EXPECT_EQ(value_of(kCmdTdGetDistance, {1, 6}), 0) << "a missing object";
}

// Animation numbers run from 0 to td_max_anims - 1, unlike object numbers, where the maximum
// itself is valid. Adding a frame returns -1 for a bad number and -2 when all 32 places are taken.
TEST_F(TdObjects, AnimationsHoldUpTo32Frames) {
    EXPECT_EQ(td_anim_type(0), -1) << "never defined";
    EXPECT_EQ(td_set_anim(td_max_anims, 0), -1);
    EXPECT_EQ(td_set_anim(-1, 0), -1);
    ASSERT_EQ(td_set_anim(2, 1), 0);
    EXPECT_EQ(td_anim_type(2), 1);
    for (int k = 0; k < kTdAnimFrames; ++k) ASSERT_EQ(td_add_anim_frame(2, 100 + k, k), 0);
    EXPECT_EQ(td_add_anim_frame(2, 7, 7), -2);
    EXPECT_EQ(td_anims[2].frames[31], 131);
    EXPECT_EQ(td_anims[2].delays[5], 5);
    EXPECT_EQ(td_add_anim_frame(td_max_anims, 0, 0), -1);
    // Defining it again empties it.
    ASSERT_EQ(td_set_anim(2, 0), 0);
    // An unused place holds -1 in both arrays, since 0 is a valid delay.
    EXPECT_EQ(td_anims[2].frames[0], -1);
    EXPECT_EQ(td_anims[2].delays[31], -1);
}

TEST_F(TdObjects, AnimCommandsCheckTheirArgumentsAndLatchMissingNames) {
    load(box_room());
    EXPECT_EQ(call(kCmdTdSetAnim, {0, 2}), kOutOfRange);
    EXPECT_EQ(call(kCmdTdSetAnim, {td_max_anims, 0}), kOutOfRange);
    EXPECT_EQ(call(kCmdTdAnim, {1, "STONE", 3}), kTdAnimNotDefined);
    EXPECT_EQ(call(kCmdTdAnim, {td_max_anims, "STONE", 3}), kOutOfRange);
    ASSERT_EQ(call(kCmdTdSetAnim, {1, 0}), 0);
    // The lower-case name finds BRICK, so the lookup does not depend on letter case.
    ASSERT_EQ(call(kCmdTdAnim, {1, "brick", 3}), 0);
    ASSERT_EQ(call(kCmdTdAnim, {1, "LAMP"}), 0);
    EXPECT_EQ(td_anims[1].frames[0], td_picture_index("BRICK")) << "a picture animation takes picture numbers";
    EXPECT_EQ(td_anims[1].delays[0], 3);
    EXPECT_EQ(td_anims[1].frames[1], td_picture_index("LAMP"));
    EXPECT_EQ(td_anims[1].delays[1], 0) << "no delay given: 0";
    ASSERT_EQ(call(kCmdTdAnim, {1, "NOPE", 1}), 0);
    EXPECT_EQ(error(), (Error{-7, "NOPE"}));
    ASSERT_EQ(call(kCmdTdSetAnim, {4, 1}), 0);
    ASSERT_EQ(call(kCmdTdAnim, {4, "STONE", 0}), 0);
    EXPECT_EQ(td_anims[4].frames[0], td_texture_index("STONE")) << "a texture animation takes texture numbers";
    ASSERT_EQ(call(kCmdTdAnim, {4, "LAMP", 0}), 0);
    EXPECT_EQ(error(), (Error{-7, "LAMP"})) << "LAMP is a picture, not a texture";
    // Together with the first STONE these 31 calls fill the 32 places without an error, which
    // shows that the failed LAMP took no place. The next call is the one too many.
    for (int k = 1; k < kTdAnimFrames; ++k) ASSERT_EQ(call(kCmdTdAnim, {4, "STONE", 0}), 0);
    EXPECT_FALSE(td_error.set);
    ASSERT_EQ(call(kCmdTdAnim, {4, "STONE", 0}), 0);
    EXPECT_EQ(error(), (Error{-1, "Too Many AnimFrames"}));
}

// Loading a level drops the objects but leaves the slots alone, so the second object 1 gets height
// 33 instead of the default 60 without another TdSetObject.
TEST_F(TdObjects, ClearLevelForgetsEveryObjectButTheSlotsStay) {
    load(box_room());
    ASSERT_EQ(td_cmd_set_object(1, 33, 9, "01"), 0);
    place(1, 60, 60);
    load(box_room());
    EXPECT_EQ(obj(1), nullptr);
    place(1, 60, 60);
    EXPECT_EQ(obj(1)->height, fx(33)) << "the slot's settings survive the level";
}

}  // namespace
