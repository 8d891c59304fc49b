// The output stream of the virtual PC. Output frame k lies at a fixed time
// on the virtual clock (the stream's origin plus k frame periods); the
// card's blocks are written where they fall on that timeline, gaps before
// them are silence, and the speaker's square wave is added to every frame
// at its time. When the card plays at the stream's own rate its frames are
// copied as they are; at another rate (the card was reinstalled, or the
// device has a rate of its own) they are resampled by linear interpolation.
#include "audio_out.h"

#include <cstdio>
#include <vector>

#include "audio_sdl.h"
#include "audio_wav.h"
#include "clock.h"
#include "pit.h"

namespace {

// The wall clock's periodic flush, while the speaker or silence is heard.
constexpr uint64_t kFlushEveryNs = 10 * kNsPerMs;

struct Sink {
    std::unique_ptr<AudioBackend> backend;
    bool sdl_when_heard = false;  // open SDL's device at the first sound (wall clock only)
    std::string stats_path;
    bool started = false;
    int rate = 0, channels = 0;
    double period_ns = 0;     // duration of one output frame
    uint64_t origin_ns = 0;   // time of output frame 0
    uint64_t frames = 0;      // output frames written
    // The card's stream: where its next block continues it, and the resampler's state.
    bool card_seen = false;
    uint64_t card_next_ns = 0;
    uint64_t card_block_ns = 0;
    double src_pos = 0;       // the next output frame's place in the current block, in card frames
    int prev[2] = {128, 128}; // the card's last frame, for interpolation across blocks
    size_t speaker_cursor = 0;
    std::vector<uint8_t> out;
};

Sink& sink() {
    static Sink* s = new Sink();
    return *s;
}

// The periodic flush of a wall-clock run with a live device.
struct FlushTimer : TimedSource {
    uint64_t next = kNever;
    uint64_t next_event_ns() override { return next; }
    void run_due(uint64_t now) override {
        audio_flush(now);
        next = now + kFlushEveryNs;
    }
};

FlushTimer& flush_timer() {
    static FlushTimer* t = new FlushTimer();
    return *t;
}

// Flush periodically when the backend plays in real time (SDL's device on
// the wall clock), so the speaker and silence reach it between card blocks;
// also while the device is still to be opened at the first sound.
void start_flush_timer() {
    Sink& s = sink();
    FlushTimer& t = flush_timer();
    bool live = s.backend ? s.backend->fixed_rate() > 0 : s.sdl_when_heard;
    if (live && vclock_mode() == ClockMode::Wall) {
        t.next = vclock_ns() + kFlushEveryNs;
        vclock_add_source(&t);
    }
}

// The time of output frame k.
uint64_t time_of(uint64_t k) {
    const Sink& s = sink();
    return s.origin_ns + static_cast<uint64_t>(static_cast<double>(k) * s.period_ns);
}

// The output frame nearest to time t.
uint64_t frame_at(uint64_t t) {
    const Sink& s = sink();
    if (t <= s.origin_ns) return 0;
    return static_cast<uint64_t>(static_cast<double>(t - s.origin_ns) / s.period_ns + 0.5);
}

// The speaker's contribution at time t: +level or -level while it sounds,
// following timer channel 2's square wave from the moment it was loaded.
int speaker_at(uint64_t t) {
    const std::vector<SpeakerEvent>& log = pit_speaker_log();
    Sink& s = sink();
    if (log.empty()) return 0;
    if (s.speaker_cursor >= log.size()) s.speaker_cursor = log.size() - 1;
    while (s.speaker_cursor + 1 < log.size() && log[s.speaker_cursor + 1].time_ns <= t) ++s.speaker_cursor;
    const SpeakerEvent& e = log[s.speaker_cursor];
    if (e.time_ns > t || !e.on || e.frequency_hz == 0) return 0;
    unsigned __int128 halves = static_cast<unsigned __int128>(t - e.time_ns) * 2u * e.frequency_hz / 1000000000u;
    return (halves & 1) ? -kSpeakerLevel : kSpeakerLevel;
}

// The first time the speaker sounded, or kNever.
uint64_t first_speaker_time() {
    for (const SpeakerEvent& e : pit_speaker_log())
        if (e.on) return e.time_ns;
    return kNever;
}

// Clamp a sum to a byte.
uint8_t clamp_byte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Hand the gathered frames to the backend.
void drain_out() {
    Sink& s = sink();
    if (s.out.empty()) return;
    if (s.backend) s.backend->write(s.out.data(), s.out.size() / static_cast<size_t>(s.channels));
    s.out.clear();
}

// Append one output frame from a card frame of `in_channels` values (the
// speaker added at the frame's time).
void emit(const int* v, int in_channels) {
    Sink& s = sink();
    int spk = speaker_at(time_of(s.frames));
    if (s.channels == 1) {
        int m = in_channels == 2 ? (v[0] + v[1]) / 2 : v[0];
        s.out.push_back(clamp_byte(m + spk));
    } else {
        s.out.push_back(clamp_byte(v[0] + spk));
        s.out.push_back(clamp_byte((in_channels == 2 ? v[1] : v[0]) + spk));
    }
    ++s.frames;
    if (s.out.size() >= 4096) drain_out();
}

// Silence (with the speaker) up to output frame `end`.
void render_silence_to(uint64_t end) {
    const int silent[2] = {128, 128};
    while (sink().frames < end) emit(silent, 2);
}

// Start the stream at `origin`: at the card's rate (one frame per card frame)
// when the card starts it and the backend takes any rate, else at the
// backend's rate or the speaker's own.
void start_stream(uint64_t origin, uint32_t card_frame_ns, int card_channels) {
    Sink& s = sink();
    if (!s.backend && s.sdl_when_heard && vclock_mode() == ClockMode::Wall) {
        s.backend = audio_sdl_backend(false);
        start_flush_timer();
    }
    s.started = true;
    s.origin_ns = origin;
    s.frames = 0;
    int fixed_rate = s.backend ? s.backend->fixed_rate() : 0;
    int fixed_channels = s.backend ? s.backend->fixed_channels() : 0;
    if (fixed_rate > 0) {
        s.rate = fixed_rate;
        s.period_ns = 1e9 / fixed_rate;
    } else if (card_frame_ns > 0) {
        s.period_ns = card_frame_ns;
        s.rate = static_cast<int>((1000000000u + card_frame_ns / 2) / card_frame_ns);
    } else {
        s.rate = kSpeakerOnlyRate;
        s.period_ns = 1e9 / kSpeakerOnlyRate;
    }
    s.channels = fixed_channels > 0 ? fixed_channels : card_channels > 0 ? card_channels : 1;
    if (s.backend) s.backend->start(s.rate, s.channels);
}

}  // namespace

void audio_card_block(uint64_t start_ns, uint32_t frame_ns, int channels, const uint8_t* data, size_t frames) {
    Sink& s = sink();
    if (frames == 0 || frame_ns == 0) return;
    if (!s.started) {
        uint64_t spk = first_speaker_time();
        start_stream(spk < start_ns ? spk : start_ns, frame_ns, channels);
    }
    // A block that continues the card's stream joins it; after a pause the
    // gap is silence.
    bool joins = s.card_seen && start_ns <= s.card_next_ns + s.card_block_ns;
    if (!joins) {
        uint64_t at = frame_at(start_ns);
        if (at > s.frames) render_silence_to(at);
        s.src_pos = 0;
        s.prev[0] = s.prev[1] = 128;
    }
    int v[2];
    if (s.period_ns == static_cast<double>(frame_ns)) {
        for (size_t j = 0; j < frames; ++j) {
            v[0] = data[j * channels];
            v[1] = data[j * channels + channels - 1];
            emit(v, channels);
        }
        s.src_pos = 0;
    } else {
        // Output frame k takes the card's stream at src_pos, between the
        // frame before and the frame at that place.
        double step = s.period_ns / frame_ns;
        while (s.src_pos < static_cast<double>(frames)) {
            size_t i = static_cast<size_t>(s.src_pos);
            double frac = s.src_pos - static_cast<double>(i);
            for (int c = 0; c < 2; ++c) {
                int ch = c < channels ? c : channels - 1;
                int before = i == 0 ? s.prev[c] : data[(i - 1) * channels + ch];
                int at = data[i * channels + ch];
                v[c] = static_cast<int>(before + (at - before) * frac + 0.5);
            }
            emit(v, 2);
            s.src_pos += step;
        }
        s.src_pos -= static_cast<double>(frames);
    }
    s.prev[0] = data[(frames - 1) * channels];
    s.prev[1] = data[(frames - 1) * channels + channels - 1];
    s.card_seen = true;
    s.card_block_ns = uint64_t(frame_ns) * frames;
    s.card_next_ns = start_ns + s.card_block_ns;
    drain_out();
}

void audio_flush(uint64_t now_ns) {
    Sink& s = sink();
    // While the card plays, its blocks carry the stream.
    if (s.card_seen && now_ns < s.card_next_ns + 2 * s.card_block_ns + kFlushEveryNs) return;
    if (!s.started) {
        uint64_t spk = first_speaker_time();
        if (spk == kNever || spk > now_ns) return;
        start_stream(spk, 0, 1);
    }
    render_silence_to(frame_at(now_ns));
    drain_out();
}

AudioStats audio_stats() {
    const Sink& s = sink();
    return AudioStats{s.rate, s.channels, s.frames, s.backend ? s.backend->underruns() : 0,
                      s.backend ? s.backend->dropped() : 0};
}

void audio_set_backend(std::unique_ptr<AudioBackend> backend) {
    Sink& s = sink();
    if (s.backend) s.backend->finish();
    std::string stats = s.stats_path;
    s = Sink();
    s.stats_path = stats;
    s.backend = std::move(backend);
    FlushTimer& t = flush_timer();
    t.next = kNever;
    vclock_remove_source(&t);
    start_flush_timer();
}

void audio_reset(const VpcConfig& config) {
    audio_set_backend(nullptr);  // the old backend finishes before a new one opens its device
    std::unique_ptr<AudioBackend> backend;
    if (config.audio == AudioOutput::Wav) backend = audio_wav_backend(config.audio_file);
    else if (config.audio == AudioOutput::Sdl) backend = audio_sdl_backend(true);
    audio_set_backend(std::move(backend));
    sink().stats_path = config.audio_stats;
    sink().sdl_when_heard = config.audio == AudioOutput::Auto;
    start_flush_timer();
}

void audio_shutdown() {
    Sink& s = sink();
    // The speaker's last tone is heard to its end: up to now while it still
    // sounds, else up to the moment it stopped.
    const std::vector<SpeakerEvent>& log = pit_speaker_log();
    uint64_t now = vclock_ns();
    uint64_t end = log.empty() ? 0 : log.back().on ? now : log.back().time_ns;
    if (end > 0 && (!s.started || end > time_of(s.frames))) audio_flush(end);
    drain_out();
    if (s.backend) s.backend->finish();
    if (!s.stats_path.empty()) {
        if (FILE* f = std::fopen(s.stats_path.c_str(), "w")) {
            AudioStats st = audio_stats();
            std::fprintf(f, "rate %d\nchannels %d\nframes %llu\nunderruns %llu\ndropped %llu\n", st.rate, st.channels,
                         static_cast<unsigned long long>(st.frames), static_cast<unsigned long long>(st.underruns),
                         static_cast<unsigned long long>(st.dropped));
            std::fclose(f);
        }
        s.stats_path.clear();
    }
    s.backend.reset();
}
