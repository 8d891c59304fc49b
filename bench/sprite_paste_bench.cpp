// Speed of the paste commands: 1,000 pastes of 16x16 and of 64x64 images
// into a 320x240 screen, spread over it (some partly off its edges), as
// PasteIcon (plain and mirrored left-right) and PasteSprite (the mask
// colour transparent) draw them. Sprites per second are the "sprites" rate.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/run.h"
#include "runtime/screens.h"
#include "runtime/sprite_commands.h"
#include "runtime/sprite_store.h"

namespace {

constexpr int kPastes = 1000;

// A run in mode 4 (320x240), automatic update off, with image 1 of
// size x size pixels: a ring of mask colour around an opaque inside.
void set_up(int32_t size) {
    runtime_run_end();
    vpc_reset(vpc_test_config());
    const RunLimits limits = default_run_limits();
    runtime_run_start(&limits, true);
    set_screen_mode(4);
    autoupdate = 0;
    ins_sprite(1);
    auto* image = static_cast<uint8_t*>(qmalloc(size_t(size) * size_t(size) + 4));
    store_le16(image, size);
    store_le16(image + 2, size);
    for (int32_t i = 0; i < size; ++i)
        for (int32_t j = 0; j < size; ++j)
            image[4 + i * size + j] = (i == 0 || j == 0 || i == size - 1 || j == size - 1) ? 0 : uint8_t(i * 7 + j);
    tmp_sprite->image = image;
    tmp_sprite->width = tmp_sprite->height = size;
    built_sprite_table();
}

// 1,000 pastes of image `number` (masked or not) per iteration.
void run_pastes(benchmark::State& state, int32_t number, bool masked) {
    set_up(int32_t(state.range(0)));
    for (auto _ : state)
        for (int k = 0; k < kPastes; ++k)
            sprites_paste((k * 37) % 340 - 10, (k * 53) % 260 - 10, number, masked);
    benchmark::DoNotOptimize(vdu_scr[4]);
    state.counters["sprites"] = benchmark::Counter(double(state.iterations()) * kPastes, benchmark::Counter::kIsRate);
    runtime_run_end();
}

void BM_PasteIcon(benchmark::State& state) { run_pastes(state, 1, false); }
void BM_PasteIconMirrored(benchmark::State& state) { run_pastes(state, 10001, false); }
void BM_PasteSprite(benchmark::State& state) { run_pastes(state, 1, true); }
BENCHMARK(BM_PasteIcon)->Arg(16)->Arg(64);
BENCHMARK(BM_PasteIconMirrored)->Arg(16)->Arg(64);
BENCHMARK(BM_PasteSprite)->Arg(16)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
