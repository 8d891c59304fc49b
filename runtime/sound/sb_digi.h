// The sample half of the sound library: the `sb_sample` record, loading
// samples from raw, WAV and VOC files, resampling, the list of up to 16
// samples playing at once and the queue of up to 16 samples played back to
// back, and the two mixers that the driver's end-of-block handler calls to
// add 24 frames of every playing sample into the mixing buffer. The
// library's memory is its own (not counted), from the arena, so a program
// can address a sample's data.
#pragma once

#include <cstdint>
#include <cstdio>

// A loaded sample. The data is signed 8-bit: the file's unsigned bytes
// minus 128.
struct sb_sample {
    int8_t* data;
    int32_t length;         // bytes
    int32_t spare[2];       // not used by the library; copied on resampling
    int32_t left_volume;    // 0 to 64; 32 on loading (unity gain)
    int32_t right_volume;
    void (*callback)();     // called at interrupt time when the sample ends; null on loading
};

// One playing sample: the next byte to mix and the bytes still to come.
// `queued` marks the entry that plays the queue's first sample.
struct sb_mix_entry {
    sb_sample* sample;
    int32_t position;
    int32_t left;
    bool queued;
};

constexpr int kMixEntries = 16;    // samples playing at once
constexpr int kQueueEntries = 16;  // samples waiting in the queue
constexpr int kBlockFrames = 24;   // frames mixed at every sound interrupt

// The playing list (oldest first) and the queue (entry 0 is playing).
extern sb_mix_entry sb_mix[kMixEntries];
extern int32_t sb_numInMix;
extern sb_sample* sb_queue[kQueueEntries];
extern int32_t sb_numInQueue;

// For every volume v from 1 to 64 (row v - 1) and every byte b, b taken as
// a signed byte times v; a byte's contribution is the product >> 5.
extern int32_t sb_multTable[64][256];

// The mixing buffer of 96 ints: 0..23 the mono sums, `sb_left_buffer` from
// int 48 and `sb_right_buffer` from int 72, 24 ints each.
extern int32_t* sb_mixing_buffer;
extern int32_t* sb_left_buffer;
extern int32_t* sb_right_buffer;

// The text of this part's last failure.
extern char sb_digi_error[80];

// Called with a sample whose play ends without its end callback: the oldest
// of 16 dropped for a new one, or a sample stopped by sb_stop_sample. The
// runtime keeps its count of playing samples right with it.
extern void (*sb_drop_hook)(sb_sample* s);

// Sample file types.
enum : int { kSampleRaw = 0, kSampleWav = 1, kSampleVoc = 2 };

// Load a sample file of a type: a new record, or null with sb_digi_error
// set. The file is closed on every path.
sb_sample* sb_load_sample(const char* file, int type);
// The same from an open file (read from its current position to its end);
// the caller closes it. Fuzzers and tests call it on memory files.
sb_sample* sb_load_sample_stream(FILE* f, int type);
// Free a sample's data and record; null does nothing.
void sb_free_sample(sb_sample* s);
// A copy of a sample resampled from rate f0 to rate f1 (higher f1: shorter),
// or null (sb_digi_error set); the old one is unchanged.
sb_sample* sb_convert_frequency(sb_sample* s, int32_t f1, int32_t f0);
// Start a sample now (null does nothing); with 16 playing, the oldest is dropped.
void sb_mix_sample(sb_sample* s);
// Queue a sample behind the queued ones: 0, 7 queue full, 8 null sample.
int sb_queue_sample(sb_sample* s);
// Stop every play of a sample and take it out of the queue (a queued one
// behind it then starts), so its data may be freed or changed.
void sb_stop_sample(sb_sample* s);
// Stop every playing sample and empty the queue (no callbacks run).
void sb_stop_all();
// Allocate the mixing buffer, fill the volume table, empty the list and the
// queue: 0, or 1 with sb_digi_error set.
int sb_digi_initialize();
// Free the mixing buffer (the driver's uninstall).
void sb_digi_free_buffer();
// Lock what the mixers touch at interrupt time: 1 done, 0 failed.
int sb_digi_module_lock_your_memory();
// Add 24 frames of every playing sample: to the mono sums (at the mean of
// the two volumes), or to the left and right sums.
void sb_mix_mono_samples();
void sb_mix_stereo_samples();
