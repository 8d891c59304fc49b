// MOD pattern cells: the adapters of the commands that read, write and
// transpose the pattern cells programs keep in memory banks. Each reads the
// argument slots, calls the runtime's cell function and leaves its result.
#include "interp/dispatch.h"
#include "runtime/sound/mod_cells.h"

namespace {

int cmd_ModGetNote(int32_t) { return modcell_get_note(arg_int[0], arg_int[1], &ret_int); }
int cmd_ModGetEffect(int32_t) { return modcell_get_effect(arg_int[0], arg_int[1], &ret_int); }
int cmd_ModGetEffectParam(int32_t) { return modcell_get_effect_param(arg_int[0], arg_int[1], &ret_int); }
int cmd_ModSetNote(int32_t) {
    return modcell_set_note(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5], arg_int[6],
                            arg_int[7]);
}
int cmd_ModGetOctave(int32_t) { return modcell_get_octave(arg_int[0], arg_int[1], &ret_int); }
int cmd_ModGetSample(int32_t) { return modcell_get_sample(arg_int[0], arg_int[1], &ret_int); }
int cmd_ModTranspose(int32_t) { return modcell_transpose(arg_int[0], arg_int[1]); }

}  // namespace

const SysprocBinding cmd_modcells_bindings[] = {
    {kCmdModGetNote, cmd_ModGetNote},
    {kCmdModGetEffect, cmd_ModGetEffect},
    {kCmdModGetEffectParam, cmd_ModGetEffectParam},
    {kCmdModSetNote, cmd_ModSetNote},
    {kCmdModGetOctave, cmd_ModGetOctave},
    {kCmdModGetSample, cmd_ModGetSample},
    {kCmdModTranspose, cmd_ModTranspose},
    {-1, nullptr},
};
