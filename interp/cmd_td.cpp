// Td 3D engine commands: the adapters of the level, texture, shade-table,
// frame, view, object, motion, collision, auto-feature and animation commands.
// Each reads the argument slots, calls the runtime's Td command and leaves
// its result; the dispatcher has already refused them in a text mode (all
// but TdGetRelative), and a failure the engine latches is reported after
// the command.
#include "interp/dispatch.h"
#include "interp/pcode.h"
#include "runtime/td/commands.h"
#include "runtime/td/object_commands.h"
#include "runtime/td/view_commands.h"

namespace {

int cmd_TdLoadMap(int32_t) { return td_cmd_load_map(arg_text(0)); }
int cmd_TdLoadTexture(int32_t) { return td_cmd_load_texture(arg_text(0), arg_text(1)); }
int cmd_TdEraseTexture(int32_t) { return td_cmd_erase_texture(); }
int cmd_TdRender(int32_t) { return td_cmd_render(); }
int cmd_TdSetShade(int32_t) { return td_cmd_set_shade(arg_int[0]); }
// Getters hand ret_int to the runtime by address and return the status, so a failure is told apart
// from any number the query may give, 0 included.
int cmd_TdGetMaxShade(int32_t) { return td_cmd_get_max_shade(&ret_int); }
int cmd_TdSetPalette(int32_t) { return td_cmd_set_palette(arg_int[0]); }
int cmd_TdMakePalette(int32_t) { return td_cmd_make_palette(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_TdMakeTable(int32_t) {
    return td_cmd_make_table(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]);
}
int cmd_TdSetBackFade(int32_t) { return td_cmd_set_back_fade(arg_int[0], arg_int[1]); }
int cmd_TdSetViewDir(int32_t) { return td_cmd_set_view_dir(arg_int[0], arg_int[1]); }
// The first argument picks the component, 0 for X and 1 for Y, so both getters share one runtime
// function. TdSetViewDir above sets the two together from slots 0 and 1.
int cmd_TdGetViewDirX(int32_t) { return td_cmd_get_view_dir(0, &ret_int); }
int cmd_TdGetViewDirY(int32_t) { return td_cmd_get_view_dir(1, &ret_int); }
int cmd_TdSetScreenSize(int32_t) { return td_cmd_set_screen_size(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_TdGetLight(int32_t) { return td_cmd_get_light(&ret_int); }
int cmd_TdSetLight(int32_t) { return td_cmd_set_light(arg_int[0]); }
// The last argument is the part number: 0 top, 1 middle, 2 bottom, 3 floor, 4 ceiling. The texture
// getters below use the same numbers, so a renumbering has to be made in both groups, or a program
// would read back the texture of another part. The number comes from slot 0 and the name from slot
// 1.
int cmd_TdSetTopTexture(int32_t) { return td_cmd_set_texture(arg_int[0], arg_text(1), 0); }
int cmd_TdSetMidTexture(int32_t) { return td_cmd_set_texture(arg_int[0], arg_text(1), 1); }
int cmd_TdSetBotTexture(int32_t) { return td_cmd_set_texture(arg_int[0], arg_text(1), 2); }
int cmd_TdSetFloorTexture(int32_t) { return td_cmd_set_texture(arg_int[0], arg_text(1), 3); }
int cmd_TdSetCeilTexture(int32_t) { return td_cmd_set_texture(arg_int[0], arg_text(1), 4); }
// The component index follows the item number: 0 asks for X and 1 for Y of the point given in slot
// 0.
int cmd_TdGetPointX(int32_t) { return td_cmd_get_point(arg_int[0], 0, &ret_int); }
int cmd_TdGetPointY(int32_t) { return td_cmd_get_point(arg_int[0], 1, &ret_int); }
// A wall has four values behind one call: 0 and 1 are X and Y, 2 and 3 are X2 and Y2. The index of
// a second coordinate is thus that of the first plus 2, so TdGetWallY2 passes 1 + 2 = 3.
int cmd_TdGetWallX(int32_t) { return td_cmd_get_wall(arg_int[0], 0, &ret_int); }
int cmd_TdGetWallY(int32_t) { return td_cmd_get_wall(arg_int[0], 1, &ret_int); }
int cmd_TdGetWallX2(int32_t) { return td_cmd_get_wall(arg_int[0], 2, &ret_int); }
int cmd_TdGetWallY2(int32_t) { return td_cmd_get_wall(arg_int[0], 3, &ret_int); }

// The texture getters: a string of the command's own holding the name.
int texture_name(int32_t part) {
    // The runtime sets this pointer when it succeeds; the adapter neither allocates nor frees the
    // name.
    const char* name = nullptr;
    // A non-zero status leaves at once, so that the null pointer from above is not turned into a
    // result and the program gets the runtime's own error.
    if (int s = td_cmd_get_texture(arg_int[0], part, &name)) return s;
    // Setting the result has a status of its own, which is returned rather than dropped, so that a
    // failure there also ends the command with an error.
    return set_ret_str(name);
}
// The part numbers 0 to 4 must stay those of the texture setters: a name set with
// TdSetFloorTexture goes in as part 3 and is asked for here as part 3.
int cmd_TdGetTopTexture(int32_t) { return texture_name(0); }
int cmd_TdGetMidTexture(int32_t) { return texture_name(1); }
int cmd_TdGetBotTexture(int32_t) { return texture_name(2); }
int cmd_TdGetFloorTexture(int32_t) { return texture_name(3); }
int cmd_TdGetCeilTexture(int32_t) { return texture_name(4); }

int cmd_TdMove(int32_t) { return td_cmd_move(arg_int[0], arg_int[1]); }
int cmd_TdTurn(int32_t) { return td_cmd_turn(arg_int[0], arg_int[1]); }
int cmd_TdSideStep(int32_t) { return td_cmd_side_step(arg_int[0], arg_int[1]); }
int cmd_TdMoveUp(int32_t) { return td_cmd_move_up(arg_int[0], arg_int[1]); }
int cmd_TdSetFall(int32_t) { return td_cmd_set_fall(arg_int[0], arg_int[1]); }
int cmd_TdSetHeight(int32_t) { return td_cmd_set_height(arg_int[0], arg_int[1]); }
int cmd_TdSetGravity(int32_t) { return td_cmd_set_gravity(arg_int[0]); }
int cmd_TdSetMinWallHeight(int32_t) { return td_cmd_set_min_wall_height(arg_int[0]); }

// The getters of an object and of its area.
int object_value(TdObjectValue which) { return td_cmd_get_object_value(arg_int[0], which, &ret_int); }
// The getters down to TdGetArea differ only in the enumerator they pass; object_value supplies
// slot 0, ret_int and the status for them all. A new object value needs an enumerator the runtime
// knows, a one-line adapter and a row in the table.
int cmd_TdGetObjectX(int32_t) { return object_value(kTdValueX); }
int cmd_TdGetObjectY(int32_t) { return object_value(kTdValueY); }
int cmd_TdGetObjectZ(int32_t) { return object_value(kTdValueZ); }
int cmd_TdGetObjectAngle(int32_t) { return object_value(kTdValueAngle); }
int cmd_TdGetHeight(int32_t) { return object_value(kTdValueHeight); }
// Floor, ceiling, area type and area go through the same object query, so slot 0 is an object here
// too and not the number of an area.
int cmd_TdGetFloorHeight(int32_t) { return object_value(kTdValueFloor); }
int cmd_TdGetCeilHeight(int32_t) { return object_value(kTdValueCeiling); }
int cmd_TdGetAreaType(int32_t) { return object_value(kTdValueAreaType); }
int cmd_TdGetArea(int32_t) { return object_value(kTdValueArea); }

// TdObject: the three model angles are optional reals.
int cmd_TdObject(int32_t) {
    // The zeros stand when the angles are left out. The runtime always receives a full array, so
    // it can't tell a call without angles from one that gives three zeros.
    float angles[3] = {0.0f, 0.0f, 0.0f};
    // The angles come as a group: an eighth argument means that slots 7, 8 and 9 are all read.
    // Each holds a fixed-point integer, divided by the scale in force when the command runs. With
    // a scale of 100, a slot holding 4550 gives 45.5; the casts to float come before the division
    // so that the fraction is kept.
    if (arg_count > 7)
        for (int k = 0; k < 3; ++k) angles[k] = static_cast<float>(arg_int[7 + k]) / static_cast<float>(fixed_scale);
    // Slots 0 to 5 are plain integers and are not divided by the scale; slot 6 is the text, which
    // is why the angles start at slot 7.
    return td_cmd_object(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5], arg_text(6), angles);
}
int cmd_TdSetObject(int32_t) { return td_cmd_set_object(arg_int[0], arg_int[1], arg_int[2], arg_text(3)); }
int cmd_TdObjectOff(int32_t) { return td_cmd_object_off(arg_int[0]); }
int cmd_TdObjectVisible(int32_t) {
    // The argument count goes along with the slots, which leaves it to the runtime to tell a short
    // call from one that passes zeros. The answer goes into ret_int, apart from the status.
    return td_cmd_object_visible(arg_count, arg_int[0], arg_int[1], arg_int[2], arg_int[3], &ret_int);
}
int cmd_TdGetDistance(int32_t) { return td_cmd_get_distance(arg_int[0], arg_int[1], &ret_int); }
// TdGetRelative is run even in a text mode.
int cmd_TdGetRelative(int32_t) { return td_cmd_get_relative(arg_int[0], &ret_int); }

// One runtime function clears both kinds of collision, and the selector says which. kTdColBoth is
// used for clearing alone: the test and get commands below ask for walls or objects separately,
// since each has a single result to leave.
int cmd_TdClearCol(int32_t) { return td_cmd_clear_col(arg_int[0], kTdColBoth); }
int cmd_TdClearWallCol(int32_t) { return td_cmd_clear_col(arg_int[0], kTdColWall); }
int cmd_TdClearObjectCol(int32_t) { return td_cmd_clear_col(arg_int[0], kTdColObject); }
// Test and get take the same slot and the same selectors but call different runtime functions, so
// the pairs must not be merged.
int cmd_TdTestWallCol(int32_t) { return td_cmd_test_col(arg_int[0], kTdColWall, &ret_int); }
int cmd_TdTestObjectCol(int32_t) { return td_cmd_test_col(arg_int[0], kTdColObject, &ret_int); }
int cmd_TdGetWallCol(int32_t) { return td_cmd_get_col(arg_int[0], kTdColWall, &ret_int); }
int cmd_TdGetObjectCol(int32_t) { return td_cmd_get_col(arg_int[0], kTdColObject, &ret_int); }

int cmd_TdSetAuto(int32_t) {
    // All eight slots are passed on without a look at arg_count, so no default is filled in here,
    // unlike in TdObject or TdSetWall.
    return td_cmd_set_auto(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5], arg_int[6],
                           arg_int[7]);
}
// The flag is 1 for an object and 0 for a wall, and the two queries below use the same values.
// Swapping it in one place would remove a feature of one kind while the query looks at the other.
int cmd_TdRemoveObjectAuto(int32_t) { return td_cmd_remove_auto(arg_int[0], 1); }
int cmd_TdRemoveWallAuto(int32_t) { return td_cmd_remove_auto(arg_int[0], 0); }
int cmd_TdHasObjectAuto(int32_t) { return td_cmd_has_auto(arg_int[0], 1, &ret_int); }
int cmd_TdHasWallAuto(int32_t) { return td_cmd_has_auto(arg_int[0], 0, &ret_int); }
int cmd_TdSetAnim(int32_t) { return td_cmd_set_anim(arg_int[0], arg_int[1]); }
// TdAnim: a frame given without its delay has delay 0.
int cmd_TdAnim(int32_t) { return td_cmd_anim(arg_int[0], arg_text(1), arg_count > 2 ? arg_int[2] : 0); }

// The last argument is 0 for the floor and 1 for the ceiling. These are not the part numbers of
// the texture commands, where the floor is 3 and the ceiling 4.
int cmd_TdSetFloorHeight(int32_t) { return td_cmd_set_surface_height(arg_int[0], arg_int[1], arg_int[2], 0); }
int cmd_TdSetCeilHeight(int32_t) { return td_cmd_set_surface_height(arg_int[0], arg_int[1], arg_int[2], 1); }
// TdSetWall: the texture offsets are 0 when not given.
int cmd_TdSetWall(int32_t) {
    // One test covers both offsets, as they are given together. With five arguments both become 0;
    // with seven, slots 5 and 6 are used. The count decides and not the content of the slots,
    // because nothing here clears a slot that was not given.
    const bool offsets = arg_count > 5;
    return td_cmd_set_wall(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], offsets ? arg_int[5] : 0,
                           offsets ? arg_int[6] : 0);
}

}  // namespace

// Ends with the -1 row, which must stay last because the table carries no length. object_value and
// texture_name are helpers and have no row. The compiler would refuse the first, but texture_name
// has the same signature as an adapter, so a row naming it would compile and take the dispatcher's
// argument for a part number.
const SysprocBinding cmd_td_bindings[] = {
    {kCmdTdLoadMap, cmd_TdLoadMap},
    {kCmdTdLoadTexture, cmd_TdLoadTexture},
    {kCmdTdEraseTexture, cmd_TdEraseTexture},
    {kCmdTdRender, cmd_TdRender},
    {kCmdTdSetShade, cmd_TdSetShade},
    {kCmdTdGetMaxShade, cmd_TdGetMaxShade},
    {kCmdTdSetPalette, cmd_TdSetPalette},
    {kCmdTdMakePalette, cmd_TdMakePalette},
    {kCmdTdMakeTable, cmd_TdMakeTable},
    {kCmdTdSetBackFade, cmd_TdSetBackFade},
    {kCmdTdSetViewDir, cmd_TdSetViewDir},
    {kCmdTdGetViewDirX, cmd_TdGetViewDirX},
    {kCmdTdGetViewDirY, cmd_TdGetViewDirY},
    {kCmdTdSetScreenSize, cmd_TdSetScreenSize},
    {kCmdTdGetLight, cmd_TdGetLight},
    {kCmdTdSetLight, cmd_TdSetLight},
    {kCmdTdSetTopTexture, cmd_TdSetTopTexture},
    {kCmdTdSetMidTexture, cmd_TdSetMidTexture},
    {kCmdTdSetBotTexture, cmd_TdSetBotTexture},
    {kCmdTdSetFloorTexture, cmd_TdSetFloorTexture},
    {kCmdTdSetCeilTexture, cmd_TdSetCeilTexture},
    {kCmdTdGetPointX, cmd_TdGetPointX},
    {kCmdTdGetPointY, cmd_TdGetPointY},
    {kCmdTdGetWallX, cmd_TdGetWallX},
    {kCmdTdGetWallY, cmd_TdGetWallY},
    {kCmdTdGetWallX2, cmd_TdGetWallX2},
    {kCmdTdGetWallY2, cmd_TdGetWallY2},
    {kCmdTdGetTopTexture, cmd_TdGetTopTexture},
    {kCmdTdGetMidTexture, cmd_TdGetMidTexture},
    {kCmdTdGetBotTexture, cmd_TdGetBotTexture},
    {kCmdTdGetFloorTexture, cmd_TdGetFloorTexture},
    {kCmdTdGetCeilTexture, cmd_TdGetCeilTexture},
    {kCmdTdMove, cmd_TdMove},
    {kCmdTdTurn, cmd_TdTurn},
    {kCmdTdSideStep, cmd_TdSideStep},
    {kCmdTdMoveUp, cmd_TdMoveUp},
    {kCmdTdSetFall, cmd_TdSetFall},
    {kCmdTdSetHeight, cmd_TdSetHeight},
    {kCmdTdSetGravity, cmd_TdSetGravity},
    {kCmdTdSetMinWallHeight, cmd_TdSetMinWallHeight},
    {kCmdTdGetObjectX, cmd_TdGetObjectX},
    {kCmdTdGetObjectY, cmd_TdGetObjectY},
    {kCmdTdGetObjectZ, cmd_TdGetObjectZ},
    {kCmdTdGetObjectAngle, cmd_TdGetObjectAngle},
    {kCmdTdGetHeight, cmd_TdGetHeight},
    {kCmdTdGetFloorHeight, cmd_TdGetFloorHeight},
    {kCmdTdGetCeilHeight, cmd_TdGetCeilHeight},
    {kCmdTdGetAreaType, cmd_TdGetAreaType},
    {kCmdTdGetArea, cmd_TdGetArea},
    {kCmdTdObject, cmd_TdObject},
    {kCmdTdSetObject, cmd_TdSetObject},
    {kCmdTdObjectOff, cmd_TdObjectOff},
    {kCmdTdObjectVisible, cmd_TdObjectVisible},
    {kCmdTdGetDistance, cmd_TdGetDistance},
    {kCmdTdGetRelative, cmd_TdGetRelative},
    {kCmdTdClearCol, cmd_TdClearCol},
    {kCmdTdClearWallCol, cmd_TdClearWallCol},
    {kCmdTdClearObjectCol, cmd_TdClearObjectCol},
    {kCmdTdTestWallCol, cmd_TdTestWallCol},
    {kCmdTdTestObjectCol, cmd_TdTestObjectCol},
    {kCmdTdGetWallCol, cmd_TdGetWallCol},
    {kCmdTdGetObjectCol, cmd_TdGetObjectCol},
    {kCmdTdSetAuto, cmd_TdSetAuto},
    {kCmdTdRemoveObjectAuto, cmd_TdRemoveObjectAuto},
    {kCmdTdRemoveWallAuto, cmd_TdRemoveWallAuto},
    {kCmdTdHasObjectAuto, cmd_TdHasObjectAuto},
    {kCmdTdHasWallAuto, cmd_TdHasWallAuto},
    {kCmdTdSetAnim, cmd_TdSetAnim},
    {kCmdTdAnim, cmd_TdAnim},
    {kCmdTdSetFloorHeight, cmd_TdSetFloorHeight},
    {kCmdTdSetCeilHeight, cmd_TdSetCeilHeight},
    {kCmdTdSetWall, cmd_TdSetWall},
    {-1, nullptr},
};
