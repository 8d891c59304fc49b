// The sound interrupt's mixing: 60 seconds of 16 samples playing at once at
// 22,050 Hz, block by block as the handler does it (the sums set to
// silence, every playing sample mixed, the sums clamped into the DMA block),
// in stereo (DSP 3.00 and up) and mono. Reports the processor time and the
// real-time factor: seconds of sound mixed per second of processor time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/arena.h"
#include "runtime/sound/sb_digi.h"

namespace {

constexpr int kRate = 22050;
constexpr int kSeconds = 60;
constexpr int kSamples = 16;
constexpr int kBlocks = kRate * kSeconds / kBlockFrames;

// Clamp a sum to a byte.
inline uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// 16 samples of 60 s each, every one a different saw tooth.
std::vector<sb_sample*> make_samples() {
    std::vector<sb_sample*> v;
    for (int k = 0; k < kSamples; ++k) {
        auto* s = static_cast<sb_sample*>(arena_alloc(sizeof(sb_sample)));
        auto* d = static_cast<int8_t*>(arena_alloc(size_t(kRate) * kSeconds));
        for (int i = 0; i < kRate * kSeconds; ++i) d[i] = static_cast<int8_t>((i * (k + 1)) & 0x7F) - 64;
        *s = sb_sample{d, kRate * kSeconds, {0, 0}, 20 + k, 40 - k, nullptr};
        v.push_back(s);
    }
    return v;
}

// Mix a minute in the handler's way; `stereo` as a 3.00 card or later.
void mix_minute(benchmark::State& state, bool stereo) {
    if (sb_digi_initialize() != 0) {
        state.SkipWithError("no mixing buffer");
        return;
    }
    std::vector<sb_sample*> samples = make_samples();
    uint8_t dma_block[48];
    for (auto _ : state) {
        for (sb_sample* s : samples) sb_mix_sample(s);
        for (int b = 0; b < kBlocks; ++b) {
            for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
            if (stereo) {
                sb_mix_stereo_samples();
                for (int i = 0; i < 24; ++i) {
                    dma_block[2 * i] = clamp_byte(sb_left_buffer[i]);
                    dma_block[2 * i + 1] = clamp_byte(sb_right_buffer[i]);
                }
            } else {
                sb_mix_mono_samples();
                for (int i = 0; i < 24; ++i) dma_block[i] = clamp_byte(sb_mixing_buffer[i]);
            }
            benchmark::DoNotOptimize(dma_block);
        }
        sb_numInMix = 0;
    }
    // Seconds of sound per second of processor time.
    state.counters["realtime_factor"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    for (sb_sample* s : samples) sb_free_sample(s);
    sb_digi_free_buffer();
}

void BM_MixSixteenSamplesStereo(benchmark::State& state) { mix_minute(state, true); }
void BM_MixSixteenSamplesMono(benchmark::State& state) { mix_minute(state, false); }

BENCHMARK(BM_MixSixteenSamplesStereo)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MixSixteenSamplesMono)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
