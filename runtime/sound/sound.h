// The runtime's sound services and the sound commands that the
// interpreter's adapters and the compiled entry points both call: the
// numbered sample and MOD slots, installing the driver on demand, the
// end-of-sample callback, the sample type from a file name, and the
// commands that load, play, reshape and free samples, load and play
// modules, and set the driver's rate and DMA channel. Each command checks in
// the language's order and returns 0 or the status of the first failure.
#pragma once

#include <cstdint>

struct sb_sample;
struct sb_mod_file;

// The sound run state: the slots (sample n is entry n - 1, module n entry
// n - 1), the rate each sample's data was made for, whether the driver is
// installed, the rate to install it at, and the samples started by SamPlay
// that have not ended.
struct SoundState {
    sb_sample** sample_h;
    int32_t* sample_freq;
    sb_mod_file** mod_h;
    int32_t total_sam;
    int32_t total_mod;
    uint8_t have_sb_init;
    int32_t default_freq;
    volatile int32_t samplaycnt;
};
extern SoundState sound;

// Make the slots of a run, all empty (0, or 1 when memory runs out), and
// free them with everything they hold (kill_soundb also uninstalls the
// driver and clears the playing count).
int alloc_sound_slots(int32_t samples, int32_t mods);
void kill_soundb();

// The install preamble of the sound commands: the driver installed at the
// default rate unless it is; 0, or 38 when it cannot be.
int sound_install();
// Reinstall the driver at the default rate (every playing sample stops);
// a failure leaves it uninstalled and is not reported.
void install_sound();
// The end-of-sample callback of SamPlay (interrupt time): one fewer playing.
void mycall_back();
// The sample type of a file name from its last four characters: ".RAW" 0,
// ".WAV" 1, ".VOX" 2 (the VOC format), anything else (and a name shorter
// than four characters) -1.
int findsamtype(const char* name);
// ConvertFreq: resample the 8-bit data held in a bank from one rate to
// another: 12 bank out of range or a rate not above 0, 25 not reserved,
// 3 out of memory.
int convert_freq(int32_t bank, int32_t from, int32_t to);

// ---- Commands ------------------------------------------------------------------------

// SetDefaultFreq: reinstall at a rate (at least 100); 38 on failure.
int sound_set_default_freq(int32_t rate);
// GetDefaultFreq: install; the driver's output rate.
int sound_get_default_freq(int32_t* rate);
// SetDMA: a DMA channel (0, 1 or 3, else 12) for the next installation.
int sound_set_dma(int32_t channel);
// SamStop: when installed, every playing sample stops (the driver is
// reinstalled).
int sound_sam_stop();
// SamStop of translated programs: when installed, the play list and the
// queue are emptied and no sample counts as playing; the driver stays.
int sound_sam_stop_list();
// LoadSam: a sample file into slot n (50 no known type, 40 it does not load).
int sound_load_sam(const char* file, int32_t n);
// SamDel: free slot n's sample.
int sound_sam_del(int32_t n);
// SetFreq: resample slot n's sample to a rate (at least 100).
int sound_set_freq(int32_t n, int32_t rate);
// SamQueue: play slot n's sample after the queued ones.
int sound_sam_queue(int32_t n);
// SamPlay: play slot n's sample now, counted in SamPlaying.
int sound_sam_play(int32_t n);
// SamVol: the sample's left and right volumes (0 to `max_volume`: 63 in
// the interpreter, 64 in translated programs).
int sound_sam_vol(int32_t n, int32_t left, int32_t right, int32_t max_volume = 63);
// SamPlaying: samples started by SamPlay that have not ended.
int32_t sound_sam_playing();
// GetSamLength: the sample's length (0 for an empty slot).
int sound_get_sam_length(int32_t n, int32_t* length);
// GetSamBase: the address of the sample's data.
int sound_get_sam_base(int32_t n, int32_t* address);
// SetSamStart: cut the first `start` bytes off (12 for a negative start).
int sound_set_sam_start(int32_t n, int32_t start);
// SetSamLength: cut the sample to |length| bytes.
int sound_set_sam_length(int32_t n, int32_t length);
// LoadMod: a module file into MOD slot n (42 it does not load).
int sound_load_mod(const char* file, int32_t n);
// BankLoadMod: the module image held in a bank into MOD slot n.
int sound_bank_load_mod(int32_t bank, int32_t n);
// ModDel: free MOD slot n's module.
int sound_mod_del(int32_t n);
// ModPlay: play MOD slot n's module from its start (43 empty slot).
int sound_mod_play(int32_t n);
// ModStop, ModResume: pause the player, resume it (nothing without a module).
int sound_mod_stop();
int sound_mod_resume();
// ModActive: the player's active flag.
int32_t sound_mod_active();
// ModVol: the player's volume, 0 to 12.
int sound_mod_vol(int32_t volume);
// ModGetPlayPattern, ModGetPlayRow, ModGetPlayIndex: where the player is,
// 0 while it is not active.
int32_t sound_mod_play_pattern();
int32_t sound_mod_play_row();
int32_t sound_mod_play_index();
