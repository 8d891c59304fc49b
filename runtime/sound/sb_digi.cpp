// The sample mixer: the playing list and the queue, the volume table, and
// the two interrupt-time mixers. The main program changes the list and the
// queue with the sound interrupt held off; the mixers change them at
// interrupt time (a finished sample leaves the list, the next queued one
// follows it in the same block without a gap).
#include "runtime/sound/sb_digi.h"

#include <cstring>
#include <utility>

#include "platform/arena.h"
#include "platform/dpmi.h"
#include "platform/vpc.h"

sb_mix_entry sb_mix[kMixEntries];
int32_t sb_numInMix = 0;
sb_sample* sb_queue[kQueueEntries];
int32_t sb_numInQueue = 0;
int32_t sb_multTable[64][256];
int32_t* sb_mixing_buffer = nullptr;
int32_t* sb_left_buffer = nullptr;
int32_t* sb_right_buffer = nullptr;
char sb_digi_error[80] = "";
void (*sb_drop_hook)(sb_sample* s) = nullptr;

namespace {

// Holds the sound interrupt off for a change of the list or the queue made
// by the main program; at interrupt time the flag is already clear.
struct HoldInterrupts {
    bool was = interrupts_enabled();
    HoldInterrupts() { disable(); }
    ~HoldInterrupts() {
        if (was) enable();
    }
};

// Code that runs at interrupt time lies between these two markers.
__attribute__((noinline, used)) void topOfFunctions() {}

// The volume table row of a volume, or null for a silent one.
const int32_t* volume_row(int32_t v) {
    if (v <= 0) return nullptr;
    return sb_multTable[(v > 64 ? 64 : v) - 1];
}

// Add n bytes of a sample from `pos` into sums[at..at + n).
void add_bytes(int32_t* sums, int at, const int32_t* row, const int8_t* data, int32_t pos, int n) {
    if (!row) return;
    const uint8_t* d = reinterpret_cast<const uint8_t*>(data) + pos;
    for (int i = 0; i < n; ++i) sums[at + i] += row[d[i]] >> 5;
}

// Mix n bytes of an entry into frames at..at + n and advance it.
void mix_entry(sb_mix_entry& e, int at, int n, bool stereo) {
    const sb_sample* s = e.sample;
    if (stereo) {
        add_bytes(sb_left_buffer, at, volume_row(s->left_volume), s->data, e.position, n);
        add_bytes(sb_right_buffer, at, volume_row(s->right_volume), s->data, e.position, n);
    } else {
        add_bytes(sb_mixing_buffer, at, volume_row((s->left_volume + s->right_volume) >> 1), s->data, e.position, n);
    }
    e.position += n;
    e.left -= n;
}

// Take entry i out of the list; the later entries move down.
void remove_entry(int i) {
    for (int j = i; j + 1 < sb_numInMix; ++j) sb_mix[j] = sb_mix[j + 1];
    --sb_numInMix;
}

// Drop the queue's first sample; the rest move down.
void pop_queue() {
    for (int j = 0; j + 1 < sb_numInQueue; ++j) sb_queue[j] = sb_queue[j + 1];
    if (sb_numInQueue > 0) --sb_numInQueue;
}

void append_entry(sb_sample* s, bool queued);

// The queue's playing entry was dropped from the list without finishing:
// the queue moves on to its next sample.
void queue_after_drop() {
    pop_queue();
    if (sb_numInQueue > 0) append_entry(sb_queue[0], true);
}

// Append a play of s; with 16 playing, the oldest entry is dropped first
// (without its callback; the drop hook hears of it).
void append_entry(sb_sample* s, bool queued) {
    bool dropped_queued = false;
    if (sb_numInMix == kMixEntries) {
        sb_mix_entry old = sb_mix[0];
        remove_entry(0);
        if (sb_drop_hook) sb_drop_hook(old.sample);
        dropped_queued = old.queued;
    }
    sb_mix[sb_numInMix++] = sb_mix_entry{s, 0, s->length, queued};
    if (dropped_queued) queue_after_drop();
}

// The queue's playing sample ended after `at` frames of this block: the next
// queued one starts at once and fills the rest of the block, as far as it
// reaches; one that ends inside the block hands on to the next in turn.
void queue_handoff(int at, bool stereo) {
    for (;;) {
        pop_queue();
        if (sb_numInQueue == 0) return;
        sb_sample* next = sb_queue[0];
        append_entry(next, true);
        sb_mix_entry& e = sb_mix[sb_numInMix - 1];
        int n = kBlockFrames - at;
        if (n > e.left) n = e.left;
        mix_entry(e, at, n, stereo);
        at += n;
        if (e.left > 0 || at >= kBlockFrames) return;
        remove_entry(sb_numInMix - 1);
        if (next->callback) next->callback();
    }
}

// One pass over the entries playing when the pass began (entries appended
// during it start in the next block, apart from the queue's handoff).
void mix_pass(bool stereo) {
    int end = sb_numInMix;
    int i = 0;
    while (i < end && i < sb_numInMix) {
        sb_mix_entry& e = sb_mix[i];
        if (e.left > kBlockFrames) {
            mix_entry(e, 0, kBlockFrames, stereo);
            ++i;
            continue;
        }
        int n = e.left > 0 ? e.left : 0;
        mix_entry(e, 0, n, stereo);
        sb_sample* s = e.sample;
        bool queued = e.queued;
        remove_entry(i);
        --end;
        if (s->callback) s->callback();
        if (queued) queue_handoff(n, stereo);
    }
}

__attribute__((noinline, used)) void bottomOfFunctions() {}

// Lock a block of memory through the DPMI host; true when locked.
bool lock(const void* p, size_t n) {
    return dpmi_lock_linear_region(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)), static_cast<uint32_t>(n)) == 0;
}

// Lock the code between two marker functions.
bool lock_code(void (*top)(), void (*bottom)()) {
    uintptr_t a = reinterpret_cast<uintptr_t>(top), b = reinterpret_cast<uintptr_t>(bottom);
    if (a > b) std::swap(a, b);
    return lock(reinterpret_cast<const void*>(a), b - a + 1);
}

// Leave the text of a failure for the caller.
void set_error(const char* text) {
    std::strncpy(sb_digi_error, text, sizeof sb_digi_error - 1);
    sb_digi_error[sizeof sb_digi_error - 1] = 0;
}

}  // namespace

void sb_mix_mono_samples() { mix_pass(false); }

void sb_mix_stereo_samples() { mix_pass(true); }

void sb_mix_sample(sb_sample* s) {
    if (!s) return;
    HoldInterrupts hold;
    append_entry(s, false);
}

int sb_queue_sample(sb_sample* s) {
    if (!s) return 8;
    HoldInterrupts hold;
    if (sb_numInQueue == kQueueEntries) return 7;
    if (sb_numInQueue == 0) append_entry(s, true);
    sb_queue[sb_numInQueue++] = s;
    return 0;
}

void sb_stop_sample(sb_sample* s) {
    if (!s) return;
    HoldInterrupts hold;
    bool head_playing = sb_numInQueue > 0 && sb_queue[0] == s;
    for (int i = 0; i < sb_numInMix;) {
        if (sb_mix[i].sample != s) {
            ++i;
            continue;
        }
        remove_entry(i);
        if (sb_drop_hook) sb_drop_hook(s);
    }
    int kept = 0;
    for (int i = 0; i < sb_numInQueue; ++i)
        if (sb_queue[i] != s) sb_queue[kept++] = sb_queue[i];
    sb_numInQueue = kept;
    if (head_playing && sb_numInQueue > 0) append_entry(sb_queue[0], true);
}

void sb_stop_all() {
    HoldInterrupts hold;
    for (sb_mix_entry& e : sb_mix) e = sb_mix_entry{nullptr, 0, 0, false};
    for (sb_sample*& q : sb_queue) q = nullptr;
    sb_numInMix = 0;
    sb_numInQueue = 0;
}

int sb_digi_initialize() {
    HoldInterrupts hold;
    if (!sb_mixing_buffer) {
        sb_mixing_buffer = static_cast<int32_t*>(arena_alloc(96 * sizeof(int32_t)));
        if (!sb_mixing_buffer) {
            set_error("Out of memory!");
            return 1;
        }
    }
    sb_left_buffer = sb_mixing_buffer + 48;
    sb_right_buffer = sb_mixing_buffer + 72;
    if (!lock(sb_mixing_buffer, 96 * sizeof(int32_t))) {
        set_error("Could not lock appropriate memory.");
        return 1;
    }
    for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
    for (int v = 1; v <= 64; ++v)
        for (int b = 0; b < 256; ++b) sb_multTable[v - 1][b] = static_cast<int8_t>(b) * v;
    sb_numInMix = 0;
    sb_numInQueue = 0;
    return 0;
}

void sb_digi_free_buffer() {
    HoldInterrupts hold;
    arena_free(sb_mixing_buffer);
    sb_mixing_buffer = sb_left_buffer = sb_right_buffer = nullptr;
}

int sb_digi_module_lock_your_memory() {
    bool ok = lock(&sb_mixing_buffer, sizeof sb_mixing_buffer) && lock(&sb_left_buffer, sizeof sb_left_buffer) &&
              lock(&sb_right_buffer, sizeof sb_right_buffer) && lock(sb_queue, sizeof sb_queue) &&
              lock(&sb_numInQueue, sizeof sb_numInQueue) && lock(sb_mix, sizeof sb_mix) &&
              lock(&sb_numInMix, sizeof sb_numInMix) && lock(sb_multTable, sizeof sb_multTable) &&
              lock_code(topOfFunctions, bottomOfFunctions);
    return ok ? 1 : 0;
}
