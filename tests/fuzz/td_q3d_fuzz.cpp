// Fuzz the Q3D level reader: any bytes, as a level file, must be refused
// with a latched error or built into a level, without reading outside the
// file's bytes and without leaving an engine block behind at shut-down.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/core/alloc.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"

namespace {

// Two pictures that levels may name, so surfaces get textures.
void add_pictures() {
    static uint8_t pixels[64 * 64];
    makePic("STONE", 64, 64, 0, 0, pixels);
    makePic("BRICK", 32, 64, 0, 0, pixels);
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
