// The MOD player driven block by block: the tick and row lengths that the
// speed and tempo give, every effect's work on the period, volume and
// position, how effects persist across rows, the song's end (its last row
// sounds, then the player stops for good), the loops, jumps and delays, the
// sums each channel adds in mono and stereo, and the limits that keep the
// period away from 0 and inside the period table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/sound/sb_mod.h"
#include "tests/unit/mod_fixture.h"

namespace {

using modtest::Cell;
using modtest::fill;
using modtest::Image;
using modtest::Inst;

constexpr int kTick = 220;   // frames a tick at 11,000 Hz and 50 ticks a second
constexpr int kRow = 1320;   // six of them

// Notes by period (finetune 0) and their note numbers.
constexpr int kC2 = 428, kCs2 = 404, kA2 = 254, kC3 = 214, kB3 = 113, kC1 = 856;

// A 4-channel image with one pattern: instrument 1 a looped sample of 1,000
// bytes of 64, instrument 2 a 2,000-byte unlooped ramp.
Image basic(int channels = 4) {
    Image im;
    im.channels = channels;
    im.tag = channels == 8 ? "8CHN" : channels == 6 ? "6CHN" : "M.K.";
    im.pattern();
    std::vector<uint8_t> ramp(2000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(10 + (i / 512) * 20 + (i % 512) / 64);
    im.inst = {Inst(fill(1000, 64), 0, 64, 0, 500), Inst(ramp)};
    return im;
}

// A tick boundary the player passed: its frame, whether it read a row, and
// the position it left (the next row to read).
struct Boundary {
    int64_t frame;
    bool row_tick;
    int index, pattern, row;
    bool active;
};

struct ModPlayerTest : modtest::PlayerFixture {
    // Mix `blocks` blocks (stopping when the player stops) and list the tick
    // boundaries: a block whose tick had 24 frames or fewer left ends that
    // tick after them.
    std::vector<Boundary> timeline(int blocks) {
        std::vector<Boundary> out;
        for (int b = 0; b < blocks && sb_mod_active; ++b) {
            // The player's counters are read before the block, since mixing moves them on. With 4
            // frames left before the block at 216, the boundary lies at 240 - 24 + 4 = 220. It is
            // a row tick if the tick count had already reached the speed; the order, pattern and
            // row noted are those after the boundary. The block in which the song ends is still
            // listed, as inactive.
            int left = bytesLeft, tick = currentTick, ticks_a_row = speed;
            mono_block();
            if (left <= kBlockFrames)
                out.push_back({mixed - kBlockFrames + std::max(left, 0), tick >= ticks_a_row, currentOrderIndex,
                               currentPattern, currentRow, sb_mod_active != 0});
        }
        return out;
    }
    // The rows read, in order, over `blocks` blocks.
    std::vector<int> rows_read(int blocks) {
        std::vector<int> rows;
        // currentRow is already the row after the one read. Loops and breaks take effect at the
        // next row tick, so one less is still the row just read. The boundary that ends the song
        // reads no row and is left out.
        for (const Boundary& b : timeline(blocks))
            if (b.row_tick && b.active) rows.push_back(b.row - 1);
        return rows;
    }
};

// ---- Ticks, rows, speed and tempo ------------------------------------------------------------

TEST_F(ModPlayerTest, At11000HzATickIs220FramesAndARowSixTicks) {
    // 3579545.25 / 11,000 x 65,536, cut to an integer. Divided by a period it gives the 16.16 step
    // a frame: 21,326,279 / 428 = 49,827, about 0.76 bytes.
    EXPECT_EQ(magic, 21326279);
    play(basic());
    std::vector<Boundary> t = timeline(200);
    ASSERT_GE(t.size(), 19u);
    for (size_t k = 0; k < 19; ++k) {
        EXPECT_EQ(t[k].frame, int64_t(kTick) * int64_t(k)) << k;
        EXPECT_EQ(t[k].row_tick, k % 6 == 0) << k;
    }
    EXPECT_EQ(t[6].row, 2);
}

// The two fifths are cut down, not rounded: 20h is 32, and 12.8 gives 12. A tick is then 11,000 /
// 12 = 916 frames. The new length holds from the tick that read the command, which is why one
// block leaves 892.
TEST_F(ModPlayerTest, TempoSetsTicksASecondAsTwoFifthsOfTheParameter) {
    const std::pair<int, int> cases[] = {{0x7D, 50}, {0x20, 12}, {0xFF, 102}, {0x21, 13}};
    for (auto [param, hz] : cases) {
        Image im = basic();
        im.at(0, 0, 2) = Cell{0, 0, 0xF, param};
        play(im);
        mono_block();
        EXPECT_EQ(tickHz, hz) << param;
        EXPECT_EQ(bytesLeft, 11000 / hz - 24) << param;
    }
}

TEST_F(ModPlayerTest, F20MakesTicksOf916FramesAndRowsOf5496) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{0, 0, 0xF, 0x20};
    play(im);
    std::vector<Boundary> t = timeline(300);
    ASSERT_GE(t.size(), 7u);
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(t[k].frame, 916 * int64_t(k)) << k;
    EXPECT_TRUE(t[6].row_tick);
    EXPECT_EQ(t[6].frame, 5496);
}

// Below 20h the parameter of F is a speed. A row is read when the tick count has reached it, so
// speed 0 reads one a tick. Row 4 is read at tick 12 and row 9 at tick 17, leaving 10 as the next.
TEST_F(ModPlayerTest, SpeedThreeReadsARowEveryThirdTickAndSpeedZeroEveryTick) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{0, 0, 0xF, 0x03};
    im.at(0, 4, 1) = Cell{0, 0, 0xF, 0x00};
    play(im);
    std::vector<Boundary> t = timeline(200);
    ASSERT_GE(t.size(), 18u);
    // Rows 0 to 3 at speed 3 (two effect ticks each), then one a tick.
    const bool rows[] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    for (size_t k = 0; k < 18; ++k) EXPECT_EQ(t[k].row_tick, rows[k]) << k;
    EXPECT_EQ(t[17].row, 10);
}

TEST_F(ModPlayerTest, ATempoSetByOneSongStaysForTheNextWhileTheSpeedStartsAtSix) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{0, 0, 0xF, 0x20};
    im.at(0, 0, 1) = Cell{0, 0, 0xF, 0x02};
    play(im);
    mono_block();
    ASSERT_EQ(tickHz, 12);
    ASSERT_EQ(speed, 2);
    play(basic());
    EXPECT_EQ(tickHz, 12);
    EXPECT_EQ(speed, 6);
}

// ---- The effects a row starts and how they go on -----------------------------------------------

// The period of channel 0 after each of the first n effect ticks of row 0.
std::vector<int> periods_of_row0(ModPlayerTest& t, int n) {
    std::vector<int> out;
    for (int k = 1; k <= n; ++k) {
        t.advance_to(int64_t(kTick) * k);
        out.push_back(ci[0].period);
    }
    return out;
}

// Semitones are 8 apart in the period table: 3 up from note 104 is entry 128, period 360, and 7 up
// is entry 160, period 285. The third effect tick returns to the note itself, and the cycle starts
// again.
TEST_F(ModPlayerTest, ArpeggioCyclesThroughTheNoteAndItsTwoIntervals) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kC2, 0x0, 0x37};
    play(im);
    EXPECT_EQ(periods_of_row0(*this, 5), (std::vector<int>{360, 285, 428, 360, 285}));
}

TEST_F(ModPlayerTest, AnArpeggioPastTheTableStopsAtItsLastEntry) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kB3, 0x0, 0xFF};
    play(im);
    EXPECT_EQ(periods_of_row0(*this, 3), (std::vector<int>{108, 108, 113}));
}

TEST_F(ModPlayerTest, SlidesStopAt54And1800) {
    Image up = basic();
    up.at(0, 0, 0) = Cell{1, kB3, 0x1, 0xFF};
    play(up);
    EXPECT_EQ(periods_of_row0(*this, 2), (std::vector<int>{54, 54}));
    Image down = basic();
    down.at(0, 0, 0) = Cell{1, kC1, 0x2, 0xFF};
    play(down);
    EXPECT_EQ(periods_of_row0(*this, 5), (std::vector<int>{1111, 1366, 1621, 1800, 1800}));
}

TEST_F(ModPlayerTest, ASlideStaysInForceOnAnEmptyRowWithParameterZero) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kC2, 0x1, 0x02};
    play(im);
    // One block short of the row's end: the next block holds the row's last frame and would read
    // the following row. Five effect ticks have taken 2 each, 428 - 10 = 418.
    advance_to(kRow - 24);
    EXPECT_EQ(ci[0].period, 418);
    advance_to(2 * kRow - 24);
    EXPECT_EQ(ci[0].state, kModSlideUp);
    EXPECT_EQ(ci[0].param, 0);
    EXPECT_EQ(ci[0].period, 418);
}

// The vibrato works on the running period, not around the note: the first five effect ticks take
// 0, 5, 9, 12 and 13 off it, 254 down to 215. Row 1 brings it to 194, and the other half of the
// wave lifts it to 249 by the end of row 2. The note in row 3 ends the effect and sets the period
// afresh.
TEST_F(ModPlayerTest, VibratoGoesOnOverEmptyRowsUntilANoteArrives) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kA2, 0x4, 0x47};
    im.at(0, 3, 0) = Cell{0, kA2, 0, 0};
    play(im);
    EXPECT_EQ(periods_of_row0(*this, 5), (std::vector<int>{254, 249, 240, 228, 215}));
    advance_to(2 * kRow - 24);
    EXPECT_EQ(ci[0].state, kModVibrato);
    EXPECT_EQ(ci[0].period, 194);
    advance_to(3 * kRow - 24);
    EXPECT_EQ(ci[0].period, 249);
    advance_to(3 * kRow);
    EXPECT_EQ(ci[0].state, kModNone);
    EXPECT_EQ(ci[0].period, kA2);
}

// Five ticks of 2 in row 1 give 418, and parameter 0 in the next rows keeps that speed: 408 after
// row 2. Row 3 needs two ticks to reach 404, and the later ones must not move past it.
TEST_F(ModPlayerTest, TonePortamentoStopsExactlyAtItsTarget) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kC2, 0, 0};
    im.at(0, 1, 0) = Cell{0, kCs2, 0x3, 0x02};
    for (int r = 2; r <= 4; ++r) im.at(0, r, 0) = Cell{0, 0, 0x3, 0x00};
    play(im);
    advance_to(2 * kRow - 24);
    EXPECT_EQ(ci[0].period, 418);
    advance_to(3 * kRow - 24);
    EXPECT_EQ(ci[0].period, 408);
    for (int64_t f = 3 * kRow; f < 5 * kRow - 24; f += kTick) {
        advance_to(f);
        EXPECT_GE(ci[0].period, kCs2) << f;
    }
    EXPECT_EQ(ci[0].period, kCs2);
}

TEST_F(ModPlayerTest, TonePortamentoWithoutATargetLeavesThePeriod) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{0, 0, 0x3, 0x05};
    play(im);
    advance_to(kRow - 24);
    EXPECT_EQ(ci[0].period, kModNoNote);
    EXPECT_GT(ci[0].step, 0u);
}

// Row 0 sets the volume to 32 and row 1 changes it. A works on each effect tick, EA and EB once a
// row: 32 + 8 and 32 - 15. Tremolo, like vibrato, adds to the running value: 0, then 12, then past
// 64, where it is held.
TEST_F(ModPlayerTest, VolumeEffects) {
    const struct {
        const char* what;
        Cell cell;
        std::vector<int> volumes;  // after effect ticks 1 to 5 of the row
    } cases[] = {
        {"A40 slides up by 4", {0, 0, 0xA, 0x40}, {36, 40, 44, 48, 52}},
        {"A04 slides down by 4", {0, 0, 0xA, 0x04}, {28, 24, 20, 16, 12}},
        {"A44 does nothing", {0, 0, 0xA, 0x44}, {32, 32, 32, 32, 32}},
        {"C50 is 64 at most", {0, 0, 0xC, 0x50}, {64, 64, 64, 64, 64}},
        {"EA8 adds once", {0, 0, 0xE, 0xA8}, {40, 40, 40, 40, 40}},
        {"EBF takes once", {0, 0, 0xE, 0xBF}, {17, 17, 17, 17, 17}},
        {"EC0 cuts on the first effect tick", {0, 0, 0xE, 0xC0}, {0, 0, 0, 0, 0}},
        {"EC3 cuts on the fourth", {0, 0, 0xE, 0xC3}, {32, 32, 32, 0, 0}},
        {"tremolo 48 rises along the sine", {0, 0, 0x7, 0x48}, {32, 44, 64, 64, 64}},
    };
    for (const auto& c : cases) {
        Image im = basic();
        im.at(0, 0, 0) = Cell{1, kC2, 0xC, 0x20};
        im.at(0, 1, 0) = c.cell;
        play(im);
        std::vector<int> got;
        for (int k = 1; k <= 5; ++k) {
            advance_to(kRow + int64_t(kTick) * k);
            got.push_back(ci[0].volume);
        }
        EXPECT_EQ(got, c.volumes) << c.what;
    }
}

// One step of 15 a row: 113 becomes 98, 83, 68; the next would be 53 and is held at 54. E2F in row
// 6 goes the other way, to 69. Reading the period at the end of each row shows that the effect
// ticks do not repeat the step.
TEST_F(ModPlayerTest, FineSlidesChangeThePeriodOnceARowAndStopAt54) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kB3, 0xE, 0x1F};
    for (int r = 1; r < 6; ++r) im.at(0, r, 0) = Cell{0, 0, 0xE, 0x1F};
    im.at(0, 6, 0) = Cell{0, 0, 0xE, 0x2F};
    play(im);
    std::vector<int> got;
    for (int r = 0; r < 7; ++r) {
        advance_to(int64_t(r + 1) * kRow - 24);
        got.push_back(ci[0].period);
    }
    EXPECT_EQ(got, (std::vector<int>{98, 83, 68, 54, 54, 54, 69}));
}

TEST_F(ModPlayerTest, VibratoNeverTakesThePeriodTo0) {
    play(basic());
    mono_block();
    // The state is set by hand to an extreme: depth 15 at the top of the wave, with speed 0 to
    // stay there, takes more than 10 off the period. The step is magic / period, so a period of 0
    // would be a division by zero; held at 1, the step is magic itself.
    ci[0].state = kModVibrato;
    ci[0].period = 10;
    ci[0].vibratoDepth = 15;
    ci[0].vibratoSpeed = 0;
    ci[0].vibratoPosition = 16;
    ci[0].vibratoDirection = 0;
    updateEffects();
    EXPECT_EQ(ci[0].period, 1);
    EXPECT_EQ(ci[0].step, uint32_t(magic));
}

// E5 writes the finetune into the module's instrument, so it stays there for later notes: the one
// in row 1 gets table entry 104 + 7. It comes too late for the note in its own cell. A cell with
// no instrument number, as in row 2, changes none.
TEST_F(ModPlayerTest, E5xRetunesTheCellsInstrumentForLaterNotesAndNothingWithoutOne) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kC2, 0xE, 0x57};
    im.at(0, 1, 0) = Cell{0, kC2, 0, 0};
    im.at(0, 2, 1) = Cell{0, 0, 0xE, 0x5C};
    sb_mod_file* m = play(im);
    advance_to(kRow - 24);
    EXPECT_EQ(ci[0].period, kC2) << "the note of the same cell keeps its tuning";
    EXPECT_EQ(m->instrument[0].finetune, 7);
    advance_to(kRow);
    EXPECT_EQ(ci[0].period, frequency[104 + 7]);
    std::vector<int> tunes;
    for (int i = 0; i < 31; ++i) tunes.push_back(m->instrument[i].finetune);
    advance_to(2 * kRow);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(m->instrument[i].finetune, tunes[size_t(i)]) << i;
}

TEST_F(ModPlayerTest, ANoteWithoutAnInstrumentChangesThePitchAndKeepsThePosition) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{2, kC2, 0, 0};
    im.at(0, 1, 0) = Cell{0, kC3, 0, 0};
    play(im);
    advance_to(kRow - 24);
    uint64_t before = ci[0].position;
    // By here 1,296 frames at about 0.76 bytes each have gone by, some 985 bytes. Had the note in
    // row 1 started the sample again, the position would fall back near 0.
    EXPECT_GT(before >> 16, 900u);
    advance_to(kRow);
    EXPECT_GE(ci[0].position, before);
    EXPECT_EQ(ci[0].step, uint32_t(magic / kC3));
}

// ---- Positions in the sample -------------------------------------------------------------------

// The first frame of row 0 with instrument 2 (the ramp) and an effect.
int first_frame_with(ModPlayerTest& t, Cell effect) {
    Image im = basic();
    effect.instrument = 2;
    effect.period = kC2;
    im.at(0, 0, 0) = effect;
    t.play(im);
    return t.mono_block()[0];
}

TEST_F(ModPlayerTest, SampleOffsetStartsInsideTheSampleOrAtItsStart) {
    // The ramp's byte 1,024 is 50 and byte 0 is 10; volume 64 adds half of it.
    EXPECT_EQ(first_frame_with(*this, Cell{0, 0, 0x9, 0x04}), 128 + 25);
    EXPECT_EQ(first_frame_with(*this, Cell{0, 0, 0x9, 0x10}), 128 + 5) << "4,096 is past a 2,000-byte sample";
    EXPECT_EQ(first_frame_with(*this, Cell{0, 0, 0x0, 0x00}), 128 + 5);
}

TEST_F(ModPlayerTest, RetriggerStartsTheSampleAgainEveryCountTicks) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{2, kC2, 0xE, 0x92};
    play(im);
    std::vector<int> f = mono_frames(60);
    EXPECT_EQ(f[0], 128 + 5);
    EXPECT_NE(f[439], f[0]);
    EXPECT_EQ(f[440], f[0]);
    EXPECT_NE(f[879], f[0]);
    EXPECT_EQ(f[880], f[0]);
    EXPECT_NE(f[1319], f[0]);
}

TEST_F(ModPlayerTest, ANoteDelaySoundsXTicksLate) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kC2, 0xE, 0xD3};
    play(im);
    std::vector<int> f = mono_frames(55);
    for (int i = 0; i < 3 * kTick; ++i) ASSERT_EQ(f[size_t(i)], 128) << i;
    for (int i = 3 * kTick; i < kRow; ++i) ASSERT_EQ(f[size_t(i)], 160) << i;
}

// The two new samples are instruments 3 and 4. Frame 63 reads at 63 x 0.76 = 47.9 and still sounds
// in both channels; frame 64 would read at 48.7, so the unlooped one has ended. The other's loop
// runs from byte 16 for 32 bytes, up to the sample's end.
TEST_F(ModPlayerTest, AnUnloopedSampleEndsAndALoopedOneGoesOn) {
    Image im = basic();
    im.inst.push_back(Inst(fill(48, 64)));
    im.inst.push_back(Inst(fill(48, 64), 0, 64, 8, 16));
    im.at(0, 0, 0) = Cell{3, kC2, 0, 0};
    im.at(0, 0, 1) = Cell{4, kC2, 0, 0};
    im.channels = 4;
    play(im);
    // 48 bytes at 49,827/65,536 bytes a frame last 64 frames.
    std::vector<int> f = mono_frames(50);
    EXPECT_EQ(ci[0].step, 49827u);
    EXPECT_EQ(f[63], 128 + 32 + 32);
    EXPECT_EQ(f[64], 128 + 32);
    EXPECT_EQ(f[1199], 128 + 32);
}

TEST_F(ModPlayerTest, ASampleOfAlmost64KiBAtAHighStepEndsAtItsEndInsteadOfStartingAgain) {
    // At 5,000 Hz A#3 (period 127) steps 369,431/65,536 of a byte a frame,
    // and the step from the sample's last byte it reaches carries the 16.16
    // position past 32 bits.
    rate(5000);
    const int kAs3 = 127;
    const int64_t magic_5000 = int64_t(3579545.25 / 5000 * 65536.0);
    const int64_t step = magic_5000 / kAs3;
    const int64_t length = 65534;
    // Rounded up: 65,534 x 65,536 / 369,431 is about 11,625.5, so 11,626 frames start inside the
    // sample. The last stands at 4,294,635,375; one more step makes 4,295,004,806, which is past
    // 2^32 and in 32 bits would come back as byte 0.
    const int64_t frames = (length * 65536 + step - 1) / step;  // frames whose position lies before the end
    Image im = basic();
    im.inst = {Inst(fill(size_t(length), 2))};
    im.at(0, 0, 0) = Cell{1, kAs3, 0, 0};
    play(im);
    ASSERT_GE((frames - 1) * step + step, int64_t(1) << 32);
    std::vector<int> f = mono_frames(int(frames / 24) + 100);
    // 2 x 64 >> 7 = 1 over the silence for every frame of the sample.
    int64_t sounding = std::count(f.begin(), f.end(), 129);
    EXPECT_EQ(sounding, frames);
    EXPECT_EQ(f[size_t(frames) - 1], 129);
    EXPECT_EQ(f[size_t(frames)], 128);
}

// ---- Sums --------------------------------------------------------------------------------------

TEST_F(ModPlayerTest, EachFrameAddsTheSampleTimesTheVolumeShiftedByTheMasterVolume) {
    // Sample bytes are signed, so 156 is -100, and the shift rounds down: -4,000 / 128 = -31.25
    // becomes -32. sb_mod_volume is the shift itself, so a smaller number is louder: with 2, 6,400
    // >> 2 = 1,600.
    Image im = basic();
    im.inst = {Inst(fill(100, 100), 0, 64, 0, 50), Inst(fill(100, 256 - 100), 0, 40, 0, 50)};
    im.at(0, 0, 0) = Cell{1, kC2, 0, 0};
    im.at(0, 0, 1) = Cell{2, kC2, 0, 0};
    play(im);
    // 100 x 64 >> 7 = 50 and -100 x 40 >> 7 = -32 (shifted down).
    EXPECT_EQ(mono_block()[5], 128 + 50 - 32);
    sb_mod_volume = 2;
    EXPECT_EQ(mono_block()[5], 128 + 1600 - 1000);
}

TEST_F(ModPlayerTest, StereoPutsChannels0And3LeftWithFourAndTheFirstHalfLeftWithEight) {
    // At volume 64 each channel adds half its value, and the halves differ, so a sum shows which
    // channels went into it: 1 + 32 on the left are channels 0 and 3.
    const int values4[] = {2, 8, 32, 64};
    Image im = basic();
    im.inst.clear();
    for (int c = 0; c < 4; ++c) {
        im.inst.push_back(Inst(fill(100, values4[c]), 0, 64, 0, 50));
        im.at(0, 0, c) = Cell{c + 1, kC2, 0, 0};
    }
    play(im);
    auto [left, right] = stereo_block();
    EXPECT_EQ(left[3], 128 + 1 + 32);
    EXPECT_EQ(right[3], 128 + 4 + 16);

    const int values8[] = {2, 4, 8, 16, 32, 64, 100, 126};
    Image eight = basic(8);
    eight.inst.clear();
    for (int c = 0; c < 8; ++c) {
        eight.inst.push_back(Inst(fill(100, values8[c]), 0, 64, 0, 50));
        eight.at(0, 0, c) = Cell{c + 1, kC2, 0, 0};
    }
    play(eight);
    auto [l8, r8] = stereo_block();
    EXPECT_EQ(l8[3], 128 + 1 + 2 + 4 + 8);
    EXPECT_EQ(r8[3], 128 + 16 + 32 + 50 + 63);
    play(eight);
    EXPECT_EQ(mono_block()[3], 128 + 1 + 2 + 4 + 8 + 16 + 32 + 50 + 63);
}

// ---- Loops, jumps, delays and the song's end -----------------------------------------------

TEST_F(ModPlayerTest, E63AfterE60PlaysTheLoopedRowsFourTimesWhicheverChannelsHoldThem) {
    Image im = basic();
    im.at(0, 0, 1) = Cell{0, 0, 0xE, 0x60};
    im.at(0, 2, 3) = Cell{0, 0, 0xE, 0x63};
    play(im);
    std::vector<int> rows = rows_read(13 * kRow / 24 - 1);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 3}));
}

TEST_F(ModPlayerTest, APatternDelayHoldsTheRow) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{0, 0, 0xE, 0xE2};
    play(im);
    // Row ticks keep coming each 1,320 frames; the delay of 2 lets the ones at 1,320 and 2,640
    // pass without a new row, so row 1 is read at 3,960.
    std::vector<Boundary> t = timeline(4 * kRow / 24 - 1);
    std::vector<int64_t> reads;
    for (const Boundary& b : t)
        if (b.row_tick) reads.push_back(b.frame);
    EXPECT_EQ(reads, (std::vector<int64_t>{0, kRow, 2 * kRow, 3 * kRow}));
    EXPECT_EQ(t.back().row, 2) << "row 0 held two rows more, row 1 read at the fourth row tick";
}

// An image of n entries, one pattern each, each starting with `first` in
// channel 0 and a looped note in channel 1.
Image entries(int n, Cell first) {
    Image im = basic();
    im.patterns.clear();
    im.order.clear();
    for (int p = 0; p < n; ++p) {
        im.pattern();
        im.at(p, 0, 0) = first;
        im.at(p, 0, 1) = Cell{1, kC2, 0, 0};
        im.order.push_back(p);
    }
    return im;
}

TEST_F(ModPlayerTest, ABreakInTheLastEntrySoundsItsRowThenStopsThePlayer) {
    play(entries(3, Cell{0, 0, 0xD, 0x00}));
    // D00 in row 0 makes each entry one row long. The break in the last entry waits for the end of
    // its row: one block before it the player is active and stands at row 1. The next block sounds
    // its 24 frames and then stops the player.
    std::vector<int> f = mono_frames(3 * kRow / 24 - 1);
    EXPECT_EQ(sb_mod_active, 1);
    EXPECT_EQ(currentOrderIndex, 2);
    EXPECT_EQ(currentRow, 1);
    for (int i = 2 * kRow; i < 3 * kRow - 24; ++i) ASSERT_EQ(f[size_t(i)], 160) << i;
    std::vector<int> last = mono_block();
    for (int v : last) EXPECT_EQ(v, 160);
    EXPECT_EQ(sb_mod_active, 0);
    EXPECT_EQ(mono_block()[0], 128);
}

TEST_F(ModPlayerTest, TheLastRowOfTheSongSoundsBeforeThePlayerStops) {
    Image im = basic();
    im.at(0, 63, 0) = Cell{1, kC2, 0, 0};
    play(im);
    // One block before the song's end. Row 64 lies past the pattern; the player deals with it at
    // the next row tick, here by ending the song, and not when row 63 is read.
    advance_to(int64_t(64) * kRow - 24);
    EXPECT_EQ(sb_mod_active, 1);
    EXPECT_EQ(currentOrderIndex, 0);
    EXPECT_EQ(currentRow, 64);
    std::vector<int> last = mono_block();
    EXPECT_EQ(last[23], 160) << "the row's last frame sounds";
    EXPECT_EQ(sb_mod_active, 0);
    sb_mod_resume();
    EXPECT_EQ(sb_mod_active, 0) << "a song that has ended does not resume";
}

TEST_F(ModPlayerTest, APositionJumpPastTheSongGoesToItsLastEntry) {
    Image im = entries(3, Cell{0, 0, 0, 0});
    im.at(0, 0, 0) = Cell{0, 0, 0xB, 0x09};
    play(im);
    advance_to(kRow);
    EXPECT_EQ(currentOrderIndex, 2);
    EXPECT_EQ(currentPattern, 2);
    EXPECT_EQ(currentRow, 1);
}

TEST_F(ModPlayerTest, ABreakRowIsDecimalAndAbove63IsRow0) {
    // The row is the high digit x 10 plus the low digit, also for digits above 9: 0Ah is 10. 64h
    // gives 64 and FFh gives 150 + 15 = 165, both above 63, so they become row 0.
    const std::pair<int, int> cases[] = {{0x12, 12}, {0x45, 45}, {0x63, 63}, {0x64, 0}, {0x0A, 10}, {0xFF, 0}};
    for (auto [param, row] : cases) {
        Image im = entries(2, Cell{0, 0, 0xD, param});
        play(im);
        advance_to(kRow);
        EXPECT_EQ(currentOrderIndex, 1) << param;
        EXPECT_EQ(currentRow, row + 1) << param;
    }
}

TEST_F(ModPlayerTest, ASongOfLength0IsOverAtOnce) {
    Image im = basic();
    im.song_length = 0;
    play(im);
    EXPECT_EQ(sb_mod_active, 0);
    sb_mod_resume();
    EXPECT_EQ(sb_mod_active, 0);
}

TEST_F(ModPlayerTest, PauseAndResumeGoOnWhereThePlayerStopped) {
    Image im = basic();
    im.at(0, 0, 0) = Cell{1, kC2, 0, 0};
    play(im);
    advance_to(5 * kRow);
    sb_mod_pause();
    int row = currentRow, left = bytesLeft;
    // The paused block leaves the silence untouched and the player's counters where they were,
    // though the fixture still adds its frames to `mixed`; an advance_to after a pause would
    // therefore stop 24 frames early.
    std::vector<int> quiet = mono_block();
    EXPECT_EQ(quiet[0], 128);
    EXPECT_EQ(currentRow, row);
    sb_mod_resume();
    EXPECT_EQ(mono_block()[0], 160);
    EXPECT_EQ(bytesLeft, left - 24);
}

TEST_F(ModPlayerTest, PlayStartsEveryChannelSilentAtPosition1) {
    ci[2].volume = 33;
    Image im = basic();
    play(im);
    // Position 1.0 in 16.16 against an end of 0 lies past the end, so a channel makes no sound
    // until a note sets it up.
    for (int c = 0; c < kModMaxChannels; ++c) {
        EXPECT_EQ(ci[c].position, 1u << 16);
        EXPECT_EQ(ci[c].end, 0);
        EXPECT_EQ(ci[c].state, kModNone);
        EXPECT_EQ(ci[c].period, kModNoNote);
    }
    EXPECT_EQ(ci[2].volume, 33) << "channel volumes stay as they were";
    // The tick count equals the speed and no frames are left, so the first block reads row 0 at
    // its first frame.
    EXPECT_EQ(currentTick, 6);
    EXPECT_EQ(bytesLeft, 0);
}

}  // namespace
