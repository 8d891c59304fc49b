// Fuzz the 3D-object file reader and the drawing of what it reads: any
// bytes as an object file (counts of any size, corners naming points that
// are not there, texture numbers and coordinates of any value, long lines),
// then the object drawn turned and at several depths (at and beyond the
// eye too) onto the main screen, onto a screen bank smaller than the window
// and into a picture of its own size, and its points moved. Nothing may be
// read or written outside the object's arrays, the textures or the screens.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/arena.h"
#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/core/alloc.h"
#include "runtime/objects3d.h"
#include "runtime/run.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

namespace {

// Append an image of w x h pixels whose bytes count up.
void add_image(int32_t w, int32_t h) {
    if (ins_sprite(top_sprite_no + 1)) return;
    auto* image = static_cast<uint8_t*>(qmalloc(size_t(w) * size_t(h) + 4));
    if (image) {
        image[0] = uint8_t(w);
        image[1] = uint8_t(w >> 8);
        image[2] = uint8_t(h);
        image[3] = uint8_t(h >> 8);
        for (int32_t i = 0; i < w * h; ++i) image[4 + i] = uint8_t(i);
        tmp_sprite->width = w;
        tmp_sprite->height = h;
        tmp_sprite->image = image;
    }
    built_sprite_table();
}

// The file the input is written to, one per process, removed at its exit.
char object_path[] = "/tmp/qel-fuzz-object-XXXXXX";

// Remove the input file.
void remove_object_file() { unlink(object_path); }

const char* object_file() {
    static const bool made = [] {
        const int fd = mkstemp(object_path);
        if (fd < 0) return false;
        close(fd);
        std::atexit(remove_object_file);
        return true;
    }();
    return made ? object_path : nullptr;
}

// Draw the object onto the drawing screen and into a picture, freed at once.
void draw_all(float a) {
    for (int32_t zoom : {0, 120, 256, 400, -3000}) draw_3d_object(160, 100, zoom, a, a * 2, a * 3, "fuzz", 0);
    if (draw_3d_object(0, 0, 0, a, -a, a / 2, "fuzz", kObjectPicture) == 0 && object_picture) {
        qel_free(&td_mem_count, object_picture);
        object_picture = nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    arena_set_limit(size_t(64) << 20);
    if (!object_file()) return 0;
    FILE* f = std::fopen(object_file(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    vpc_reset(vpc_test_config());
    const RunLimits limits = default_run_limits();
    runtime_run_start(&limits, true);
    set_screen_mode(4);
    add_image(64, 64);
    add_image(32, 32);
    add_image(64, 64);
    add_image(64, 1);
    load_3d_object(object_file(), "fuzz");
    maskcol = 3;
    draw_all(0.0f);
    draw_all(0.7f);
    for (int32_t i = -1; i < 4; ++i) set_3d_object_point("fuzz", i, 1000 * i, -2000000000, 2000000000);
    draw_all(2.5f);
    reserve_as_screen(2, 24, 16);
    screen_select(2);
    draw_all(1.1f);
    screen_select(0);
    erase_3d_object("fuzz");
    runtime_run_end();
    if (malfreecntr != 0 || td_mem_count != 0) std::abort();
    return 0;
}
