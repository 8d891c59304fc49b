// Fuzz the Q3D level reader and the world that moves in what it builds: any
// bytes, as a level file, must be refused with a latched error or built
// into a level, without reading outside the file's bytes; in a level that
// loads, objects placed at its points and driven by the file's last bytes
// move for a few frames; and no engine block is left behind at shut-down.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/core/alloc.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/motion.h"
#include "runtime/td/objects.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"

namespace {

// Two pictures that levels may name, so surfaces get textures.
void add_pictures() {
    static uint8_t pixels[64 * 64];
    makePic("STONE", 64, 64, 0, 0, pixels);
    makePic("BRICK", 32, 64, 0, 0, pixels);
}

// A signed byte of the input, counted from its end (0 past the start).
int32_t tail(const uint8_t* data, size_t size, size_t k) {
    return k < size ? static_cast<int8_t>(data[size - 1 - k]) : 0;
}

// Place objects at the level's points, ask them (and the player) for moves
// and turns taken from the input's last bytes, and run a few frames.
void walk(const uint8_t* data, size_t size) {
    for (int32_t n = 1; n <= 3 && n <= td_max_objects; ++n) {
        if (td_level_points == 0) break;
        const TdPoint* p = td_rec<TdPoint>(td_points, (n * 7) % td_level_points);
        td_object(n, td_whole(p->x) + tail(data, size, n), td_whole(p->y) + tail(data, size, n + 3), tail(data, size, n + 6),
                  tail(data, size, n + 9), 0, "STONE", 0, nullptr);
        td_clear_error();
    }
    for (int frame = 0; frame < 4; ++frame) {
        for (int32_t n = 0; n <= 3; ++n) {
            TdObject* o = td_get_object(n);
            if (!o) continue;
            o->req_forward = tail(data, size, 12 + n) * 65536;
            o->req_side = tail(data, size, 16 + n) * 65536;
            o->req_vertical = tail(data, size, 20 + n) * 65536;
            o->req_turn = tail(data, size, 24 + n) * 65536 * 8;
            o->pending |= kTdWantsForward | kTdWantsSide | kTdWantsVertical | kTdWantsTurn;
            o->flags ^= static_cast<uint32_t>(tail(data, size, 28 + n)) & 0x7B;
        }
        td_clear_error();
        td_render();
    }
}

}  // namespace

// One input: the file's bytes in a block of exactly their length, loaded
// into a fresh engine (with a one-level shade table so the load builds
// none of its own), then the engine is shut down and must be empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* file = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!file) return 0;
    if (size) std::memcpy(file, data, size);
    td_max_objects = 8;
    td_max_anims = 2;
    if (td_alloc_tables() == 0) {
        td_init();
        Config(320, 200);
        MakePal(1, 1, 0, 255);
        add_pictures();
        td_load_level_image(file, size, "fuzz.q3d");
        if (td_error.set && (td_error.code > -1 || td_error.code < -8)) std::abort();
        if (td_level_loaded && (td_views.used != 1 || td_objects.used != 1 || !td_current_view)) std::abort();
        if (td_level_loaded) walk(file, size);
        // A second load over the first must replace it cleanly.
        td_clear_error();
        td_load_level_image(file, size, "fuzz.q3d");
    }
    td_shutdown();
    td_clear_error();
    std::free(file);
    if (td_mem_count != 0) std::abort();
    return 0;
}
