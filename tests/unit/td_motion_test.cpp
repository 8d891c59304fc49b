// Td movement, collision and named hooks: gravity and the floor, split
// steps, turns, walls that stop and openings that let through, steps that
// are climbed or block, objects that push each other apart, the collision
// records and events, and the order in which one frame calls the hooks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interp/dispatch.h"
#include "runtime/td/autos.h"
#include "runtime/td/hooks.h"
#include "tests/unit/td_world.h"

using namespace tdtest;

namespace {

// ---- Hooks that write what they hear ---------------------------------------------

std::vector<std::string> heard;
// Keyed by address, since a hook receives its owner and the other party as bare pointers. An
// address nobody named logs as "?", and SetUp maps null to "-", so "two 16 -" is a frame event
// with no other party.
std::map<const void*, std::string> names;

// The name a test gave to an owner or other party.
std::string name_of(const void* p) {
    // find is used rather than operator[], which would insert an empty name for each unknown
    // pointer and so hide the "?" case.
    auto it = names.find(p);
    return it == names.end() ? "?" : it->second;
}

// Log "owner event other".
void logging_hook(void* owner, int32_t event, void* other) {
    heard.push_back(name_of(owner) + " " + std::to_string(event) + " " + name_of(other));
}

// Log like logging_hook, and on the frame event queue the owner for a deferred move.
void queueing_hook(void* owner, int32_t event, void* other) {
    logging_hook(owner, event, other);
    // Only the frame event queues the owner. The events raised by the deferred move come back to
    // this same hook and are just logged, so a move does not queue another one.
    if (event == kTdEventFrame) td_queue_move(static_cast<TdObject*>(owner));
}

// The log and the names are globals that outlive a test, so SetUp empties both. Names must be
// cleared because a later test may get a different object at the same address.
struct TdMotion : TdWorld {
    void SetUp() override {
        TdWorld::SetUp();
        heard.clear();
        names.clear();
        names[nullptr] = "-";
    }
    // Register a logging hook with this mask and bind it to an owner called `name`.
    TdHook* listen(void* owner, const std::string& name, uint32_t mask, const char* hook = "TLOG") {
        // The mask counts only the first time a hook name is registered. A second listen with the
        // same name binds the existing hook with its old mask, so tests that share "TLOG" between
        // parties have to ask for all their events in the first call.
        if (!td_find_proc(hook)) td_register_proc(hook, logging_hook, mask);
        names[owner] = name;
        return td_bind_proc(hook, owner);
    }
    // Run one frame with object n asked to move forward by `speed`.
    void walk(int32_t n, int32_t speed, int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The request is made again before each frame because it is used up by one. A failed
            // ASSERT in this helper leaves walk only, and the calling test carries on.
            ASSERT_EQ(td_cmd_move(n, speed), 0);
            frames();
        }
    }
};

// ---- Gravity ---------------------------------------------------------------------

TEST_F(TdMotion, AFallingObjectDropsByGravityAndSnapsToTheFloorWithinTheHighestStep) {
    load(box_room());
    place(1, 60, 60, 40);
    frames();
    EXPECT_EQ(obj(1)->z, fx(30)) << "40 units up: falls 10";
    frames();
    EXPECT_EQ(obj(1)->z, fx(0)) << "30 units up is within 32: on the floor";
    frames();
    EXPECT_EQ(obj(1)->z, fx(0));
    EXPECT_EQ(value_of(kCmdTdGetObjectZ, {1}), 0);
}

// The height is compared with the step limit before the fall. With gravity 4 and limit 20, 30 goes
// to 26, 22 and 18; at 22 the object is still above 20 and falls by 4, and only the next frame,
// starting at 18, puts it on the floor.
TEST_F(TdMotion, GravityAndTheHighestStepAreSettings) {
    load(box_room());
    ASSERT_EQ(call(kCmdTdSetGravity, {4}), 0);
    ASSERT_EQ(call(kCmdTdSetMinWallHeight, {20}), 0);
    place(1, 60, 60, 30);
    std::vector<int32_t> heights;
    for (int i = 0; i < 4; ++i) {
        frames();
        heights.push_back(td_whole(obj(1)->z));
    }
    EXPECT_EQ(heights, (std::vector<int32_t>{26, 22, 18, 0}));
}

TEST_F(TdMotion, ANoFallObjectStaysUpAndMovesUpOnRequest) {
    load(box_room());
    place(1, 60, 60, 40);
    place(2, 200, 60, 60);
    ASSERT_EQ(td_cmd_set_fall(1, 0), 0);
    frames();
    EXPECT_EQ(obj(1)->z, fx(40));
    ASSERT_EQ(call(kCmdTdMoveUp, {1, 5}), 0);
    ASSERT_EQ(call(kCmdTdMoveUp, {2, 5}), 0);
    frames();
    EXPECT_EQ(obj(1)->z, fx(45));
    EXPECT_EQ(obj(2)->z, fx(40)) << "a falling object ignores TdMoveUp: 60, 50, 40";
    frames();
    EXPECT_EQ(obj(1)->z, fx(45)) << "a request lasts one frame";
}

// Bit 16 in the area's type makes its floor let objects through, and the below pointer says where
// they go. From 128 one frame of gravity takes 10, and 118 is under the upper floor, so the object
// changes area without a snap.
TEST_F(TdMotion, AnAreaWhoseFloorDoesNotHoldSinksItsObjectsIntoTheAreaBelow) {
    load(ceiling_hole());
    ASSERT_EQ(td_cmd_set_object(1, 5, 16, "011"), 0);  // 5 units tall: under the hole's ceiling
    place(1, 128, 128, 0);
    TdObject* o = obj(1);
    TdArea* hole = area(1);
    TdArea* upper = area(2);
    ASSERT_EQ(o->area, hole);
    // Put the object on the upper area's floor; that floor does not hold.
    td_unlink_object(o);
    // Linking sets which area the object belongs to but not its height, so z is set separately to
    // put it on the new area's floor.
    td_link_object(o, upper);
    o->z = fx(128);
    upper->type |= 16;
    upper->below = hole;
    frames();
    EXPECT_EQ(o->area, hole);
    EXPECT_EQ(o->z, fx(118));
}

// Both objects are made no-fall first, since a falling object ignores an upward request. The
// ceiling is at 128 and the object is 60 tall, so a rise of 100 from 0 ends at 68. Once bit 32
// opens the ceiling, the same request gives 68 + 100 = 168, which is inside the upper area.
TEST_F(TdMotion, ACeilingStopsARisingObjectUnlessItOpensAbove) {
    load(ceiling_hole());
    place(1, 128, 128, 0);
    place(2, 40, 40, 0);
    TdObject* o = obj(1);
    for (int n : {1, 2}) ASSERT_EQ(td_cmd_set_fall(n, 0), 0);
    listen(o, "obj", kTdEventCeiling | kTdEventHit);
    o->hook = td_find_proc("TLOG");
    names[area(1)] = "hole";
    area(1)->hook = td_bind_proc("TLOG", area(1));
    ASSERT_EQ(td_cmd_move_up(1, 100), 0);
    frames();
    EXPECT_EQ(o->z, fx(128 - 60)) << "held at the ceiling less its height";
    // 2048 is the ceiling event, sent to the object with the area as other party; 512 is the hit
    // event, sent to the area with the object. The object hears first.
    EXPECT_EQ(heard, (std::vector<std::string>{"obj 2048 hole", "hole 512 obj"}));
    area(1)->type |= 32;
    ASSERT_EQ(td_cmd_move_up(1, 100), 0);
    frames();
    EXPECT_EQ(o->area, area(2)) << "through the open ceiling";
    EXPECT_EQ(o->z, fx(168));
    // In the room, whose ceiling is closed, the same rise is held.
    ASSERT_EQ(td_cmd_move_up(2, 300), 0);
    frames();
    EXPECT_EQ(obj(2)->z, fx(68));
    EXPECT_EQ(obj(2)->area, area(0));
}

// ---- Steps and turns -------------------------------------------------------------

TEST_F(TdMotion, AMoveIsSplitIntoStepsOfAtMost8Units) {
    // Each step is an integer division, so the remainder is lost once per step. For 20 units,
    // 1310720 >> 19 is 2, giving 3 steps of 436906, in total 1310718: two 65536ths short. A speed
    // of -20 gives the same size with the sign turned, because the split works on the magnitude.
    load(box_room());
    // x gained for a forward speed: one step up to 8 units, then (m >> 19) + 1 equal steps.
    const struct {
        int32_t speed;
        TdFixed gained;
    } cases[] = {{8, 8 * 65536}, {9, 2 * (9 * 65536 / 2)}, {16, 3 * (16 * 65536 / 3)}, {20, 3 * (20 * 65536 / 3)},
                 {24, 4 * (24 * 65536 / 4)}, {-20, -3 * (20 * 65536 / 3)}};
    for (auto c : cases) {
        // Placing the object again puts it back at x 100 for each case, so the distance gained is
        // not mixed with that of earlier cases and stays clear of the walls.
        place(1, 100, 40);
        const TdFixed x = obj(1)->point->x;
        walk(1, c.speed);
        EXPECT_EQ(obj(1)->point->x - x, c.gained) << c.speed;
        EXPECT_EQ(obj(1)->point->y, fx(40));
    }
    EXPECT_EQ(3 * (20 * 65536 / 3), 1310718) << "20 units in three steps of 20/3";
}

TEST_F(TdMotion, ForwardAndSidewaysFollowTheObjectsAngle) {
    load(box_room());
    // Facing +y (angle 512 units, 102.4 language units: placed by its engine angle).
    place(1, 100, 60);
    obj(1)->angle = 512;
    walk(1, 8);
    EXPECT_EQ(obj(1)->point->x, fx(100));
    EXPECT_EQ(obj(1)->point->y, fx(68));
    // Sideways speeds move to the left: facing +y, left is -x.
    ASSERT_EQ(call(kCmdTdSideStep, {1, 6}), 0);
    frames();
    EXPECT_EQ(obj(1)->point->x, fx(94));
    EXPECT_EQ(obj(1)->point->y, fx(68));
}

// One language unit is 5 engine units and a full turn is 2048. Angle 20 becomes 100 and the turn
// of 420 becomes 2100; 2200 - 2048 leaves 152, which reads back as 30 because the fraction of 152
// / 5 is dropped.
TEST_F(TdMotion, TurnsWrapIntoOneTurnWhateverTheirSize) {
    load(box_room());
    place(1, 60, 60, 0, 20);
    ASSERT_EQ(call(kCmdTdTurn, {1, 420}), 0);
    frames();
    EXPECT_EQ(value_of(kCmdTdGetObjectAngle, {1}), 30) << "angle 20 plus a turn of 420";
    EXPECT_EQ(obj(1)->angle, 152);
    // Turns given in engine units, from angle 100.
    const struct {
        int32_t turn, angle;
    } cases[] = {{2100, 152}, {2048, 100}, {1948, 0}, {-100, 0}, {-101, 2047}, {10000, 1908}, {-5000, 1244},
                 {30000, (100 + 30000) % 2048}};
    // The result has to land in 0 to 2047 for either sign and for more than one turn: 100 + 10000
    // less four turns is 1908, and 100 - 5000 plus three turns is 1244. A turn of -101 gives -1,
    // which wraps to 2047.
    for (auto c : cases) {
        obj(1)->angle = 100;
        obj(1)->req_turn = fx(c.turn);
        // Writing the request field alone does nothing; the pending bit tells the frame to act on
        // it. Going round the command allows turns in engine units that are not multiples of 5.
        obj(1)->pending |= kTdWantsTurn;
        frames();
        EXPECT_EQ(obj(1)->angle, c.angle) << c.turn;
    }
}

TEST_F(TdMotion, AFrozenObjectTakesNoMove) {
    load(box_room());
    place(1, 60, 60, 40);
    obj(1)->flags |= kTdFrozen;
    ASSERT_EQ(td_cmd_move(1, 8), 0);
    ASSERT_EQ(td_cmd_turn(1, 10), 0);
    frames();
    EXPECT_EQ(obj(1)->point->x, fx(60));
    EXPECT_EQ(obj(1)->z, fx(40)) << "it does not fall either";
    EXPECT_EQ(obj(1)->angle, 0);
    EXPECT_EQ(obj(1)->pending, 0u) << "the requests are used up";
}

// ---- Walls -----------------------------------------------------------------------

TEST_F(TdMotion, AOneSidedWallStopsAnObjectAtItsWidthPlus8) {
    Q3dLevel l = box_room();
    l.walls[2].type = 0x40;  // the wall at x = 256
    load(l);
    place(1, 200, 60);
    TdObject* o = obj(1);
    o->hook = listen(o, "obj", kTdEventHitWall | kTdEventHit);
    names[wall(2)] = "wall2";
    wall(2)->hook = td_find_proc("TLOG");
    // Four steps of 8 from 200 end at 232, exactly 16 + 8 from the line at 256. The test for
    // contact is "nearer than", so this position is still free. The fifth step would reach 240 and
    // is pushed back out.
    walk(1, 8, 4);
    EXPECT_EQ(o->point->x, fx(232));
    EXPECT_TRUE(heard.empty()) << "at 232 it is not nearer than its width + 8";
    walk(1, 8);
    // The extra 1/64 unit, 1024 in fixed point, puts the object just outside the contact distance,
    // so it rests at a little less than 232 and not on the limit itself.
    EXPECT_EQ(o->point->x, fx(256) - fx(16 + 8) - 65536 / 64) << "width + 8 + 1/64 from the line";
    EXPECT_EQ(o->point->y, fx(60));
    EXPECT_EQ(heard, (std::vector<std::string>{"obj 256 wall2", "wall2 512 obj"}));
    // The viewer faces the wall, so the frames drew it: its type word carries the drawn bit.
    EXPECT_EQ(value_of(kCmdTdTestWallCol, {1}), 0x40 | (1 << 25)) << "the type word of the wall hit";
    // This is the wall's index, and it also reads 0 when nothing was hit, which is the index of
    // the first wall as well. The type word from kCmdTdTestWallCol is what tells a hit apart here.
    EXPECT_EQ(value_of(kCmdTdGetWallCol, {1}), 2);
    walk(1, 8, 5);
    EXPECT_EQ(o->point->x, fx(256) - fx(24) - 1024) << "pushing on gets no further";
    // The records clear at the start of every frame for slot objects, and by command.
    frames();
    EXPECT_EQ(value_of(kCmdTdTestWallCol, {1}), 0);
    walk(1, 8);
    ASSERT_EQ(value_of(kCmdTdGetWallCol, {1}), 2);
    ASSERT_EQ(call(kCmdTdClearWallCol, {1}), 0);
    EXPECT_EQ(value_of(kCmdTdTestWallCol, {1}), 0);
    EXPECT_EQ(value_of(kCmdTdGetWallCol, {1}), 0);
}

// The object starts 27.2 units from the end point (8 across, 26 along), outside the contact
// distance of 24. One step brings it to (92, 82), 19.7 units away, although it is not beside the
// wall itself, so the distance to the end point has to be what stops it.
TEST_F(TdMotion, AnObjectOffAWallsEndIsPushedOutFromTheEndPoint) {
    // A lone one-sided wall from (100, 100) to (100, 200) inside the box room.
    Q3dLevel l = box_room();
    l.points.push_back({100, 100});
    l.points.push_back({100, 200});
    l.walls.push_back({0, 5, 6});
    load(l);
    // Beyond point 1, 8 units off the wall's line: pushed out to 24 from (100, 100).
    place(1, 92, 74);
    obj(1)->angle = 512;  // facing +y
    walk(1, 8);
    const double dx = units(obj(1)->point->x) - 100, dy = units(obj(1)->point->y) - 100;
    // The squared distance is compared to avoid a root. A tolerance of 0.5 on 576 is about 0.01
    // unit in the distance itself.
    EXPECT_NEAR(dx * dx + dy * dy, 24.0 * 24.0, 0.5);
    EXPECT_LT(units(obj(1)->point->y), 100.0) << "pushed back out along the line from the end";
    EXPECT_EQ(value_of(kCmdTdGetWallCol, {1}), 4);
}

// The step from 228 to 236 would pass the contact line at 232. An ordinary object would be left
// about 232; the flags given here make it give up the whole step and stay at 228.
TEST_F(TdMotion, AStopAtContactObjectTakesItsWholeStepBack) {
    load(box_room());
    ASSERT_EQ(td_cmd_set_object(1, 60, 16, "0111"), 0);
    place(1, 228, 60);
    walk(1, 8);
    EXPECT_EQ(obj(1)->point->x, fx(228)) << "back where the step began, not at the wall";
    EXPECT_EQ(obj(1)->step_base, obj(1)->z);
}

TEST_F(TdMotion, MarkedWallsAreIgnoredByObjectsWithBit6) {
    Q3dLevel l = box_room();
    l.walls[2].type = 4;
    load(l);
    place(1, 220, 60);
    place(2, 220, 160);
    // The flag on the object works together with type bit 4 on the wall. Object 2 meets the same
    // wall without the flag, and it starts 100 units away in y so that the two do not push each
    // other.
    obj(1)->flags |= kTdIgnoresMarked;
    walk(1, 8, 6);
    EXPECT_EQ(obj(1)->point->x, fx(268)) << "through the marked wall";
    walk(2, 8, 6);
    EXPECT_EQ(obj(2)->point->x, fx(232) - 1024) << "others are stopped by it";
}

TEST_F(TdMotion, AStepOf24IsClimbedAndOneOf40Blocks) {
    load(step_corridor_at(24));
    TdObject* player = obj(0);
    // The player starts at x 128, so 15 steps of 8 give 248. While its centre is still short of
    // the line it stays in the room and z stays 0; only step_base rises with the approach, which
    // smooths the climb. Area and z change when the centre crosses.
    walk(0, 8, 15);
    EXPECT_EQ(player->point->x, fx(248));
    EXPECT_EQ(player->area, area(0));
    EXPECT_EQ(player->z, 0);
    EXPECT_EQ(player->step_base, fx(18)) << "8 units from the line: 24 x (32 - 8) / 32 up";
    walk(0, 8, 2);
    EXPECT_EQ(player->point->x, fx(264));
    EXPECT_EQ(player->area, area(1)) << "over the line: into the corridor";
    EXPECT_EQ(player->z, fx(24)) << "raised to its floor in the same move";
    walk(0, 8, 3);
    EXPECT_EQ(player->point->x, fx(288));
    EXPECT_EQ(player->area, area(1));
    EXPECT_EQ(player->z, fx(24));
    EXPECT_EQ(area(1)->objects, player);
    EXPECT_EQ(area(0)->objects, nullptr);

    load(step_corridor_at(40));
    player = obj(0);
    walk(0, 8, 20);
    EXPECT_EQ(player->area, area(0));
    EXPECT_EQ(player->point->x, fx(256) - fx(32 + 8) - 1024) << "held at width + 8 from the step";
    EXPECT_EQ(player->z, 0);
    EXPECT_EQ(value_of(kCmdTdGetWallCol, {0}), 2);
}

// The limit includes its own value: a step of exactly 40 is climbed with the setting at 40, while
// the default of 32 blocks it. Twenty steps from 128 would reach 288, well past the line at 256.
TEST_F(TdMotion, TheHighestStepIsTheMinimumWallHeight) {
    load(step_corridor_at(40));
    ASSERT_EQ(td_cmd_set_min_wall_height(40), 0);
    walk(0, 8, 20);
    EXPECT_EQ(obj(0)->area, area(1));
    EXPECT_EQ(obj(0)->z, fx(40));
}

TEST_F(TdMotion, AnOpeningTooLowForTheObjectBlocks) {
    Q3dLevel l = step_corridor_at(24);
    // A 24 unit step with enough headroom is climbed, so the low ceiling is the only thing that
    // can block here. The stop is the same as for a step that is too high.
    l.areas[1].ceil = 60;  // 36 units between the corridor's floor and ceiling
    load(l);
    walk(0, 8, 20);
    EXPECT_EQ(obj(0)->area, area(0));
    EXPECT_EQ(obj(0)->point->x, fx(256) - fx(40) - 1024);
}

TEST_F(TdMotion, EnteringAnAreaTellsTheAreaThenTheObject) {
    load(step_corridor_at(24));
    place(1, 200, 60);
    TdObject* o = obj(1);
    o->hook = listen(o, "obj", kTdEventEnter | kTdEventLeave);
    names[area(0)] = "room";
    names[area(1)] = "corridor";
    area(0)->hook = td_find_proc("TLOG");
    area(1)->hook = td_find_proc("TLOG");
    // The ten steps from 200 reach 280, so the line at 256 is crossed once. The old area is left
    // (8192) before the new one is entered (4096), and in each pair the area's hook runs before
    // the object's.
    walk(1, 8, 10);
    EXPECT_EQ(o->area, area(1));
    EXPECT_EQ(heard, (std::vector<std::string>{"room 8192 obj", "obj 8192 room", "corridor 4096 obj",
                                               "obj 4096 corridor"}));
}

// ---- Objects ---------------------------------------------------------------------

TEST_F(TdMotion, TwoObjectsOfWidth16ArePushedApartTo32) {
    load(box_room());
    ASSERT_EQ(td_cmd_set_object(1, 60, 16, "01110"), 0);
    place(1, 60, 60);
    place(2, 70, 60);
    // Neither object has been asked to move, yet the frame still checks them against each other.
    // They start 10 apart and their widths add up to 32, so object 2 is shifted to 60 + 32 = 92
    // and object 1 stays.
    frames();
    EXPECT_EQ(obj(1)->point->x, fx(60));
    EXPECT_EQ(obj(2)->point->x, fx(92)) << "the one moving goes back 32 - 10";
    EXPECT_EQ(value_of(kCmdTdGetDistance, {1, 2}), 32);
    // Both records: the other's flags and the slot that was moving (object 2's, slot 1).
    EXPECT_EQ(value_of(kCmdTdTestObjectCol, {1}), 48);
    EXPECT_EQ(value_of(kCmdTdTestObjectCol, {2}), 56);
    EXPECT_EQ(value_of(kCmdTdGetObjectCol, {1}), 1);
    EXPECT_EQ(value_of(kCmdTdGetObjectCol, {2}), 1);
    ASSERT_EQ(call(kCmdTdClearObjectCol, {2}), 0);
    EXPECT_EQ(value_of(kCmdTdTestObjectCol, {2}), 0);
    // Each object keeps its own record of the meeting, so clearing object 2's leaves object 1's
    // value of 48, which holds object 2's flags.
    EXPECT_EQ(value_of(kCmdTdTestObjectCol, {1}), 48);
    ASSERT_EQ(call(kCmdTdClearCol, {1}), 0);
    EXPECT_EQ(value_of(kCmdTdGetObjectCol, {1}), 0);
}

// Heights matter as well as the flat distance. Object 1 is 60 tall and stands on the floor, so an
// object at z 70 is above it while one at 50 overlaps. The level is loaded afresh for each case so
// that no flag or position carries over.
TEST_F(TdMotion, ObjectsThatCannotMeetPassEachOther) {
    // Each case puts object 2 10 units beside object 1 and says whether it is pushed.
    const struct {
        const char* what;
        uint32_t set1, clear1;
        int32_t z2;
        bool pushed;
    } cases[] = {
        {"both meet", 0, 0, 0, true},
        {"object 1 does not meet objects", 0, kTdMeetsObjects, 0, false},
        {"object 1 frozen", kTdFrozen, 0, 0, false},
        {"object 1 with bit 6, object 2 without", kTdIgnoresMarked, 0, 0, false},
        {"object 2 above object 1's head", 0, 0, 70, false},
        {"heads overlap", 0, 0, 50, true},
    };
    for (auto c : cases) {
        load(box_room());
        place(1, 60, 60);
        place(2, 70, 60, c.z2);
        // Without this, gravity would pull object 2 down from its starting height and the cases
        // that depend on z would no longer test what they say.
        ASSERT_EQ(td_cmd_set_fall(2, 0), 0);
        obj(1)->flags = (obj(1)->flags | c.set1) & ~c.clear1;
        frames();
        EXPECT_EQ(obj(2)->point->x != fx(70), c.pushed) << c.what;
        EXPECT_EQ(obj(1)->point->x, fx(60)) << c.what;
    }
}

// The object that was moving, object 2, hears of the hit first, and the one it met second. Both
// hear the same event number, with the other as third argument.
TEST_F(TdMotion, ObjectsMeetingTellBothHooks) {
    load(box_room());
    place(1, 60, 60);
    place(2, 70, 60);
    obj(1)->hook = listen(obj(1), "one", kTdEventHit);
    obj(2)->hook = listen(obj(2), "two", kTdEventHit);
    frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"two 512 one", "one 512 two"}));
}

TEST_F(TdMotion, ARemovalRequestIsCarriedOutByTheNextMove) {
    load(box_room());
    place(1, 60, 60);
    // The count is taken before the request, so the test can show that removal gives back the
    // object's own point as well as emptying its slot and unlinking it from the area's list.
    const int32_t points = td_points.used;
    obj(1)->pending |= kTdWantsRemoval;
    frames();
    EXPECT_EQ(obj(1), nullptr);
    EXPECT_EQ(td_slots[0].object, nullptr);
    EXPECT_EQ(td_points.used, points - 1);
    EXPECT_EQ(area(0)->objects, obj(0));
    // The viewer stays: its view would have nothing to look through.
    obj(0)->pending |= kTdWantsRemoval;
    frames();
    ASSERT_NE(obj(0), nullptr);
    EXPECT_EQ(td_current_view->viewer, obj(0));
}

// Each value is used as height, width, gravity, step limit, every kind of request and auto
// settings at once, so that extremes meet each other. The second frame then starts from whatever
// state the first one left behind.
TEST_F(TdMotion, ExtremeSettingsAndRequestsNeverBreakAFrame) {
    // Whatever a program passes, a frame moves its objects without
    // overflowing and without losing them.
    const int32_t values[] = {INT32_MIN, -70000, -32768, -1, 0, 1, 32767, 70000, INT32_MAX};
    load(step_corridor_at(24));
    for (int32_t v : values) {
        ASSERT_EQ(td_cmd_set_object(1, v, v, "01111"), 0);
        ASSERT_EQ(td_cmd_set_object(2, 60, v, "0110"), 0);
        place(1, 100, 60);
        place(2, 110, 60);
        ASSERT_EQ(td_cmd_set_gravity(v), 0);
        ASSERT_EQ(td_cmd_set_min_wall_height(v), 0);
        for (int32_t n : {0, 1, 2}) {
            ASSERT_EQ(td_cmd_move(n, v), 0);
            ASSERT_EQ(td_cmd_side_step(n, v), 0);
            ASSERT_EQ(td_cmd_move_up(n, v), 0);
            ASSERT_EQ(td_cmd_turn(n, v), 0);
        }
        ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectMove, v, v, v, 3, 6, 0), 0);
        ASSERT_EQ(td_cmd_set_auto(2, kTdAutoObjectSeek, v, 1, v, 0, 0, 0), 0);
        ASSERT_EQ(td_cmd_set_auto(0, kTdAutoMoveFloor, v, 0, v, kTdAutoLoop, 0, v), 0);
        frames(2);
        EXPECT_FALSE(td_error.set) << v << ": " << td_error.name;
        EXPECT_NE(obj(1), nullptr) << v;
        EXPECT_NE(obj(2), nullptr) << v;
        EXPECT_LT(obj(1)->angle, 2048);
        EXPECT_GE(obj(1)->angle, 0);
        // The autos are freed before the objects they drive are switched off, and the level is
        // loaded again, so the next value starts with no leftover auto or moved floor.
        td_free_autos();
        ASSERT_EQ(td_cmd_object_off(1), 0);
        ASSERT_EQ(td_cmd_object_off(2), 0);
        load(step_corridor_at(24));
    }
}

// ---- The frame and the hooks ----------------------------------------------------

TEST_F(TdMotion, AFrameCallsTheHooksInItsOrder) {
    load(box_room());
    td_register_proc("TFRAME", logging_hook, kTdEventFrame);
    td_register_proc("TVIEW", logging_hook, kTdEventRendered);
    place(1, 60, 60);
    place(2, 200, 60);
    names[obj(1)] = "one";
    names[obj(2)] = "two";
    names[td_current_view] = "view";
    obj(2)->hook = td_bind_proc("TFRAME", obj(2));
    obj(1)->hook = td_bind_proc("TFRAME", obj(1));
    td_current_view->hook = td_bind_proc("TVIEW", td_current_view);
    ASSERT_EQ(td_pending_count, 3);
    EXPECT_EQ(td_pending[0].owner, obj(0)) << "the player's OPLAY is first on the stack";
    // The auto features come first: object 1 turns before the slot objects move.
    ASSERT_EQ(td_cmd_set_auto(1, kTdAutoObjectTurn, 512, 1, 0, 0, 0, 0), 0);
    // Object 1 faces +x until its auto turn of 512, a quarter turn, is applied. If the move came
    // first it would end at x 68 and not at y 68.
    ASSERT_EQ(td_cmd_move(1, 8), 0);
    ASSERT_EQ(td_cmd_move(0, 8), 0);
    heard.clear();
    frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"two 16 -", "one 16 -", "view 32 -"}))
        << "frame hooks in stack order, then the view's hook after it is rendered";
    EXPECT_EQ(obj(1)->point->y, fx(68)) << "object 1 had turned to +y before it moved";
    EXPECT_EQ(obj(0)->point->x, fx(136)) << "the player was moved through its OPLAY";
    // Binding again moves the owner's entry to the top; "null" unbinds and reports nothing.
    obj(2)->hook = td_bind_proc("TFRAME", obj(2));
    heard.clear();
    frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"one 16 -", "two 16 -", "view 32 -"}));
    obj(1)->hook = td_bind_proc("null", obj(1));
    EXPECT_EQ(obj(1)->hook, nullptr);
    EXPECT_FALSE(td_error.set);
    heard.clear();
    frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"two 16 -", "view 32 -"}));
}

// One frame has three stages here: moves of objects in slots, then frame hooks in stack order,
// then the queued moves from the last queued to the first. Hence a and b hear the frame in binding
// order but land (1024) in reverse.
TEST_F(TdMotion, FrameHooksRunAfterTheSlotMovesAndBeforeTheDeferredMovesLastFirst) {
    load(box_room());
    td_register_proc("TQUEUE", queueing_hook, kTdEventFrame | kTdEventLanded);
    place(1, 60, 60, 5);
    place(2, 200, 60, 5);
    // Out of their slots, the two move only when their hooks queue them.
    TdObject* a = obj(1);
    TdObject* b = obj(2);
    // The pointers are taken before the slots are emptied, as they are the test's only hold on the
    // two objects afterwards. With the slots empty, the ordinary slot pass cannot move them before
    // their hooks run.
    td_slots[0].object = td_slots[1].object = nullptr;
    names[a] = "a";
    names[b] = "b";
    names[area(0)] = "room";
    for (TdObject* o : {a, b}) {
        o->flags |= kTdNoFall;
        o->hook = td_bind_proc("TQUEUE", o);
        // From z 5 a request of -10 goes past the floor, so the object is stopped at 0 and a
        // landing is reported. The no-fall flag is what lets the vertical request take effect.
        o->req_vertical = -fx(10);
        o->pending |= kTdWantsVertical;
    }
    frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"a 16 -", "b 16 -", "b 1024 room", "a 1024 room"}));
    EXPECT_EQ(a->z, 0);
    EXPECT_EQ(b->z, 0);
}

TEST_F(TdMotion, LoadingALevelBindsOplayToThePlayerAndVdefToTheView) {
    load(box_room());
    ASSERT_EQ(td_pending_count, 1);
    EXPECT_EQ(td_pending[0].owner, obj(0));
    EXPECT_STREQ(td_pending[0].hook->name, "OPLAY");
    // VDEF keeps the eye at 0.8 of the viewer's height after each render.
    ASSERT_EQ(call(kCmdTdSetHeight, {0, 100}), 0);
    EXPECT_EQ(value_of(kCmdTdGetHeight, {0}), 100);
    frames();
    // 52428 is 0.8 in 16-bit fixed point, rounded down, giving slightly under 80 units. The
    // product is about 3.4e11, so it needs 64 bits before the shift.
    EXPECT_EQ(td_current_view->eye_height, (fx(100) * int64_t{52428}) >> 16);
    // The hook changes eye_height after the render, so a second frame is needed before eye_z is
    // worked out from the new value.
    frames();
    EXPECT_EQ(td_current_view->eye_z, obj(0)->step_base + td_current_view->eye_height);
}

// A view counts as off only when x and y are both -1; a single -1 is just a position. The frame
// counter advances either way, so time does not depend on a view being drawn.
TEST_F(TdMotion, AViewSwitchedOffHearsNothingOneOffScreenStillRenders) {
    load(box_room());
    TdView* view = td_current_view;
    names[view] = "view";
    view->hook = listen(view, "view", kTdEventRendered);
    const struct {
        int16_t x, y;
        bool rendered;
    } cases[] = {{-1, -1, false}, {-1, 0, true}, {0, -1, true}, {0, 0, true}};
    for (auto c : cases) {
        view->x = c.x;
        view->y = c.y;
        heard.clear();
        const int32_t frame = td_frame_counter;
        frames();
        EXPECT_EQ(heard.size(), c.rendered ? 1u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(td_frame_counter, frame + 1);
    }
}

TEST_F(TdMotion, VrotTransposesTheSquarePartOfItsViewAfterRendering) {
    load(box_room());
    TdView* v = td_current_view;
    // The frame as drawn without the hook, then the same frame with it.
    frames();
    // This has to be a copy, because the next frame draws into the same buffer. Nothing moves
    // between the two frames, so any difference comes from the hook.
    const std::vector<uint8_t> plain(v->buffer, v->buffer + 320 * 200);
    v->hook = td_bind_proc("VROT", v);
    frames();
    // Row r, column c must hold what was at row c, column r, hence the swapped index with a row
    // length of 320. Strides of 7 and 5 sample the square without testing all 40000 pixels.
    for (int32_t r = 0; r < 200; r += 7)
        for (int32_t c = 0; c < 200; c += 5) ASSERT_EQ(v->rows[r][c], plain[size_t(c) * 320 + size_t(r)]) << r << " " << c;
    EXPECT_EQ(v->rows[0][250], plain[250]) << "outside the 200 x 200 square";
}

// A second view with its own viewer, object 1, sized w x h.
TdView* second_view(int16_t w, int16_t h) {
    auto* v = static_cast<TdView*>(AddEntry(&td_views));
    *v = TdView{};
    // Object 1 must have been placed before this helper is called, as it becomes the viewer.
    v->viewer = td_get_object(1);
    v->light = fx(160);
    // With a null buffer the view gets memory of its own, w x h bytes, which is what owned_size
    // reports later.
    SetViewSize(v, w, h, nullptr, 0);
    return v;
}

// The hook moves the second view's viewer along with the view. The player stands at (128, 128) and
// faces +y, so an offset of 10 puts object 1 at (118, 128) wherever it was placed. Light 300
// differs from the helper's 160, so the check shows that it was copied.
TEST_F(TdMotion, VstereoFollowsTheCurrentViewFromASidewaysOffset) {
    load(box_room());
    place(1, 40, 40);
    TdView* cur = td_current_view;
    cur->light = fx(300);
    cur->shade = 0;
    td_set_view_direction(cur, 60, 20);
    obj(0)->angle = 512;
    TdView* v = second_view(64, 64);
    v->offset = fx(10);
    v->hook = td_bind_proc("VSTEREO", v);
    frames();
    EXPECT_EQ(v->light, fx(300));
    EXPECT_EQ(v->angle, 60);
    EXPECT_EQ(v->pitch, 20);
    EXPECT_EQ(v->horizon, cur->horizon);
    EXPECT_EQ(obj(1)->angle, 512);
    // Facing +y, the left is -x.
    EXPECT_EQ(obj(1)->point->x, fx(118));
    EXPECT_EQ(obj(1)->point->y, fx(128));
}

TEST_F(TdMotion, TheLightingHooksActWhenCalledWithTheirSetUpEvent) {
    load(box_room());
    TdHook* wali = td_find_proc("WALI");
    TdHook* wrli = td_find_proc("WRLI");
    TdHook* rwali = td_find_proc("RWALI");
    TdHook* rwrli = td_find_proc("RWRLI");
    wall(1)->light = 3;
    // The function is called directly because a mask of 0 keeps td_call_proc from passing the
    // event on. Event 1 makes the hook set bit 26 and take the wall's own light as its offset.
    wali->fn(wall(1), 1, nullptr);
    EXPECT_TRUE(wall(1)->type & (1u << 26));
    EXPECT_EQ(wall(1)->light_offset, 3);
    wrli->fn(wall(1), 1, nullptr);
    EXPECT_FALSE(wall(1)->type & (1u << 26));
    area(0)->light = 5;
    // The area version hands the area's light to all four walls, so wall 1 now shows 5 although
    // its own light is still 3.
    rwali->fn(area(0), 1, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(wall(i)->type & (1u << 26)) << i;
        EXPECT_EQ(wall(i)->light_offset, 5) << i;
    }
    EXPECT_TRUE(area(0)->type & (1u << 26));
    rwrli->fn(area(0), 1, nullptr);
    EXPECT_FALSE(wall(3)->type & (1u << 26));
    EXPECT_FALSE(area(0)->type & (1u << 26));
    // Masks of 0: the engine's calls never reach them.
    td_call_proc(wali, wall(2), 1, nullptr);
    EXPECT_FALSE(wall(2)->type & (1u << 26));
}

TEST_F(TdMotion, RctxvShowsASwitchedOffViewOnTheCeilingOnlyWhenItsBufferHoldsTheSquare) {
    load(box_room());
    place(1, 40, 40);
    TdHook* rctxv = td_find_proc("RCTXV");
    TdView* v = second_view(64, 64);
    area(0)->view_no = 1;
    // The original picture is kept so that each refusal can be told from a change, and so that it
    // can be put back before the last case.
    TdPicture* before = area(0)->ceil_ref.picture;
    v->x = 0;
    rctxv->fn(area(0), 1, nullptr);
    EXPECT_EQ(area(0)->ceil_ref.picture, before) << "the view is on";
    v->x = -1;
    rctxv->fn(area(0), 1, nullptr);
    ASSERT_EQ(area(0)->ceil_ref.picture, &area(0)->view_picture);
    // The ceiling picture points at the view's buffer and holds no copy, so what the view draws is
    // what the ceiling shows. The shift of 6 stands for a side of 64.
    EXPECT_EQ(area(0)->view_picture.pixels, v->buffer);
    EXPECT_EQ(area(0)->view_picture.size_shift, 6);
    // A 64 x 40 buffer holds less than the 64 x 64 square the ceiling reads.
    area(0)->ceil_ref.picture = before;
    // The square needs 64 x 64 = 4096 bytes and this buffer has 2560, so accepting it would let
    // the ceiling read past the end.
    SetViewSize(v, 64, 40, nullptr, 0);
    rctxv->fn(area(0), 1, nullptr);
    EXPECT_EQ(area(0)->ceil_ref.picture, before);
}

TEST_F(TdMotion, VinsDrawsIntoTheRectangleOfAnotherViewsBuffer) {
    load(box_room());
    place(1, 40, 40);
    TdView* host = td_current_view;
    TdView* v = second_view(32, 20);
    v->x = 10;
    v->y = 5;
    TdHook* vins = td_find_proc("VINS");
    // The inset keeps no pixels of its own: its rows point into the other view's rows, offset by
    // x, and its own memory is given up. Row 1 follows the host's next row and not the inset's
    // width of 32.
    vins->fn(v, 1, host);
    EXPECT_EQ(v->buffer, host->rows[5] + 10);
    EXPECT_EQ(v->rows[1], host->rows[6] + 10);
    EXPECT_EQ(v->owned_size, 0);
    // A rectangle reaching past the other view is refused.
    TdView* w = second_view(32, 20);
    w->x = 300;
    w->y = 0;
    // 300 + 32 is 332, past the host's width of 320. A refusal leaves the view with its own 640
    // bytes and no link to the host.
    vins->fn(w, 1, host);
    EXPECT_EQ(w->inset_of, nullptr);
    EXPECT_EQ(w->owned_size, 32 * 20);
    // After the inset has rendered, the other view renders again.
    td_rendering_view = v;
    vins->fn(v, kTdEventRendered, nullptr);
    EXPECT_EQ(td_rendering_view, host);
}

}  // namespace
