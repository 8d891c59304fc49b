// The MOD half of the sound library: the loaders that read a MOD module
// (4, 6 or 8 channels, 15 or 31 instruments) from a file or from memory into
// an `sb_mod_file` record, the record's release, and the player that the
// driver's end-of-block handler runs while it is active, with the state it
// keeps between interrupts.
#pragma once

#include <cstdint>
#include <cstdio>

// One instrument of a module: its sample (signed 8-bit bytes as in the
// file), the name (22nd byte 0), length and loop in bytes (a loop length of
// 0 means no loop), finetune -8..7 and volume 0..64.
struct sb_mod_instrument {
    int8_t* sample;
    char name[22];
    uint16_t length;
    int8_t finetune;
    uint8_t volume;
    uint16_t loopStart;
    uint16_t loopLength;
};

// A loaded module. The pattern buffer holds patterns x channels x 64 cells
// of 4 bytes in the converted form: instrument (0 none), effect << 4 | note
// number bits 11..8, note number bits 7..0 (8 x n for note n = 1..36, 4095
// for none), parameter.
struct sb_mod_file {
    char title[20];
    sb_mod_instrument* instrument;
    uint8_t songLength;
    uint8_t restart;
    uint8_t order[128];
    char tag[4];
    uint8_t* patternBuffer;
    int instrumentCount;  // 15 or 31
    int channels;         // 4, 6 or 8
};

constexpr int kModRows = 64;          // rows of a pattern
constexpr int kModMaxChannels = 8;    // channel records of the player
constexpr int kModNoNote = 4095;      // the note number of a cell without a note
constexpr int kModPeriods = 296;      // entries of the period table

// The text of the loader's last failure.
extern char sb_mod_error[80];
// Patterns of the last module loaded: the highest of its 128 order entries + 1.
extern int totalPatterns;

// Load a module file, or one held in memory: a new record, or null with
// sb_mod_error set (a null image returns null at once).
sb_mod_file* sb_load_mod_file(const char* file);
sb_mod_file* sb_load_mod_mem(const uint8_t* data, int32_t size);
// Free a module's samples, instruments, patterns and record; null does nothing.
void sb_free_mod_file(sb_mod_file* m);
// The pattern, row and order index the player is at.
void sb_mod_get_position(int32_t* pattern, int32_t* row, int32_t* index);

// The memory loader's stream over a module image: the next byte (0 at or
// past the end, where the position stays), n bytes, a big-endian word x 2.
struct sb_mem_stream {
    const uint8_t* data;
    int32_t size;
    int32_t position;
};
uint8_t sb_mem_read_byte(sb_mem_stream* s);
void sb_mem_read_block(sb_mem_stream* s, uint8_t* dst, int32_t n);
uint32_t sb_mem_read_hilo_word(sb_mem_stream* s);
// A big-endian word of a file x 2 (kept in 16 bits), 0 for bytes not there.
uint16_t readHiLoWord(FILE* f);

// ---- Player ---------------------------------------------------------------------------

// The effect in force on a channel.
enum : int {
    kModNone = -1,
    kModArpeggio = 0,
    kModSlideUp = 1,
    kModSlideDown = 2,
    kModTonePorta = 3,
    kModNoteCut = 4,
    kModVolumeSlide = 5,
    kModVibrato = 6,
    kModPortaVolumeSlide = 7,
    kModVibratoVolumeSlide = 8,
    kModTremolo = 9,
    kModRetrigger = 10,
};

// One channel of the player: its instrument and sample, the 16.16 position
// in the sample (kept wider than 32 bits, so a step past a 64 KiB sample's
// end ends it instead of wrapping to its start), the step per output frame
// (`magic` / period), the end (the sample's length, or the loop's end once
// it has looped), volume, the ticks a delayed note waits, period and note,
// and the effect in force with its settings.
struct sb_mod_channel {
    int instrument;
    const int8_t* sample;
    uint64_t position;
    uint32_t step;
    int end;
    int volume;
    int delay;
    int period;
    int note;
    int state;
    int count;
    int param;
    int portaSpeed, portaTarget;
    int vibratoSpeed, vibratoDepth, vibratoPosition, vibratoDirection;
    int tremoloSpeed, tremoloDepth, tremoloPosition, tremoloDirection;
};

// The player's state, read and changed at interrupt time.
extern volatile int sb_mod_active;  // 1 while playing: the driver calls the player only then
extern int sb_mod_volume;           // master volume: the right shift of every contribution
extern int magic;                   // 3,579,545.25 / output rate x 65,536
extern int tickHz;                  // ticks per second
extern int speed;                   // ticks per row
extern int currentTick;             // tick within the row
extern int bytesLeft;               // output frames left in the current tick
extern sb_mod_file* currentMod;     // the module playing (null before the first play)
extern int currentOrderIndex, currentPattern, currentRow;
extern const uint8_t* currentNote;  // the next cell to read
extern int needToJump, rowToJumpTo, indexToJumpTo;
extern int patternLoopRow, patternLoopTimes;  // shared by all channels
extern int patternDelay;                      // rows still to hold
// Where the song's end stands: 0 playing, 1 its last row is sounding (the
// player stops at the next row tick), 2 it has ended (resuming does nothing).
extern int songEnd;
extern const int frequency[kModPeriods];
extern const int sineTable[32];
extern sb_mod_channel ci[kModMaxChannels];

// Reset at every driver installation: 50 ticks a second, volume 7, not
// playing, `magic` from the output rate.
void sb_mod_initialize_player();
// Start a module from order 0, row 0 (null does nothing; a song of length 0
// is over at once).
void sb_mod_play(sb_mod_file* m);
// Pause; resume where it stopped (nothing once the song has ended).
void sb_mod_pause();
void sb_mod_resume();
// One block of 24 frames of the module into the left and right sums, or
// into the mono sums (interrupt time).
void sb_mod_parse_file();
void sb_mod_parse_file_mono();
// Read one row for every channel; one tick of the effects for every channel.
void parseRow();
void updateEffects();
// Lock what the player touches at interrupt time: 1 done, 0 failed.
int sb_mod_module_lock_your_memory();
