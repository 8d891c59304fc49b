// Speed of the textured triangles and the tile maps: 64 x 64 textured
// triangles into the 320x240 main screen (whole, half off the screen so
// every span is clipped, and masked), a 3D cube turned and drawn, and whole
// map redraws and one-step scrolls of a map of 16-pixel tiles filling the
// window. The "triangles", "objects" and "redraws" counters are per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/maps.h"
#include "runtime/objects3d.h"
#include "runtime/run.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"
#include "runtime/triangle.h"

namespace {

// A run in mode 4 (320x240) with eight 16 x 16 images and one 64 x 64 texture (image 9).
void set_up() {
    runtime_run_end();
    vpc_reset(vpc_test_config());
    const RunLimits limits = default_run_limits();
    runtime_run_start(&limits, true);
    set_screen_mode(4);
    autoupdate = 0;
    for (int n = 1; n <= 9; ++n) {
        const int side = n == 9 ? 64 : 16;
        ins_sprite(n);
        auto* image = static_cast<uint8_t*>(qmalloc(size_t(side) * side + 4));
        store_le16(image, uint16_t(side));
        store_le16(image + 2, uint16_t(side));
        for (int i = 0; i < side * side; ++i) image[4 + i] = static_cast<uint8_t>(n * 17 + i * 7);
        tmp_sprite->image = image;
        tmp_sprite->width = tmp_sprite->height = side;
    }
    built_sprite_table();
}

// A triangle of the texture over most of the screen, moved by `shift` pixels.
void triangles(benchmark::State& state, int32_t shift, int32_t mask) {
    set_up();
    ScreenBuf screen;
    triangle_target(&screen);
    const uint8_t* tex = sprite_record(9)->image + 4;
    const TriVertex v[3] = {{tex, 10 + shift, 5, 0, 0}, {tex, 300 + shift, 40, 0, 63}, {tex, 60 + shift, 230, 63, 63}};
    for (auto _ : state) draw_triangle(mask, v, screen.width, screen.pixels);
    state.counters["triangles"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TexturedTriangle(benchmark::State& state) { triangles(state, 0, -1); }
BENCHMARK(BM_TexturedTriangle);
void BM_TexturedTriangleClipped(benchmark::State& state) { triangles(state, -150, -1); }
BENCHMARK(BM_TexturedTriangleClipped);
void BM_TexturedTriangleMasked(benchmark::State& state) { triangles(state, 0, 0); }
BENCHMARK(BM_TexturedTriangleMasked);

// A cube of 12 triangles, 80 pixels across, turned a little every draw.
void BM_Object3dCube(benchmark::State& state) {
    set_up();
    const std::string path = "/tmp/qel-bench-cube-" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("PointNumber=8\nPoints:\n", f);
    for (int x : {-40, 40})
        for (int y : {-40, 40})
            for (int z : {-40, 40}) std::fprintf(f, "%d,%d,%d\n", x, y, z);
    std::fputs("TriangleNumber=12\nTriangles:\n0,1,3\n0,3,2\n4,6,7\n4,7,5\n0,4,5\n0,5,1\n2,3,7\n2,7,6\n"
               "0,2,6\n0,6,4\n1,5,7\n1,7,3\nTextures:\n",
               f);
    for (int i = 0; i < 12; ++i) std::fputs("9,0,0,0,63,63,63,0\n", f);
    std::fclose(f);
    load_3d_object(path.c_str(), "cube");
    std::remove(path.c_str());
    float a = 0;
    for (auto _ : state) {
        draw_3d_object(160, 120, 60, a, a * 0.7f, a * 0.3f, "cube", 0);
        a += 0.01f;
    }
    state.counters["objects"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Object3dCube);

// A map of 64 x 64 tiles of 16 pixels in bank 1: 21 x 16 tiles each redraw.
void map_set_up() {
    set_up();
    bank_reserve(1, 6 + 64 * 64);
    uint8_t* b = mem_bank[0];
    b[0] = kMapKind;
    store_le16(b + 1, 64);
    store_le16(b + 3, 64);
    b[5] = 16;
    for (int i = 0; i < 64 * 64; ++i) b[6 + i] = uint8_t(1 + (i * 5) % 8);
    map_bank = 0;
}

void BM_MapDraw(benchmark::State& state) {
    map_set_up();
    for (auto _ : state) draw_map();
    state.counters["redraws"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapDraw);

// A scroll of 4 pixels right and down, back to the map's corner at its edge.
void BM_MapMove(benchmark::State& state) {
    map_set_up();
    draw_map();
    for (auto _ : state) {
        if (map_posx > 40) {
            map_posx = map_posy = 0;
            draw_map();
        }
        move_map_xy(4, 4);
    }
    state.counters["moves"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapMove);

}  // namespace

BENCHMARK_MAIN();
