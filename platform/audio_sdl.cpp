// SDL's audio device behind the output sink. The device is opened paused;
// playback starts once a few blocks are waiting, so that the first frames
// do not underrun. The callback takes whole blocks from the ring and plays
// silence (counting an underrun) when none is there; the program's thread
// converts the sink's bytes to 16-bit frames and pushes whole blocks.
#include "audio_sdl.h"

#include "sdl_loader.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio_ring.h"

namespace {

constexpr int kWantRate = 48000;
constexpr size_t kBlockFrames = 256;  // frames per ring block (one 32-bit word each)
constexpr size_t kRingBlocks = 64;    // about a third of a second at 48 kHz
constexpr size_t kPrefillBlocks = 12; // playback starts with about 60 ms waiting

struct SdlDevice {
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec have{};
    std::unique_ptr<AudioRing> ring;
    // The callback's own block and how much of it has been played.
    uint32_t current[kBlockFrames] = {};
    size_t current_pos = kBlockFrames;
    std::atomic<bool> playing{false};
    std::atomic<bool> ending{false};
    std::atomic<uint64_t> underruns{0};
};

// The one device.
SdlDevice& device() {
    static SdlDevice* d = new SdlDevice();
    return *d;
}

// SDL's audio thread: fill `len` bytes of signed 16-bit stereo frames.
void SDLCALL fill_audio(void*, Uint8* stream, int len) {
    SdlDevice& d = device();
    size_t want = static_cast<size_t>(len) / 4;
    uint8_t* out = stream;
    while (want > 0) {
        if (d.current_pos == kBlockFrames) {
            if (!d.ring->pop(d.current)) {
                std::memset(out, 0, want * 4);
                if (!d.ending.load(std::memory_order_relaxed)) d.underruns.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            d.current_pos = 0;
        }
        size_t n = kBlockFrames - d.current_pos;
        if (n > want) n = want;
        std::memcpy(out, d.current + d.current_pos, n * 4);
        d.current_pos += n;
        out += n * 4;
        want -= n;
    }
}

// Open the device, paused; false (with SDL's reason on standard error when
// `loud`) when it does not open.
bool open_device(bool loud) {
    SdlDevice& d = device();
    if (d.id) return true;
    if (!sdl_load()) {
        if (loud) std::fprintf(stderr, "QELrt: no audio: %s\n", sdl_load_error());
        return false;
    }
    // Ctrl+C stays the program's Ctrl+Break: SDL must not take the signal.
    sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (loud) std::fprintf(stderr, "QELrt: no audio: %s\n", sdl().SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kWantRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = fill_audio;
    d.ring = std::make_unique<AudioRing>(kRingBlocks, kBlockFrames);
    d.current_pos = kBlockFrames;
    d.playing = false;
    d.ending = false;
    d.underruns = 0;
    d.id = sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &d.have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!d.id) {
        if (loud) std::fprintf(stderr, "QELrt: no audio device: %s\n", sdl().SDL_GetError());
        sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Close the device and SDL's audio.
void close_device() {
    SdlDevice& d = device();
    if (!d.id) return;
    sdl().SDL_CloseAudioDevice(d.id);
    d.id = 0;
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

class SdlBackend : public AudioBackend {
public:
    ~SdlBackend() override { finish(); }

    int fixed_rate() const override { return device().have.freq; }
    int fixed_channels() const override { return 2; }

    void start(int, int) override {}

    // Unsigned 8-bit stereo frames as signed 16-bit words, pushed a block at a time.
    void write(const uint8_t* frames, size_t count) override {
        SdlDevice& d = device();
        if (!d.id || finished_) return;
        for (size_t i = 0; i < count; ++i) {
            uint16_t left = static_cast<uint16_t>((frames[2 * i] - 128) * 256);
            uint16_t right = static_cast<uint16_t>((frames[2 * i + 1] - 128) * 256);
            block_[fill_++] = uint32_t(left) | (uint32_t(right) << 16);
            if (fill_ == kBlockFrames) push_block();
        }
    }

    // The last partial block, silence-padded; what waits plays out; the device closes.
    void finish() override {
        if (finished_) return;
        finished_ = true;
        SdlDevice& d = device();
        if (!d.id) return;
        if (fill_ > 0) {
            while (fill_ < kBlockFrames) block_[fill_++] = 0;
            push_block();
        }
        // Let what is waiting play out (at most a second), then close.
        d.ending = true;
        if (!d.playing && d.ring->queued() > 0) start_playing();
        for (int i = 0; i < 200 && d.playing && d.ring->queued() > 0; ++i) sdl().SDL_Delay(5);
        if (d.playing) sdl().SDL_Delay(static_cast<Uint32>(2 * 1000 * d.have.samples / (d.have.freq ? d.have.freq : kWantRate)));
        close_device();
    }

    uint64_t underruns() const override { return device().underruns.load(std::memory_order_relaxed); }
    uint64_t dropped() const override { return device().ring ? device().ring->dropped() : 0; }

private:
    // Hand a whole block to the callback's ring; start playback once enough wait.
    void push_block() {
        SdlDevice& d = device();
        d.ring->push(block_);
        fill_ = 0;
        if (!d.playing && d.ring->queued() >= kPrefillBlocks) start_playing();
    }

    // Unpause the device: the callback starts draining.
    void start_playing() {
        SdlDevice& d = device();
        d.playing = true;
        sdl().SDL_PauseAudioDevice(d.id, 0);
    }

    uint32_t block_[kBlockFrames] = {};
    size_t fill_ = 0;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> audio_sdl_backend(bool loud) {
    if (!open_device(loud)) return nullptr;
    return std::make_unique<SdlBackend>();
}
