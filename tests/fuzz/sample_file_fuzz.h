// The body both sample-file fuzzers share: any bytes, read as a sample file
// of one type from memory, must load or be refused with a message, without
// a crash, without a sound longer than the file, and without leaving sample
// memory behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/arena.h"
#include "runtime/sound/sb_digi.h"

// Read `data` as a sample file of `type` through an in-memory file.
inline int fuzz_sample_file(const uint8_t* data, size_t size, int type) {
    if (size == 0 || size > (1u << 20)) return 0;
    size_t before = arena_used_bytes();
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    sb_sample* s = sb_load_sample_stream(f, type);
    std::fclose(f);
    if (s) {
        if (s->length < 0 || static_cast<size_t>(s->length) > size) std::abort();
        if (s->left_volume != 32 || s->right_volume != 32 || s->callback) std::abort();
    } else if (sb_digi_error[0] == 0) {
        std::abort();
    }
    sb_free_sample(s);
    sb_digi_error[0] = 0;
    if (arena_used_bytes() != before) std::abort();
    return 0;
}
