// The main screen buffer and the current palette to and from screen files.
#include "runtime/screen_io.h"

#include "runtime/core/screen_file.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/runtime_stubs.h"

namespace {
constexpr int kNotInGfxMode = 35;
}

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
