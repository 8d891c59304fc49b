// The MOD loader: the layouts its tags give, the patterns it loads, the
// cells it converts, the instrument fields it keeps in range, damaged and
// truncated images, the file loader against the memory loader, and the
// release of everything a load or a failed load took.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "runtime/sound/sb_mod.h"
#include "tests/unit/mod_fixture.h"

namespace {

using modtest::Cell;
using modtest::fill;
using modtest::Image;
using modtest::Inst;

// Frees the module at the end of the scope.
struct Loaded {
    // Null when the load failed; the destructor hands it on regardless, which sb_free_mod_file
    // accepts. One Loaded owns one module, so a second holder of the same pointer would free it
    // twice.
    sb_mod_file* m;
    explicit Loaded(sb_mod_file* mod) : m(mod) {}
    ~Loaded() { sb_free_mod_file(m); }
    sb_mod_file* operator->() const { return m; }
    explicit operator bool() const { return m != nullptr; }
};

// The converted cell (row, channel) of pattern p.
const uint8_t* cell(const sb_mod_file* m, int p, int row, int ch) {
    // A converted cell takes 4 bytes, a row one cell per channel and a pattern 64 rows. With 4
    // channels, row 7, channel 3 of pattern 0 is cell 7 x 4 + 3 = 31, at byte 124. The pattern
    // number is not checked here, so it must be below totalPatterns.
    return m->patternBuffer + (static_cast<size_t>(p) * m->channels * 64 + row * m->channels + ch) * 4;
}

// The note number of a converted cell.
int note_of(const uint8_t* c) { return (c[1] & 0x0F) << 8 | c[2]; }

// An image with one pattern and one cell holding `period` at row 0, channel 0.
Image one_cell(int period) {
    Image im;
    int p = im.pattern();
    im.at(p, 0, 0) = Cell{1, period, 0xC, 0x20};
    im.inst.push_back(Inst{fill(8, 1)});
    return im;
}

TEST(ModLoader, OrdersZeroOneZeroLoadTwoPatternsOfFourChannels) {
    Image im;
    im.pattern();
    im.pattern();
    im.order = {0, 1, 0};
    Loaded m(im.load());
    ASSERT_TRUE(m) << sb_mod_error;
    EXPECT_EQ(totalPatterns, 2);
    EXPECT_EQ(m->channels, 4);
    EXPECT_EQ(m->instrumentCount, 31);
    EXPECT_EQ(m->songLength, 3);
    EXPECT_EQ(std::memcmp(m->tag, "M.K.", 4), 0);
    EXPECT_EQ(arena_block_size(m->patternBuffer), 2u * 1024u);
}

// The order's two entries set the song length to 2, and the 5 lands in the table right after them.
// The loader has to take its highest pattern from the whole table: stopping at the song length, it
// would load two patterns and look for the samples at the wrong offset.
TEST(ModLoader, APatternNamedBeyondTheSongLengthIsLoadedToo) {
    Image im;
    im.order = {0, 1};
    im.beyond = {5};
    for (int p = 0; p < 6; ++p) im.at(im.pattern(), 0, 0) = Cell{0, 0, 0xC, p};
    Loaded m(im.load());
    ASSERT_TRUE(m);
    EXPECT_EQ(totalPatterns, 6);
    EXPECT_EQ(cell(m.m, 5, 0, 0)[3], 5);
}

// The image is written with 31 headers and its tag in each case. FLT8 and the lower-case m.k. make
// the loader read the same bytes in the 15-instrument layout; the contents then come out shifted,
// and the test looks at the counts alone.
TEST(ModLoader, TheTagDecidesChannelsAndInstruments) {
    const struct {
        const char* tag;
        int channels, instruments;
    } cases[] = {{"M.K.", 4, 31}, {"FLT4", 4, 31}, {"M!K!", 4, 31}, {"6CHN", 6, 31},
                 {"8CHN", 8, 31}, {"FLT8", 4, 15}, {"m.k.", 4, 15}};
    for (const auto& c : cases) {
        Image im;
        im.tag = c.tag;
        im.channels = c.instruments == 31 ? c.channels : 4;
        im.pattern();
        std::vector<uint8_t> b = im.bytes();
        Loaded m(sb_load_mod_mem(b.data(), int32_t(b.size())));
        ASSERT_TRUE(m) << c.tag;
        EXPECT_EQ(m->channels, c.channels) << c.tag;
        EXPECT_EQ(m->instrumentCount, c.instruments) << c.tag;
    }
}

// Title 20, fifteen headers of 30, song length 1, the byte after it 1 and the order table 128 add
// up to 600. This layout has no tag, so the patterns follow the table directly.
TEST(ModLoader, AFifteenInstrumentModuleHasItsPatternsAtOffset600) {
    Image im;
    im.instruments = 15;
    int p = im.pattern();
    im.at(p, 0, 0) = Cell{3, 428, 0xF, 0x06};
    im.inst.push_back(Inst{fill(4, 9)});
    std::vector<uint8_t> b = im.bytes();
    ASSERT_EQ(b[600], 0x01);  // the cell as written: period 428 = 1ACh
    ASSERT_EQ(b[601], 0xAC);
    Loaded m(sb_load_mod_mem(b.data(), int32_t(b.size())));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->instrumentCount, 15);
    EXPECT_EQ(m->channels, 4);
    const uint8_t* c = cell(m.m, 0, 0, 0);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[1] >> 4, 0xF);
    EXPECT_EQ(note_of(c), 104);
    EXPECT_EQ(m->instrument[0].sample[3], 9);
}

// Note numbers go up by 8 a semitone, the steps between being finetunes: 856 is 8, 808 is 16, 428
// is 104. A period one off a note's is still that note, two off is none: 855 and 857 give 8, 854
// gives 4095, the number for no note. Periods outside the table, such as 1712, end the same way.
TEST(ModLoader, PeriodsBecomeNoteNumbersWithinOneOfTheTable) {
    const std::pair<int, int> cases[] = {{856, 8},   {855, 8},   {857, 8},   {854, 4095}, {429, 104}, {428, 104},
                                         {0, 4095},  {113, 288}, {112, 288}, {111, 4095}, {1712, 4095},
                                         {4095, 4095}, {808, 16}};
    for (auto [period, note] : cases) {
        Loaded m(one_cell(period).load());
        ASSERT_TRUE(m);
        EXPECT_EQ(note_of(cell(m.m, 0, 0, 0)), note) << "period " << period;
    }
}

TEST(ModLoader, CellsKeepInstrumentEffectAndParameter) {
    Image im;
    int p = im.pattern();
    // 31 is 1Fh, and the file splits it: the high nibble shares a byte with the top of the period,
    // the low one with the effect. Losing either half would give 15 or 16 here.
    im.at(p, 7, 3) = Cell{31, 240, 0xE, 0x93};
    im.at(p, 8, 1) = Cell{17, 0, 0x3, 0x00};
    Loaded m(im.load());
    ASSERT_TRUE(m);
    const uint8_t* a = cell(m.m, 0, 7, 3);
    EXPECT_EQ(a[0], 31);
    EXPECT_EQ(a[1] >> 4, 0xE);
    EXPECT_EQ(note_of(a), 8 * 23);
    EXPECT_EQ(a[3], 0x93);
    const uint8_t* b = cell(m.m, 0, 8, 1);
    EXPECT_EQ(b[0], 17);
    EXPECT_EQ(note_of(b), 4095);
}

// A number above the module's instrument count becomes 0, while the note beside it stays. The
// bound follows the layout: 32 is the first number too high with 31 instruments, 16 with 15.
TEST(ModLoader, InstrumentNumbersTheModuleLacksAreDropped) {
    Image im;
    int p = im.pattern();
    im.at(p, 0, 0) = Cell{200, 428, 0, 0};
    im.at(p, 0, 1) = Cell{32, 428, 0, 0};
    Loaded m(im.load());
    ASSERT_TRUE(m);
    EXPECT_EQ(cell(m.m, 0, 0, 0)[0], 0);
    EXPECT_EQ(cell(m.m, 0, 0, 1)[0], 0);
    EXPECT_EQ(note_of(cell(m.m, 0, 0, 0)), 104);

    Image old;
    old.instruments = 15;
    int q = old.pattern();
    old.at(q, 0, 0) = Cell{16, 0, 0, 0};
    old.at(q, 0, 1) = Cell{15, 0, 0, 0};
    Loaded o(old.load());
    ASSERT_TRUE(o);
    EXPECT_EQ(cell(o.m, 0, 0, 0)[0], 0);
    EXPECT_EQ(cell(o.m, 0, 0, 1)[0], 15);
}

TEST(ModLoader, InstrumentFieldsAreKeptInRange) {
    Image im;
    im.pattern();
    Inst named{fill(100, 0)};
    named.name = "abcdefghijklmnopqrstuvwxyz";
    im.inst = {
        named,
        Inst{fill(40, 0), 0x0F, 200, 10, 1},   // finetune -1, volume 64, no loop
        Inst{fill(100, 0), 0x07, 64, 40, 20},  // loop 80 + 40 > 100: start 60
        Inst{fill(100, 0), 0x08, 10, 5, 60},   // loop longer than the sample: the whole sample
        Inst{fill(20, 0), 0xF5, 64, 2, 4},     // finetune's high nibble ignored: 5
    };
    Loaded m(im.load());
    ASSERT_TRUE(m);
    const sb_mod_instrument* ins = m->instrument;
    EXPECT_EQ(std::string(ins[0].name), "abcdefghijklmnopqrstu");
    EXPECT_EQ(ins[0].length, 100);
    EXPECT_EQ(ins[1].finetune, -1);
    EXPECT_EQ(ins[1].volume, 64);
    EXPECT_EQ(ins[1].loopStart, 20);
    // A loop of one word is how the format says no loop, so the length becomes 0 while the start
    // stays at 10 words, 20 bytes.
    EXPECT_EQ(ins[1].loopLength, 0);
    EXPECT_EQ(ins[2].finetune, 7);
    EXPECT_EQ(ins[2].loopStart, 60);
    EXPECT_EQ(ins[2].loopLength, 40);
    EXPECT_EQ(ins[3].finetune, -8);
    EXPECT_EQ(ins[3].volume, 10);
    // 60 words are a loop of 120 bytes, which cannot fit a 100-byte sample at any start, so the
    // start goes to 0 and the length to 100. The 40-byte loop of the instrument before did fit,
    // and was moved with its length kept.
    EXPECT_EQ(ins[3].loopStart, 0);
    EXPECT_EQ(ins[3].loopLength, 100);
    EXPECT_EQ(ins[4].finetune, 5);
    EXPECT_EQ(ins[4].loopStart, 4);
    EXPECT_EQ(ins[4].loopLength, 8);
}

// The header's 40,000 words are 80,000 bytes, and the stored length keeps the low 16 bits: 80,000
// - 65,536 = 14,464. The next sample still begins after the full 80,000 bytes, so the loader must
// step over the whole sample and not over the shortened length.
TEST(ModLoader, ASampleLongerThanSixteenBitsKeepsTheShortLengthAndTheNextSampleItsBytes) {
    Image im;
    im.pattern();
    std::vector<uint8_t> big(80000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    im.inst = {Inst{big}, Inst{{0x11, 0x22, 0x33, 0x44}}};
    Loaded m(im.load());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->instrument[0].length, 14464);
    EXPECT_EQ(m->instrument[0].sample[14463], static_cast<int8_t>(14463 * 7));
    ASSERT_EQ(m->instrument[1].length, 4);
    EXPECT_EQ(std::vector<int8_t>(m->instrument[1].sample, m->instrument[1].sample + 4),
              (std::vector<int8_t>{0x11, 0x22, 0x33, 0x44}));
}

// The order table has 128 entries, so 128 is the last length it can serve. 129 is refused, with
// the error text set and the arena back at its starting level.
TEST(ModLoader, ASongLengthAbove128IsABadModule) {
    for (int length : {129, 255}) {
        Image im;
        im.pattern();
        im.song_length = length;
        size_t before = arena_used_bytes();
        EXPECT_EQ(im.load(), nullptr);
        EXPECT_STREQ(sb_mod_error, "Bad .MOD file!");
        EXPECT_EQ(arena_used_bytes(), before) << "a failed load leaves nothing behind";
    }
    Image ok;
    ok.pattern();
    ok.song_length = 128;
    Loaded m(ok.load());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->songLength, 128);
}

TEST(ModLoader, ASongLengthOf0Loads) {
    Image im;
    im.pattern();
    im.song_length = 0;
    Loaded m(im.load());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->songLength, 0);
}

// The 31-instrument header is 20 + 31 x 30 + 2 + 128 + 4 = 1,084 bytes, and the first cell's 4
// bytes make 1,088. The tag starts at byte 1,080, so the cut at 1,000 turns it into zeros.
TEST(ModLoader, ATruncatedImageReadsAsZerosPastItsEnd) {
    Image im;
    int p = im.pattern();
    im.at(p, 0, 0) = Cell{1, 428, 0xC, 0x30};
    im.inst = {Inst{fill(64, 5)}};
    std::vector<uint8_t> b = im.bytes();
    // The header and the first cell only: the rest of the pattern and the
    // sample read as zeros.
    Loaded m(sb_load_mod_mem(b.data(), 1088));
    ASSERT_TRUE(m);
    EXPECT_EQ(note_of(cell(m.m, 0, 0, 0)), 104);
    EXPECT_EQ(note_of(cell(m.m, 0, 0, 1)), 4095);
    EXPECT_EQ(m->instrument[0].length, 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(m->instrument[0].sample[i], 0);
    // Without its tag the image is read as a 15-instrument module.
    Loaded shorter(sb_load_mod_mem(b.data(), 1000));
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->instrumentCount, 15);
}

TEST(ModLoader, ANullImageReturnsNullAtOnce) {
    // A marker text: a null image has to leave the message of an earlier failure as it was, unlike
    // the failures that set their own.
    std::strcpy(sb_mod_error, "untouched");
    size_t before = arena_used_bytes();
    EXPECT_EQ(sb_load_mod_mem(nullptr, 5000), nullptr);
    EXPECT_STREQ(sb_mod_error, "untouched");
    EXPECT_EQ(arena_used_bytes(), before);
}

TEST(ModLoader, TheMemoryStreamGivesZerosPastItsEndAndStays) {
    const uint8_t data[] = {0x12, 0x34, 0x80};
    sb_mem_stream s{data, 3, 0};
    EXPECT_EQ(sb_mem_read_hilo_word(&s), 0x2468u);
    EXPECT_EQ(sb_mem_read_byte(&s), 0x80);
    EXPECT_EQ(sb_mem_read_byte(&s), 0);
    // The read past the end gave 0 and did not move the position, so later reads go on giving
    // zeros and the position does not run beyond the size.
    EXPECT_EQ(s.position, 3);
    uint8_t block[3] = {9, 9, 9};
    s.position = 2;
    sb_mem_read_block(&s, block, 3);
    EXPECT_EQ(block[0], 0x80);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(block[2], 0);
    EXPECT_EQ(s.position, 3);
    const uint8_t big[] = {0xFF, 0xFF};
    sb_mem_stream w{big, 2, 0};
    EXPECT_EQ(sb_mem_read_hilo_word(&w), 0xFFFEu) << "the word x 2 is kept in 16 bits";
}

// A file in the test's temporary directory holding `bytes`; its name.
std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + "mod_" + std::to_string(getpid()) + "_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

TEST(ModLoader, TheFileLoaderReadsWhatTheMemoryLoaderReads) {
    Image im;
    im.channels = 8;
    im.tag = "8CHN";
    int p = im.pattern();
    for (int r = 0; r < 64; ++r) im.at(p, r, r % 8) = Cell{1 + r % 3, 856 - r, r % 16, r * 3};
    std::vector<uint8_t> saw(256);
    for (size_t i = 0; i < saw.size(); ++i) saw[i] = static_cast<uint8_t>(i);
    im.inst = {Inst{fill(300, 1), 3, 40, 10, 20}, Inst{saw}, Inst{fill(2, 0x80)}};
    std::vector<uint8_t> b = im.bytes();
    std::string path = write_file("same.mod", b);
    Loaded f(sb_load_mod_file(path.c_str()));
    Loaded m(sb_load_mod_mem(b.data(), int32_t(b.size())));
    ASSERT_TRUE(f) << sb_mod_error;
    ASSERT_TRUE(m);
    EXPECT_EQ(std::memcmp(f->title, m->title, 20), 0);
    EXPECT_EQ(f->channels, 8);
    EXPECT_EQ(std::memcmp(f->patternBuffer, m->patternBuffer, 2048), 0);
    for (int i = 0; i < 31; ++i) {
        const sb_mod_instrument &a = f->instrument[i], &c = m->instrument[i];
        EXPECT_EQ(std::string(a.name), std::string(c.name));
        // A difference has to end the test here, because the comparison of the samples below reads
        // this many bytes from both.
        ASSERT_EQ(a.length, c.length) << i;
        EXPECT_EQ(a.finetune, c.finetune);
        EXPECT_EQ(a.volume, c.volume);
        EXPECT_EQ(a.loopStart, c.loopStart);
        EXPECT_EQ(a.loopLength, c.loopLength);
        EXPECT_EQ(std::memcmp(a.sample, c.sample, a.length), 0) << i;
    }
    std::remove(path.c_str());
}

TEST(ModLoader, AMissingFileIsFileNotFoundAndATruncatedFileLoadsAsZeros) {
    std::string missing = testing::TempDir() + "no_such.mod";
    // The first file lookup sets up the machine's memory once.
    EXPECT_EQ(sb_load_mod_file(missing.c_str()), nullptr);
    size_t before = arena_used_bytes();
    EXPECT_EQ(sb_load_mod_file(missing.c_str()), nullptr);
    EXPECT_STREQ(sb_mod_error, "File not found!");
    EXPECT_EQ(arena_used_bytes(), before);
    std::string path = write_file("three.mod", {1, 2, 3});
    Loaded m(sb_load_mod_file(path.c_str()));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->instrumentCount, 15);
    EXPECT_EQ(m->songLength, 0);
    std::remove(path.c_str());
}

// The cap rises by 250 bytes a round, a finer step than the 1,024-byte pattern or a 4,000-byte
// sample, so the load fails at one allocation after another until it fits. At each cap the arena
// must be back at its starting level, whether the load failed or its module was freed.
TEST(ModLoader, EveryAllocationFailureIsOutOfMemoryWithNothingLeftBehind) {
    Image im;
    im.pattern();
    im.inst = {Inst{fill(4000, 3)}, Inst{fill(4000, 4)}};
    std::vector<uint8_t> b = im.bytes();
    size_t before = arena_used_bytes();
    // Caps from nothing left up to room for the whole module.
    bool loaded = false;
    for (size_t room = 0; room < 16000 && !loaded; room += 250) {
        arena_set_limit(before + room);
        sb_mod_file* m = sb_load_mod_mem(b.data(), int32_t(b.size()));
        arena_set_limit(0);
        if (m) {
            loaded = true;
            sb_free_mod_file(m);
        } else {
            EXPECT_STREQ(sb_mod_error, "Out of memory!") << room;
        }
        EXPECT_EQ(arena_used_bytes(), before) << room;
    }
    // Without this the test would pass even if the load failed at every cap.
    EXPECT_TRUE(loaded);
}

TEST(ModLoader, FreeingAModuleReleasesAllItsMemory) {
    size_t before = arena_used_bytes();
    Image im;
    im.pattern();
    im.inst = {Inst{fill(1000, 3)}, Inst{fill(10, 4)}};
    sb_mod_file* m = im.load();
    ASSERT_NE(m, nullptr);
    EXPECT_GT(arena_used_bytes(), before);
    sb_free_mod_file(m);
    EXPECT_EQ(arena_used_bytes(), before);
    sb_free_mod_file(nullptr);
}

}  // namespace
