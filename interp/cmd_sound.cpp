// Sound commands: the adapters of the sample, MOD and driver commands.
// Each reads the argument slots, calls the runtime's sound function and
// leaves its result; SetIdle and SamStatus have no meaning on DOS.
#include "interp/dispatch.h"
#include "runtime/core/status.h"
#include "runtime/sound/sound.h"

namespace {

int cmd_SetDefaultFreq(int32_t) { return sound_set_default_freq(arg_int[0]); }
int cmd_SamStop(int32_t) { return sound_sam_stop(); }
int cmd_SetDMA(int32_t) { return sound_set_dma(arg_int[0]); }
// The frequency is written to ret_int through the pointer, and the return value is the status.
int cmd_GetDefaultFreq(int32_t) { return sound_get_default_freq(&ret_int); }
int cmd_SamDel(int32_t) { return sound_sam_del(arg_int[0]); }
int cmd_SetFreq(int32_t) { return sound_set_freq(arg_int[0], arg_int[1]); }
int cmd_SamQueue(int32_t) { return sound_sam_queue(arg_int[0]); }
int cmd_SamPlay(int32_t) { return sound_sam_play(arg_int[0]); }
// The file name is in text slot 0 and the number in integer slot 1, because slots are counted by
// argument position across both kinds. LoadMod reads its arguments the same way.
int cmd_LoadSam(int32_t) { return sound_load_sam(arg_text(0), arg_int[1]); }
int cmd_SamPlaying(int32_t) {
    // The runtime returns the answer itself, so it is stored and 0 returned as the status. Passing
    // it back directly would make a nonzero answer look like an error. ModActive and the three
    // ModGetPlay commands are built this way for the same reason.
    ret_int = sound_sam_playing();
    return 0;
}
int cmd_SamVol(int32_t) { return sound_sam_vol(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_LoadMod(int32_t) { return sound_load_mod(arg_text(0), arg_int[1]); }
int cmd_ModPlay(int32_t) { return sound_mod_play(arg_int[0]); }
int cmd_ModStop(int32_t) { return sound_mod_stop(); }
int cmd_ModResume(int32_t) { return sound_mod_resume(); }
int cmd_ModActive(int32_t) {
    ret_int = sound_mod_active();
    return 0;
}
int cmd_ModDel(int32_t) { return sound_mod_del(arg_int[0]); }
int cmd_ModVol(int32_t) { return sound_mod_vol(arg_int[0]); }
int cmd_GetSamLength(int32_t) { return sound_get_sam_length(arg_int[0], &ret_int); }
int cmd_GetSamBase(int32_t) { return sound_get_sam_base(arg_int[0], &ret_int); }
int cmd_SetSamStart(int32_t) { return sound_set_sam_start(arg_int[0], arg_int[1]); }
int cmd_SetSamLength(int32_t) { return sound_set_sam_length(arg_int[0], arg_int[1]); }
// Despite the name, no converted value reaches the program from here: what convert_freq returns is
// passed on as the status, and ret_int is not touched.
int cmd_ConvertFreq(int32_t) { return convert_freq(arg_int[0], arg_int[1], arg_int[2]); }
// Both arguments are integers, so this form of loading reads no text slot, unlike LoadMod.
int cmd_BankLoadMod(int32_t) { return sound_bank_load_mod(arg_int[0], arg_int[1]); }
int cmd_ModGetPlayPattern(int32_t) {
    // Pattern, row and index are fetched by three separate commands, each with its own runtime
    // call, so a program that needs all three does not get them in one step.
    ret_int = sound_mod_play_pattern();
    return 0;
}
int cmd_ModGetPlayRow(int32_t) {
    ret_int = sound_mod_play_row();
    return 0;
}
int cmd_ModGetPlayIndex(int32_t) {
    ret_int = sound_mod_play_index();
    return 0;
}
// The status constant is returned before any argument is read or result stored, so running the
// command ends in that error. SamStatus likewise leaves ret_int unchanged.
int cmd_SetIdle(int32_t) { return kNotSupportedInDos; }
int cmd_SamStatus(int32_t) { return kNotSupportedInDos; }

}  // namespace

// SetIdle and SamStatus keep their rows although they do no work, so that using them gives their
// own status. The closing -1 row has to stay last.
const SysprocBinding cmd_sound_bindings[] = {
    {kCmdSetDefaultFreq, cmd_SetDefaultFreq},
    {kCmdSamStop, cmd_SamStop},
    {kCmdSetDMA, cmd_SetDMA},
    {kCmdGetDefaultFreq, cmd_GetDefaultFreq},
    {kCmdSamDel, cmd_SamDel},
    {kCmdSetFreq, cmd_SetFreq},
    {kCmdSamQueue, cmd_SamQueue},
    {kCmdSamPlay, cmd_SamPlay},
    {kCmdLoadSam, cmd_LoadSam},
    {kCmdSamPlaying, cmd_SamPlaying},
    {kCmdSamVol, cmd_SamVol},
    {kCmdLoadMod, cmd_LoadMod},
    {kCmdModPlay, cmd_ModPlay},
    {kCmdModStop, cmd_ModStop},
    {kCmdModResume, cmd_ModResume},
    {kCmdModActive, cmd_ModActive},
    {kCmdModDel, cmd_ModDel},
    {kCmdModVol, cmd_ModVol},
    {kCmdGetSamLength, cmd_GetSamLength},
    {kCmdGetSamBase, cmd_GetSamBase},
    {kCmdSetSamStart, cmd_SetSamStart},
    {kCmdSetSamLength, cmd_SetSamLength},
    {kCmdConvertFreq, cmd_ConvertFreq},
    {kCmdBankLoadMod, cmd_BankLoadMod},
    {kCmdModGetPlayPattern, cmd_ModGetPlayPattern},
    {kCmdModGetPlayRow, cmd_ModGetPlayRow},
    {kCmdModGetPlayIndex, cmd_ModGetPlayIndex},
    {kCmdSetIdle, cmd_SetIdle},
    {kCmdSamStatus, cmd_SamStatus},
    {-1, nullptr},
};
