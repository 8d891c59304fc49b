// The main screen buffer with the current palette, and screen banks, to
// and from screen files.
#include "runtime/screen_io.h"

#include "runtime/core/banks.h"
#include "runtime/core/screen_file.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/runtime_stubs.h"

int load_straight_screen(const char* file) {
    if (!vdu_scr) return kNotInGfxMode;
    int status = screen_file_read(file, vdu_scr, g_winresx, g_winresy, our_pal);
    if (status == kOk) x_set_palette(our_pal);
    return status;
}

int save_straight_screen(const char* file) {
    if (!vdu_scr) return kNotInGfxMode;
    return screen_file_write(file, vdu_scr, our_pal);
}

namespace {

// Show the screen at once in a graphics mode with automatic update on.
void update_if_auto() {
    if (in_graphics_mode() && autoupdate) updatescreen();
}

}  // namespace

int load_screen(const char* file, int32_t bank) {
    int s = bank == 0 ? load_straight_screen(file) : bank_load(file, bank, BankFileKind::screen);
    if (s != kOk) return s;
    update_if_auto();
    return kOk;
}

int save_screen(const char* file, int32_t bank) {
    return bank == 0 ? save_straight_screen(file) : bank_save(file, bank, BankFileKind::screen);
}
