// Speed of the compositor: one `updatescreen` of a 320x240 Mode-X frame in
// the headless backend, with no active sprites and with 64 sprites of 16x16
// pixels spread over the screen (plain, and with every other one mirrored).
// Frames per second are the "frames" rate; the goal is 2,000 with 64 sprites.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/run.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

namespace {

// A run in mode 4 (320x240) with a busy main screen and 64 images of 16x16
// (a ring of mask colour around each, so the mask test is exercised).
void set_up(int sprites, bool mirrored) {
    runtime_run_end();
    vpc_reset(vpc_test_config());
    const RunLimits limits = default_run_limits();
    runtime_run_start(&limits, true);
    set_screen_mode(4);
    autoupdate = 0;
    for (size_t i = 0; i < 320 * 240; ++i) vdu_scr[4 + i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    for (int n = 1; n <= 64; ++n) {
        ins_sprite(n);
        auto* image = static_cast<uint8_t*>(qmalloc(16 * 16 + 4));
        store_le16(image, 16);
        store_le16(image + 2, 16);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                image[4 + i * 16 + j] = (i == 0 || j == 0 || i == 15 || j == 15) ? 0 : static_cast<uint8_t>(n + i + j);
        tmp_sprite->image = image;
        tmp_sprite->width = tmp_sprite->height = 16;
    }
    built_sprite_table();
    for (int s = 0; s < sprites; ++s) {
        sprite_xpos[s] = (s % 8) * 40 + 3;
        sprite_ypos[s] = (s / 8) * 30 + 5;
        sprite_imageno[s] = s + 1 + (mirrored && (s & 1) ? 30000 : 0);
        sprite_on[s] = 1;
    }
}

void BM_UpdateScreen320x240(benchmark::State& state) {
    set_up(int(state.range(0)), false);
    for (auto _ : state) updatescreen();
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateScreen320x240)->Arg(0)->Arg(64);

void BM_UpdateScreen320x240Mirrored(benchmark::State& state) {
    set_up(64, true);
    for (auto _ : state) updatescreen();
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateScreen320x240Mirrored);

}  // namespace

BENCHMARK_MAIN();
