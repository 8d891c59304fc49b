// Fuzz the texture file reader: any bytes, as a plain or library texture
// file, must be refused with a latched error or loaded, without reading
// outside the file's bytes; every texture made must have a slot for every
// frame and side, and the engine must be empty after shut-down.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/core/alloc.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/texture.h"

namespace {

// Every slot a reference can reach holds a picture of the texture or none,
// and every picture's pixels cover its columns and its size-shift square.
void check_textures() {
    for (int32_t i = 0; i < td_textures.used; ++i) {
        TdTexture* t = td_rec<TdTexture>(td_textures, i);
        if (t->slot_count != (int32_t{t->frames} << t->side_shift)) std::abort();
        for (int f = 0; f < 16; ++f) {
            TdTexRef ref{t, nullptr, nullptr, 0};
            td_ref_set_frame(&ref, f);
            if (*ref.frame < 0 || *ref.frame >= t->slot_count) std::abort();
        }
    }
    for (int32_t i = 0; i < td_pictures.used; ++i) {
        TdPicture* p = td_rec<TdPicture>(td_pictures, i);
        if (!p->pixels) continue;
        const size_t side = size_t{1} << p->size_shift;
        volatile uint8_t last = p->pixels[size_t(p->col_len) * size_t(p->col_count) - 1];
        volatile uint8_t corner = p->pixels[side * side + side - 1];
        (void)last;
        (void)corner;
    }
}

}  // namespace

// One input: the file's bytes in a block of exactly their length, loaded
// twice (the second time everything exists already) as the library "FUZZ".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* file = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!file) return 0;
    if (size) std::memcpy(file, data, size);
    td_max_objects = 2;
    td_max_anims = 2;
    if (td_alloc_tables() == 0) {
        td_init();
        td_load_texture_image(file, size, "fuzz.qtt", "FUZZ");
        if (td_error.set && td_error.code != -5 && td_error.code != -6 && td_error.code != -2) std::abort();
        td_clear_error();
        td_load_texture_image(file, size, "fuzz.qtt", "FUZZ");
        check_textures();
        TdTexRef ref{};
        TexAlloc(&ref, "FUZZ", 0, nullptr, 0);
        td_mark_texture_used(&ref);
        TexFree(&ref);
        td_erase_textures();
    }
    td_shutdown();
    td_clear_error();
    std::free(file);
    if (td_mem_count != 0) std::abort();
    return 0;
}
