// Palette, fonts and image-file commands: the adapters of these commands.
#include "interp/dispatch.h"
#include "runtime/core/banks.h"
#include "runtime/screen_io.h"

namespace {

int cmd_LoadFont(int32_t) { return bank_load(arg_text(0), arg_int[1], BankFileKind::font); }
// LoadScreen and SaveScreen without a bank work on the main screen.
int cmd_LoadScreen(int32_t) { return load_screen(arg_text(0), arg_count < 2 ? 0 : arg_int[1]); }
int cmd_SaveScreen(int32_t) { return save_screen(arg_text(0), arg_count < 2 ? 0 : arg_int[1]); }

}  // namespace

const SysprocBinding cmd_palette_bindings[] = {
    {kCmdLoadFont, cmd_LoadFont},
    {kCmdLoadScreen, cmd_LoadScreen},
    {kCmdSaveScreen, cmd_SaveScreen},
    {-1, nullptr},
};
