// Entry points of the MOD pattern-cell commands for translated programs,
// over the runtime's cell functions: reading, writing and transposing the
// 4-byte cells of MOD images held in memory banks.
#include "compiled/entry.h"
#include "runtime/sound/mod_cells.h"

using namespace compiled;

extern "C" {

long s_ModGetNote(long bank, long offset) { return int_of(modcell_get_note, i32(bank), i32(offset)); }
long s_ModGetOctave(long bank, long offset) { return int_of(modcell_get_octave, i32(bank), i32(offset)); }
long s_ModGetSample(long bank, long offset) { return int_of(modcell_get_sample, i32(bank), i32(offset)); }
long s_ModGetEffect(long bank, long offset) { return int_of(modcell_get_effect, i32(bank), i32(offset)); }
long s_ModGetEffectParam(long bank, long offset) {
    return int_of(modcell_get_effect_param, i32(bank), i32(offset));
}
void s_ModSetNote(long bank, long offset, long note, long sharp, long octave, long sample, long effect,
                  long parameter) {
    failed(modcell_set_note(i32(bank), i32(offset), i32(note), i32(sharp), i32(octave), i32(sample), i32(effect),
                            i32(parameter)));
}
void s_ModTranspose(long bank, long semitones) { failed(modcell_transpose(i32(bank), i32(semitones))); }

}  // extern "C"
