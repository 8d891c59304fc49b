// The player's sequencing checked against a separate model of the rules,
// over the generated modules: at which output frame each row is read, the
// position (order index, pattern, next row) the player reports after it,
// and the frame at which the song stops. The model works row by row from
// the module file's own bytes (not the loader's record): a row lasts speed
// ticks (one at speed 0) of rate / tempo frames, a pattern delay holds it
// that long again per row held, and the effects B, D, E6x, EEx and F move
// the position and the timing.
//
// Where these rules differ from what trackers commonly do, the model
// follows the rules on purpose:
//  - a song never restarts: past its last entry (or a break out of it) the
//    last row sounds out and the player stops; the restart byte is unused;
//  - effect state persists across rows until a note, an instrument or
//    another effect replaces it (a slide with parameter 0 holds the period);
//  - F00 sets speed 0, which makes every tick a row tick;
//  - the tempo Fxx (xx >= 32) is xx x 2 / 5 ticks a second, in whole ticks;
//  - slides are clamped to periods 54..1,800;
//  - a sample offset 9xx at or past the sample's end starts it at 0;
//  - a position jump Bxx past the song goes to its last entry;
//  - the pattern loop (its row and count) is one for all channels and is
//    not reset at a new pattern;
//  - E5x retunes the module's instrument itself, for every later note.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/sound/sb_mod.h"
#include "tests/unit/mod_fixture.h"

namespace {

// A row read: the frame its row tick starts at, and the position after it.
struct RowRead {
    int64_t frame;
    int index, pattern, row;
    bool operator==(const RowRead& o) const {
        return frame == o.frame && index == o.index && pattern == o.pattern && row == o.row;
    }
};

// What a song does over a stretch of output: its row reads and, when it
// ends within the stretch, the frame it stops at (-1 otherwise).
struct Course {
    std::vector<RowRead> reads;
    int64_t stop = -1;
};

std::ostream& operator<<(std::ostream& os, const RowRead& r) {
    return os << "{frame " << r.frame << ", entry " << r.index << ", pattern " << r.pattern << ", row " << r.row
              << "}";
}

// The sequencing rules, modelled from the module file's bytes.
struct Model {
    std::vector<uint8_t> file;
    int channels = 4, song_length = 0, pattern_base = 0;
    uint8_t order[128] = {};

    explicit Model(std::vector<uint8_t> bytes) : file(std::move(bytes)) {
        auto at = [&](size_t i) { return i < file.size() ? file[i] : uint8_t(0); };
        std::string tag;
        for (size_t i = 1080; i < 1084; ++i) tag += char(at(i));
        int instruments = 31;
        if (tag == "6CHN") channels = 6;
        else if (tag == "8CHN") channels = 8;
        else if (tag != "M.K." && tag != "FLT4" && tag != "M!K!") instruments = 15;
        size_t song = 20 + 30 * size_t(instruments);
        song_length = at(song);
        for (size_t k = 0; k < 128; ++k) order[k] = at(song + 2 + k);
        pattern_base = int(song + 130 + (instruments == 31 ? 4 : 0));
    }
    // The effect and parameter of a cell in the file.
    std::pair<int, int> effect(int pattern, int row, int ch) const {
        size_t at = size_t(pattern_base) + (size_t(pattern) * 64 * channels + size_t(row) * channels + ch) * 4;
        return {at + 3 < file.size() ? file[at + 2] & 0x0F : 0, at + 3 < file.size() ? file[at + 3] : 0};
    }

    // The course of the song at an output rate over `frames` frames.
    Course run(int rate, int64_t frames) const {
        Course c;
        if (song_length == 0) {
            c.stop = 0;
            return c;
        }
        int speed = 6, hz = 50;
        int index = 0, pattern = order[0], row = 0;
        int loop_row = 0, loop_times = 0;
        bool jump = false, ending = false;
        int jump_index = 0, jump_row = 0;
        int64_t frame = 0;
        while (frame <= frames) {
            if (jump) {
                index = jump_index;
                pattern = order[index];
                row = jump_row;
                jump = false;
            }
            int held = 0;
            const int read = row;
            for (int ch = 0; ch < channels; ++ch) {
                auto [e, p] = effect(pattern, read, ch);
                int x = p & 15;
                if (e == 0xB) {
                    jump = true;
                    jump_index = p >= song_length ? song_length - 1 : p;
                    jump_row = 0;
                } else if (e == 0xD) {
                    int to = (p >> 4) * 10 + (p & 15);
                    if (index + 1 >= song_length) {
                        ending = true;
                    } else {
                        jump = true;
                        jump_index = index + 1;
                        jump_row = to > 63 ? 0 : to;
                    }
                } else if (e == 0xE && (p >> 4) == 6) {
                    if (x == 0) {
                        loop_row = read;
                    } else {
                        loop_times = loop_times == 0 ? x : loop_times - 1;
                        if (loop_times > 0) {
                            jump = true;
                            jump_index = index;
                            jump_row = loop_row;
                        }
                    }
                } else if (e == 0xE && (p >> 4) == 0xE) {
                    held = x;
                } else if (e == 0xF) {
                    if (p <= 31) speed = p;
                    else hz = p * 2 / 5;
                }
            }
            row = read + 1;
            if (row == 64 && !ending) {
                if (index + 1 >= song_length && !jump) {
                    ending = true;
                } else {
                    index += 1;
                    if (index < 128) pattern = order[index];
                    row = 0;
                }
            }
            c.reads.push_back({frame, index, pattern, row});
            int64_t row_frames = int64_t(speed == 0 ? 1 : speed) * (rate / hz);
            frame += row_frames * (1 + held);
            if (ending) {
                c.stop = frame;
                break;
            }
        }
        while (!c.reads.empty() && c.reads.back().frame > frames) c.reads.pop_back();
        if (c.stop > frames) c.stop = -1;
        return c;
    }
};

// The module file's bytes.
std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    for (int ch; (ch = std::fgetc(f)) != EOF;) out.push_back(uint8_t(ch));
    std::fclose(f);
    return out;
}

struct ModSequenceTest : modtest::PlayerFixture, testing::WithParamInterface<std::pair<const char*, int>> {
    // The player's course over `frames` frames: a block whose tick had 24
    // frames or fewer left ends that tick after them, and when that tick
    // was the row's last (and no row is held) the next row is read there.
    Course played(int64_t frames) {
        Course c;
        while (mixed < frames + 24) {
            int left = bytesLeft, tick = currentTick, ticks_a_row = speed, delay = patternDelay;
            bool was_active = sb_mod_active != 0;
            mono_block();
            if (!was_active) break;
            int64_t frame = mixed - kBlockFrames + (left > 0 ? left : 0);
            if (left > kBlockFrames || frame > frames) continue;
            if (!sb_mod_active) {
                c.stop = frame;
                break;
            }
            if (tick >= ticks_a_row && delay == 0)
                c.reads.push_back({frame, currentOrderIndex, currentPattern, currentRow});
        }
        return c;
    }
};

TEST_P(ModSequenceTest, RowsPositionsAndTheEndAgreeWithTheModelOfTheRules) {
    auto [name, hz] = GetParam();
    std::string path = std::string(QEL_MOD_DIR) + "/" + name;
    std::vector<uint8_t> bytes = read_file(path);
    ASSERT_FALSE(bytes.empty()) << path;
    rate(hz);
    sb_mod_file* m = sb_load_mod_mem(bytes.data(), int32_t(bytes.size()));
    ASSERT_NE(m, nullptr) << sb_mod_error;
    loaded.push_back(m);
    sb_mod_play(m);
    mixed = 0;
    const int64_t frames = int64_t(hz) * 150;  // two and a half minutes
    Course want = Model(bytes).run(hz, frames);
    Course got = played(frames);
    ASSERT_FALSE(want.reads.empty());
    size_t n = std::min(want.reads.size(), got.reads.size());
    for (size_t k = 0; k < n; ++k) ASSERT_EQ(got.reads[k], want.reads[k]) << name << " read " << k;
    EXPECT_EQ(got.reads.size(), want.reads.size()) << name;
    EXPECT_EQ(got.stop, want.stop) << name;
}

// The finite songs end within the stretch; the song that jumps back to its
// start plays all through it.
TEST_F(ModSequenceTest, TheGeneratedSongsEndWhereTheyShould) {
    const std::pair<const char*, bool> cases[] = {{"rows4.mod", true},     {"sequence_a4.mod", true},
                                                  {"sequence_b8.mod", true}, {"effects4.mod", true},
                                                  {"old15.mod", true},     {"song8.mod", false}};
    for (auto [name, ends] : cases) {
        Course c = Model(read_file(std::string(QEL_MOD_DIR) + "/" + name)).run(11000, 11000LL * 150);
        EXPECT_EQ(c.stop >= 0, ends) << name;
        EXPECT_GT(c.reads.size(), 10u) << name;
    }
}

// The rows module: its rows start where the tick rule puts them.
TEST_F(ModSequenceTest, TheRowsModuleReadsItsRowsAtTheFramesTheTickRuleGives) {
    Course c = Model(read_file(std::string(QEL_MOD_DIR) + "/rows4.mod")).run(11000, 11000LL * 60);
    std::vector<int64_t> frames;
    for (const RowRead& r : c.reads) frames.push_back(r.frame);
    std::vector<int64_t> want;
    int64_t f = 0;
    for (int r = 0; r < 8; ++r, f += 1320) want.push_back(f);   // speed 6, 50 ticks a second
    for (int r = 0; r < 4; ++r, f += 5496) want.push_back(f);   // F20: 916 frames a tick
    for (int r = 0; r < 4; ++r, f += 2748) want.push_back(f);   // F03
    for (int r = 0; r < 4; ++r, f += 2748) want.push_back(f);   // rows 2-5 of the next entry
    EXPECT_EQ(frames, want);
    EXPECT_EQ(c.stop, f);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModSequenceTest,
                         testing::Values(std::pair<const char*, int>{"rows4.mod", 11000},
                                         std::pair<const char*, int>{"sequence_a4.mod", 11000},
                                         std::pair<const char*, int>{"sequence_a4.mod", 45000},
                                         std::pair<const char*, int>{"sequence_b8.mod", 11000},
                                         std::pair<const char*, int>{"sequence_b8.mod", 22050},
                                         std::pair<const char*, int>{"effects4.mod", 11000},
                                         std::pair<const char*, int>{"song8.mod", 45000},
                                         std::pair<const char*, int>{"old15.mod", 5000}),
                         [](const auto& info) {
                             std::string n = info.param.first;
                             n = n.substr(0, n.find('.'));
                             return n + "_at_" + std::to_string(info.param.second);
                         });

}  // namespace
