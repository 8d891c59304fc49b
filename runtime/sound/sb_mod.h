// The MOD half of the sound library as the rest of the system calls it:
// the loaders (from a file, from memory), the record's release, and the
// player that the driver's end-of-block handler runs while it is active.
#pragma once

#include <cstdint>

// A loaded module (its layout belongs to the loader).
struct sb_mod_file;

// The text of the loader's last failure.
extern char sb_mod_error[80];
// The player: active (mixing at every interrupt), its master volume (a
// shift, 2 to 14), and the module it plays (null before the first ModPlay).
extern volatile int sb_mod_active;
extern int sb_mod_volume;
extern sb_mod_file* currentMod;

// Load a module file, or one held in memory: a new record, or null with
// sb_mod_error set.
sb_mod_file* sb_load_mod_file(const char* file);
sb_mod_file* sb_load_mod_mem(const uint8_t* data, int32_t size);
// Free a module; null does nothing.
void sb_free_mod_file(sb_mod_file* m);
// The pattern, row and order index the player is at.
void sb_mod_get_position(int32_t* pattern, int32_t* row, int32_t* index);

// Player: reset at every driver installation; start a module from its first
// order, pause, resume where it stopped.
void sb_mod_initialize_player();
void sb_mod_play(sb_mod_file* m);
void sb_mod_pause();
void sb_mod_resume();
// One block of 24 frames of the module into the left and right sums, or
// into the mono sums (interrupt time).
void sb_mod_parse_file();
void sb_mod_parse_file_mono();
// Lock what the player touches at interrupt time: 1 done, 0 failed.
int sb_mod_module_lock_your_memory();
