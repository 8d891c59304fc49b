// Shade tables and the TdP image, and the Td commands of this part through
// the dispatcher: building, re-fading and storing tables, loading images
// back (checked against their counts and length), selecting a table, and a
// run of level and texture commands that ends with clean counters.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/core/banks.h"
#include "runtime/runtime_stubs.h"
#include "runtime/td/commands.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/shade.h"
#include "tests/unit/td_fixtures.h"

using namespace tdtest;

namespace {

using Error = std::pair<int32_t, std::string>;

// A palette of greys 0..63 in entries 0..63 and colours elsewhere.
void grey_palette() {
    // Values stay within 0 to 63. Above 63, each multiple of 32 repeats a grey: entry 64 gives (0,
    // 0, 0) and entry 96 gives (32, 32, 32), since 480, 1056 and 1632 all leave 32. The
    // lowest-index rule therefore matters for black and grey 32 even before a test adds a
    // duplicate of its own.
    for (int i = 0; i < 256; ++i) {
        our_pal[i * 3] = static_cast<uint8_t>(i < 64 ? i : (i * 5) % 64);
        our_pal[i * 3 + 1] = static_cast<uint8_t>(i < 64 ? i : (i * 11) % 64);
        our_pal[i * 3 + 2] = static_cast<uint8_t>(i < 64 ? i : (i * 17) % 64);
    }
}

// The palette is written after the base set-up, so the greys are what the tests start from. Tests
// overwrite single entries afterwards, and must do so before they build tables, because the match
// is made against the palette at that time.
struct TdShades : TdRun {
    void SetUp() override {
        TdRun::SetUp();
        grey_palette();
    }
    // Entry (level, colour) of table t of the current set.
    int at(int t, int level, int colour) { return td_shades.table[t][level * 256 + colour]; }
    // Returns the bytes by value, so a result taken before a command can be compared with the bank
    // after it.
    std::vector<uint8_t> bank(int n) { return bytes_of(n); }
};

// Several entries can hold the same colour, and a search for the nearest one must settle on one of
// them. The test fixes the choice: the first equal entry wins, so the result does not depend on
// how the palette is filled further up.
TEST_F(TdShades, LevelZeroMapsEveryColourToItsLowestEqualEntry) {
    our_pal[200 * 3] = 10;
    our_pal[200 * 3 + 1] = 10;
    our_pal[200 * 3 + 2] = 10;
    // The arguments are the number of tables, the levels of each, and the first and last palette
    // entry that may be chosen as a match. Here the whole palette is open to matching.
    MakePal(1, 16, 0, 255);
    ASSERT_NE(td_shades.block, nullptr);
    EXPECT_EQ(td_shades.tables, 1);
    EXPECT_EQ(td_shades.levels, 16);
    EXPECT_EQ(at(0, 0, 200), 10) << "a later duplicate maps to the earlier index";
    for (int c = 0; c < 64; ++c) EXPECT_EQ(at(0, 0, c), c);
    // The low eight bits of the address are zero, so a colour index can take the place of the
    // lowest address byte without a carry into the level.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(td_shades.table[0]) & 255, 0u) << "tables start on 256-byte boundaries";
}

// The two worked fractions below, 15/32 and 3/20, share one divisor: the number of levels plus 16.
// The last level is therefore still short of full black, and adding levels makes the steps finer
// as well as the end darker.
TEST_F(TdShades, LevelsFadeTowardBlackWithoutReachingIt) {
    MakePal(1, 16, 0, 255);
    // Level 15 of grey 63 lies 15/32 of the way down: 63 - 15 x 63 / 32 = 33.47.
    EXPECT_EQ(at(0, 15, 63), 33);
    // Level 8: 63 - 8 x 63 / 32 = 47.25.
    EXPECT_EQ(at(0, 8, 63), 47);
    // Black has nowhere further to fade. Entries 64, 128 and 192 are black too, and the lowest
    // index is the one returned.
    EXPECT_EQ(at(0, 15, 0), 0);
    // Matching only entries 32 to 63: black is matched to the darkest
    // allowed; with 4 levels grey 63 ends 3/20 of the way down, at 53.55.
    MakePal(1, 4, 32, 63);
    // Level 0 is not simply a copy of the colour index: it is matched within the allowed range
    // like the other levels, so black becomes grey 32.
    EXPECT_EQ(at(0, 0, 0), 32);
    EXPECT_EQ(at(0, 3, 63), 54);
    // First beyond last: every entry 0.
    MakePal(1, 2, 10, 5);
    EXPECT_EQ(at(0, 0, 40), 0);
    EXPECT_EQ(at(0, 1, 63), 0);
    // One level: only level 0.
    MakePal(2, 1, 0, 255);
    // The size is 808 bytes of header plus 256 bytes for each level of each table, which gives
    // 1,320 here.
    EXPECT_EQ(td_palette_size(), 808 + 2 * 256);
    EXPECT_EQ(at(1, 0, 63), 63);
}

// MakePal builds the number of tables it is given, while td_make_palette builds one more. The
// extra table, the highest, is counted and stored but can be neither re-faded nor given a fade
// offset.
TEST_F(TdShades, TheImageSizeAndTheHighestTable) {
    EXPECT_EQ(td_palette_size(), -1) << "no tables yet";
    EXPECT_EQ(td_max_shade(), -1);
    MakePal(2, 16, 0, 255);
    // 808 + 2 x 16 x 256 = 808 + 8,192 = 9,000.
    EXPECT_EQ(td_palette_size(), 9000);
    td_make_palette(3, 16);
    EXPECT_EQ(td_shades.tables, 4);
    // This is the highest table's index, not the count: four tables are numbered 0 to 3.
    EXPECT_EQ(td_max_shade(), 3);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(td_make_table(t, 63, 0, 0), 0);
        EXPECT_EQ(td_set_back_fade(t, 7), 0);
    }
    // Index 3 exists in the set, yet it gets the same -1 as an index that does not exist.
    EXPECT_EQ(td_make_table(3, 63, 0, 0), -1);
    EXPECT_EQ(td_set_back_fade(3, 7), -1);
    EXPECT_EQ(td_make_table(-1, 63, 0, 0), -1);
}

TEST_F(TdShades, AReFadedTableMovesTowardItsColourAndLeavesTheOthers) {
    // Entry 100 is pure red (63, 0, 0).
    our_pal[300] = 63;
    our_pal[301] = 0;
    our_pal[302] = 0;
    MakePal(2, 16, 0, 255);
    // A copy of all 16 levels, taken before the change, since the table itself is the memory that
    // a stray write would alter.
    const std::vector<uint8_t> table1(td_shades.table[1], td_shades.table[1] + 16 * 256);
    ASSERT_EQ(td_make_table(0, 63 * 32, 0, 0), 0);
    // Black faded 15/32 of the way toward a red of 2,016: (945, 0, 0) is nearest the red.
    EXPECT_EQ(at(0, 15, 0), 100);
    EXPECT_EQ(at(0, 0, 0), 0) << "level 0 stays the palette";
    EXPECT_TRUE(std::equal(table1.begin(), table1.end(), td_shades.table[1]));
}

// The image holds the magic in bytes 0 to 3, the table count at 4, the level count at 6, the
// palette from 8, one fade offset per table from 776, and the tables from 808. The test checks
// these places one by one, then loads the image back and stores it again.
TEST_F(TdShades, AStoredImageLoadsBackAndAWrongOneLeavesTheSet) {
    MakePal(3, 8, 0, 255);
    td_set_back_fade(1, 42);
    // The size depends on the current set, so the buffer can be measured only after MakePal: 808 +
    // 3 x 8 x 256 = 6,952 bytes.
    std::vector<uint8_t> image(static_cast<size_t>(td_palette_size()));
    uint8_t pal[768] = {};
    td_store_palette(image.data(), pal);
    EXPECT_EQ(std::memcmp(image.data(), "TdP\0", 4), 0);
    EXPECT_EQ(image[4], 3);
    EXPECT_EQ(image[6], 8);
    EXPECT_EQ(std::memcmp(image.data() + 8, our_pal, 768), 0);
    EXPECT_EQ(std::memcmp(pal, our_pal, 768), 0);
    EXPECT_EQ(image[776 + 1], 42);
    // Table 2 starts after two tables of 2,048 bytes, at 4,904. The last table is compared because
    // an error in the table stride shows most there.
    EXPECT_EQ(std::memcmp(image.data() + 808 + 2 * 8 * 256, td_shades.table[2], 8 * 256), 0);

    // A set with other counts takes the place of the stored one, so the checks after the load
    // cannot pass on what was already there.
    MakePal(1, 4, 0, 255);
    uint8_t out[768] = {};
    LoadPalette(static_cast<int32_t>(image.size()), image.data(), out);
    ASSERT_FALSE(td_error.set);
    EXPECT_EQ(td_shades.tables, 3);
    EXPECT_EQ(td_shades.levels, 8);
    EXPECT_EQ(td_shades.fade[1], 42);
    EXPECT_EQ(std::memcmp(out, image.data() + 8, 768), 0);
    std::vector<uint8_t> again(image.size());
    // The separate palette copy is optional: with a null pointer just the image is written. The
    // second image must equal the first byte for byte.
    td_store_palette(again.data(), nullptr);
    EXPECT_EQ(again, image);

    // Images the set cannot take: the current set stays.
    auto damaged = [&](size_t at, uint8_t v) {
        // Works on a copy, so each case differs from the good image in one byte and the cases do
        // not add up.
        std::vector<uint8_t> b = image;
        b[at] = v;
        return b;
    };
    // The counts are tested just past what a set can have, and also against the length. Four
    // tables of eight levels are allowed as such, but need 808 + 4 x 2,048 = 9,000 bytes where the
    // image has 6,952. The 100-byte case ends inside the palette.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wrong magic", damaged(2, 'Q')},
        {"no tables", damaged(4, 0)},
        {"34 tables", damaged(4, 34)},
        {"no levels", damaged(6, 0)},
        {"33 levels", damaged(6, 33)},
        {"more tables than the image holds", damaged(4, 4)},
        {"cut short", std::vector<uint8_t>(image.begin(), image.end() - 1)},
        {"header only", std::vector<uint8_t>(image.begin(), image.begin() + 100)},
    };
    // The fade offset is checked beside the table count, to catch a loader that keeps the counts
    // but has already copied part of the refused image.
    for (const auto& c : cases) {
        LoadPalette(static_cast<int32_t>(c.bytes.size()), c.bytes.data(), out);
        EXPECT_EQ(take_error(), (Error{-5, "Pallete"})) << c.what;
        EXPECT_EQ(td_shades.tables, 3) << c.what;
        EXPECT_EQ(td_shades.fade[1], 42) << c.what;
    }
    // No bytes at all is not treated as a damaged image: nothing is latched, even with a null
    // pointer.
    LoadPalette(0, nullptr, out);
    EXPECT_FALSE(td_error.set);
}

// The command builds the set first and then stores its image in the bank. Asking for two tables
// gives three, so the image is 808 + 12,288 bytes and the highest shade is 2.
TEST_F(TdShades, MakePaletteStoresTheImageInABankNamedTdPal) {
    EXPECT_EQ(call(kCmdTdMakePalette, {2, 16, 5}), 0);
    EXPECT_EQ(value_of(kCmdLength, {5}), 13096);
    EXPECT_EQ(13096, 808 + 3 * 16 * 256);
    ASSERT_EQ(call(kCmdBank, {5}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "TdPal");
    const std::vector<uint8_t> b = bank(5);
    EXPECT_EQ(std::memcmp(b.data(), "TdP\0", 4), 0);
    EXPECT_EQ(value_of(kCmdTdGetMaxShade, {}), 2);
    // A set of 33 tables cannot be asked for: the bank stays as it was.
    EXPECT_EQ(call(kCmdTdMakePalette, {33, 16, 5}), 12);
    EXPECT_EQ(bank(5), b);
    EXPECT_EQ(call(kCmdTdMakePalette, {0, 16, 5}), 12);
    EXPECT_EQ(call(kCmdTdMakePalette, {2, 33, 5}), 12);
    EXPECT_EQ(call(kCmdTdMakePalette, {2, 0, 5}), 12);
    EXPECT_EQ(bank(5), b);
    EXPECT_EQ(value_of(kCmdTdGetMaxShade, {}), 2);
    // A bad bank is refused before the set is rebuilt: the set stays.
    EXPECT_EQ(call(kCmdTdMakePalette, {4, 8, 0}), 12);
    EXPECT_EQ(value_of(kCmdTdGetMaxShade, {}), 2);
    EXPECT_EQ(call(kCmdTdMakePalette, {4, 8, 25}), 12);
    EXPECT_EQ(value_of(kCmdTdGetMaxShade, {}), 2);
    // The refused calls asked for 8 levels, so 16 shows that no part of the set was rebuilt.
    EXPECT_EQ(td_shades.levels, 16);
    // In a text mode the command is refused before its arguments.
    curmode = 1;
    // 33 tables would give 12 on their own, as above; getting 35 shows that the mode is looked at
    // first.
    EXPECT_EQ(call(kCmdTdMakePalette, {33, 16, 5}), 35);
    curmode = 3;
}

// The largest request, 32, builds 33 tables, so the image loader has to take one table more than
// the command does. A loader limited to 32 would refuse an image that the command itself had
// stored.
TEST_F(TdShades, ThirtyTwoTablesBuildThirtyThreeAndTheirImageLoadsBack) {
    ASSERT_EQ(call(kCmdTdMakePalette, {32, 4, 1}), 0);
    EXPECT_EQ(td_shades.tables, 33);
    EXPECT_EQ(value_of(kCmdTdGetMaxShade, {}), 32);
    EXPECT_EQ(value_of(kCmdLength, {1}), 808 + 33 * 4 * 256);
    const std::vector<uint8_t> image = bank(1);
    // A small set replaces the large one, so the 33 tables seen later must come from bank 1.
    ASSERT_EQ(call(kCmdTdMakePalette, {1, 2, 2}), 0);
    ASSERT_EQ(call(kCmdTdSetPalette, {1}), 0);
    ASSERT_FALSE(td_error.set) << td_error.name;
    EXPECT_EQ(td_shades.tables, 33);
    std::vector<uint8_t> again(image.size());
    td_store_palette(again.data(), nullptr);
    EXPECT_EQ(again, image);
    // The 33rd table can be selected as the highest, which gives table 0.
    EXPECT_EQ(call(kCmdTdSetBackFade, {32, 1}), 0) << "accepted, and has no effect";
    EXPECT_EQ(call(kCmdTdSetBackFade, {33, 1}), 12);
}

// The command itself checks the bank number, that the bank exists and that it starts with the
// magic, and answers with its result code. What lies behind the magic is checked by the engine,
// which latches an error while the command still returns 0.
TEST_F(TdShades, SetPaletteChecksTheBankAndShowsThePalette) {
    ASSERT_EQ(call(kCmdTdMakePalette, {1, 16, 3}), 0);
    EXPECT_EQ(call(kCmdTdSetPalette, {0}), 12);
    EXPECT_EQ(call(kCmdTdSetPalette, {25}), 12);
    EXPECT_EQ(call(kCmdTdSetPalette, {4}), 25);
    ASSERT_EQ(call(kCmdReserve, {4, 2}), 0);
    EXPECT_EQ(call(kCmdTdSetPalette, {4}), 77) << "a bank too short for the magic";
    // 900 bytes are long enough for the magic but do not hold it, so the answer is the same as for
    // the short bank.
    ASSERT_EQ(call(kCmdReserve, {4, 900}), 0);
    EXPECT_EQ(call(kCmdTdSetPalette, {4}), 77);
    // A bank that starts with the magic but holds too little is the engine's to refuse.
    std::memcpy(mem_bank[3], "TdP", 3);
    // One table of 16 levels needs 808 + 4,096 = 4,904 bytes, far more than the 900 reserved.
    mem_bank[3][4] = 1;
    mem_bank[3][6] = 16;
    EXPECT_EQ(call(kCmdTdSetPalette, {4}), 0);
    EXPECT_EQ(take_error(), (Error{-5, "Pallete"}));
    EXPECT_EQ(td_shades.tables, 2) << "the current set stays";
    // A good image: its palette becomes the runtime's palette.
    std::vector<uint8_t> image = bank(3);
    // Byte 8 is the first component of entry 0. The stored image had the current palette, so
    // without this change a load that did nothing to our_pal would look the same.
    image[8] = 61;
    std::memcpy(mem_bank[2], image.data(), image.size());
    ASSERT_EQ(call(kCmdTdSetPalette, {3}), 0);
    EXPECT_FALSE(td_error.set);
    EXPECT_EQ(our_pal[0], 61);
}

// The arguments are the bank, the table and the three colour components. Three tables exist here,
// so 0 to 2 are accepted, and components are accepted up to 255.
TEST_F(TdShades, MakeTableChecksInOrderAndRewritesTheBank) {
    ASSERT_EQ(call(kCmdTdMakePalette, {2, 8, 6}), 0);
    EXPECT_EQ(call(kCmdTdMakeTable, {0, 0, 0, 0, 0}), 12);
    EXPECT_EQ(call(kCmdTdMakeTable, {7, 0, 0, 0, 0}), 25);
    ASSERT_EQ(call(kCmdReserve, {7, 10}), 0);
    EXPECT_EQ(call(kCmdTdMakeTable, {7, 0, 0, 0, 0}), 77);
    EXPECT_EQ(call(kCmdTdMakeTable, {6, 3, 0, 0, 0}), 12) << "no table 3";
    EXPECT_EQ(call(kCmdTdMakeTable, {6, -1, 0, 0, 0}), 12);
    EXPECT_EQ(call(kCmdTdMakeTable, {6, 0, 256, 0, 0}), 12);
    EXPECT_EQ(call(kCmdTdMakeTable, {6, 0, 0, -1, 0}), 12);
    EXPECT_EQ(call(kCmdTdMakeTable, {6, 0, 0, 0, 999}), 12);
    const std::vector<uint8_t> before = bank(6);
    // This changes the set in memory; the bank gets the new offset when the next command stores
    // the whole image again.
    ASSERT_EQ(call(kCmdTdSetBackFade, {1, 9}), 0);
    ASSERT_EQ(call(kCmdTdMakeTable, {6, 0, 255, 0, 0}), 0);
    const std::vector<uint8_t> after = bank(6);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[776 + 1], 9) << "the fade offsets are rewritten too";
    // Table 0 takes 8 x 256 = 2,048 bytes from 808. Its bytes must differ, while all that follows
    // must be as before.
    EXPECT_NE(std::vector<uint8_t>(after.begin() + 808, after.begin() + 808 + 8 * 256),
              std::vector<uint8_t>(before.begin() + 808, before.begin() + 808 + 8 * 256));
    EXPECT_TRUE(std::equal(after.begin() + 808 + 8 * 256, after.end(), before.begin() + 808 + 8 * 256));
    // The highest table is accepted and left alone.
    ASSERT_EQ(call(kCmdTdMakeTable, {6, 2, 255, 0, 0}), 0);
    EXPECT_EQ(bank(6), after);
}

// The bank receives the current set, not a changed form of what it held. Bank 2 starts with 808 +
// 2 x 4 x 256 = 2,856 bytes and must grow to 25,384, the size for six tables of 16 levels.
TEST_F(TdShades, MakeTableGrowsABankSmallerThanTheImage) {
    ASSERT_EQ(call(kCmdTdMakePalette, {1, 4, 2}), 0);
    ASSERT_EQ(call(kCmdTdMakePalette, {5, 16, 3}), 0);
    const int32_t size = value_of(kCmdLength, {3});
    ASSERT_EQ(call(kCmdTdMakeTable, {2, 1, 0, 0, 63}), 0);
    EXPECT_EQ(value_of(kCmdLength, {2}), size);
    // The enlarged bank must still carry its name.
    ASSERT_EQ(call(kCmdBank, {2}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "TdPal");
    ASSERT_EQ(call(kCmdTdSetPalette, {2}), 0);
    EXPECT_FALSE(td_error.set);
    EXPECT_EQ(td_shades.tables, 6);
}

// The count passed to qel_alloc_fail_after picks the allocation that fails, and 0 turns the
// failure off again. It must be turned off before the checks, which may allocate too.
TEST_F(TdShades, MakePaletteWithoutMemoryForTheBankIsOutOfMemory) {
    ASSERT_EQ(call(kCmdReserve, {5, 10}), 0);
    // The tables block first, then the bank's new block; without the
    // block the bank keeps what it held.
    qel_alloc_fail_after(2);
    EXPECT_EQ(call(kCmdTdMakePalette, {1, 2, 5}), 3);
    qel_alloc_fail_after(0);
    EXPECT_EQ(value_of(kCmdLength, {5}), 10);
    // No memory for the tables: no set, "Td:Mem:No Td Palette".
    qel_alloc_fail_after(1);
    EXPECT_EQ(call(kCmdTdMakePalette, {1, 2, 5}), 78);
    qel_alloc_fail_after(0);
    EXPECT_EQ(take_error(), (Error{-2, "Td"}));
    // The call before this one had built a set; a failed rebuild does not bring it back.
    EXPECT_EQ(value_of(kCmdTdGetMaxShade, {}), -1);
}

// Textures are loaded before the level so that its surfaces can find their pictures by name. A
// failed ASSERT in this helper leaves the helper and not the test, which then goes on without its
// level.
struct TdCommands : TdShades {
    void load_fixtures() {
        const std::string tex = write("walls.qtt", qtt_plain({{"STONE", 64, 64}, {"BRICK", 64, 32}}));
        ASSERT_EQ(call(kCmdTdLoadTexture, {tex, ""}), 0);
        const std::string lvl = write("box.q3d", box_room().bytes());
        ASSERT_EQ(call(kCmdTdLoadMap, {lvl}), 0);
        ASSERT_FALSE(td_error.set) << td_error.name;
        ASSERT_TRUE(td_level_loaded);
    }
};

TEST_F(TdCommands, SetShadeOfTheHighestTableSelectsTableZero) {
    load_fixtures();
    ASSERT_EQ(call(kCmdTdMakePalette, {3, 16, 1}), 0);
    const int32_t max = value_of(kCmdTdGetMaxShade, {});
    ASSERT_EQ(max, 3);
    // Shade 2 is selected first, so that the 0 after the next call is a real change and not the
    // starting value.
    ASSERT_EQ(call(kCmdTdSetShade, {2}), 0);
    EXPECT_EQ(td_current_view->shade, 2);
    ASSERT_EQ(call(kCmdTdSetShade, {max}), 0);
    EXPECT_EQ(td_current_view->shade, 0);
    EXPECT_EQ(call(kCmdTdSetShade, {max + 1}), 12);
    EXPECT_EQ(call(kCmdTdSetShade, {-1}), 12);
    EXPECT_EQ(call(kCmdTdSetBackFade, {0, 256}), 12);
    EXPECT_EQ(call(kCmdTdSetBackFade, {0, 255}), 0);
    EXPECT_EQ(td_shades.fade[0], 255);
}

// A point outside the level reads as 0 with no error, while a wall or area outside it is refused
// with 12. Wall 2 runs from (256, 256) to (256, 0), so the two ends differ in Y and a mix-up of
// start and end would show.
TEST_F(TdCommands, LevelGettersReadPointsWallsAndSurfaces) {
    load_fixtures();
    EXPECT_EQ(value_of(kCmdTdGetPointX, {2}), 256);
    EXPECT_EQ(value_of(kCmdTdGetPointY, {2}), 256);
    EXPECT_EQ(value_of(kCmdTdGetPointX, {5}), 0) << "outside the level's points";
    EXPECT_EQ(value_of(kCmdTdGetPointY, {-1}), 0);
    EXPECT_EQ(value_of(kCmdTdGetWallX, {2}), 256);
    EXPECT_EQ(value_of(kCmdTdGetWallY, {2}), 256);
    EXPECT_EQ(value_of(kCmdTdGetWallX2, {2}), 256);
    EXPECT_EQ(value_of(kCmdTdGetWallY2, {2}), 0);
    EXPECT_EQ(call(kCmdTdGetWallX, {4}), 12);
    EXPECT_EQ(call(kCmdTdGetWallY2, {-1}), 12);
    ASSERT_EQ(call(kCmdTdGetMidTexture, {0}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "BRICK");
    // The two are compared as pointers. The text is equal, but the result must not point into the
    // picture's record, which the engine can clear or reuse when textures are erased.
    EXPECT_NE(ret_str, td_rec<TdWall>(td_walls, 0)->mid_ref.picture->name) << "a string of the command's own";
    ASSERT_EQ(call(kCmdTdGetFloorTexture, {0}), 0);
    EXPECT_EQ(cmdtest::ret_text(), "STONE");
    EXPECT_EQ(call(kCmdTdGetCeilTexture, {1}), 12);
    EXPECT_EQ(call(kCmdTdGetTopTexture, {4}), 12);
}

// The start point is moved to X = -50, outside the room, so no area contains it. Both commands
// return 0 all the same; the failures are found in the latched error, which is taken between them.
TEST_F(TdCommands, ALevelWithoutItsStartAreaCannotBeRendered) {
    const std::string tex = write("walls.qtt", qtt_plain({{"STONE", 64, 64}, {"BRICK", 64, 32}}));
    ASSERT_EQ(call(kCmdTdLoadTexture, {tex, ""}), 0);
    Q3dLevel l = box_room();
    l.points[4] = {-50, 128};
    ASSERT_EQ(call(kCmdTdLoadMap, {write("out.q3d", l.bytes())}), 0);
    EXPECT_EQ(take_error(), (Error{-6, "StartPos Area"}));
    EXPECT_EQ(call(kCmdTdRender, {}), 0);
    EXPECT_EQ(take_error(), (Error{-1, "Td Map Not Loaded"}));
    EXPECT_STREQ(td_error_message(-1), "Td: (Td Map Not Loaded)");
}

// Each later round begins with the level and textures of the round before still loaded, so loading
// over old data is covered as well as freeing it.
TEST_F(TdCommands, ARunThatLoadsAndFreesLevelsAndTexturesEndsClean) {
    const std::string lib = write("lib.qtt", qtt_library(2, 2, {"STONE", "BRICK", "SKY", "DOOR"}, {0, 1, 0, 1},
                                                         {{"STONE", 64, 64}, {"BRICK", 64, 32}, {"SKY", 32, 32},
                                                          {"DOOR", 16, 64}}));
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(call(kCmdTdLoadTexture, {lib, "ANIM"}), 0);
        ASSERT_EQ(call(kCmdTdLoadMap, {write("a.q3d", step_corridor().bytes())}), 0);
        ASSERT_EQ(call(kCmdTdMakePalette, {2, 8, 4}), 0);
        ASSERT_EQ(call(kCmdTdLoadMap, {write("b.q3d", ceiling_hole().bytes())}), 0);
        ASSERT_FALSE(td_error.set) << td_error.name;
        // Textures are erased while a level that refers to them is loaded. The library and another
        // level are then loaded on top, which must work without going back to the erased records.
        ASSERT_EQ(call(kCmdTdEraseTexture, {}), 0);
        ASSERT_EQ(call(kCmdTdLoadTexture, {lib, ""}), 0);
        ASSERT_EQ(call(kCmdTdLoadMap, {write("c.q3d", box_room().bytes())}), 0);
        ASSERT_TRUE(td_level_loaded);
        ASSERT_EQ(call(kCmdTdSetPalette, {4}), 0);
    }
    // Something must still be allocated here, or the counter check at the end would have nothing
    // to prove.
    ASSERT_GT(td_mem_count, 0);
    // The run's end (the fixture's tear-down) must bring every counter back.
}

}  // namespace
