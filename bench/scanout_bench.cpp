// Speed of the display path: the scan-out of a 320x240 Mode-X frame to RGB
// (alone and with the capture hash), and putting a whole planar frame into
// video memory through the bulk row path against one map-mask port write
// and one byte write per byte. Frames per second are the "frames" rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/lowmem.h"
#include "platform/port_bus.h"
#include "platform/scanout.h"
#include "platform/vpc.h"
#include "runtime/modex/modex.h"

namespace {

// A 320x240 planar bitmap of a busy picture.
std::vector<unsigned char> frame_bitmap() {
    std::vector<unsigned char> b(4 + 320 * 240);
    b[0] = 80;
    b[2] = 240;
    for (size_t i = 4; i < b.size(); ++i) b[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    return b;
}

// The machine in mode 320x240 with the picture on page 0.
void set_up_screen() {
    vpc_reset(vpc_test_config());
    x_set_mode(2);
    std::vector<unsigned char> b = frame_bitmap();
    x_put_PBM(0, 0, 0, b.data());
}

void BM_ScanOut320x240(benchmark::State& state) {
    set_up_screen();
    Frame f;
    for (auto _ : state) {
        scanout_frame(&f, 0);
        benchmark::DoNotOptimize(f.rgb.data());
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanOut320x240);

void BM_ScanOutAndHash320x240(benchmark::State& state) {
    set_up_screen();
    Frame f;
    for (auto _ : state) {
        scanout_frame(&f, 0);
        benchmark::DoNotOptimize(frame_hash(f));
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanOutAndHash320x240);

// The compositor's put: four map masks, then whole rows in bulk.
void BM_PutFrameBulkRows(benchmark::State& state) {
    set_up_screen();
    std::vector<unsigned char> b = frame_bitmap();
    for (auto _ : state) x_put_PBM(0, 0, HiddenPageOffs, b.data());
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PutFrameBulkRows);

// The same frame with a port write of the map mask and a byte write for every byte.
void BM_PutFramePerBytePortWrites(benchmark::State& state) {
    set_up_screen();
    std::vector<unsigned char> b = frame_bitmap();
    for (auto _ : state) {
        const unsigned char* src = b.data() + 4;
        for (int plane = 0; plane < 4; ++plane)
            for (int i = 0; i < 80 * 240; ++i) {
                outportw(0x3C4, static_cast<uint16_t>(0x02 | ((1 << plane) << 8)));
                far_pokeb(kLowMemSelector, 0xA0000 + static_cast<uint32_t>(HiddenPageOffs + i), *src++);
            }
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PutFramePerBytePortWrites);

}  // namespace

BENCHMARK_MAIN();
