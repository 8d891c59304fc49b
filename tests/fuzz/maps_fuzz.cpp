// Fuzz the tile maps as programs reach them: a map bank of any bytes (a
// header promising more tiles than the bank holds, a tile size of 0, tile
// bytes naming no image), images of any size in the sprite store, and any
// sequence of redraws, scrolls, map positions, graphics windows, drawing
// screens and pokes into the map bank. Nothing may be read or written
// outside the bank, the images or the screens.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/arena.h"
#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/maps.h"
#include "runtime/run.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

namespace {

// A signed step from a byte: -64 to 63.
int32_t step(uint8_t b) { return (int32_t(b) - 128) >> 1; }

// Bank n as the input's bytes, as Reserve and Poke make it.
void fill_bank(int32_t n, const uint8_t* data, size_t size) {
    bank_erase(n);
    bank_reserve(n, int32_t(size));
    if (bank_reserved(n) && size) std::memcpy(mem_bank[n - 1], data, size);
}

// Append an image of w x h pixels of one colour (w or h 0: an empty image).
void add_image(int32_t w, int32_t h, uint8_t colour) {
    if (ins_sprite(top_sprite_no + 1)) return;
    if (w > 0 && h > 0) {
        auto* image = static_cast<uint8_t*>(qmalloc(size_t(w) * size_t(h) + 4));
        if (image) {
            image[0] = uint8_t(w);
            image[1] = uint8_t(w >> 8);
            image[2] = uint8_t(h);
            image[3] = uint8_t(h >> 8);
            std::memset(image + 4, colour, size_t(w) * size_t(h));
            tmp_sprite->width = w;
            tmp_sprite->height = h;
            tmp_sprite->image = image;
        }
    }
    built_sprite_table();
}

}  // namespace

// The input: a mode byte, a 16-bit length and the bytes of bank 1 (the map),
// then four bytes per step: what to do and three arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int32_t kModes[] = {3, 4, 5, 10};
    arena_set_limit(size_t(64) << 20);
    vpc_reset(vpc_test_config());
    const RunLimits limits = default_run_limits();
    runtime_run_start(&limits, true);
    size_t at = 0;
    if (size >= 3) {
        set_screen_mode(kModes[data[0] % 4]);
        const size_t length = std::min<size_t>(size - 3, (size_t(data[1]) << 8 | data[2]) % 8193);
        fill_bank(1, data + 3, length);
        map_bank = 0;
        at = 3 + length;
    }
    for (int steps = 0; at + 4 <= size && steps < 256; at += 4, ++steps) {
        const uint8_t op = data[at], a = data[at + 1], b = data[at + 2], c = data[at + 3];
        switch (op % 10) {
            case 0: draw_map(); break;
            case 1: move_map_xy(step(a), step(b)); break;
            case 2:
                map_posx = step(a) * (c & 1 ? 1000 : 1);
                map_posy = step(b) * (c & 2 ? 1000 : 1);
                break;
            case 3: add_image(a % 48, b % 48, c); break;
            case 4: {
                // A graphics window inside the mode, as the window command keeps it.
                const int32_t x1 = std::min<int32_t>(a * 2, g_winresx), y1 = std::min<int32_t>(b, g_winresy);
                g_winx = x1;
                g_winy = y1;
                g_winx2 = std::clamp<int32_t>(x1 + c * 2, x1, g_winresx);
                g_winy2 = std::clamp<int32_t>(y1 + c, y1, g_winresy);
                break;
            }
            case 5:
                // A byte of the map bank changed behind the commands' back, as Poke changes it.
                if (bank_reserved(1) && mem_bsize[0] > 0) mem_bank[0][(size_t(a) << 8 | b) % size_t(mem_bsize[0])] = c;
                break;
            case 6: screen_select(a % 3); break;
            case 7: reserve_as_screen(2, a % 80, b % 80); break;
            case 8: map_bank = int16_t(int(a % 4) - 1); break;
            case 9: bank_erase(1 + a % 2); break;
        }
    }
    runtime_run_end();
    if (malfreecntr != 0) std::abort();
    return 0;
}
