// The MOD player's rendering: 60 seconds of the generated 8-channel song
// (song8.mod, which jumps back to its start and so never ends) at 45,000 Hz,
// block by block as the sound interrupt does it (the sums set to silence,
// the player's block, the sums clamped into the DMA block), in stereo and in
// mono. Reports the processor time of the minute and the real-time factor:
// seconds of music rendered per second of processor time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_driver.h"
#include "runtime/sound/sb_mod.h"

namespace {

constexpr int kRate = 45000;
constexpr int kSeconds = 60;
constexpr int kBlocks = kRate * kSeconds / kBlockFrames;

// Clamp a sum to a byte.
inline uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The bytes of the generated module.
std::vector<uint8_t> module_bytes() {
    std::vector<uint8_t> out;
    FILE* f = std::fopen((std::string(QEL_MOD_DIR) + "/song8.mod").c_str(), "rb");
    if (!f) return out;
    for (int ch; (ch = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(ch));
    std::fclose(f);
    return out;
}

// Render a minute in the handler's way; `stereo` as a 3.00 card or later.
void render_minute(benchmark::State& state, bool stereo) {
    std::vector<uint8_t> bytes = module_bytes();
    if (bytes.empty() || sb_digi_initialize() != 0) {
        state.SkipWithError("no module or no mixing buffer");
        return;
    }
    sb_mod_file* m = sb_load_mod_mem(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (!m || m->channels != 8) {
        state.SkipWithError("the module does not load as 8 channels");
        return;
    }
    sb_sample_frequency = kRate;
    sb_mod_initialize_player();
    uint8_t dma_block[48];
    for (auto _ : state) {
        sb_mod_play(m);
        for (int b = 0; b < kBlocks; ++b) {
            for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
            if (stereo) {
                if (sb_mod_active) sb_mod_parse_file();
                for (int i = 0; i < 24; ++i) {
                    dma_block[2 * i] = clamp_byte(sb_left_buffer[i]);
                    dma_block[2 * i + 1] = clamp_byte(sb_right_buffer[i]);
                }
            } else {
                if (sb_mod_active) sb_mod_parse_file_mono();
                for (int i = 0; i < 24; ++i) dma_block[i] = clamp_byte(sb_mixing_buffer[i]);
            }
            benchmark::DoNotOptimize(dma_block);
        }
        if (!sb_mod_active) state.SkipWithError("the song stopped before the minute was over");
    }
    // Seconds of music per second of processor time.
    state.counters["realtime_factor"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    sb_mod_pause();
    currentMod = nullptr;
    sb_free_mod_file(m);
    sb_digi_free_buffer();
}

void BM_ModEightChannelsStereo(benchmark::State& state) { render_minute(state, true); }
void BM_ModEightChannelsMono(benchmark::State& state) { render_minute(state, false); }

BENCHMARK(BM_ModEightChannelsStereo)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ModEightChannelsMono)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
