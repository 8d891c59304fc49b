// Entry points of the Td commands for translated programs, over the
// runtime's Td commands: levels, textures, shade tables, views, objects,
// motion, collisions, auto features and animations (TdGetRelative has
// none). Every one needs a
// graphics mode (35 in a text mode, the engine not called); a failure the
// engine latches reaches the program through the Td error entry, which
// leaves the engine's own code in Err_No under OnErrorContinue.
#include "compiled/entry.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/td/commands.h"
#include "runtime/td/object_commands.h"
#include "runtime/td/view_commands.h"

using namespace compiled;

namespace {

// The Td commands' first check: 35 in a text mode.
int td_gate() { return in_graphics_mode() ? kOk : kNotInGfxMode; }

// Run a Td statement after the mode check.
template <typename F, typename... A>
void td_run(F f, A... args) {
    // failed has already reported the mode error when it returns true. Under OnErrorContinue
    // control comes back here, and the return keeps f from running in a text mode.
    if (failed(td_gate())) return;
    // The arguments were evaluated before td_run was entered, so text() and i32() have run even
    // when the mode check refuses. Arrays arrive as pointers, which stay valid because the
    // caller's array lives until td_run returns.
    failed(f(args...));
}

// A Td getter after the mode check; 0 after a failed check.
template <typename F, typename... A>
long td_get(F f, A... args) {
    // Getters need a value on this path as well, so the refusal gives 0. A program under
    // OnErrorContinue cannot tell it from a real 0 by the result alone.
    if (failed(td_gate())) return 0;
    // int_of adds the address of the result after args, so f must take an int32_t pointer as its
    // last parameter. For s_TdGetPointY(5) the call is td_cmd_get_point with 5, 1 and that
    // address.
    return int_of(f, args...);
}

// A texture getter: the name in the string result, "" when none.
char* texture_name(long n, int32_t part) {
    const char* name = nullptr;
    // The order matters: || stops at a failed mode check, so the engine is not called and only one
    // error is reported. name is used only after both checks have passed.
    if (failed(td_gate()) || failed(td_cmd_get_texture(i32(n), part, &name))) return no_str();
    return give_str(name);
}

// An object or area value of object n.
long object_value(long n, TdObjectValue which) { return td_get(td_cmd_get_object_value, i32(n), which); }

}  // namespace

extern "C" {

void s_TdLoadMap(const char* file) { td_run(td_cmd_load_map, text(file)); }
void s_TdLoadTexture(const char* file, const char* name) { td_run(td_cmd_load_texture, text(file), text(name)); }
void s_TdEraseTexture(void) { td_run(td_cmd_erase_texture); }
void s_TdRender(void) { td_run(td_cmd_render); }
void s_TdSetShade(long table) { td_run(td_cmd_set_shade, i32(table)); }
long s_TdGetMaxShade(void) { return td_get(td_cmd_get_max_shade); }
void s_TdSetPalette(long bank) { td_run(td_cmd_set_palette, i32(bank)); }
void s_TdMakePalette(long tables, long levels, long bank) {
    td_run(td_cmd_make_palette, i32(tables), i32(levels), i32(bank));
}
void s_TdMakeTable(long bank, long table, long red, long green, long blue) {
    td_run(td_cmd_make_table, i32(bank), i32(table), i32(red), i32(green), i32(blue));
}
void s_TdSetBackFade(long table, long offset) { td_run(td_cmd_set_back_fade, i32(table), i32(offset)); }
// The last argument picks the coordinate: 0 for x, 1 for y.
long s_TdGetPointX(long point) { return td_get(td_cmd_get_point, i32(point), 0); }
long s_TdGetPointY(long point) { return td_get(td_cmd_get_point, i32(point), 1); }
// The numbers 0 to 3 pick x and y of the wall's first end, then x and y of its second, the same
// order in which s_TdSetWall5 takes them.
long s_TdGetWallX(long wall) { return td_get(td_cmd_get_wall, i32(wall), 0); }
long s_TdGetWallY(long wall) { return td_get(td_cmd_get_wall, i32(wall), 1); }
long s_TdGetWallX2(long wall) { return td_get(td_cmd_get_wall, i32(wall), 2); }
long s_TdGetWallY2(long wall) { return td_get(td_cmd_get_wall, i32(wall), 3); }
// The part numbers run 0 top, 1 middle, 2 bottom, 3 floor, 4 ceiling. The texture setters below
// use the same numbers, so a change has to be made in both groups.
char* s_TdGetTopTexture(long n) { return texture_name(n, 0); }
char* s_TdGetMidTexture(long n) { return texture_name(n, 1); }
char* s_TdGetBotTexture(long n) { return texture_name(n, 2); }
char* s_TdGetFloorTexture(long n) { return texture_name(n, 3); }
char* s_TdGetCeilTexture(long n) { return texture_name(n, 4); }

void s_TdSetViewDir(long x, long y) { td_run(td_cmd_set_view_dir, i32(x), i32(y)); }
// As with the points, 0 asks for x and 1 for y.
long s_TdGetViewDirX(void) { return td_get(td_cmd_get_view_dir, 0); }
long s_TdGetViewDirY(void) { return td_get(td_cmd_get_view_dir, 1); }
void s_TdSetScreenSize(long x1, long y1, long x2, long y2) {
    td_run(td_cmd_set_screen_size, i32(x1), i32(y1), i32(x2), i32(y2));
}
long s_TdGetLight(void) { return td_get(td_cmd_get_light); }
void s_TdSetLight(long light) { td_run(td_cmd_set_light, i32(light)); }
// td_cmd_set_texture takes the name before the part number, while td_cmd_get_texture takes the
// part before the place for the name.
void s_TdSetTopTexture(long n, const char* name) { td_run(td_cmd_set_texture, i32(n), text(name), 0); }
void s_TdSetMidTexture(long n, const char* name) { td_run(td_cmd_set_texture, i32(n), text(name), 1); }
void s_TdSetBotTexture(long n, const char* name) { td_run(td_cmd_set_texture, i32(n), text(name), 2); }
void s_TdSetFloorTexture(long n, const char* name) { td_run(td_cmd_set_texture, i32(n), text(name), 3); }
void s_TdSetCeilTexture(long n, const char* name) { td_run(td_cmd_set_texture, i32(n), text(name), 4); }

void s_TdMove(long n, long speed) { td_run(td_cmd_move, i32(n), i32(speed)); }
void s_TdTurn(long n, long turn) { td_run(td_cmd_turn, i32(n), i32(turn)); }
void s_TdSideStep(long n, long speed) { td_run(td_cmd_side_step, i32(n), i32(speed)); }
void s_TdMoveUp(long n, long speed) { td_run(td_cmd_move_up, i32(n), i32(speed)); }
void s_TdSetFall(long n, long on) { td_run(td_cmd_set_fall, i32(n), i32(on)); }
void s_TdSetHeight(long n, long height) { td_run(td_cmd_set_height, i32(n), i32(height)); }
void s_TdSetGravity(long gravity) { td_run(td_cmd_set_gravity, i32(gravity)); }
void s_TdSetMinWallHeight(long height) { td_run(td_cmd_set_min_wall_height, i32(height)); }

// The nine getters from here to s_TdGetArea share one engine call and differ only in the kTdValue
// constant, so a new value needs a constant and one line.
long s_TdGetObjectX(long n) { return object_value(n, kTdValueX); }
long s_TdGetObjectY(long n) { return object_value(n, kTdValueY); }
long s_TdGetObjectZ(long n) { return object_value(n, kTdValueZ); }
long s_TdGetObjectAngle(long n) { return object_value(n, kTdValueAngle); }
long s_TdGetHeight(long n) { return object_value(n, kTdValueHeight); }
// n is still an object's number here and in the ceiling and area getters below, not the number of
// an area.
long s_TdGetFloorHeight(long n) { return object_value(n, kTdValueFloor); }
long s_TdGetCeilHeight(long n) { return object_value(n, kTdValueCeiling); }
long s_TdGetAreaType(long n) { return object_value(n, kTdValueAreaType); }
long s_TdGetArea(long n) { return object_value(n, kTdValueArea); }

// The form without angles passes three zeros, so the engine gets the same call as from s_TdObjecta
// with ax, ay and az all 0.
void s_TdObject7(long n, long x, long y, long z, long angle, long frame, const char* name) {
    const float angles[3] = {0.0f, 0.0f, 0.0f};
    td_run(td_cmd_object, i32(n), i32(x), i32(y), i32(z), i32(angle), i32(frame), text(name), angles);
}
void s_TdObjecta(long n, long x, long y, long z, long angle, long frame, const char* name, float ax, float ay,
                 float az) {
    // The array keeps the order ax, ay, az and goes in as a pointer after the name, since
    // td_cmd_object takes the angles as one argument.
    const float angles[3] = {ax, ay, az};
    td_run(td_cmd_object, i32(n), i32(x), i32(y), i32(z), i32(angle), i32(frame), text(name), angles);
}
void s_TdSetObject(long n, long height, long width, const char* flags) {
    td_run(td_cmd_set_object, i32(n), i32(height), i32(width), text(flags));
}
void s_TdObjectOff(long n) { td_run(td_cmd_object_off, i32(n)); }
// The 1 is the number of arguments given and the three zeros only fill the places of b, angle and
// distance. s_TdObjectVisible4 passes 4, so zeros given by the program remain distinct from
// missing ones.
long s_TdObjectVisible1(long n) { return td_get(td_cmd_object_visible, 1, i32(n), 0, 0, 0); }
long s_TdObjectVisible4(long n, long b, long angle, long distance) {
    return td_get(td_cmd_object_visible, 4, i32(n), i32(b), i32(angle), i32(distance));
}
long s_TdGetDistance(long a, long b) { return td_get(td_cmd_get_distance, i32(a), i32(b)); }

// kTdColBoth clears the wall and the object collision in one call; the two entries below clear one
// kind and leave the other to its own command. The test and get entries always name a single kind.
void s_TdClearCol(long n) { td_run(td_cmd_clear_col, i32(n), kTdColBoth); }
void s_TdClearWallCol(long n) { td_run(td_cmd_clear_col, i32(n), kTdColWall); }
void s_TdClearObjectCol(long n) { td_run(td_cmd_clear_col, i32(n), kTdColObject); }
long s_TdTestWallCol(long n) { return td_get(td_cmd_test_col, i32(n), kTdColWall); }
long s_TdTestObjectCol(long n) { return td_get(td_cmd_test_col, i32(n), kTdColObject); }
long s_TdGetWallCol(long n) { return td_get(td_cmd_get_col, i32(n), kTdColWall); }
long s_TdGetObjectCol(long n) { return td_get(td_cmd_get_col, i32(n), kTdColObject); }

// All eight values go on in the order given, and no range is checked here; a refusal comes back as
// the status of td_cmd_set_auto.
void s_TdSetAuto(long target, long type, long p1, long p2, long p3, long mode, long part, long delay) {
    td_run(td_cmd_set_auto, i32(target), i32(type), i32(p1), i32(p2), i32(p3), i32(mode), i32(part), i32(delay));
}
// The flag is 1 for an object and 0 for a wall, and n is a number of that kind. s_TdHasObjectAuto
// and s_TdHasWallAuto use the same flag, so a query and a removal with equal n address the same
// target.
void s_TdRemoveObjectAuto(long n) { td_run(td_cmd_remove_auto, i32(n), 1); }
void s_TdRemoveWallAuto(long n) { td_run(td_cmd_remove_auto, i32(n), 0); }
long s_TdHasObjectAuto(long n) { return td_get(td_cmd_has_auto, i32(n), 1); }
long s_TdHasWallAuto(long n) { return td_get(td_cmd_has_auto, i32(n), 0); }
void s_TdSetAnim(long anim, long type) { td_run(td_cmd_set_anim, i32(anim), i32(type)); }
// No argument count is passed, so leaving the delay out is the same as giving 0: the engine cannot
// tell this form from s_TdAnim3 with delay 0.
void s_TdAnim2(long anim, const char* name) { td_run(td_cmd_anim, i32(anim), text(name), 0); }
void s_TdAnim3(long anim, const char* name, long delay) { td_run(td_cmd_anim, i32(anim), text(name), i32(delay)); }

// The last argument chooses the surface, 0 for the floor and 1 for the ceiling in
// s_TdSetCeilHeight; kind is passed on unchanged in both.
void s_TdSetFloorHeight(long n, long height, long kind) {
    td_run(td_cmd_set_surface_height, i32(n), i32(height), i32(kind), 0);
}
void s_TdSetCeilHeight(long n, long height, long kind) {
    td_run(td_cmd_set_surface_height, i32(n), i32(height), i32(kind), 1);
}
// Leaving out tx and ty means 0 for both, not keeping earlier values by a separate path: the call
// equals s_TdSetWall7 with two zeros at the end.
void s_TdSetWall5(long wall, long x1, long y1, long x2, long y2) {
    td_run(td_cmd_set_wall, i32(wall), i32(x1), i32(y1), i32(x2), i32(y2), 0, 0);
}
void s_TdSetWall7(long wall, long x1, long y1, long x2, long y2, long tx, long ty) {
    td_run(td_cmd_set_wall, i32(wall), i32(x1), i32(y1), i32(x2), i32(y2), i32(tx), i32(ty));
}

}  // extern "C"
