// Fuzz the sprite-file reader: any bytes as a sprite file, appended to a
// store that already holds an image. Whatever the counts and sizes say, the
// load ends with a clear status, every image's header agrees with its
// record, the images read are pasted, trimmed and saved, and the saved
// file loads back to the same store.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/run.h"
#include "runtime/screens.h"
#include "runtime/sprite_commands.h"
#include "runtime/sprite_store.h"

namespace {

// Stop the run: the fuzzer reports the input.
void fail(const char* what) {
    std::fprintf(stderr, "sprite file fuzz: %s\n", what);
    std::abort();
}

// Every record agrees with its number, the index and its image's header.
void check_store() {
    int32_t n = top_sprite_no;
    for (const SpriteRecord* r = top_sprite; r; r = r->next, --n) {
        if (r->number != n || sprite_table[n - 1] != r) fail("record out of place");
        if (r->image && (load_le16(r->image) != r->width || load_le16(r->image + 2) != r->height))
            fail("image header differs from its record");
        if (!r->image && (r->width || r->height)) fail("empty image with a size");
    }
    if (n != 0) fail("count differs from the list");
}

// A scratch file in a directory of this process's own (a small directory
// keeps the DOS path layer's case-insensitive lookup quick).
std::string scratch(const char* name) {
    static const std::string dir = [] {
        char templ[] = "/tmp/qel_sprite_fuzz_XXXXXX";
        const char* made = mkdtemp(templ);
        if (!made) return std::string("/tmp");
        static std::string made_dir = made;
        std::atexit([] { rmdir(made_dir.c_str()); });
        return made_dir;
    }();
    return dir + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One run in mode 3 serves every input; each starts from an empty store.
    static const bool started = [] {
        vpc_reset(vpc_test_config());
        const RunLimits limits = default_run_limits();
        runtime_run_start(&limits, true);
        set_screen_mode(3);
        autoupdate = 0;
        return true;
    }();
    (void)started;
    free_sprites();
    const std::string in = scratch("in.qsp"), out = scratch("out.qsp");
    FILE* f = std::fopen(in.c_str(), "wb");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    sprite_grab(1, 0, 0, 3, 3);
    const int status = sprites_load(in.c_str(), 1);
    if (status != kOk && status != kBadSpriteFile && status != kNotSpriteFile && status != kOutOfMemory)
        fail("unexpected status");
    check_store();
    for (int32_t n = 1; n <= top_sprite_no && n <= 64; ++n) {
        sprites_paste(n * 7 - 40, n * 5 - 30, n, n & 1);
        sprites_trim(n);
        sprites_edge(n);
    }
    if (status == kOk && sprites_save(out.c_str()) == kOk) {
        const int32_t count = top_sprite_no;
        if (sprites_load(out.c_str(), 0) != kOk || top_sprite_no != count) fail("a saved store does not load back");
        check_store();
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
