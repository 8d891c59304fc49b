// The MOD pattern-cell codec and the cell commands over memory banks. A
// cell is the 4-byte ProTracker cell: sample high nibble and period bits
// 11..8, period bits 7..0, sample low nibble and effect command, parameter.
// Every cell a command reads or writes lies wholly inside its bank.
#include "runtime/sound/mod_cells.h"

#include <cstdio>
#include <cstring>

#include "runtime/core/banks.h"
#include "runtime/core/status.h"

int32_t cell_sample = 0;
int32_t cell_period = -1;
int32_t cell_effect = -1;
int32_t cell_param = 0;
uint8_t cell_note = 0;
uint8_t cell_octave = 0;

const int32_t mod_note_periods[61] = {
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907,  // octave 0
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,  // octave 1
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,  // octave 2
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,  // octave 3
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57,   // octave 4
    0,
};

const char* const mod_note_names[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

const char* const mod_effect_codes[27] = {
    "00", "10", "20", "30", "ec", "a0", "40", "50", "60", "70", "e9", "90", "b0", "c0",
    "d0", "e1", "e2", "e3", "e5", "e6", "e7", "ea", "eb", "ed", "ee", "f0", "e4",
};

namespace {

constexpr int kMatchingNotes = 36;     // C-1 to B-3: the notes a cell's period can match
constexpr int kNotePeriodCount = 60;   // octaves 0 to 4
constexpr int kFirstMatchingNote = 12; // C-1 in the note periods

// The value of a lower-case hexadecimal digit.
int hex_value(char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; }

// The effect number of a code ("e9", "30", ...), or -1 when no effect has it.
int32_t effect_of_code(const char code[2]) {
    for (int32_t k = 0; k < 27; ++k)
        if (mod_effect_codes[k][0] == code[0] && mod_effect_codes[k][1] == code[1]) return k;
    return -1;
}

// True for an effect number whose code is an E command.
bool is_e_effect(int32_t effect) { return effect >= 0 && effect <= 26 && mod_effect_codes[effect][0] == 'e'; }

// The cell at an offset of a bank, after the checks every cell command
// makes: 12 bank out of range, 25 not reserved, 12 unless the cell's four
// bytes lie inside the bank.
int cell_at(int32_t bank, int32_t offset, uint8_t** cell) {
    if (!bank_exists(bank)) return kOutOfRange;
    if (!bank_reserved(bank)) return kNotReserved;
    if (offset < 0 || int64_t(offset) + 4 > mem_bsize[bank - 1]) return kOutOfRange;
    *cell = mem_bank[bank - 1] + offset;
    return kOk;
}

// The note number (0 to 11) of a note name, or -1.
int note_number(const char name[2]) {
    for (int k = 0; k < 12; ++k)
        if (mod_note_names[k][0] == name[0] && mod_note_names[k][1] == name[1]) return k;
    return -1;
}

}  // namespace

int32_t abs_diff(int32_t a, int32_t b) {
    int64_t d = int64_t(a) - b;
    return static_cast<int32_t>(d < 0 ? -d : d);
}

int32_t mod_decode_cell(const uint8_t* cell) {
    cell_sample = (cell[0] & 0xF0) | (cell[2] >> 4);
    int32_t raw = (cell[0] & 0x0F) * 256 + cell[1];
    int command = cell[2] & 0x0F;
    cell_param = cell[3];
    int32_t match = -1;
    for (int k = 0; k < kMatchingNotes; ++k) {
        int32_t p = mod_note_periods[kFirstMatchingNote + k];
        if (p - 2 < raw && raw < p + 2) {
            match = p;
            break;
        }
    }
    // A tone portamento's note is its target, not a note of its own.
    cell_period = match >= 0 && command != 3 && command != 5 ? match : -1;
    static const char kDigits[] = "0123456789abcdef";
    char code[2] = {kDigits[command], '0'};
    if (command == 0xE) code[1] = kDigits[cell_param >> 4];
    if (command == 0 && cell_param == 0) cell_effect = -1;
    else cell_effect = effect_of_code(code);
    return cell_effect;
}

void mod_encode_cell(uint8_t* cell, int32_t period, int32_t sample, int32_t effect, int32_t param) {
    if (!cell) return;
    std::memset(cell, 0, 4);
    bool e_code = is_e_effect(effect);
    if (effect >= 0 && effect <= 26) {
        const char* code = mod_effect_codes[effect];
        if (e_code) {
            cell[2] = 0x0E;
            cell[3] = static_cast<uint8_t>(hex_value(code[1]) * 16);
        } else {
            cell[2] = static_cast<uint8_t>(hex_value(code[0]));
        }
    }
    cell[2] |= static_cast<uint8_t>((sample & 0x0F) << 4);
    if (sample > 15) cell[0] |= 0x10;
    cell[3] = static_cast<uint8_t>(cell[3] + (e_code && param > 15 ? 15 : param));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.3x", static_cast<unsigned>(period));
    cell[0] |= static_cast<uint8_t>(hex_value(digits[0]));
    cell[1] = static_cast<uint8_t>(hex_value(digits[1]) * 16 + hex_value(digits[2]));
}

int32_t mod_effect_param() {
    if (!is_e_effect(cell_effect)) return cell_param;
    return cell_param - hex_value(mod_effect_codes[cell_effect][1]) * 16;
}

void mod_nearest_note(int32_t period) {
    cell_note = 0;
    cell_octave = 0;
    if (period == -1 || period == 0) return;
    int best = 0;
    for (int k = 1; k < kNotePeriodCount; ++k)
        if (abs_diff(period, mod_note_periods[k]) < abs_diff(period, mod_note_periods[best])) best = k;
    cell_note = static_cast<uint8_t>(best % 12);
    cell_octave = static_cast<uint8_t>(best / 12);
}

int mod_transpose(int32_t bank, int64_t n, int down) {
    if (!bank_exists(bank)) return kOutOfRange;
    if (!bank_reserved(bank)) return kNotReserved;
    if (n == 0) return kOk;
    uint8_t* block = mem_bank[bank - 1];
    const int64_t length = mem_bsize[bank - 1];
    for (int64_t at = 0; at + 4 <= length; at += 4) {
        uint8_t* cell = block + at;
        mod_decode_cell(cell);
        int32_t period = 0;
        if (cell_period != -1) {
            mod_nearest_note(cell_period);
            // However far the note moves, its octave and note follow it, so a
            // note beyond the playable octaves is dropped, never looked up
            // outside the table.
            int64_t semitone = 12 * int64_t(cell_octave) + cell_note + (down ? -n : n);
            int64_t octave = semitone >= 0 ? semitone / 12 : -((11 - semitone) / 12);
            int64_t note = semitone - 12 * octave;
            if (octave >= 1 && octave <= 3) period = mod_note_periods[12 * octave + note];
        }
        mod_encode_cell(cell, period, cell_sample, cell_effect, mod_effect_param());
    }
    return kOk;
}

// ---- Commands ------------------------------------------------------------------------

int modcell_get_note(int32_t bank, int32_t offset, int32_t* note) {
    uint8_t* cell = nullptr;
    if (int st = cell_at(bank, offset, &cell)) return st;
    mod_decode_cell(cell);
    if (cell_period == -1) {
        *note = -1;
        return kOk;
    }
    mod_nearest_note(cell_period);
    const char* name = mod_note_names[cell_note];
    *note = (name[0] - 'A') + (name[1] == '#' ? 10 : 0);
    return kOk;
}

int modcell_get_octave(int32_t bank, int32_t offset, int32_t* octave) {
    uint8_t* cell = nullptr;
    if (int st = cell_at(bank, offset, &cell)) return st;
    mod_decode_cell(cell);
    if (cell_period == -1) {
        *octave = 0;
        return kOk;
    }
    mod_nearest_note(cell_period);
    *octave = cell_octave;
    return kOk;
}

int modcell_get_sample(int32_t bank, int32_t offset, int32_t* sample) {
    uint8_t* cell = nullptr;
    if (int st = cell_at(bank, offset, &cell)) return st;
    mod_decode_cell(cell);
    *sample = cell_sample;
    return kOk;
}

int modcell_get_effect(int32_t bank, int32_t offset, int32_t* effect) {
    uint8_t* cell = nullptr;
    if (int st = cell_at(bank, offset, &cell)) return st;
    *effect = mod_decode_cell(cell);
    return kOk;
}

int modcell_get_effect_param(int32_t bank, int32_t offset, int32_t* param) {
    uint8_t* cell = nullptr;
    if (int st = cell_at(bank, offset, &cell)) return st;
    mod_decode_cell(cell);
    *param = mod_effect_param();
    return kOk;
}

int modcell_set_note(int32_t bank, int32_t offset, int32_t note, int32_t sharp, int32_t octave, int32_t sample,
                     int32_t effect, int32_t param) {
    uint8_t* cell = nullptr;
    if (int st = cell_at(bank, offset, &cell)) return st;
    if (note < 0 || note > 6) return kOutOfRange;
    if (octave < 0 || octave > 4) return kOutOfRange;
    char name[2] = {static_cast<char>('A' + note), sharp == 1 ? '#' : '-'};
    if (sharp == 1 && name[0] == 'B') {
        // B sharp is C of the next octave; there is none above the highest.
        if (octave == 4) return kOutOfRange;
        name[0] = 'C';
        name[1] = '-';
        octave += 1;
    } else if (sharp == 1 && name[0] == 'E') {
        name[0] = 'F';
        name[1] = '-';
    }
    int32_t period = mod_note_periods[12 * octave + note_number(name)];
    mod_encode_cell(cell, period, sample, effect, param);
    return kOk;
}

int modcell_transpose(int32_t bank, int32_t semitones) {
    int64_t n = semitones;
    return mod_transpose(bank, n < 0 ? -n : n, n < 0);
}
