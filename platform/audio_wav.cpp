// The WAV capture: a RIFF file with a 16-byte format chunk (PCM, 8 bits)
// and one data chunk. Frames are gathered into chunks of a few kilobytes;
// after each chunk is written the two size fields are brought up to date.
#include "audio_wav.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t kChunkBytes = 4096;

// Store a little-endian 16- or 32-bit value.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

class WavBackend : public AudioBackend {
public:
    explicit WavBackend(std::string path) : path_(std::move(path)) {}
    ~WavBackend() override { finish(); }

    void start(int rate, int channels) override {
        if (file_ || finished_) return;
        rate_ = rate;
        channels_ = channels;
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) {
            std::fprintf(stderr, "QELrt: cannot write the audio capture %s\n", path_.c_str());
            return;
        }
        write_header();
    }

    void write(const uint8_t* frames, size_t count) override {
        if (!file_) return;
        pending_.insert(pending_.end(), frames, frames + count * static_cast<size_t>(channels_));
        if (pending_.size() >= kChunkBytes) write_pending();
    }

    void finish() override {
        if (finished_) return;
        if (!file_) start(kSpeakerOnlyRate, 1);
        finished_ = true;
        if (!file_) return;
        write_pending();
        // A RIFF chunk of odd length is followed by one pad byte.
        if (data_bytes_ & 1) std::fputc(0, file_);
        write_header();
        std::fclose(file_);
        file_ = nullptr;
    }

private:
    // Append the gathered frames, then bring the header's sizes up to date.
    void write_pending() {
        if (pending_.empty()) return;
        data_bytes_ += std::fwrite(pending_.data(), 1, pending_.size(), file_);
        pending_.clear();
        write_header();
        std::fseek(file_, 0, SEEK_END);
    }

    // The 44-byte header for the data written so far, at the file's start.
    void write_header() {
        uint8_t h[44];
        uint32_t data = data_bytes_ > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<uint32_t>(data_bytes_);
        uint32_t pad = data & 1;
        std::copy_n("RIFF", 4, h);
        put32(h + 4, 36 + data + (finished_ ? pad : 0));
        std::copy_n("WAVEfmt ", 8, h + 8);
        put32(h + 16, 16);
        put16(h + 20, 1);  // PCM
        put16(h + 22, static_cast<uint32_t>(channels_));
        put32(h + 24, static_cast<uint32_t>(rate_));
        put32(h + 28, static_cast<uint32_t>(rate_ * channels_));  // bytes per second
        put16(h + 32, static_cast<uint32_t>(channels_));           // bytes per frame
        put16(h + 34, 8);                                          // bits per sample
        std::copy_n("data", 4, h + 36);
        put32(h + 40, data);
        std::fseek(file_, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, file_);
        std::fflush(file_);
    }

    std::string path_;
    FILE* file_ = nullptr;
    bool finished_ = false;
    int rate_ = kSpeakerOnlyRate;
    int channels_ = 1;
    uint64_t data_bytes_ = 0;
    std::vector<uint8_t> pending_;
};

}  // namespace

std::unique_ptr<AudioBackend> audio_wav_backend(const std::string& path) {
    return std::make_unique<WavBackend>(path);
}
