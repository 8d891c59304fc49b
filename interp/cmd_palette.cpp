// Palette, fonts and image-file commands: the adapters of these commands.
// Each reads the argument slots, calls the runtime's function and leaves its
// result; a command whose bank is optional passes bank 0 without one.
#include "interp/dispatch.h"
#include "runtime/core/banks.h"
#include "runtime/graphics_text.h"
#include "runtime/palette_commands.h"
#include "runtime/screen_io.h"

namespace {

// The optional bank in integer slot 1: 0 when the call ends before it.
int32_t optional_bank() { return arg_count < 2 ? 0 : arg_int[1]; }

int cmd_LoadFont(int32_t) { return bank_load(arg_text(0), arg_int[1], BankFileKind::font); }
// LoadScreen and SaveScreen without a bank work on the main screen.
int cmd_LoadScreen(int32_t) { return load_screen(arg_text(0), optional_bank()); }
int cmd_SaveScreen(int32_t) { return save_screen(arg_text(0), optional_bank()); }
int cmd_SetFont(int32_t) { return set_font(arg_int[0]); }
int cmd_FadeOut(int32_t) { return fade_out(); }
int cmd_FadeIn(int32_t) { return fade_in(); }
int cmd_SetColour(int32_t) { return set_colour(arg_int[0], arg_int[1]); }
int cmd_GetColour(int32_t) { return get_colour(arg_int[0], &ret_int); }
int cmd_SetPalette(int32_t) { return set_palette_from_bank(arg_int[0]); }
int cmd_Rgb(int32_t) {
    ret_int = rgb_value(arg_int[0], arg_int[1], arg_int[2]);
    return 0;
}
int cmd_PaletteBlack(int32_t) { return palette_black(); }
int cmd_FindClosest(int32_t) { return find_closest_colour(arg_int[0], &ret_int); }
int cmd_DefaultPalette(int32_t) { return set_default_palette(); }
int cmd_GetPalette(int32_t) { return get_palette(arg_int[0], arg_count >= 2, arg_int[1]); }
int cmd_LoadBmp(int32_t) { return load_bmp(arg_text(0), optional_bank()); }
int cmd_SaveBmp(int32_t) { return save_bmp(arg_text(0), optional_bank()); }
int cmd_LoadPcx(int32_t) { return load_pcx(arg_text(0), optional_bank()); }

}  // namespace

const SysprocBinding cmd_palette_bindings[] = {
    {kCmdLoadFont, cmd_LoadFont},
    {kCmdLoadScreen, cmd_LoadScreen},
    {kCmdSaveScreen, cmd_SaveScreen},
    {kCmdSetFont, cmd_SetFont},
    {kCmdFadeOut, cmd_FadeOut},
    {kCmdFadeIn, cmd_FadeIn},
    {kCmdSetColour, cmd_SetColour},
    {kCmdGetColour, cmd_GetColour},
    {kCmdSetPalette, cmd_SetPalette},
    {kCmdRgb, cmd_Rgb},
    {kCmdPaletteBlack, cmd_PaletteBlack},
    {kCmdFindClosest, cmd_FindClosest},
    {kCmdDefaultPalette, cmd_DefaultPalette},
    {kCmdGetPalette, cmd_GetPalette},
    {kCmdLoadBmp, cmd_LoadBmp},
    {kCmdSaveBmp, cmd_SaveBmp},
    {kCmdLoadPcx, cmd_LoadPcx},
    {-1, nullptr},
};
