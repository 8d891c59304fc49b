// Screen files of the main screen buffer. The buffer holds the mode's width
// and height in its first four bytes and the pixels behind them; a screen
// file adds the kind byte in front and the palette behind.
#include "screen_file.h"

#include <cstdint>
#include <cstdio>

#include "banks.h"
#include "dos_services.h"
#include "platform/dos_file.h"
#include "run_status.h"
#include "runtime_stubs.h"
#include "screen_select.h"

namespace {

constexpr int kNotInGfxMode = 35;
constexpr int kDifferentSize = 58;

// Pixels of the main screen buffer (its header gives width and height).
size_t main_pixels() { return static_cast<size_t>(load_le16(vdu_scr)) * static_cast<size_t>(load_le16(vdu_scr + 2)); }

}  // namespace

int load_straight_screen(const char* file) {
    if (!vdu_scr) return kNotInGfxMode;
    FILE* f = open_dos_file(file, "rb");  // a directory does not open
    if (!f) return kFileNotFound;
    uint8_t header[5];
    size_t got = std::fread(header, 1, sizeof header, f);
    if (got < 1 || header[0] != 23) {
        std::fclose(f);
        return kNotScreenFile;
    }
    if (got < 5 || load_le16(header + 1) != g_winresx || load_le16(header + 3) != g_winresy ||
        load_le16(vdu_scr) != g_winresx || load_le16(vdu_scr + 2) != g_winresy) {
        std::fclose(f);
        return kDifferentSize;
    }
    // A short file is read as far as it goes.
    std::fread(vdu_scr + 4, 1, main_pixels(), f);
    std::fread(our_pal, 1, sizeof our_pal, f);
    std::fclose(f);
    x_set_palette(our_pal);
    return kOk;
}

int save_straight_screen(const char* file) {
    if (!vdu_scr) return kNotInGfxMode;
    FILE* f = dos_fopen(file, "wb");
    if (!f) return kFileError;
    const uint8_t kind = 23;
    size_t pixels = main_pixels();
    bool ok = std::fwrite(&kind, 1, 1, f) == 1;
    ok = std::fwrite(vdu_scr, 1, 4 + pixels, f) == 4 + pixels && ok;
    ok = std::fwrite(our_pal, 1, sizeof our_pal, f) == sizeof our_pal && ok;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? kOk : kFileError;
}
