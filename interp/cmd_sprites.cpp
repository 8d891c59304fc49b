// Sprite commands: the adapters of the commands built so far, those over
// the active sprite slots, their image-number codes and the grab into an
// image. Each reads the argument slots, calls the runtime's sprite-slot
// function and leaves its result.
#include "interp/dispatch.h"
#include "runtime/sprite_slots.h"

namespace {

int cmd_SpriteOn(int32_t) { return sprite_switch_on(arg_int[0]); }
int cmd_SpriteOff(int32_t) { return sprite_switch_off(arg_count, arg_int[0]); }
int cmd_Sprite(int32_t) { return sprite_place(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_SpriteCol(int32_t) { return sprite_col(arg_int[0], &ret_int); }
int cmd_SpriteInCol(int32_t) { return sprite_in_col(arg_int[0], arg_int[1], &ret_int); }
int cmd_Priority(int32_t) { return sprite_priority(arg_int[0]); }
int cmd_Hrev(int32_t) { return sprite_hrev(arg_int[0], &ret_int); }
int cmd_Vrev(int32_t) { return sprite_vrev(arg_int[0], &ret_int); }
int cmd_Rev(int32_t) { return sprite_rev(arg_int[0], &ret_int); }
int cmd_Rotate(int32_t) { return sprite_rotate_request(arg_int[0], arg_int[1], &ret_int); }
int cmd_ZoomIn(int32_t) { return sprite_zoom_request(arg_int[0], arg_int[1], arg_int[2], &ret_int); }
int cmd_GetSpriteX(int32_t) { return sprite_x(arg_int[0], &ret_int); }
int cmd_GetSpriteY(int32_t) { return sprite_y(arg_int[0], &ret_int); }
int cmd_GetSprite(int32_t) { return sprite_grab(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]); }

}  // namespace

const SysprocBinding cmd_sprites_bindings[] = {
    {kCmdGetSprite, cmd_GetSprite},
    {kCmdSpriteOn, cmd_SpriteOn},
    {kCmdSpriteOff, cmd_SpriteOff},
    {kCmdSprite, cmd_Sprite},
    {kCmdSpriteCol, cmd_SpriteCol},
    {kCmdSpriteInCol, cmd_SpriteInCol},
    {kCmdPriority, cmd_Priority},
    {kCmdHrev, cmd_Hrev},
    {kCmdVrev, cmd_Vrev},
    {kCmdRev, cmd_Rev},
    {kCmdRotate, cmd_Rotate},
    {kCmdZoomIn, cmd_ZoomIn},
    {kCmdGetSpriteX, cmd_GetSpriteX},
    {kCmdGetSpriteY, cmd_GetSpriteY},
    {-1, nullptr},
};
