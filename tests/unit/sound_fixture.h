// Fixtures for the sound library's tests: a virtual PC with a chosen card
// and its output captured, samples made from bytes, BLASTER set for one
// test, and virtual time passed with the machine polled as a running
// program polls it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/sound/sb_digi.h"

namespace soundtest {

// A backend that keeps every frame it is given.
struct CaptureBackend : AudioBackend {
    std::vector<uint8_t>* frames;
    int rate = 0, channels = 0;
    explicit CaptureBackend(std::vector<uint8_t>* out) : frames(out) {}
    void start(int r, int c) override {
        rate = r;
        channels = c;
    }
    void write(const uint8_t* f, size_t count) override {
        frames->insert(frames->end(), f, f + count * static_cast<size_t>(channels));
    }
    void finish() override {}
};

// BLASTER as given for the life of the object (unset for nullptr), then as before.
struct BlasterEnv {
    std::string old;
    bool had;
    explicit BlasterEnv(const char* value) {
        const char* v = std::getenv("BLASTER");
        had = v != nullptr;
        if (had) old = v;
        if (value) setenv("BLASTER", value, 1);
        else unsetenv("BLASTER");
    }
    ~BlasterEnv() {
        if (had) setenv("BLASTER", old.c_str(), 1);
        else unsetenv("BLASTER");
    }
};

// Let virtual time pass as a running program does, polling every 10 us.
inline void advance_us(uint64_t us) {
    uint64_t end = vclock_ns() + us * kNsPerUs;
    while (vclock_ns() < end) {
        uint64_t step = vclock_ns() + 10 * kNsPerUs;
        vclock_wait_until(step < end ? step : end);
        vpc_poll();
    }
}

// A sample of the given file bytes (unsigned, 128 silence), as the loader makes it.
inline sb_sample* make_sample(const std::vector<uint8_t>& file_bytes) {
    auto* s = static_cast<sb_sample*>(arena_alloc(sizeof(sb_sample)));
    auto* d = static_cast<int8_t*>(arena_alloc(file_bytes.empty() ? 1 : file_bytes.size()));
    for (size_t i = 0; i < file_bytes.size(); ++i) d[i] = static_cast<int8_t>(file_bytes[i] - 128);
    *s = sb_sample{d, static_cast<int32_t>(file_bytes.size()), {0, 0}, 32, 32, nullptr};
    return s;
}

// The virtual PC with a card ("4.05", "none", ...) and its output captured in `out`.
struct MachineFixture : testing::Test {
    std::vector<uint8_t> out;
    CaptureBackend* capture = nullptr;

    void build(const char* card) {
        out.clear();
        VpcConfig c = vpc_test_config();
        ASSERT_TRUE(parse_soundcard(card, &c.soundcard));
        vpc_reset(c);
        auto b = std::make_unique<CaptureBackend>(&out);
        capture = b.get();
        audio_set_backend(std::move(b));
    }
    void TearDown() override { audio_set_backend(nullptr); }
};

}  // namespace soundtest
