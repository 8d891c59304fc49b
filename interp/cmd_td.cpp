// Td 3D engine commands: the adapters of the level, texture, shade-table
// and frame commands. Each reads the argument slots, calls the runtime's Td
// command and leaves its result; the dispatcher has already refused them in
// a text mode, and a failure the engine latches is reported after the command.
#include "interp/dispatch.h"
#include "runtime/td/commands.h"

namespace {

int cmd_TdLoadMap(int32_t) { return td_cmd_load_map(arg_text(0)); }
int cmd_TdLoadTexture(int32_t) { return td_cmd_load_texture(arg_text(0), arg_text(1)); }
int cmd_TdEraseTexture(int32_t) { return td_cmd_erase_texture(); }
int cmd_TdRender(int32_t) { return td_cmd_render(); }
int cmd_TdSetShade(int32_t) { return td_cmd_set_shade(arg_int[0]); }
int cmd_TdGetMaxShade(int32_t) { return td_cmd_get_max_shade(&ret_int); }
int cmd_TdSetPalette(int32_t) { return td_cmd_set_palette(arg_int[0]); }
int cmd_TdMakePalette(int32_t) { return td_cmd_make_palette(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_TdMakeTable(int32_t) {
    return td_cmd_make_table(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]);
}
int cmd_TdSetBackFade(int32_t) { return td_cmd_set_back_fade(arg_int[0], arg_int[1]); }
int cmd_TdGetPointX(int32_t) { return td_cmd_get_point(arg_int[0], 0, &ret_int); }
int cmd_TdGetPointY(int32_t) { return td_cmd_get_point(arg_int[0], 1, &ret_int); }
int cmd_TdGetWallX(int32_t) { return td_cmd_get_wall(arg_int[0], 0, &ret_int); }
int cmd_TdGetWallY(int32_t) { return td_cmd_get_wall(arg_int[0], 1, &ret_int); }
int cmd_TdGetWallX2(int32_t) { return td_cmd_get_wall(arg_int[0], 2, &ret_int); }
int cmd_TdGetWallY2(int32_t) { return td_cmd_get_wall(arg_int[0], 3, &ret_int); }

// The texture getters: a string of the command's own holding the name.
int texture_name(int32_t part) {
    const char* name = nullptr;
    if (int s = td_cmd_get_texture(arg_int[0], part, &name)) return s;
    return set_ret_str(name);
}
int cmd_TdGetTopTexture(int32_t) { return texture_name(0); }
int cmd_TdGetMidTexture(int32_t) { return texture_name(1); }
int cmd_TdGetBotTexture(int32_t) { return texture_name(2); }
int cmd_TdGetFloorTexture(int32_t) { return texture_name(3); }
int cmd_TdGetCeilTexture(int32_t) { return texture_name(4); }

}  // namespace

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
    {-1, nullptr},
};
