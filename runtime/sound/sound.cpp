// The sound commands over the sound library. A sample that is playing or
// queued is stopped before its data is freed or changed, and a module that
// is playing is stopped before it is freed, so the sound interrupt never
// reads memory that is gone. The playing count follows every way a play
// of SamPlay ends: its callback, a drop for a 17th sample, a stop.
#include "runtime/sound/sound.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/arena.h"
#include "platform/vpc.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_driver.h"
#include "runtime/sound/sb_mod.h"

SoundState sound = {nullptr, nullptr, nullptr, 0, 0, 0, 11000, 0};

namespace {

// Holds the sound interrupt off while the main program changes what the
// handler reads.
struct HoldInterrupts {
    bool was = interrupts_enabled();
    HoldInterrupts() { disable(); }
    ~HoldInterrupts() {
        if (was) enable();
    }
};

// A play of a sample ended without its callback: when SamPlay started it,
// one fewer is playing.
void sample_dropped(sb_sample* s) {
    if (s->callback == mycall_back && sound.samplaycnt > 0) sound.samplaycnt = sound.samplaycnt - 1;
}

bool sample_number_ok(int32_t n) { return sound.sample_h && n >= 1 && n <= sound.total_sam; }
bool mod_number_ok(int32_t n) { return sound.mod_h && n >= 1 && n <= sound.total_mod; }

// The sample in slot n (the number already checked), or null.
sb_sample*& sample_slot(int32_t n) { return sound.sample_h[n - 1]; }

// Stop and free slot n's sample; the slot becomes empty.
void free_sample_slot(int32_t n) {
    sb_sample*& s = sample_slot(n);
    if (!s) return;
    sb_stop_sample(s);
    sb_free_sample(s);
    s = nullptr;
}

// Free slot n's module, stopping the player first when it plays it.
void free_mod_slot(int32_t n) {
    sb_mod_file*& m = sound.mod_h[n - 1];
    if (!m) return;
    {
        HoldInterrupts hold;
        if (m == currentMod) {
            sb_mod_pause();
            currentMod = nullptr;
        }
    }
    sb_free_mod_file(m);
    m = nullptr;
}

// Uninstall the driver: what was playing has stopped, so nothing is counted
// as playing any more.
void sound_uninstall() {
    if (!sound.have_sb_init) return;
    sb_uninstall_driver();
    sound.have_sb_init = 0;
    sound.samplaycnt = 0;
}

// Install at a rate: 0 with the driver's own rate as the default, or 38.
int install_at(int32_t rate) {
    if (sb_install_driver(rate) != 0) return kSoundInitFailed;
    sound.have_sb_init = 1;
    sound.default_freq = sb_sample_frequency;
    return kOk;
}

// Install, then check the sample number and that the slot holds a sample.
int installed_sample(int32_t n, sb_sample** s) {
    if (int st = sound_install()) return st;
    if (!sample_number_ok(n)) return kOutOfRange;
    if (!(*s = sample_slot(n))) return kNoSampleLoaded;
    return kOk;
}

// Replace a sample's data by a new block of `length` bytes (stopping it first).
void replace_data(sb_sample* s, int8_t* block, int32_t length) {
    sb_stop_sample(s);
    arena_free(s->data);
    // Programs address a sample's sound through GetSamBase.
    if (block) arena_share(block, kArenaWholeBlock);
    s->data = block;
    s->length = length;
}

}  // namespace

int alloc_sound_slots(int32_t samples, int32_t mods) {
    kill_soundb();
    sound.total_sam = samples > 0 ? samples : 0;
    sound.total_mod = mods > 0 ? mods : 0;
    sound.sample_h = static_cast<sb_sample**>(qcalloc(static_cast<size_t>(sound.total_sam) + 1, sizeof(sb_sample*)));
    sound.sample_freq = static_cast<int32_t*>(qcalloc(static_cast<size_t>(sound.total_sam) + 1, sizeof(int32_t)));
    sound.mod_h = static_cast<sb_mod_file**>(qcalloc(static_cast<size_t>(sound.total_mod) + 1, sizeof(sb_mod_file*)));
    sb_drop_hook = sample_dropped;
    dontSetDMA = 0;
    return sound.sample_h && sound.sample_freq && sound.mod_h ? 0 : 1;
}

void kill_soundb() {
    if (sound.mod_h) {
        for (int32_t i = 1; i <= sound.total_mod; ++i) free_mod_slot(i);
        qfree(sound.mod_h);
        sound.mod_h = nullptr;
    }
    if (sound.sample_h) {
        for (int32_t i = 1; i <= sound.total_sam; ++i) free_sample_slot(i);
        qfree(sound.sample_h);
        sound.sample_h = nullptr;
    }
    qfree(sound.sample_freq);
    sound.sample_freq = nullptr;
    sound_uninstall();
    sound.samplaycnt = 0;
    sound.have_sb_init = 0;
}

int sound_install() { return sound.have_sb_init ? kOk : install_at(sound.default_freq); }

void install_sound() {
    sound_uninstall();
    sound.samplaycnt = 0;
    install_at(sound.default_freq);
}

void mycall_back() {
    if (sound.samplaycnt > 0) sound.samplaycnt = sound.samplaycnt - 1;
}

int findsamtype(const char* name) {
    size_t n = std::strlen(name);
    if (n < 4) return -1;
    char ext[5];
    for (int i = 0; i < 4; ++i) ext[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[n - 4 + i])));
    ext[4] = 0;
    if (!std::strcmp(ext, ".RAW")) return kSampleRaw;
    if (!std::strcmp(ext, ".WAV")) return kSampleWav;
    if (!std::strcmp(ext, ".VOX")) return kSampleVoc;
    return -1;
}

int convert_freq(int32_t bank, int32_t from, int32_t to) {
    if (!bank_exists(bank)) return kOutOfRange;
    if (!bank_reserved(bank)) return kNotReserved;
    // A rate of 0 or below has no meaning.
    if (from <= 0 || to <= 0) return kOutOfRange;
    int32_t length = mem_bsize[bank - 1];
    if (length == 0) return kOk;
    double r = static_cast<double>(from) / static_cast<double>(to);
    double new_length = static_cast<double>(length) / r;
    if (new_length >= 2147483646.0) return kOutOfMemory;
    auto out_length = static_cast<int32_t>(new_length);
    auto step = static_cast<uint64_t>(r * 4294967296.0);
    auto* block = static_cast<uint8_t*>(qmalloc(static_cast<size_t>(out_length) + 1));
    if (!block) return kOutOfMemory;
    block[out_length] = 0;
    const uint8_t* in = mem_bank[bank - 1];
    uint64_t pos = 0;
    // The truncated step can reach one place more than the block holds: the
    // loop stops at its end.
    for (int32_t i = 0; (pos >> 32) < uint64_t(length) && i <= out_length; ++i, pos += step) block[i] = in[pos >> 32];
    qfree(mem_bank[bank - 1]);
    bank_set_block(bank, block, out_length);
    return kOk;
}

// ---- Commands ------------------------------------------------------------------------

int sound_set_default_freq(int32_t rate) {
    if (rate < 100) rate = 100;
    sound_uninstall();
    return install_at(rate);
}

int sound_get_default_freq(int32_t* rate) {
    if (int st = sound_install()) return st;
    *rate = sb_sample_frequency;
    return kOk;
}

int sound_set_dma(int32_t channel) {
    // The channels BLASTER allows; another one would never be found.
    if (channel != 0 && channel != 1 && channel != 3) return kOutOfRange;
    sound_uninstall();
    sb_change_dma_channel(channel);
    return kOk;
}

int sound_sam_stop() {
    if (sound.have_sb_init) install_sound();
    return kOk;
}

int sound_sam_stop_list() {
    if (!sound.have_sb_init) return kOk;
    HoldInterrupts hold;
    sb_stop_all();
    sound.samplaycnt = 0;
    return kOk;
}

int sound_load_sam(const char* file, int32_t n) {
    if (!sample_number_ok(n)) return kOutOfRange;
    free_sample_slot(n);
    int type = findsamtype(file);
    if (type < 0) return kUnsupportedSample;
    sb_sample* s = sb_load_sample(file, type);
    if (!s) return kSampleLoadError;
    sample_slot(n) = s;
    sound.sample_freq[n - 1] = sound.default_freq;
    return kOk;
}

int sound_sam_del(int32_t n) {
    if (!sample_number_ok(n)) return kOutOfRange;
    free_sample_slot(n);
    return kOk;
}

int sound_set_freq(int32_t n, int32_t rate) {
    sb_sample* s = nullptr;
    if (int st = installed_sample(n, &s)) return st;
    if (rate < 100) rate = 100;
    sb_sample* c = sb_convert_frequency(s, rate, sound.sample_freq[n - 1]);
    if (!c) return kOk;
    sb_stop_sample(s);
    sb_free_sample(s);
    sample_slot(n) = c;
    sound.sample_freq[n - 1] = rate;
    return kOk;
}

int sound_sam_queue(int32_t n) {
    sb_sample* s = nullptr;
    if (int st = installed_sample(n, &s)) return st;
    sb_queue_sample(s);
    return kOk;
}

int sound_sam_play(int32_t n) {
    sb_sample* s = nullptr;
    if (int st = installed_sample(n, &s)) return st;
    HoldInterrupts hold;
    s->callback = mycall_back;
    sb_mix_sample(s);
    sound.samplaycnt = sound.samplaycnt + 1;
    return kOk;
}

int sound_sam_vol(int32_t n, int32_t left, int32_t right, int32_t max_volume) {
    sb_sample* s = nullptr;
    if (int st = installed_sample(n, &s)) return st;
    if (left < 0 || left > max_volume || right < 0 || right > max_volume) return kOutOfRange;
    s->left_volume = left;
    s->right_volume = right;
    return kOk;
}

int32_t sound_sam_playing() { return sound.samplaycnt; }

int sound_get_sam_length(int32_t n, int32_t* length) {
    if (!sample_number_ok(n)) return kOutOfRange;
    *length = sample_slot(n) ? sample_slot(n)->length : 0;
    return kOk;
}

int sound_get_sam_base(int32_t n, int32_t* address) {
    if (!sample_number_ok(n)) return kOutOfRange;
    if (!sample_slot(n)) return kNoSampleLoaded;
    *address = static_cast<int32_t>(arena_addr(sample_slot(n)->data));
    return kOk;
}

int sound_set_sam_start(int32_t n, int32_t start) {
    if (!sample_number_ok(n)) return kOutOfRange;
    sb_sample* s = sample_slot(n);
    if (!s) return kNoSampleLoaded;
    if (start < 0) return kOutOfRange;
    if (start > s->length) {
        // Nothing is left: an empty sample over a small block of zeros.
        auto* zeros = static_cast<int8_t*>(arena_alloc(5));
        if (zeros) std::memset(zeros, 0, 5);
        replace_data(s, zeros, 0);
        return kOk;
    }
    auto* block = static_cast<int8_t*>(arena_alloc(static_cast<size_t>(s->length - start) + 1));
    if (!block) return kOk;
    std::memcpy(block, s->data + start, static_cast<size_t>(s->length - start));
    replace_data(s, block, s->length - start);
    return kOk;
}

int sound_set_sam_length(int32_t n, int32_t length) {
    int64_t want = length < 0 ? -int64_t(length) : int64_t(length);
    if (!sample_number_ok(n)) return kOutOfRange;
    sb_sample* s = sample_slot(n);
    if (!s) return kNoSampleLoaded;
    if (want >= s->length) return kOk;
    auto* block = static_cast<int8_t*>(arena_alloc(static_cast<size_t>(want) + 1));
    if (!block) return kOk;
    std::memcpy(block, s->data, static_cast<size_t>(want));
    replace_data(s, block, static_cast<int32_t>(want));
    return kOk;
}

int sound_load_mod(const char* file, int32_t n) {
    if (!mod_number_ok(n)) return kOutOfRange;
    free_mod_slot(n);
    sb_mod_file* m = sb_load_mod_file(file);
    if (!m) return kModLoadError;
    sound.mod_h[n - 1] = m;
    return kOk;
}

int sound_bank_load_mod(int32_t bank, int32_t n) {
    if (!bank_exists(bank)) return kOutOfRange;
    if (!bank_reserved(bank)) return kNotReserved;
    if (!mod_number_ok(n)) return kOutOfRange;
    free_mod_slot(n);
    sb_mod_file* m = sb_load_mod_mem(mem_bank[bank - 1], mem_bsize[bank - 1]);
    if (!m) return kModLoadError;
    sound.mod_h[n - 1] = m;
    return kOk;
}

int sound_mod_del(int32_t n) {
    if (!mod_number_ok(n)) return kOutOfRange;
    free_mod_slot(n);
    return kOk;
}

int sound_mod_play(int32_t n) {
    if (!mod_number_ok(n)) return kOutOfRange;
    if (int st = sound_install()) return st;
    sb_mod_file* m = sound.mod_h[n - 1];
    if (!m) return kModNotLoaded;
    HoldInterrupts hold;
    sb_mod_play(m);
    return kOk;
}

int sound_mod_stop() {
    if (int st = sound_install()) return st;
    sb_mod_pause();
    return kOk;
}

int sound_mod_resume() {
    if (int st = sound_install()) return st;
    // Without a module to go on with, resuming would play nothing that exists.
    if (currentMod) sb_mod_resume();
    return kOk;
}

int32_t sound_mod_active() { return sb_mod_active; }

int sound_mod_vol(int32_t volume) {
    if (int st = sound_install()) return st;
    if (volume < 0 || volume > 12) return kOutOfRange;
    sb_mod_volume = volume + 2;
    return kOk;
}

namespace {
// The player's position while it is active, else zeros.
void play_position(int32_t* pattern, int32_t* row, int32_t* index) {
    *pattern = *row = *index = 0;
    if (sb_mod_active == 1) sb_mod_get_position(pattern, row, index);
}
}  // namespace

int32_t sound_mod_play_pattern() {
    int32_t p, r, i;
    play_position(&p, &r, &i);
    return p;
}

int32_t sound_mod_play_row() {
    int32_t p, r, i;
    play_position(&p, &r, &i);
    return r;
}

int32_t sound_mod_play_index() {
    int32_t p, r, i;
    play_position(&p, &r, &i);
    return i;
}
