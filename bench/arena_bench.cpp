// Speed of the counted allocator's small blocks over the arena, as string
// work uses them: a text made and released at once, a batch of texts of
// mixed sizes released in another order, and a text grown two bytes at a
// time within its size class and moved when it leaves it. Blocks made per
// second are the "blocks" rate, resizes per second the "resizes" rate.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "platform/arena.h"
#include "runtime/core/alloc.h"

namespace {

constexpr int kBatch = 64;

// A text block made and released at once, 1,000 times per iteration.
void BM_TextAllocFree(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    for (auto _ : state)
        for (int k = 0; k < 1000; ++k) {
            void* p = qel_alloc_text(&malfreecntr, n);
            benchmark::DoNotOptimize(p);
            qel_free(&malfreecntr, p);
        }
    state.counters["blocks"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}

// 64 texts of 3 to 200 bytes made, then released odd ones first.
void BM_MixedBatch(benchmark::State& state) {
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k) blocks[k] = qel_alloc_text(&malfreecntr, size_t(3 + (k * 37) % 198));
        for (int k = 1; k < kBatch; k += 2) qel_free(&malfreecntr, blocks[k]);
        for (int k = 0; k < kBatch; k += 2) qel_free(&malfreecntr, blocks[k]);
    }
    state.counters["blocks"] = benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

// A text grown from 2 to 100 bytes two at a time, each step asked first
// whether it stays in place, as appending to a string variable does.
void BM_GrowByTwo(benchmark::State& state) {
    for (auto _ : state) {
        void* p = qel_alloc_text(&malfreecntr, 2);
        for (size_t n = 4; n <= 100; n += 2) {
            benchmark::DoNotOptimize(arena_resizes_in_place(p, n));
            p = qel_realloc(p, n);
        }
        qel_free(&malfreecntr, p);
    }
    state.counters["resizes"] = benchmark::Counter(double(state.iterations()) * 49, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TextAllocFree)->Arg(8)->Arg(300);
BENCHMARK(BM_MixedBatch);
BENCHMARK(BM_GrowByTwo);

}  // namespace

BENCHMARK_MAIN();
