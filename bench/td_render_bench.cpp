// Speed of the Td renderer: one TdRender of the demonstration level (the
// frame's movement step, every view drawn at 320x200 and copied to the
// screen) from three places in it: the start facing the doorway, the
// doorway looking into the court, and the hall looking at the grille.
// Frames per second are the "frames" rate; the goal is at least 1,000.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/run.h"
#include "runtime/screens.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/object_commands.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"

namespace {

// A file of the demonstration's data, whole.
std::vector<uint8_t> demo_file(const char* name) {
    std::ifstream in(std::string(QEL_TDDEMO_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A run in mode 3 with the demonstration loaded as examples/tddemo.qel
// loads it, the viewer at (x, y) turned to `angle` (language units).
bool set_up(int32_t x, int32_t y, int32_t angle) {
    runtime_run_end();
    vpc_reset(vpc_test_config());
    const RunLimits limits = default_run_limits();
    runtime_run_start(&limits, true);
    set_screen_mode(3);
    autoupdate = 0;
    const std::vector<uint8_t> tdp = demo_file("tddemo.tdp");
    LoadPalette(static_cast<int32_t>(tdp.size()), tdp.data(), our_pal);
    td_make_palette(1, 16);
    const std::string dir = QEL_TDDEMO_DIR;
    td_load_texture((dir + "/tddemo.qtt").c_str(), "");
    td_load_texture((dir + "/guard.qtt").c_str(), "GUARD");
    td_load_texture((dir + "/lamp.qtt").c_str(), "LAMP");
    LoadLevel((dir + "/tddemo.q3d").c_str());
    td_cmd_object(1, 256, 448, 0, 0, 0, "LAMP", nullptr);
    td_cmd_object(2, 640, 192, 0, 205, 0, "GUARD", nullptr);
    td_cmd_object(3, 420, 64, 0, 0, 0, "LAMP", nullptr);
    td_cmd_object(0, x, y, 0, angle, 0, "", nullptr);
    return !td_error.set && td_level_loaded;
}

void BM_TdRender320x200(benchmark::State& state) {
    static const int32_t places[3][3] = {{96, 192, 0}, {480, 192, 0}, {256, 200, 102}};
    const int32_t* p = places[state.range(0)];
    if (!set_up(p[0], p[1], p[2])) {
        state.SkipWithError("the demonstration did not load");
        return;
    }
    for (auto _ : state) {
        td_render();
        benchmark::DoNotOptimize(vdu_scr[4 + 100 * 320 + 160]);
    }
    if (td_error.set) state.SkipWithError(td_error.name);
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TdRender320x200)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
