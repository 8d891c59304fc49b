// The body the picture-file fuzzers share: any bytes as a BMP, PCX, font or
// screen file, loaded onto the main screen and into a bank; whatever loads
// is then used (drawn with, saved, its palette taken, zoomed) so that a
// header promising more than the file or bank holds shows as an overrun.
// Every counted block must be released by the end of each run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/arena.h"
#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/drawing.h"
#include "runtime/graphics_text.h"
#include "runtime/image_files.h"
#include "runtime/palette_commands.h"
#include "runtime/run.h"
#include "runtime/screen_io.h"
#include "runtime/screens.h"

enum class ImageFuzzKind { bmp, pcx, font, screen };

// The file the input is written to, one per fuzzing process.
inline const std::string& image_fuzz_path() {
    static const std::string path = "/tmp/qel-fuzz-image-" + std::to_string(getpid()) + ".bin";
    return path;
}

// Use bank n when it holds a screen: save it as a BMP, take its palette,
// zoom it onto the main screen and back.
inline void use_screen_bank(int32_t n) {
    if (screen_bank_check(n) != 0) return;
    save_bmp((image_fuzz_path() + ".bmp").c_str(), n);
    get_palette(n, true, 9);
    qelg_zoom(n, 0, 0, 0, 40, 30, 0, 0, 17, 61);
    qelg_zoom(0, n, 0, 0, 7, 7, 3, 3, 29, 13);
    cur_screen = n;
    cur_winresx = load_le16(mem_bank[n - 1] + 1);
    cur_winresy = load_le16(mem_bank[n - 1] + 3);
    do_fill(1, 1, 200);
    qelg_ellipse(10, 10, 30, 20, 5);
    cur_screen = 0;
    cur_winresx = g_winresx;
    cur_winresy = g_winresy;
}

// Load the input as a file of `kind` both ways, use what loaded, end the run.
inline int fuzz_image_file(const uint8_t* data, size_t size, ImageFuzzKind kind) {
    if (size > (1u << 20)) return 0;
    const std::string& path = image_fuzz_path();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // One machine for the whole fuzzing process; every input is one run on it.
    static const bool machine = (vpc_reset(vpc_test_config()), true);
    (void)machine;
    const int32_t count = malfreecntr;
    const RunLimits limits = default_run_limits();
    if (runtime_run_start(&limits, true) != 0) std::abort();
    set_screen_mode(3);
    // No frame is composed after each load: the readers are what is fuzzed.
    autoupdate = 0;
    // Sizes a damaged header promises fail for want of memory, quickly.
    arena_set_limit(arena_used_bytes() + (size_t(24) << 20));
    const char* file = path.c_str();
    switch (kind) {
        case ImageFuzzKind::bmp:
            load_bmp(file, 0);
            load_bmp(file, 1);
            break;
        case ImageFuzzKind::pcx:
            load_pcx(file, 0);
            load_pcx(file, 1);
            break;
        case ImageFuzzKind::screen:
            load_screen(file, 0);
            load_screen(file, 1);
            break;
        case ImageFuzzKind::font:
            // Through LoadFont, and as bytes poked into a bank behind SetFont's back.
            if (bank_load(file, 2, BankFileKind::font) == 0) set_font(2);
            bank_reserve(3, int32_t(size > 0 ? size : 1));
            if (bank_reserved(3) && size) std::memcpy(mem_bank[2], data, size);
            set_font(3);
            if (bank_reserved(3) && size) std::memcpy(mem_bank[2], data, size);  // changed after SetFont
            for (int c = 0; c < 256; c += 7) qelg_print_char(0, 300 + c % 40, 190, 15, the_infont(), c);
            getlenofgstr("The quick brown fox \x80\xC8\xFF");
            break;
    }
    use_screen_bank(1);
    arena_set_limit(0);
    runtime_run_end();
    if (malfreecntr != count || bmp_malfree != 0) std::abort();
    return 0;
}
