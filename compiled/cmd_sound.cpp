// Entry points of the sound, sample and MOD commands for translated
// programs, over the runtime's sound functions. Translated programs differ
// in two places: SamStop empties the play list and the queue (the driver
// stays installed), and SamVol takes volumes up to 64.
#include "compiled/entry.h"
#include "runtime/sound/sound.h"

using namespace compiled;

namespace {

// The loudest volume SamVol takes in translated programs.
constexpr int32_t kCompiledMaxVolume = 64;

}  // namespace

extern "C" {

void s_SetDefaultFreq(long rate) { failed(sound_set_default_freq(i32(rate))); }
long s_GetDefaultFreq(void) { return int_of(sound_get_default_freq); }
void s_SetDMA(long channel) { failed(sound_set_dma(i32(channel))); }
void s_LoadSam(const char* file, long slot) { failed(sound_load_sam(text(file), i32(slot))); }
void s_SamDel(long slot) { failed(sound_sam_del(i32(slot))); }
void s_SetFreq(long slot, long rate) { failed(sound_set_freq(i32(slot), i32(rate))); }
void s_SamPlay(long slot) { failed(sound_sam_play(i32(slot))); }
void s_SamQueue(long slot) { failed(sound_sam_queue(i32(slot))); }
void s_SamStop(void) { failed(sound_sam_stop_list()); }
long s_SamPlaying(void) { return sound_sam_playing(); }
void s_SamVol(long slot, long left, long right) {
    failed(sound_sam_vol(i32(slot), i32(left), i32(right), kCompiledMaxVolume));
}
long s_GetSamLength(long slot) { return int_of(sound_get_sam_length, i32(slot)); }
long s_GetSamBase(long slot) { return int_of(sound_get_sam_base, i32(slot)); }
void s_SetSamStart(long slot, long start) { failed(sound_set_sam_start(i32(slot), i32(start))); }
void s_SetSamLength(long slot, long length) { failed(sound_set_sam_length(i32(slot), i32(length))); }
void s_LoadMod(const char* file, long slot) { failed(sound_load_mod(text(file), i32(slot))); }
void s_BankLoadMod(long bank, long slot) { failed(sound_bank_load_mod(i32(bank), i32(slot))); }
void s_ModDel(long slot) { failed(sound_mod_del(i32(slot))); }
void s_ModPlay(long slot) { failed(sound_mod_play(i32(slot))); }
void s_ModStop(void) { failed(sound_mod_stop()); }
void s_ModResume(void) { failed(sound_mod_resume()); }
long s_ModActive(void) { return sound_mod_active(); }
void s_ModVol(long volume) { failed(sound_mod_vol(i32(volume))); }
long s_ModGetPlayPattern(void) { return sound_mod_play_pattern(); }
long s_ModGetPlayRow(void) { return sound_mod_play_row(); }
long s_ModGetPlayIndex(void) { return sound_mod_play_index(); }
void s_ConvertFreq(long bank, long from, long to) { failed(convert_freq(i32(bank), i32(from), i32(to))); }

}  // extern "C"
