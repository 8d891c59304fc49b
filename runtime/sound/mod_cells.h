// MOD pattern cells held in memory banks: the codec that reads and writes
// the 4-byte cells (sample, period, effect command and parameter), the note
// names and period tables it works with, and the cell commands that music
// programs (Trakka above all) use to read, write and transpose cells. The
// interpreter's adapters and the compiled entry points call the same
// functions; each command checks in the language's order and returns 0 or
// the status of the first failure.
#pragma once

#include <cstdint>

// The decoder's results, valid until the next decode: the sample (0 to
// 255), the matching period (-1 for none, and for the tone-portamento
// commands 3 and 5), the effect number (0 to 26, -1 for none) and byte 3.
extern int32_t cell_sample;
extern int32_t cell_period;
extern int32_t cell_effect;
extern int32_t cell_param;
// The nearest note of a period: note 0 to 11 (C to B), octave 0 to 4.
extern uint8_t cell_note;
extern uint8_t cell_octave;

// The note periods: octaves 0 to 4 of 12 notes (entry 12 x octave + note),
// ended by a 0 entry.
extern const int32_t mod_note_periods[61];
// The note names by note number: "C-", "C#", ... "B-".
extern const char* const mod_note_names[12];
// The effect codes by effect number: the command's hexadecimal digit, then
// the sub-command digit of an E command ("e9") or '0'.
extern const char* const mod_effect_codes[27];

// Decode the cell at `cell` into the results above; the effect number.
int32_t mod_decode_cell(const uint8_t* cell);
// Write a cell from a period, sample, effect number and parameter (a null
// cell does nothing).
void mod_encode_cell(uint8_t* cell, int32_t period, int32_t sample, int32_t effect, int32_t param);
// The decoded parameter, without the sub-command digit of an E command.
int32_t mod_effect_param();
// Set cell_note and cell_octave from the note period nearest to `period`
// (0 and 0 for a period of 0 or -1).
void mod_nearest_note(int32_t period);
// |a - b|.
int32_t abs_diff(int32_t a, int32_t b);
// Transpose every cell of a bank by n semitones (n >= 0), down when `down`
// is set: 12 bank out of range, 25 not reserved.
int mod_transpose(int32_t bank, int64_t n, int down);

// ---- Commands ------------------------------------------------------------------------

// ModGetNote: the cell's nearest note as a letter number (A 0 ... G 6, plus
// 10 for a sharp), -1 without a matching note.
int modcell_get_note(int32_t bank, int32_t offset, int32_t* note);
// ModGetOctave: the nearest note's octave, 0 without a note.
int modcell_get_octave(int32_t bank, int32_t offset, int32_t* octave);
// ModGetSample: the cell's sample number.
int modcell_get_sample(int32_t bank, int32_t offset, int32_t* sample);
// ModGetEffect: the cell's effect number.
int modcell_get_effect(int32_t bank, int32_t offset, int32_t* effect);
// ModGetEffectParam: the cell's effect parameter.
int modcell_get_effect_param(int32_t bank, int32_t offset, int32_t* param);
// ModSetNote: write a cell from a note letter (0 A ... 6 G), a sharp flag,
// an octave (0 to 4), a sample, an effect number and a parameter.
int modcell_set_note(int32_t bank, int32_t offset, int32_t note, int32_t sharp, int32_t octave, int32_t sample,
                     int32_t effect, int32_t param);
// ModTranspose: every cell of a bank up (positive) or down (negative).
int modcell_transpose(int32_t bank, int32_t semitones);
