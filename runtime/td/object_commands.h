// The Td commands of objects and their motion, collisions, auto features,
// animations, gravity, floor and ceiling heights and walls: each checks its
// arguments in the language's order and returns 0 or the status of the
// first failing check (changing nothing then), then calls one engine
// operation; lengths, heights and speeds are whole units and angles
// language units (5 engine units). The graphics-mode check belongs to the
// caller. Object 0 is the current view's viewer (before a level has made
// one, a command that needs it latches "Td Map Not Loaded"); an object
// that does not exist makes getters give 0 and setters do nothing.
#pragma once

#include <cstdint>

// What a getter of an object or its area reads.
enum TdObjectValue : int32_t {
    kTdValueX = 0,
    kTdValueY = 1,
    kTdValueZ = 2,
    kTdValueAngle = 3,
    kTdValueHeight = 4,
    kTdValueFloor = 5,
    kTdValueCeiling = 6,
    kTdValueAreaType = 7,
    kTdValueArea = 8,
};

// Which collision records a command reads or clears.
enum TdColKind : int32_t {
    kTdColWall = 0,
    kTdColObject = 1,
    kTdColBoth = 2,
};

// TdMove, TdSideStep, TdMoveUp: a forward, sideways or vertical speed for the next frame.
int td_cmd_move(int32_t n, int32_t speed);
int td_cmd_side_step(int32_t n, int32_t speed);
int td_cmd_move_up(int32_t n, int32_t speed);
// TdTurn: a turn of `turn` x 5 engine units in the next frame.
int td_cmd_turn(int32_t n, int32_t turn);
// TdSetFall: gravity acts when the low byte of `on` is not 0.
int td_cmd_set_fall(int32_t n, int32_t on);
// TdSetHeight: the object's height.
int td_cmd_set_height(int32_t n, int32_t height);
// TdGetObjectX, Y, Z, TdGetObjectAngle, TdGetHeight, TdGetFloorHeight,
// TdGetCeilHeight, TdGetAreaType, TdGetArea: a value of object n or of its area.
int td_cmd_get_object_value(int32_t n, TdObjectValue which, int32_t* result);
// TdSetGravity, TdSetMinWallHeight.
int td_cmd_set_gravity(int32_t gravity);
int td_cmd_set_min_wall_height(int32_t height);
// TdObject: place or move object n (frame 0 to 15); model_angles may be none.
int td_cmd_object(int32_t n, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t frame, const char* name,
                  const float* model_angles);
// TdSetObject: height, width and flags of the slot of object n (1 to the count).
int td_cmd_set_object(int32_t n, int32_t height, int32_t width, const char* flags);
// TdObjectOff: remove object n (1 to the count).
int td_cmd_object_off(int32_t n);
// Set3dObject: three values kept on object n (1 to the count).
int td_cmd_set_3d_object(int32_t n, float x, float y, float z);
// TdObjectVisible with one argument (drawn in the last frame; 12 for 0) or
// four (object b within `angle` of object a's direction and `distance`).
int td_cmd_object_visible(int32_t arguments, int32_t n, int32_t b, int32_t angle, int32_t distance,
                          int32_t* result);
// TdGetDistance: the quick distance between two objects, whole units.
int td_cmd_get_distance(int32_t a, int32_t b, int32_t* result);
// TdClearCol (both), TdClearWallCol, TdClearObjectCol.
int td_cmd_clear_col(int32_t n, TdColKind kind);
// TdTestWallCol, TdTestObjectCol: the type word of the wall hit, the flags of the object met.
int td_cmd_test_col(int32_t n, TdColKind kind, int32_t* result);
// TdGetWallCol, TdGetObjectCol: the number of the wall hit, the slot that was moving.
int td_cmd_get_col(int32_t n, TdColKind kind, int32_t* result);
// TdSetAuto: type 0 to 7, mode 0 to 3, part 0 to 6; 12 when its wall or area is not in the level.
int td_cmd_set_auto(int32_t target, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t mode, int32_t part,
                    int32_t delay);
// TdRemoveObjectAuto (kind 1), TdRemoveWallAuto (kind 0).
int td_cmd_remove_auto(int32_t target, int32_t object_kind);
// TdHasObjectAuto (kind 1), TdHasWallAuto (kind 0).
int td_cmd_has_auto(int32_t target, int32_t object_kind, int32_t* result);
// TdSetAnim: define animation a of type 0 (pictures) or 1 (textures).
int td_cmd_set_anim(int32_t anim, int32_t type);
// TdAnim: add the picture or texture `name` as the next frame of animation a.
int td_cmd_anim(int32_t anim, const char* name, int32_t delay);
// TdSetFloorHeight (ceiling 0), TdSetCeilHeight (ceiling 1): of area n
// (kind 0) or of object n's area (kind 1).
int td_cmd_set_surface_height(int32_t n, int32_t height, int32_t kind, int32_t ceiling);
// TdSetWall: the wall's points and texture offsets; its length stays as loaded.
int td_cmd_set_wall(int32_t wall, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tx, int32_t ty);

// TdGetRelative: the side of its texture object n showed when it was last drawn.
int td_cmd_get_relative(int32_t n, int32_t* result);
// The side object n showed when last drawn (0 when it does not exist).
int32_t td_get_relative(int32_t n);

// Whether object b is in view of object a: within `angle` (language
// units) of a's direction and, by `distance`, near enough or in a's area.
int32_t td_object_in_view(int32_t a, int32_t b, int32_t angle, int32_t distance);
