// Sprite commands: the adapters of the sprite store, grab, paste and
// image-tool commands and of the active sprite slots with their
// image-number codes. Each reads the argument slots, calls the runtime's
// sprite function and leaves its result.
#include "interp/dispatch.h"
#include "runtime/sprite_commands.h"
#include "runtime/sprite_slots.h"

namespace {

// The unnamed int32_t is there because every adapter must have the function type the binding table
// stores; no sprite command looks at it. The int handed back is the runtime's status, passed on
// unchanged.
int cmd_EraseSprite(int32_t) { return sprites_erase(); }
// Without the second argument the store is emptied first, as with 0.
int cmd_LoadSprite(int32_t) { return sprites_load(arg_text(0), arg_count > 1 ? arg_int[1] : 0); }
// Text and numbers share one slot numbering: LoadSprite above takes its text from slot 0 and its
// number from slot 1, not from arg_int[0].
int cmd_SaveSprite(int32_t) { return sprites_save(arg_text(0)); }
int cmd_InsSprite(int32_t) { return sprites_insert(arg_int[0]); }
int cmd_DelSprite(int32_t) { return sprites_delete(arg_int[0]); }
// Two values come back by separate ways: the width goes into ret_int through the pointer, and the
// returned int is the status. Returning the width itself would make it be taken for a status.
int cmd_GetSpriteMaxX(int32_t) { return sprites_width(arg_int[0], &ret_int); }
int cmd_GetSpriteMaxY(int32_t) { return sprites_height(arg_int[0], &ret_int); }
int cmd_GetMaxSprite(int32_t) { return sprites_count(&ret_int); }
int cmd_GetSpriteBase(int32_t) { return sprites_base(arg_int[0], &ret_int); }
int cmd_DetectVGA(int32_t) { return sprites_detect_vga(&ret_int); }
int cmd_GetSprite(int32_t) { return sprite_grab(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]); }
// PasteIcon and PasteSprite pass the same three slots to one runtime function, and the last flag
// alone tells them apart: false here, true for PasteSprite. A change to sprites_paste therefore
// touches both commands.
int cmd_PasteIcon(int32_t) { return sprites_paste(arg_int[0], arg_int[1], arg_int[2], false); }
int cmd_PasteSprite(int32_t) { return sprites_paste(arg_int[0], arg_int[1], arg_int[2], true); }
int cmd_GetSpritePalette(int32_t) { return sprites_get_palette(); }
int cmd_SpriteEdge(int32_t) { return sprites_edge(arg_int[0]); }
int cmd_SpriteTrim(int32_t) { return sprites_trim(arg_int[0]); }
int cmd_SpriteRemap(int32_t) { return sprites_remap(arg_int[0]); }
int cmd_SpriteOn(int32_t) { return sprite_switch_on(arg_int[0]); }
// With a slot, that slot; without, every slot.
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

}  // namespace

// Pairs each command number with its adapter. No length is stored, so the row with -1 marks the
// end and must stay last; a row placed after it would not be reached by a reader that stops there.
// The adapters have internal linkage, so a new one is out of reach of other files until it has a
// row here. A const array is also internal to its file in C++ unless declared extern beforehand,
// so the declaration in the included header has to stay.
const SysprocBinding cmd_sprites_bindings[] = {
    {kCmdEraseSprite, cmd_EraseSprite},
    {kCmdLoadSprite, cmd_LoadSprite},
    {kCmdSaveSprite, cmd_SaveSprite},
    {kCmdInsSprite, cmd_InsSprite},
    {kCmdDelSprite, cmd_DelSprite},
    {kCmdGetSpriteMaxX, cmd_GetSpriteMaxX},
    {kCmdGetSpriteMaxY, cmd_GetSpriteMaxY},
    {kCmdGetMaxSprite, cmd_GetMaxSprite},
    {kCmdGetSpriteBase, cmd_GetSpriteBase},
    {kCmdDetectVGA, cmd_DetectVGA},
    {kCmdGetSprite, cmd_GetSprite},
    {kCmdPasteIcon, cmd_PasteIcon},
    {kCmdPasteSprite, cmd_PasteSprite},
    {kCmdGetSpritePalette, cmd_GetSpritePalette},
    {kCmdSpriteEdge, cmd_SpriteEdge},
    {kCmdSpriteTrim, cmd_SpriteTrim},
    {kCmdSpriteRemap, cmd_SpriteRemap},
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
