// The MOD pattern-cell commands through the dispatcher: reading a cell's
// note, octave, sample, effect and parameter, writing a cell from a note
// name, transposing a bank, and the checks that keep every cell inside its
// bank and every note inside the period tables.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/sound/mod_cells.h"
#include "tests/unit/cmd_fixture.h"

namespace {

// Runs pattern-cell commands through the dispatcher on small hand-made contents of bank 1 and
// compares the values returned or the four bytes left behind. The table-driven tests mostly
// reserve the bank anew for each row and erase it at the row's end, so no row sees the bytes of
// the one before; the refusal checks share one bank instead. Cells are built and read back by the
// fixture's own packing, independent of the codec under test. The last two tests call the codec
// directly, without a bank, and read the nearest note from globals that each call overwrites.
struct ModCellTest : RunFixture {
    // Bank 1 of `length` bytes holding `bytes` from its start.
    void bank(const std::vector<uint8_t>& bytes, int32_t length = -1) {
        // The default length of -1 makes the bank exactly as long as the bytes; a given length
        // must not be shorter than them, as the copy below checks nothing. A failed reserve
        // returns from this helper only, not from the calling test.
        ASSERT_EQ(bank_reserve(1, length >= 0 ? length : int32_t(bytes.size())), 0);
        for (size_t i = 0; i < bytes.size(); ++i) mem_bank[0][i] = bytes[i];
    }
    // The cell at an offset of bank 1.
    static std::vector<uint8_t> cell(int32_t offset = 0) {
        // Copies the bytes, so the result outlives an erase of the bank. The offset is unchecked:
        // all four bytes must lie inside bank 1.
        return std::vector<uint8_t>(mem_bank[0] + offset, mem_bank[0] + offset + 4);
    }
    // A cell's bytes from a period, sample, command and parameter, as a file holds it.
    static std::vector<uint8_t> raw(int period, int sample, int command, int param) {
        // The sample number is split, its high nibble above the period's top four bits and its low
        // nibble above the command. Period 428 (0x1AC) with sample 17 (0x11) gives 0x11, 0xAC,
        // 0x10. A period above 4095 or a command above 15 would spill into the sample's bits.
        return {uint8_t((sample & 0xF0) | (period >> 8)), uint8_t(period & 0xFF), uint8_t(((sample & 15) << 4) | command),
                uint8_t(param)};
    }
};

TEST_F(ModCellTest, SetNoteWritesACellAndTransposeMovesItAnOctave) {
    bank({}, 16);
    // The arguments are bank, offset, note, sharp, octave, sample, effect and parameter. C-1 has
    // period 856, 0x358, and effect 13 is stored as command 0xC, hence 03 58 1C 40.
    ASSERT_EQ(call(kCmdModSetNote, {1, 0, 2, 0, 1, 1, 13, 64}), 0);
    EXPECT_EQ(cell(), (std::vector<uint8_t>{0x03, 0x58, 0x1C, 0x40}));
    // Twelve semitones up halve the period, 856 to 428 (0x1AC); the sample, command and parameter
    // must come through unchanged.
    ASSERT_EQ(call(kCmdModTranspose, {1, 12}), 0);
    EXPECT_EQ(cell(), (std::vector<uint8_t>{0x01, 0xAC, 0x1C, 0x40}));
    ASSERT_EQ(call(kCmdModTranspose, {1, -12}), 0);
    EXPECT_EQ(cell(), (std::vector<uint8_t>{0x03, 0x58, 0x1C, 0x40}));
}

TEST_F(ModCellTest, ACellsNoteOctaveSampleEffectAndParameter) {
    // Notes count from A as 0 to G as 6, and a sharp adds 10, so F# is 15. A period one away from
    // a table entry still matches, two away does not: 857 and 855 read as C-1, 854 as no note,
    // which is note -1 with octave 0. Under commands 3 and 5 the period is the slide's target, so
    // it too reads as no note.
    const struct {
        const char* what;
        std::vector<uint8_t> cell;
        int note, octave, sample, effect, param;
    } cases[] = {
        {"C-1 (856)", raw(856, 1, 0xC, 0x40), 2, 1, 1, 13, 0x40},
        {"855 reads as C-1", raw(855, 0, 0, 0), 2, 1, 0, -1, 0},
        {"857 reads as C-1", raw(857, 0, 0, 0), 2, 1, 0, -1, 0},
        {"854 has no note", raw(854, 0, 0, 0), -1, 0, 0, -1, 0},
        {"C#1 is 12", raw(808, 0, 0, 0), 12, 1, 0, -1, 0},
        {"A-1 is 0", raw(508, 0, 0, 0), 0, 1, 0, -1, 0},
        {"A#1 is 10", raw(480, 0, 0, 0), 10, 1, 0, -1, 0},
        {"F#2 is 15", raw(302, 0, 0, 0), 15, 2, 0, -1, 0},
        {"B-3 is 1", raw(113, 0, 0, 0), 1, 3, 0, -1, 0},
        {"G-2 is 6", raw(285, 0, 0, 0), 6, 2, 0, -1, 0},
        {"an empty cell", raw(0, 0, 0, 0), -1, 0, 0, -1, 0},
        {"a tone portamento's note is not its own", raw(428, 0, 0x3, 0x10), -1, 0, 0, 3, 0x10},
        {"nor with volume slide", raw(428, 0, 0x5, 0x10), -1, 0, 0, 7, 0x10},
        {"sample 17", raw(428, 17, 0, 0), 2, 2, 17, -1, 0},
        {"sample 255", {0xF1, 0xAC, 0xF0, 0x00}, 2, 2, 255, -1, 0},
        {"E93 is retrigger with 3", raw(0, 0, 0xE, 0x93), -1, 0, 0, 10, 3},
        {"ED5 is note delay with 5", raw(0, 0, 0xE, 0xD5), -1, 0, 0, 23, 5},
    };
    for (const auto& c : cases) {
        bank(c.cell);
        EXPECT_EQ(value_of(kCmdModGetNote, {1, 0}), c.note) << c.what;
        EXPECT_EQ(value_of(kCmdModGetOctave, {1, 0}), c.octave) << c.what;
        EXPECT_EQ(value_of(kCmdModGetSample, {1, 0}), c.sample) << c.what;
        EXPECT_EQ(value_of(kCmdModGetEffect, {1, 0}), c.effect) << c.what;
        EXPECT_EQ(value_of(kCmdModGetEffectParam, {1, 0}), c.param) << c.what;
        bank_erase(1);
    }
}

// Command 0 is an effect only when its parameter is not zero. For command 0xE the parameter's high
// nibble picks the effect and the low nibble has no say, so 0x2F gives 16.
TEST_F(ModCellTest, EveryCommandDecodesToItsEffectNumber) {
    // {command, parameter, effect number}
    const int cases[][3] = {
        {0x0, 0x00, -1}, {0x0, 0x01, 0},  {0x1, 0, 1},     {0x2, 0, 2},     {0x3, 0, 3},     {0x4, 0, 6},
        {0x5, 0, 7},     {0x6, 0, 8},     {0x7, 0, 9},     {0x8, 0x12, -1}, {0x9, 0, 11},    {0xA, 0, 5},
        {0xB, 0, 12},    {0xC, 0, 13},    {0xD, 0, 14},    {0xF, 0, 25},    {0xE, 0x05, -1}, {0xE, 0x10, 15},
        {0xE, 0x2F, 16}, {0xE, 0x30, 17}, {0xE, 0x40, 26}, {0xE, 0x50, 18},  {0xE, 0x60, 19}, {0xE, 0x70, 20},
        {0xE, 0x80, -1}, {0xE, 0x90, 10}, {0xE, 0xA0, 21}, {0xE, 0xB0, 22},  {0xE, 0xC0, 4},  {0xE, 0xD0, 23},
        {0xE, 0xEF, 24}, {0xE, 0xF0, -1},
    };
    for (const auto& c : cases) {
        bank(raw(0, 0, c[0], c[1]));
        EXPECT_EQ(value_of(kCmdModGetEffect, {1, 0}), c[2]) << c[0] << " " << c[1];
        bank_erase(1);
    }
}

// An effect stored under command 0xE has only the low nibble for its parameter, so 20 is held at
// 15: retrigger becomes 0x90 + 0x0F = 0x9F. An effect of -1 or 27 writes command 0 but still
// stores the parameter.
TEST_F(ModCellTest, SetNoteEncodesEffectsParametersAndSamples) {
    const struct {
        const char* what;
        int32_t effect, param, sample;
        std::vector<uint8_t> cell;  // with note C-2
    } cases[] = {
        {"retrigger 3", 10, 3, 0, {0x01, 0xAC, 0x0E, 0x93}},
        {"retrigger 20 adds 15", 10, 20, 0, {0x01, 0xAC, 0x0E, 0x9F}},
        {"sample 17", -1, 0, 17, {0x11, 0xAC, 0x10, 0x00}},
        {"set speed 6", 25, 6, 3, {0x01, 0xAC, 0x3F, 0x06}},
        {"no effect keeps the parameter", -1, 0x55, 0, {0x01, 0xAC, 0x00, 0x55}},
        {"effect 27 is none", 27, 1, 0, {0x01, 0xAC, 0x00, 0x01}},
        {"vibrato control", 26, 2, 0, {0x01, 0xAC, 0x0E, 0x42}},
    };
    for (const auto& c : cases) {
        bank({}, 4);
        ASSERT_EQ(call(kCmdModSetNote, {1, 0, 2, 0, 2, c.sample, c.effect, c.param}), 0) << c.what;
        EXPECT_EQ(cell(), c.cell) << c.what;
        bank_erase(1);
    }
}

// Only a sharp of exactly 1 raises the note. E# lands on F, and B# carries into the next octave,
// so B#1 is 428, the period of C-2.
TEST_F(ModCellTest, SharpNotesAndTheirPeriods) {
    const struct {
        const char* what;
        int32_t note, sharp, octave, period;
    } cases[] = {
        {"C#1", 2, 1, 1, 808},        {"F#3", 5, 1, 3, 151},         {"A-0", 0, 0, 0, 1017},
        {"G#4", 6, 1, 4, 67},         {"B-4", 1, 0, 4, 57},          {"sharp 2 is no sharp", 3, 2, 1, 762},
        {"E#2 is F-2", 4, 1, 2, 320}, {"B#1 is C-2", 1, 1, 1, 428},  {"B#3 is C-4", 1, 1, 3, 107},
    };
    for (const auto& c : cases) {
        bank({}, 4);
        ASSERT_EQ(call(kCmdModSetNote, {1, 0, c.note, c.sharp, c.octave, 0, -1, 0}), 0) << c.what;
        std::vector<uint8_t> b = cell();
        // The mask drops the sample's high nibble, leaving the 12-bit period.
        EXPECT_EQ((b[0] & 0x0F) << 8 | b[1], c.period) << c.what;
        bank_erase(1);
    }
}

// In a 10-byte bank the last whole cell starts at 6, since 6 + 4 = 10; offset 7 would need an
// eleventh byte. Offsets need not be multiples of 4. B# in octave 4 is refused because its carry
// would need octave 5.
TEST_F(ModCellTest, CellCommandsCheckTheBankTheOffsetTheNoteAndTheOctave) {
    bank({}, 10);
    const struct {
        const char* what;
        int32_t command;
        std::initializer_list<Arg> args;
        int status;
    } cases[] = {
        {"bank 0", kCmdModGetNote, {0, 0}, kOutOfRange},
        {"bank 25", kCmdModGetSample, {25, 0}, kOutOfRange},
        {"bank 2 not reserved", kCmdModGetEffect, {2, 0}, kNotReserved},
        {"offset -1", kCmdModGetOctave, {1, -1}, kOutOfRange},
        {"a cell's last bytes past the end", kCmdModGetEffectParam, {1, 7}, kOutOfRange},
        {"offset at the end", kCmdModGetNote, {1, 10}, kOutOfRange},
        {"the last whole cell", kCmdModGetNote, {1, 6}, 0},
        {"set at 7", kCmdModSetNote, {1, 7, 0, 0, 1, 0, 0, 0}, kOutOfRange},
        {"set in bank 2", kCmdModSetNote, {2, 0, 0, 0, 1, 0, 0, 0}, kNotReserved},
        {"note 7", kCmdModSetNote, {1, 0, 7, 0, 1, 0, 0, 0}, kOutOfRange},
        {"note -1", kCmdModSetNote, {1, 0, -1, 0, 1, 0, 0, 0}, kOutOfRange},
        {"octave 5", kCmdModSetNote, {1, 0, 0, 0, 5, 0, 0, 0}, kOutOfRange},
        {"octave -1", kCmdModSetNote, {1, 0, 0, 0, -1, 0, 0, 0}, kOutOfRange},
        {"B# in the highest octave", kCmdModSetNote, {1, 0, 1, 1, 4, 0, 0, 0}, kOutOfRange},
        {"transpose bank 0", kCmdModTranspose, {0, 1}, kOutOfRange},
        {"transpose bank 2", kCmdModTranspose, {2, 1}, kNotReserved},
    };
    for (const auto& c : cases) {
        // The marker is set again for each row because all rows share this bank.
        mem_bank[0][0] = 0x5A;
        EXPECT_EQ(call(c.command, c.args), c.status) << c.what;
        if (c.status) {
            EXPECT_EQ(mem_bank[0][0], 0x5A) << c.what << ": a refused command changes nothing";
        }
    }
}

// Results must stay within C-1 to B-3, 36 notes: C-1 up 35 is kept, up 36 is dropped. Dropping
// zeroes the period and keeps the sample and parameter. Commands that decode to no effect are
// rewritten as 0. The extreme counts guard the sum: C-2 is 12 above C-1, and 12 + INT_MAX does not
// fit an int.
TEST_F(ModCellTest, TransposeMovesNotesDropsThoseOutOfRangeAndClearsWhatIsNoNote) {
    const struct {
        const char* what;
        std::vector<uint8_t> cell;
        int32_t semitones;
        std::vector<uint8_t> after;
    } cases[] = {
        {"C-1 up 12 is C-2", raw(856, 1, 0xC, 0x20), 12, raw(428, 1, 0xC, 0x20)},
        {"C-3 up 12 is removed", raw(214, 2, 0, 0), 12, raw(0, 2, 0, 0)},
        {"C-1 down 1 is removed", raw(856, 0, 0, 0), -1, raw(0, 0, 0, 0)},
        {"B-1 up 1 is C-2", raw(453, 0, 0, 0), 1, raw(428, 0, 0, 0)},
        {"C-2 down 13 is B-0, removed", raw(428, 0, 0, 0), -13, raw(0, 0, 0, 0)},
        {"C-1 up 35 is B-3", raw(856, 0, 0, 0), 35, raw(113, 0, 0, 0)},
        {"C-1 up 36 is C-4, removed", raw(856, 0, 0, 0), 36, raw(0, 0, 0, 0)},
        {"855 up 1 is C#1's neighbour C#1", raw(855, 0, 0, 0), 1, raw(808, 0, 0, 0)},
        {"an empty cell stays empty", raw(0, 0, 0, 0), 5, raw(0, 0, 0, 0)},
        {"a tone portamento loses its target", raw(428, 3, 0x3, 0x08), 1, raw(0, 3, 0x3, 0x08)},
        {"command 8 becomes 0 with the same parameter", raw(428, 0, 0x8, 0x77), 1, raw(404, 0, 0x0, 0x77)},
        {"EF1 becomes 0 with the same parameter", raw(0, 0, 0xE, 0xF1), 1, raw(0, 0, 0x0, 0xF1)},
        {"E93 keeps its sub-command", raw(428, 0, 0xE, 0x93), 2, raw(381, 0, 0xE, 0x93)},
        {"a note 40 up is removed", raw(856, 0, 0, 0), 40, raw(0, 0, 0, 0)},
        {"a note 100 down is removed", raw(113, 0, 0, 0), -100, raw(0, 0, 0, 0)},
        {"the most negative count removes it", raw(428, 0, 0, 0), INT_MIN, raw(0, 0, 0, 0)},
        {"the largest count removes it", raw(428, 0, 0, 0), INT_MAX, raw(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        bank(c.cell);
        ASSERT_EQ(call(kCmdModTranspose, {1, c.semitones}), 0) << c.what;
        EXPECT_EQ(cell(), c.after) << c.what;
        bank_erase(1);
    }
}

// A count of zero must leave even command 8 as it is, while 12 rewrites it to 0. The last two
// bytes, 03 58, would start a C-1 but make no whole cell, so they stay.
TEST_F(ModCellTest, TransposeByZeroChangesNothingAndABanksTrailingBytesAreLeftAlone) {
    std::vector<uint8_t> b = raw(0, 0, 0x8, 0x12);
    std::vector<uint8_t> more = raw(856, 0, 0, 0);
    b.insert(b.end(), more.begin(), more.end());
    b.insert(b.end(), {0x03, 0x58});
    bank(b);
    ASSERT_EQ(call(kCmdModTranspose, {1, 0}), 0);
    EXPECT_EQ(bytes_of(1), b);
    ASSERT_EQ(call(kCmdModTranspose, {1, 12}), 0);
    std::vector<uint8_t> want = raw(0, 0, 0, 0x12);
    std::vector<uint8_t> moved = raw(428, 0, 0, 0);
    want.insert(want.end(), moved.begin(), moved.end());
    want.insert(want.end(), {0x03, 0x58});
    EXPECT_EQ(bytes_of(1), want);
}

// Here notes count from C as 0 to B as 11, unlike the commands' numbering. 832 is 24 from both 856
// and 808, and the tie goes to the earlier entry, C-1; 831 is nearer to 808. Zero and negative
// periods give note 0, octave 0, although 1 gives the highest note.
TEST(ModCellCodec, TheNearestNoteIsTheFirstOfTheClosest) {
    const struct {
        int32_t period;
        int note, octave;
    } cases[] = {{1712, 0, 0}, {2000, 0, 0}, {57, 11, 4}, {1, 11, 4}, {0, 0, 0}, {-1, 0, 0}, {832, 0, 1}, {833, 0, 1},
                 {831, 1, 1}};
    for (const auto& c : cases) {
        mod_nearest_note(c.period);
        EXPECT_EQ(cell_note, c.note) << c.period;
        EXPECT_EQ(cell_octave, c.octave) << c.period;
    }
}

TEST(ModCellCodec, EncodingANullCellDoesNothing) {
    // There is no result to compare; the check is that the call returns without writing through
    // the null pointer.
    mod_encode_cell(nullptr, 428, 1, 13, 64);
    EXPECT_EQ(abs_diff(-5, 7), 12);
}

}  // namespace
