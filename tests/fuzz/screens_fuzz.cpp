// Fuzz the screens and the compositor as programs reach them: screen banks
// whose bytes (the header too) are anything a Poke can make them, and any
// sequence of the screen, text-screen and sprite-slot commands over them,
// each frame composed and put on the virtual VGA or into VESA memory. No
// command may read or write outside a bank, a screen buffer, the display
// buffer or an image, whatever the bank headers say.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/run.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/sprite_commands.h"
#include "runtime/sprite_slots.h"
#include "runtime/text_screen.h"

namespace {

// A coordinate from a byte: around the 320 x 240 screens, off them too.
int32_t coord(uint8_t b) { return int32_t(b) * 2 - 64; }

// Bank n as the input's bytes (at most 4096 of them), as Reserve and Poke make it.
void fill_bank(int32_t n, const uint8_t* data, size_t size) {
    bank_reserve(n, int32_t(size));
    if (bank_reserved(n) && size) std::memcpy(mem_bank[n - 1], data, size);
}

}  // namespace

// The input: a mode byte, a length and the bytes of bank 1, then four bytes
// per step: what to do and three arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int32_t kModes[] = {3, 4, 5, 7, 10, 1};
    vpc_reset(vpc_test_config());
    const RunLimits limits = default_run_limits();
    runtime_run_start(&limits, true);
    size_t at = 0;
    if (size >= 3) {
        set_screen_mode(kModes[data[0] % 6]);
        const size_t length = std::min<size_t>(size - 3, (size_t(data[1]) << 8 | data[2]) % 4097);
        fill_bank(1, data + 3, length);
        at = 3 + length;
    }
    for (int steps = 0; at + 4 <= size && steps < 256; at += 4, ++steps) {
        const uint8_t op = data[at], a = data[at + 1], b = data[at + 2], c = data[at + 3];
        const int32_t bank = a % 4;
        switch (op % 24) {
            case 0: screen_select(bank); break;
            case 1: screen_to_front(bank); break;
            case 2: screen_copy(bank, coord(b), coord(c), coord(b) + c, coord(c) + b, (a >> 2) % 4, coord(c), coord(b), (a & 0x40) != 0); break;
            case 3: screen_dual_copy(bank, (a >> 2) % 4, coord(b), coord(c), coord(c), coord(b), (a >> 4) % 4, coord(b), coord(c)); break;
            case 4: screen_mirror(bank, 1 + b % 3); break;
            case 5: screen_remap_bank(bank, (a >> 2) % 4); break;
            case 6: screen_offset(coord(b) * 4, coord(c) * 4); break;
            case 7: updatescreen(); break;
            case 8: text_cls(b % 3 == 0 ? 0 : b % 3 == 1 ? 1 : 5, c, coord(a), coord(b), coord(c), coord(a)); break;
            case 9: qelg_put_pixel(coord(a), coord(b), c); break;
            case 10: reserve_as_screen(1 + bank, b % 64, c % 64); break;
            case 11: sprite_grab(1 + a % 4, coord(b), coord(c), coord(b) + c % 40, coord(c) + b % 40); break;
            case 12: {
                int32_t image = 1 + a % 5;
                if (b & 1) sprite_rotate_request(coord(c), image, &image);
                else if (b & 2) sprite_zoom_request(coord(c), coord(a), image, &image);
                if (b & 4) image += 10000;
                if (b & 8) image += 20000;
                sprite_place(c % 66, coord(a) , coord(b), image);
                break;
            }
            case 13:
                // A byte of bank 1 changed behind the commands' back, as Poke changes it.
                if (bank_reserved(1) && mem_bsize[0] > 0) mem_bank[0][(size_t(a) << 8 | b) % size_t(mem_bsize[0])] = c;
                break;
            case 14: screen_dcopy(a % 4, coord(b), coord(c), coord(c), coord(b), b % 4, coord(a), coord(c)); break;
            case 15: text_window(coord(a), coord(b), coord(c) * 3, coord(a) * 2); break;
            case 16: text_dcls(b % 2 ? 5 : 0, c, coord(a), coord(b), coord(c), coord(a)); break;
            case 17: set_screen_mode(kModes[a % 6]); break;
            case 18: screen_double_buffer(1, b % 2); break;
            case 19: screen_swap(); break;
            case 20: sprite_priority(a % 2); break;
            case 21: text_get(1 + bank, 1 + a % 82, 1 + b % 52, 1 + c % 82, 1 + a % 52); break;
            case 22: text_put(1 + bank, 1 + b % 82, 1 + c % 52); break;
            default: {
                int32_t v = 0;
                sprite_col(a % 66, &v);
                qelg_get_pixel(coord(b), coord(c));
                screen_copy_pages(a & 1);
                break;
            }
        }
    }
    runtime_run_end();
    qel_alloc_fail_after(0);
    return 0;
}
