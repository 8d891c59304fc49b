// What the virtual PC sounds like: the blocks the sound card plays and the
// PC speaker's tone (timer channel 2 gated by port 61h, a square wave at
// the programmed frequency), mixed into one stream of unsigned 8-bit frames
// on one timeline and handed to the backend that QEL_AUDIO chooses: a WAV
// file, SDL's audio device, or nothing. A WAV capture runs at the card's own
// rate; SDL's device gets the stream resampled to its rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "config.h"

// The speaker's square wave swings this far either side of silence (128).
constexpr int kSpeakerLevel = 32;
// The rate of a capture in which only the speaker is heard.
constexpr int kSpeakerOnlyRate = 22050;

// Where the mixed frames go. The sink starts a backend once, with the rate
// and channel count of the stream, then writes interleaved unsigned 8-bit
// frames, then finishes it at the end of the program.
struct AudioBackend {
    virtual ~AudioBackend() = default;
    // The rate and channels the backend must be given (0: the source's own).
    virtual int fixed_rate() const { return 0; }
    virtual int fixed_channels() const { return 0; }
    // Called once before the first frames.
    virtual void start(int rate, int channels) = 0;
    // `count` frames of `channels` interleaved bytes.
    virtual void write(const uint8_t* frames, size_t count) = 0;
    // The end of the program: everything written out, the device closed.
    virtual void finish() = 0;
    // Blocks of output the device found missing, and dropped for lack of room.
    virtual uint64_t underruns() const { return 0; }
    virtual uint64_t dropped() const { return 0; }
};

// A block the sound card has just played: `frames` frames of `channels`
// (1 or 2) interleaved unsigned bytes that began at `start_ns` and lasted
// `frame_ns` each.
void audio_card_block(uint64_t start_ns, uint32_t frame_ns, int channels, const uint8_t* data, size_t frames);
// Bring the stream up to `now_ns` with the speaker over silence while the
// card is not playing (the wall clock's periodic flush, and the end).
void audio_flush(uint64_t now_ns);

// What the output has done: its rate and channels (0 before it started),
// the frames written, and the backend's underruns and dropped blocks.
struct AudioStats {
    int rate;
    int channels;
    uint64_t frames;
    uint64_t underruns;
    uint64_t dropped;
};
AudioStats audio_stats();

// Choose the backend from the configuration (a fresh timeline), and finish
// it at the end of the program (the WAV header is written then, and after
// every few kilobytes, so a file cut short still reads right).
void audio_reset(const VpcConfig& config);
void audio_shutdown();
// Tests: use this backend from now on (a fresh timeline).
void audio_set_backend(std::unique_ptr<AudioBackend> backend);
