// Memory banks and raw memory access: the bank commands' checks and effects,
// addresses that must lie inside a live block, loading and saving files, and
// the drawing and visible screens when a bank's block changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "runtime/core/banks.h"
#include "runtime/core/files.h"
#include "runtime/core/screen_select.h"
#include "runtime/runtime_stubs.h"
#include "runtime/screen_io.h"
#include "tests/unit/cmd_fixture.h"

namespace {

using BankTest = RunFixture;

// A scratch directory for the file tests, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/qel_banks_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    void write(const char* name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a command opens the file. Inserting a std::string writes its full length, zero bytes
        // included.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const char* name) const {
        std::ifstream in(file(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string, which then fails the caller's
        // comparison.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(BankTest, UnreservedAndOutOfRangeBanksWithTwentyFourBanks) {
    // Length answers 0 for a bank in range that is not reserved, while Start on the same bank
    // fails with 25.
    EXPECT_EQ(value_of(kCmdLength, {5}), 0);
    EXPECT_EQ(call(kCmdStart, {5}), 25);
    EXPECT_EQ(call(kCmdLength, {25}), 12);
    EXPECT_EQ(call(kCmdLength, {0}), 12);
    // Equal bank numbers are refused with 84 before the range is looked at, so 30 twice does not
    // give 12. Bswap checks in the opposite order.
    EXPECT_EQ(call(kCmdBCopy, {30, 30}), 84);
    EXPECT_EQ(call(kCmdBCopy, {30, 3}), 12);
    EXPECT_EQ(call(kCmdBCopy, {3, 30}), 12);
    EXPECT_EQ(call(kCmdBCopy, {3, 4}), 25);
}

// Every command that takes one reserved bank: 12 out of range, then 25.
TEST_F(BankTest, SingleBankCommandsCheckRangeThenReservation) {
    for (int32_t number : {kCmdErase, kCmdBclear, kCmdStart, kCmdBank}) {
        EXPECT_EQ(call(number, {0}), 12) << number;
        EXPECT_EQ(call(number, {25}), 12) << number;
        // Bank 7 is inside 1 to 24, so the range check passes and the missing reservation is what
        // gets reported.
        EXPECT_EQ(call(number, {7}), 25) << number;
    }
    EXPECT_EQ(call(kCmdBresize, {25, 10}), 12);
    EXPECT_EQ(call(kCmdBresize, {7, 10}), 25);
    EXPECT_EQ(call(kCmdBrename, {7, "x"}), 25);
    EXPECT_EQ(call(kCmdBsave, {"x", 7}), 25);
}

TEST_F(BankTest, ReserveMakesAZeroedWorkBankWithASpareByte) {
    ASSERT_EQ(call(kCmdReserve, {1, 10}), 0);
    EXPECT_EQ(value_of(kCmdLength, {1}), 10);
    EXPECT_EQ(bytes_of(1), std::vector<uint8_t>(10, 0));
    // Ten bytes plus the spare one make 11. The arena may hand out a larger block, so this is a
    // lower bound.
    EXPECT_GE(arena_block_size(mem_bank[0]), 11u);
    ASSERT_EQ(call(kCmdBank, {1}), 0);
    EXPECT_STREQ(ret_str, "Work");
    ASSERT_EQ(call(kCmdReserve, {2, 0}), 0);
    EXPECT_EQ(value_of(kCmdLength, {2}), 0);
    // A bank of length 0 is still reserved. Length gives 0 either way, so Start is what tells the
    // two apart: 0 here, 25 for an unreserved bank.
    EXPECT_EQ(call(kCmdStart, {2}), 0);
    EXPECT_EQ(call(kCmdReserve, {3, -1}), 12);
    EXPECT_EQ(call(kCmdReserve, {25, 1}), 12);
}

TEST_F(BankTest, ReserveReplacesTheOldBlockAndName) {
    ASSERT_EQ(call(kCmdReserve, {1, 4}), 0);
    ASSERT_EQ(call(kCmdBrename, {1, "Old"}), 0);
    // Reserving over a bank must release both the old block and the old name, so this counter has
    // to read the same after the second Reserve.
    int32_t before = malfreecntr;
    ASSERT_EQ(call(kCmdReserve, {1, 40}), 0);
    EXPECT_EQ(malfreecntr, before);
    ASSERT_EQ(call(kCmdBank, {1}), 0);
    EXPECT_STREQ(ret_str, "Work");
}

TEST_F(BankTest, AFailedReserveLeavesTheBankNotReserved) {
    ASSERT_EQ(call(kCmdReserve, {1, 10}), 0);
    // Arms an allocation failure for the next command. The later call with 0 disarms it, so the
    // checks that follow run normally.
    qel_alloc_fail_after(1);
    EXPECT_EQ(call(kCmdReserve, {1, 20}), 3);
    qel_alloc_fail_after(0);
    // The old 10-byte block is gone too: a Reserve that fails does not fall back to what the bank
    // held before.
    EXPECT_EQ(value_of(kCmdLength, {1}), 0);
    EXPECT_EQ(call(kCmdStart, {1}), 25);
    EXPECT_EQ(mem_bank_name[0], nullptr);
}

TEST_F(BankTest, DokeThenPeekGivesTheLowByteFirst) {
    ASSERT_EQ(call(kCmdReserve, {1, 10}), 0);
    int32_t start = value_of(kCmdStart, {1});
    // 258 is 0x0102, so the byte at start is 2 and the byte after it is 1.
    ASSERT_EQ(call(kCmdDoke, {start, 258}), 0);
    EXPECT_EQ(value_of(kCmdPeek, {start}), 2);
    EXPECT_EQ(value_of(kCmdPeek, {start + 1}), 1);
    EXPECT_EQ(value_of(kCmdDeek, {start}), 258);
}

// Negative values are stored as their two's-complement bytes.
TEST_F(BankTest, StoresAndLoadsOfEveryWidth) {
    ASSERT_EQ(call(kCmdReserve, {1, 8}), 0);
    int32_t s = value_of(kCmdStart, {1});
    // Each row gives a store command, the value and the eight bytes the bank must then hold. Doke
    // and Poke keep just the low bits: 70000 is 0x11170, cut to 0x1170 and stored as 0x70, 0x11,
    // and 0x1FF poked becomes 0xFF.
    struct Row {
        int32_t command, value;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {kCmdLoke, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {kCmdDoke, -1, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
        {kCmdDoke, 70000, {0x70, 0x11, 0, 0, 0, 0, 0, 0}},
        {kCmdLoke, 0x12345678, {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}},
        {kCmdLoke, INT32_MIN, {0, 0, 0, 0x80, 0, 0, 0, 0}},
        {kCmdPoke, 0x1FF, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
        {kCmdPoke, -2, {0xFE, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        // Zeroing first means that a store wider than its command shows up as a nonzero byte
        // further along.
        std::memset(mem_bank[0], 0, 8);
        ASSERT_EQ(call(r.command, {s, r.value}), 0);
        EXPECT_EQ(bytes_of(1), r.bytes) << r.command << " " << r.value;
    }
    ASSERT_EQ(call(kCmdLoke, {s + 4, -2}), 0);
    // Leek returns a signed value, but Deek and Peek do not extend the sign: the bytes FE FF FF FF
    // read as -2, 65534 and 254.
    EXPECT_EQ(value_of(kCmdLeek, {s + 4}), -2);
    EXPECT_EQ(value_of(kCmdDeek, {s + 4}), 0xFFFE);
    EXPECT_EQ(value_of(kCmdPeek, {s + 4}), 0xFE);
}

TEST_F(BankTest, AddressesOutsideEveryLiveBlockAreOutOfRange) {
    ASSERT_EQ(call(kCmdReserve, {1, 10}), 0);
    int32_t s = value_of(kCmdStart, {1});
    // The block holds the length and one spare byte.
    EXPECT_EQ(call(kCmdPeek, {s + 10}), 0);
    EXPECT_EQ(call(kCmdPoke, {s + 10, 1}), 0);
    // With 10 bytes and the spare one, s to s + 10 are valid. The list tries the byte just past
    // the end, the byte just before the start, and small or negative numbers that belong to no
    // block.
    for (int32_t a : {s + 11, s - 1, 0, -1, 16}) EXPECT_EQ(call(kCmdPeek, {a}), 12) << a;
    // The whole width must fit, not just the first byte: a word at s + 10 also needs s + 11, and a
    // long at s + 8 reaches s + 11.
    EXPECT_EQ(call(kCmdDeek, {s + 10}), 12);
    EXPECT_EQ(call(kCmdLeek, {s + 8}), 12);
    EXPECT_EQ(call(kCmdDoke, {s + 10, 1}), 12);
    EXPECT_EQ(call(kCmdLoke, {s + 8, 1}), 12);
    EXPECT_EQ(call(kCmdPoke, {0, 1}), 12);
    ASSERT_EQ(call(kCmdErase, {1}), 0);
    // The same address worked before the Erase, so validity follows the live blocks and is not
    // remembered.
    EXPECT_EQ(call(kCmdPeek, {s}), 12);
    EXPECT_EQ(call(kCmdPoke, {s, 1}), 12);
}

// Only allowed writes that touch the watched bytes count: a word or a long
// that overlaps the range at either end does, one just beside it does not.
TEST_F(BankTest, WritesIntoTheWatchedRangeAreCounted) {
    ASSERT_EQ(call(kCmdReserve, {1, 16}), 0);
    const int32_t s = value_of(kCmdStart, {1});
    // The watched bytes are s + 4 to s + 11.
    mem_watch_writes(static_cast<uint32_t>(s + 4), 8);
    // A Doke at s + 3 covers s + 3 and s + 4 and counts, while one at s + 2 stops at s + 3 and
    // does not. A Loke at s + 1 ends on s + 4 and counts, while one at s ends on s + 3. The Poke
    // at s + 40 is beyond the 17-byte block.
    struct Row {
        int32_t command, address;
        uint32_t counted;
    } rows[] = {
        {kCmdPoke, s + 4, 1},  {kCmdPoke, s + 11, 1}, {kCmdPoke, s + 3, 0}, {kCmdPoke, s + 12, 0},
        {kCmdDoke, s + 3, 1},  {kCmdDoke, s + 2, 0},  {kCmdLoke, s + 11, 1}, {kCmdLoke, s, 0},
        {kCmdLoke, s + 1, 1},  {kCmdPoke, s + 40, 0},
    };
    for (const Row& r : rows) {
        // The counter runs on from row to row, so each row compares the difference.
        const uint32_t before = mem_watched_writes;
        // The result is left unchecked because the last row is meant to be refused.
        call(r.command, {r.address, 7});
        EXPECT_EQ(mem_watched_writes - before, r.counted) << r.command << " at +" << r.address - s;
    }
    // A length of 0 turns the watch off, so a Poke at s + 4, counted before, no longer moves the
    // counter.
    mem_watch_writes(0, 0);
    const uint32_t before = mem_watched_writes;
    ASSERT_EQ(call(kCmdPoke, {s + 4, 1}), 0);
    EXPECT_EQ(mem_watched_writes, before);
}

TEST_F(BankTest, EraseAllLeavesEveryBankNotReserved) {
    // Banks 1 and 24 are the two ends of the table, so a loop that misses either one fails the
    // checks below.
    for (int32_t n : {1, 2, 24}) ASSERT_EQ(call(kCmdReserve, {n, 100}), 0);
    // Taken before the erase, to show afterwards that an address a program kept is refused.
    int32_t s = value_of(kCmdStart, {2});
    ASSERT_EQ(call(kCmdEraseAll, {}), 0);
    for (int32_t n = 1; n <= 24; ++n) {
        EXPECT_EQ(value_of(kCmdLength, {n}), 0);
        EXPECT_EQ(call(kCmdErase, {n}), 25);
        EXPECT_EQ(mem_bank_name[n - 1], nullptr);
    }
    EXPECT_EQ(call(kCmdPeek, {s}), 12);
    // The fixture's teardown frees the table again: nothing may be freed twice.
}

TEST_F(BankTest, BswapExchangesBlocksLengthsAndNames) {
    ASSERT_EQ(call(kCmdReserve, {1, 3}), 0);
    ASSERT_EQ(call(kCmdReserve, {2, 5}), 0);
    ASSERT_EQ(call(kCmdBrename, {2, "Two"}), 0);
    EXPECT_EQ(call(kCmdBswap, {1, 1}), 84);
    EXPECT_EQ(call(kCmdBswap, {0, 1}), 12);
    // Bswap checks the range before it compares the two numbers, so 25 twice gives 12 and not 84.
    EXPECT_EQ(call(kCmdBswap, {25, 25}), 12);
    EXPECT_EQ(call(kCmdBswap, {1, 25}), 12);
    EXPECT_EQ(call(kCmdBswap, {1, 3}), 25);
    ASSERT_EQ(call(kCmdBswap, {1, 2}), 0);
    // Lengths 3 and 5 have changed places. The name "Two" moves with its block, from bank 2 to
    // bank 1.
    EXPECT_EQ(value_of(kCmdLength, {1}), 5);
    EXPECT_EQ(value_of(kCmdLength, {2}), 3);
    ASSERT_EQ(call(kCmdBank, {1}), 0);
    EXPECT_STREQ(ret_str, "Two");
}

TEST_F(BankTest, BclearZeroesAndEmptiesTheName) {
    ASSERT_EQ(call(kCmdReserve, {1, 4}), 0);
    // Filling through the host pointer makes the bytes nonzero, so the zeroes found later must
    // come from Bclear.
    std::memset(mem_bank[0], 7, 4);
    ASSERT_EQ(call(kCmdBclear, {1}), 0);
    EXPECT_EQ(bytes_of(1), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(value_of(kCmdLength, {1}), 4);
    ASSERT_EQ(call(kCmdBank, {1}), 0);
    // Bclear keeps the bank and its length but leaves an empty name, not the "Work" of a fresh
    // Reserve.
    EXPECT_STREQ(ret_str, "");
}

TEST_F(BankTest, BjoinAppendsAndFreesTheSecondBank) {
    ASSERT_EQ(call(kCmdReserve, {1, 3}), 0);
    ASSERT_EQ(call(kCmdReserve, {2, 4}), 0);
    std::memcpy(mem_bank[0], "abc", 3);
    std::memcpy(mem_bank[1], "defg", 4);
    EXPECT_EQ(call(kCmdBjoin, {1, 1}), 84);
    EXPECT_EQ(call(kCmdBjoin, {25, 1}), 12);
    EXPECT_EQ(call(kCmdBjoin, {1, 25}), 12);
    EXPECT_EQ(call(kCmdBjoin, {1, 3}), 25);
    // The second bank's bytes go behind the first's: 3 + 4 = 7, with index 7 as the new zero spare
    // byte. Bank 2 then loses its block, length and name.
    ASSERT_EQ(call(kCmdBjoin, {1, 2}), 0);
    EXPECT_EQ(value_of(kCmdLength, {1}), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mem_bank[0]), 7), "abcdefg");
    EXPECT_EQ(mem_bank[0][7], 0);
    EXPECT_EQ(value_of(kCmdLength, {2}), 0);
    EXPECT_EQ(call(kCmdStart, {2}), 25);
    EXPECT_EQ(mem_bank_name[1], nullptr);
}

TEST_F(BankTest, AFailedBjoinChangesNeitherBank) {
    ASSERT_EQ(call(kCmdReserve, {1, 100}), 0);
    ASSERT_EQ(call(kCmdReserve, {2, 100000}), 0);
    qel_alloc_fail_after(1);
    EXPECT_EQ(call(kCmdBjoin, {1, 2}), 3);
    qel_alloc_fail_after(0);
    // Both banks survive a failed join with their lengths unchanged, unlike a failed Reserve or
    // Bresize, which loses the bank.
    EXPECT_EQ(value_of(kCmdLength, {1}), 100);
    EXPECT_EQ(value_of(kCmdLength, {2}), 100000);
}

TEST_F(BankTest, BresizeGrowsWithZeroesShrinksAndRefusesNegativeLengths) {
    ASSERT_EQ(call(kCmdReserve, {1, 4}), 0);
    std::memcpy(mem_bank[0], "\x01\x02\x03\x04", 4);
    mem_bank[0][4] = 9;  // the spare byte is zeroed too when the bank grows
    ASSERT_EQ(call(kCmdBresize, {1, 70000}), 0);
    EXPECT_EQ(value_of(kCmdLength, {1}), 70000);
    EXPECT_EQ(std::memcmp(mem_bank[0], "\x01\x02\x03\x04", 4), 0);
    // The loop runs up to and including 70000, so it covers the old spare byte at 4, the added
    // bytes and the new spare byte.
    for (int i = 4; i <= 70000; ++i) ASSERT_EQ(mem_bank[0][i], 0) << i;
    ASSERT_EQ(call(kCmdBresize, {1, 2}), 0);
    EXPECT_EQ(bytes_of(1), (std::vector<uint8_t>{1, 2}));
    // A negative length is refused before the bank is touched, so it keeps its 2 bytes.
    EXPECT_EQ(call(kCmdBresize, {1, -1}), 12);
    EXPECT_EQ(value_of(kCmdLength, {1}), 2);
}

TEST_F(BankTest, AFailedBresizeLeavesTheBankNotReserved) {
    ASSERT_EQ(call(kCmdReserve, {1, 4}), 0);
    qel_alloc_fail_after(1);
    EXPECT_EQ(call(kCmdBresize, {1, 100000}), 3);
    qel_alloc_fail_after(0);
    // A Bresize that cannot get memory gives up the old block as well, so a program must treat the
    // bank as lost after error 3.
    EXPECT_EQ(value_of(kCmdLength, {1}), 0);
    EXPECT_EQ(call(kCmdStart, {1}), 25);
}

TEST_F(BankTest, BCopyCopiesBytesAndName) {
    ASSERT_EQ(call(kCmdReserve, {1, 3}), 0);
    std::memcpy(mem_bank[0], "xyz", 3);
    ASSERT_EQ(call(kCmdBrename, {1, "Mine"}), 0);
    ASSERT_EQ(call(kCmdReserve, {2, 50}), 0);
    // The target's 50-byte block is replaced, not partly overwritten: bank 2 ends up with length 3
    // and the source's name.
    ASSERT_EQ(call(kCmdBCopy, {1, 2}), 0);
    EXPECT_EQ(bytes_of(2), (std::vector<uint8_t>{'x', 'y', 'z'}));
    ASSERT_EQ(call(kCmdBank, {2}), 0);
    EXPECT_STREQ(ret_str, "Mine");
    // The copy has its own block, so later writes to one bank do not show in the other.
    EXPECT_NE(mem_bank[0], mem_bank[1]);
}

TEST_F(BankTest, BrenameAndBank) {
    ASSERT_EQ(call(kCmdReserve, {1, 1}), 0);
    ASSERT_EQ(call(kCmdBrename, {1, "Level Data"}), 0);
    ASSERT_EQ(call(kCmdBank, {1}), 0);
    EXPECT_STREQ(ret_str, "Level Data");
    // A reserved bank without a name (as UnPack into a fresh bank leaves it).
    qfree(mem_bank_name[0]);
    // The pointer must be cleared after the free, or teardown would free the same name again.
    mem_bank_name[0] = nullptr;
    ASSERT_EQ(call(kCmdBank, {1}), 0);
    EXPECT_STREQ(ret_str, "");
}

TEST_F(BankTest, MaxBankSizesTheTable) {
    // The fixture's table of 24 banks has to be released before a smaller one is set up. Teardown
    // then releases the table of three.
    banks_run_end();
    ASSERT_EQ(banks_run_start(3), 0);
    EXPECT_EQ(call(kCmdReserve, {3, 1}), 0);
    EXPECT_EQ(call(kCmdReserve, {4, 1}), 12);
}

TEST_F(BankTest, ByteHelpers) {
    // Each row holds a value with its low byte and the byte above it. Bits from 16 upwards are
    // ignored, so 0x7FFF00 gives 0 and 255, and -1 gives 255 twice.
    struct Row {
        int32_t value, lo, hi;
    } rows[] = {{0x1234, 0x34, 0x12}, {-1, 255, 255}, {0x7FFF00, 0, 0xFF}, {5, 5, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(value_of(kCmdLoByte, {r.value}), r.lo) << r.value;
        EXPECT_EQ(value_of(kCmdHiByte, {r.value}), r.hi) << r.value;
    }
}

TEST_F(BankTest, PokeHiLoWordStoresTheHalvedCountHighByteFirst) {
    ASSERT_EQ(call(kCmdReserve, {1, 2}), 0);
    int32_t s = value_of(kCmdStart, {1});
    // 0x2468 halved is 0x1234, stored as 0x12 then 0x34, the reverse of the order Doke uses.
    ASSERT_EQ(call(kCmdPokeHiLoWord, {s, 0x2468}), 0);
    EXPECT_EQ(bytes_of(1), (std::vector<uint8_t>{0x12, 0x34}));
    ASSERT_EQ(call(kCmdPokeHiLoWord, {s, 0x10001}), 0);  // taken as 16 bits: 1, halved 0
    EXPECT_EQ(bytes_of(1), (std::vector<uint8_t>{0, 0}));
    // Address 0 is accepted here with result 0, although Poke refuses it with 12.
    EXPECT_EQ(call(kCmdPokeHiLoWord, {0, 0x2468}), 0);
    // s + 2 is the spare byte and so still valid, but the second byte would fall on s + 3, outside
    // the block.
    EXPECT_EQ(call(kCmdPokeHiLoWord, {s + 2, 0x2468}), 12);
}

TEST(HiLoWords, FileWordsRoundTripAndOddValuesLoseTheirLowBit) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(write_hilo_word(f, 0x2468));
    // Halving drops the low bit, so 0x2469 is written as the same two bytes as 0x2468 and reads
    // back as 0x2468.
    EXPECT_TRUE(write_hilo_word(f, 0x2469));
    std::fputc(0x80, f);
    std::fputc(0x01, f);
    // C requires a repositioning call between writing and reading the same stream, and the first
    // bytes are then checked raw before read_hilo_word sees them.
    std::rewind(f);
    EXPECT_EQ(std::fgetc(f), 0x12);
    EXPECT_EQ(std::fgetc(f), 0x34);
    std::rewind(f);
    EXPECT_EQ(read_hilo_word(f), 0x2468);
    EXPECT_EQ(read_hilo_word(f), 0x2468);
    EXPECT_EQ(read_hilo_word(f), 2);  // 32769 doubled, taken as 16 bits
    EXPECT_EQ(read_hilo_word(f), 0);  // past the end
    std::fclose(f);
}

struct BankFileTest : RunFixture {
    // As a member, the directory is removed when the fixture object is destroyed, which is after
    // TearDown has run.
    TempDir dir;
};

TEST_F(BankFileTest, BloadAndBsaveRoundTripWithTheFileNameAsName) {
    // The explicit length of 9 is needed because the data starts with a zero byte, which would
    // otherwise end the string at once.
    std::string data = std::string("\0\1binary\xff", 9);
    dir.write("in.bin", data);
    std::string in = dir.file("in.bin");
    ASSERT_EQ(call(kCmdBload, {in, 3}), 0);
    EXPECT_EQ(value_of(kCmdLength, {3}), 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mem_bank[2]), 9), data);
    // The loaded block has room for at least two bytes beyond the 9 of the file, one more than
    // Reserve's spare byte.
    EXPECT_GE(arena_block_size(mem_bank[2]), 11u);
    ASSERT_EQ(call(kCmdBank, {3}), 0);
    // The name is the whole path as passed in, not just the last part of it.
    EXPECT_EQ(std::string(ret_str), in);
    ASSERT_EQ(call(kCmdBsave, {dir.file("out.bin"), 3}), 0);
    EXPECT_EQ(dir.read("out.bin"), data);
}

TEST_F(BankFileTest, BloadOfAMissingFileLeavesTheBankNotReserved) {
    ASSERT_EQ(call(kCmdReserve, {2, 10}), 0);
    EXPECT_EQ(call(kCmdBload, {dir.file("none.bin"), 2}), 21);
    // The 10-byte bank is lost even though nothing could be loaded, so the old block is not kept
    // on error 21.
    EXPECT_EQ(value_of(kCmdLength, {2}), 0);
    EXPECT_EQ(call(kCmdStart, {2}), 25);
    // The bank number is checked before the file: a missing file with bank 0 or 25 gives 12, not
    // 21.
    EXPECT_EQ(call(kCmdBload, {dir.file("none.bin"), 0}), 12);
    EXPECT_EQ(call(kCmdBload, {dir.file("none.bin"), 25}), 12);
    EXPECT_EQ(call(kCmdLoadFont, {dir.file("none.bin"), 0}), 12);
}

TEST_F(BankFileTest, BsaveReportsAFileThatCannotBeCreatedOrWritten) {
    ASSERT_EQ(call(kCmdReserve, {1, 5000}), 0);
    EXPECT_EQ(call(kCmdBsave, {dir.file("no/such/dir/x.bin"), 1}), 23);
    // This device can be opened but refuses every write, which separates 14 (the write failed)
    // from 23 (the file could not be created). Systems without it skip the check.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(call(kCmdBsave, {"/dev/full", 1}), 14);
    }
}

TEST_F(BankFileTest, LoadFontChecksTheKindAndTheHeaderAgainstTheLength) {
    // Two proportional glyphs of height 3: 7 + 2 * (3 + 1) = 15 bytes.
    std::string font = std::string("i\2\0A\0\3\0", 7) + std::string(8, '\x55');
    dir.write("good.fnt", font);
    // One byte less than the 15 the header calls for. The next three files have a wrong first
    // byte, stop inside the 7-byte header, or hold nothing.
    dir.write("short.fnt", font.substr(0, 14));
    dir.write("notfont.fnt", "j" + font.substr(1));
    dir.write("tiny.fnt", "i\2");
    dir.write("empty.fnt", "");
    ASSERT_EQ(call(kCmdLoadFont, {dir.file("good.fnt"), 4}), 0);
    EXPECT_EQ(value_of(kCmdLength, {4}), 15);
    ASSERT_EQ(call(kCmdBank, {4}), 0);
    // A font bank is named "Font", where Bload would have used the path.
    EXPECT_STREQ(ret_str, "Font");
    for (const char* bad : {"short.fnt", "notfont.fnt", "tiny.fnt", "empty.fnt"}) {
        EXPECT_EQ(call(kCmdLoadFont, {dir.file(bad), 4}), 36) << bad;
        // The first bad file finds the good font still in bank 4, so this also shows that a
        // rejected load discards what the bank held.
        EXPECT_EQ(call(kCmdStart, {4}), 25) << bad;
    }
    // A fixed-width font has no width bytes: 7 + 2 * 3 = 13.
    dir.write("fixed.fnt", std::string("i\2\0A\0\3\x08", 7) + std::string(6, '\x55'));
    // The last header byte, 8 here and 0 in the proportional font, decides whether width bytes are
    // counted. The same 13 bytes with a 0 there would be too short.
    EXPECT_EQ(call(kCmdLoadFont, {dir.file("fixed.fnt"), 4}), 0);
}

TEST_F(BankFileTest, HiLoWordsThroughFileChannels) {
    // The channel tree has to exist before any channel number is looked up.
    ASSERT_EQ(built_file_tree(), 0);
    EXPECT_EQ(call(kCmdReadHiLoWord, {21}), 12);
    // Channel 3 is in range but has no open file yet, so it gives 13, where 21 is out of range and
    // gives 12.
    EXPECT_EQ(call(kCmdReadHiLoWord, {3}), 13);
    EXPECT_EQ(call(kCmdWriteHiLoWord, {3, 2}), 13);
    // A result of 1 means the channel was found and cur_channel now points at it, so the test can
    // attach its own file.
    ASSERT_EQ(file_file(3), 1);
    cur_channel->file = std::fopen(dir.file("words.bin").c_str(), "wb+");
    ASSERT_NE(cur_channel->file, nullptr);
    ASSERT_EQ(call(kCmdWriteHiLoWord, {3, 0x2468}), 0);
    ASSERT_EQ(call(kCmdWriteHiLoWord, {3, 0x10003}), 0);  // 16 bits: 3, halved 1
    // Selects channel 3 again, so the rewind does not depend on where the commands left
    // cur_channel.
    ASSERT_EQ(file_file(3), 1);
    std::rewind(cur_channel->file);
    EXPECT_EQ(value_of(kCmdReadHiLoWord, {3}), 0x2468);
    // The odd value 3 was stored as 1, so it comes back doubled as 2.
    EXPECT_EQ(value_of(kCmdReadHiLoWord, {3}), 2);
    // Closing the channels flushes the stream. Without it the bytes could still sit in the buffer
    // when the file is read below.
    free_close_files();
    EXPECT_EQ(dir.read("words.bin"), std::string("\x12\x34\x00\x01", 4));
}

TEST_F(BankFileTest, LoadScreenIntoABankChecksTheKindAndTheSize) {
    // A screen is the byte 23, width and height as little-endian words, then one byte per pixel: 5
    // + 4 * 2 = 13.
    std::string screen = std::string("\x17\x04\x00\x02\x00", 5) + std::string(8, '\x09');
    dir.write("good.scr", screen);
    dir.write("short.scr", screen.substr(0, 12));
    dir.write("notscr.scr", "\x18" + screen.substr(1));
    ASSERT_EQ(call(kCmdLoadScreen, {dir.file("good.scr"), 2}), 0);
    EXPECT_EQ(value_of(kCmdLength, {2}), 13);
    ASSERT_EQ(call(kCmdBank, {2}), 0);
    EXPECT_STREQ(ret_str, "Screen");
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("short.scr"), 2}), 57);
    // A rejected screen file leaves the bank not reserved, even though it held the good screen a
    // moment before.
    EXPECT_EQ(call(kCmdStart, {2}), 25);
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("notscr.scr"), 2}), 57);
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("none.scr"), 2}), 21);
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("good.scr"), 25}), 12);
}

TEST_F(BankFileTest, SaveScreenFromABankNeedsAScreenBank) {
    ASSERT_EQ(call(kCmdReserve, {1, 13}), 0);
    // A fresh bank is all zeroes, so its first byte is not the 23 that marks a screen.
    EXPECT_EQ(call(kCmdSaveScreen, {dir.file("a.scr"), 1}), 56);
    mem_bank[0][0] = 23;
    ASSERT_EQ(call(kCmdSaveScreen, {dir.file("a.scr"), 1}), 0);
    EXPECT_EQ(dir.read("a.scr").size(), 13u);
    // Bank 2 was not reserved, and that is reported as 25 rather than as a wrong kind of bank.
    EXPECT_EQ(call(kCmdSaveScreen, {dir.file("a.scr"), 2}), 25);
}

// The main screen to and from screen files, with a stand-in 4 x 2 screen.
TEST_F(BankFileTest, ScreenFilesOfTheMainScreen) {
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("x.scr")}), 35);  // no main screen in a text mode
    EXPECT_EQ(call(kCmdSaveScreen, {dir.file("x.scr")}), 35);
    // These globals outlive the test, so they are kept here and put back at the end.
    int32_t saved_w = g_winresx, saved_h = g_winresy;
    g_winresx = 4;
    g_winresy = 2;
    // The main screen has a 4-byte header, width and height without the leading kind byte that a
    // screen bank or file has, followed by 8 pixels.
    auto* screen = static_cast<uint8_t*>(qmalloc(4 + 8));
    store_le16(screen, 4);
    store_le16(screen + 2, 2);
    for (int i = 0; i < 8; ++i) screen[4 + i] = static_cast<uint8_t>(i + 1);
    vdu_scr = screen;
    our_pal[0] = 63;
    ASSERT_EQ(call(kCmdSaveScreen, {dir.file("main.scr"), 0}), 0);
    // A main screen file is 5 header bytes, 8 pixels and 768 bytes of palette, 781 in all.
    EXPECT_EQ(dir.read("main.scr").size(), 5u + 8 + 768);
    // Pixels and palette are wiped, so the values found after loading must have come from the
    // file.
    std::memset(screen + 4, 0, 8);
    our_pal[0] = 0;
    // Leaving the bank number out and passing 0 both mean the main screen.
    ASSERT_EQ(call(kCmdLoadScreen, {dir.file("main.scr")}), 0);
    EXPECT_EQ(screen[4 + 7], 8);
    EXPECT_EQ(our_pal[0], 63);
    // This file is a complete 5 x 2 screen, but it is wider than the 4 x 2 main screen, so it
    // gives 58 and not the 57 of a malformed file.
    dir.write("big.scr", std::string("\x17\x05\x00\x02\x00", 5) + std::string(10, '\0'));
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("big.scr"), 0}), 58);
    dir.write("not.scr", "abc");
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("not.scr"), 0}), 57);
    EXPECT_EQ(call(kCmdLoadScreen, {dir.file("none.scr"), 0}), 21);
    // The global is cleared before the block is freed, so nothing that runs later can reach the
    // freed screen through it.
    vdu_scr = nullptr;
    qfree(screen);
    our_pal[0] = 0;
    g_winresx = saved_w;
    g_winresy = saved_h;
}

// The screen selection follows every change of a selected bank's block.
struct ScreenBankTest : RunFixture {
    void SetUp() override {
        RunFixture::SetUp();
        g_winresx = 320;
        g_winresy = 200;
        cur_winresx = 320;
        cur_winresy = 200;
    }
    void TearDown() override {
        // The selection is dropped before the base teardown, so no bank is still selected when the
        // table is released.
        cur_screen = 0;
        cur_vis_screen = 0;
        RunFixture::TearDown();
    }
    // Make bank n a w x h screen bank and select it for drawing and showing.
    void make_screen(int32_t n, int32_t w, int32_t h, bool select = true) {
        ASSERT_EQ(call(kCmdReserve, {n, 5 + w * h}), 0);
        // The header is written directly into the block, since Reserve just gives zeroes.
        mem_bank[n - 1][0] = 23;
        store_le16(mem_bank[n - 1] + 1, w);
        store_le16(mem_bank[n - 1] + 3, h);
        if (select) {
            // Selection number and current size are set together because the commands under test
            // are expected to keep them in step.
            cur_screen = n;
            cur_vis_screen = n;
            cur_winresx = w;
            cur_winresy = h;
        }
    }
    void expect_main_screen() {
        EXPECT_EQ(cur_screen, 0);
        EXPECT_EQ(cur_vis_screen, 0);
        EXPECT_EQ(cur_winresx, 320);
        EXPECT_EQ(cur_winresy, 200);
    }
};

TEST_F(ScreenBankTest, EraseReturnsToTheMainScreen) {
    make_screen(2, 10, 10);
    ASSERT_EQ(call(kCmdErase, {2}), 0);
    expect_main_screen();
}

TEST_F(ScreenBankTest, EraseAllReturnsToTheMainScreen) {
    make_screen(2, 10, 10);
    ASSERT_EQ(call(kCmdEraseAll, {}), 0);
    expect_main_screen();
}

TEST_F(ScreenBankTest, ReserveOverASelectedScreenReturnsToTheMainScreen) {
    make_screen(2, 10, 10);
    ASSERT_EQ(call(kCmdReserve, {2, 10}), 0);
    expect_main_screen();
}

TEST_F(ScreenBankTest, BresizeBelowTheScreenReturnsToTheMainScreen) {
    make_screen(2, 10, 10);
    // A 10 x 10 screen needs 5 + 100 = 105 bytes. 1000 is enough and the selection stays, while
    // 104 is one byte short and ends it.
    ASSERT_EQ(call(kCmdBresize, {2, 1000}), 0);  // still holds the whole screen
    EXPECT_EQ(cur_screen, 2);
    ASSERT_EQ(call(kCmdBresize, {2, 104}), 0);
    expect_main_screen();
}

TEST_F(ScreenBankTest, BswapFollowsTheScreenItBringsIn) {
    make_screen(1, 8, 4, false);
    make_screen(2, 10, 10);
    ASSERT_EQ(call(kCmdBswap, {1, 2}), 0);
    // The selection belongs to the number, not to the block: bank 2 stays selected and the current
    // size becomes that of the 8 x 4 screen now in it.
    EXPECT_EQ(cur_screen, 2);
    EXPECT_EQ(cur_winresx, 8);
    EXPECT_EQ(cur_winresy, 4);
    ASSERT_EQ(call(kCmdReserve, {1, 3}), 0);
    // Bank 1 now holds 3 bytes, too few for a screen, so swapping it into the selected number 2
    // falls back to the main screen.
    ASSERT_EQ(call(kCmdBswap, {1, 2}), 0);
    expect_main_screen();
}

TEST_F(ScreenBankTest, BCopyOntoAndBjoinOfASelectedScreen) {
    make_screen(2, 10, 10);
    ASSERT_EQ(call(kCmdReserve, {1, 3}), 0);
    ASSERT_EQ(call(kCmdBCopy, {1, 2}), 0);
    expect_main_screen();
    make_screen(3, 10, 10);
    ASSERT_EQ(call(kCmdReserve, {4, 3}), 0);
    // Here the selected bank is the second operand, whose block Bjoin frees.
    ASSERT_EQ(call(kCmdBjoin, {4, 3}), 0);
    expect_main_screen();
}

TEST_F(ScreenBankTest, BloadOfASelectedBankReleasesItFirst) {
    make_screen(2, 10, 10);
    EXPECT_EQ(call(kCmdBload, {"/nonexistent/file", 2}), 21);
    // The selection is given up even though the load fails, because the old block is released
    // before the file is opened.
    expect_main_screen();
}

TEST_F(ScreenBankTest, TheDisplayHookSeesEveryBlockChange) {
    // The hook's lambda captures nothing, so the list must be static to be reachable from it. It
    // is cleared because a static keeps its contents if the test is repeated.
    static std::vector<int32_t> seen;
    seen.clear();
    bank_block_hook = [](int32_t n) { seen.push_back(n); };
    ASSERT_EQ(call(kCmdReserve, {1, 3}), 0);
    ASSERT_EQ(call(kCmdReserve, {2, 3}), 0);
    ASSERT_EQ(call(kCmdBswap, {1, 2}), 0);
    ASSERT_EQ(call(kCmdBresize, {1, 9}), 0);
    ASSERT_EQ(call(kCmdBjoin, {1, 2}), 0);
    ASSERT_EQ(call(kCmdBCopy, {1, 3}), 0);
    ASSERT_EQ(call(kCmdErase, {3}), 0);
    // The hook is removed before teardown, so blocks released there are not reported.
    bank_block_hook = nullptr;
    for (int32_t n : {1, 2, 3}) EXPECT_NE(std::find(seen.begin(), seen.end(), n), seen.end()) << n;
    // Seven commands run, so eight calls require at least one of them to report more than one
    // change.
    EXPECT_GE(seen.size(), 8u);
}

// Random sequences of bank commands with hostile numbers and lengths, some
// of them with an allocation failing, must keep the table sound after every
// command: a reserved bank's block holds its length and the spare byte, an
// unreserved bank has length 0, no block or name belongs to two banks, a
// selected screen bank holds a whole screen, and nothing leaks.
TEST_F(ScreenBankTest, RandomCommandSequencesKeepTheTableSound) {
    // The fixed seed makes a failing step number reproducible from run to run.
    std::mt19937 rng(20240607);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Reaches past both ends of the valid range 1 to 24.
    auto bank = [&] { return pick(-1, 26); };
    // About 3 in 100 lengths are negative, 2 are INT32_MAX, where adding the spare byte would
    // overflow a signed 32-bit number, and 3 are exactly 17. The rest are small, so most commands
    // can succeed.
    auto length = [&]() -> int32_t {
        int r = pick(0, 99);
        if (r < 3) return -1;
        if (r < 5) return INT32_MAX;
        if (r < 8) return 5 + 4 * 3;  // just big enough for a 4 x 3 screen
        return pick(0, 40);
    };
    auto check_table = [&](int step) {
        // Blocks and names go into one set, so a pointer shared between any two owners fails the
        // insert.
        std::set<const void*> owned;
        for (int32_t n = 1; n <= 24; ++n) {
            uint8_t* block = mem_bank[n - 1];
            if (!block) {
                ASSERT_EQ(mem_bsize[n - 1], 0) << "step " << step << " bank " << n;
            } else {
                ASSERT_GE(mem_bsize[n - 1], 0) << "step " << step << " bank " << n;
                uint32_t addr = arena_addr(block);
                // The extra 1 is the spare byte, which has to lie inside the same live block as
                // the bank's length.
                ASSERT_TRUE(arena_find_block(addr, static_cast<uint32_t>(mem_bsize[n - 1]) + 1, nullptr, nullptr))
                    << "step " << step << " bank " << n;
                ASSERT_TRUE(owned.insert(block).second) << "step " << step << " bank " << n;
            }
            if (mem_bank_name[n - 1]) {
                ASSERT_TRUE(owned.insert(mem_bank_name[n - 1]).second) << "step " << step;
            }
        }
        for (int32_t sel : {cur_screen, cur_vis_screen}) {
            if (sel == 0) continue;
            ASSERT_TRUE(bank_holds_screen(mem_bank[sel - 1], mem_bsize[sel - 1])) << "step " << step;
        }
        if (cur_screen == 0) {
            ASSERT_EQ(cur_winresx, g_winresx) << "step " << step;
            ASSERT_EQ(cur_winresy, g_winresy) << "step " << step;
        } else {
            // The current size must match the header in the selected bank, which catches a command
            // that replaced the block but kept the old size.
            ASSERT_EQ(cur_winresx, load_le16(mem_bank[cur_screen - 1] + 1)) << "step " << step;
            ASSERT_EQ(cur_winresy, load_le16(mem_bank[cur_screen - 1] + 3)) << "step " << step;
        }
    };
    for (int step = 0; step < 20000; ++step) {
        // Integer-only commands may meet a failing allocation.
        if (pick(0, 19) == 0) qel_alloc_fail_after(pick(1, 2));
        switch (pick(0, 15)) {
            case 0: call(kCmdReserve, {bank(), length()}); break;
            case 1: call(kCmdErase, {bank()}); break;
            // Erasing everything is thinned out to a tenth of its draws, so that reserved banks
            // can build up between times.
            case 2: if (pick(0, 9) == 0) call(kCmdEraseAll, {}); break;
            case 3: call(kCmdBswap, {bank(), bank()}); break;
            case 4: call(kCmdBclear, {bank()}); break;
            case 5: call(kCmdBresize, {bank(), length()}); break;
            case 6: call(kCmdBjoin, {bank(), bank()}); break;
            case 7: call(kCmdBCopy, {bank(), bank()}); break;
            case 8: call(kCmdPack, {bank(), bank()}); break;
            case 9: call(kCmdUnPack, {bank(), bank()}); break;
            case 10:
                // Brename takes text as well as a number, so the failing allocation is disarmed
                // before its arguments are built.
                qel_alloc_fail_after(0);
                call(kCmdBrename, {bank(), pick(0, 1) ? "Name" : ""});
                break;
            case 11: call(kCmdBank, {bank()}); break;
            case 12: {
                // Poke and Peek inside a reserved bank always work (behind
                // a screen's header, which a program may change at will).
                int32_t n = pick(1, 24);
                // More than 5 bytes are needed, or the range for the offset below would be empty.
                if (mem_bank[n - 1] && mem_bsize[n - 1] > 5) {
                    int32_t at = value_of(kCmdStart, {n}) + pick(5, mem_bsize[n - 1] - 1);
                    // A failing allocation may still be armed here, so these also show that Poke
                    // and Peek succeed regardless.
                    EXPECT_EQ(call(kCmdPoke, {at, pick(0, 255)}), 0);
                    EXPECT_EQ(call(kCmdPeek, {at}), 0);
                }
                break;
            }
            case 13: {
                // Make a bank a 4 x 3 screen and select it.
                int32_t n = pick(1, 24);
                // 17 is 5 + 4 * 3, the smallest bank that holds the screen written here.
                if (mem_bank[n - 1] && mem_bsize[n - 1] >= 17) {
                    mem_bank[n - 1][0] = 23;
                    store_le16(mem_bank[n - 1] + 1, 4);
                    store_le16(mem_bank[n - 1] + 3, 3);
                    cur_screen = n;
                    // Half the time the visible screen stays where it was, so drawing and showing
                    // can be on different banks.
                    cur_vis_screen = pick(0, 1) ? n : cur_vis_screen;
                    cur_winresx = 4;
                    cur_winresy = 3;
                }
                break;
            }
            default: {
                // Pack and UnPack restore the bytes exactly.
                int32_t n = pick(1, 22);
                if (!mem_bank[n - 1]) break;
                std::vector<uint8_t> before = bytes_of(n);
                // Either command may fail, for instance on an armed allocation, so the bytes are
                // compared just when both succeed. UnPack is not tried on a failed Pack.
                if (call(kCmdPack, {n, n + 1}) == 0 && call(kCmdUnPack, {n + 1, n + 2}) == 0) {
                    EXPECT_EQ(bytes_of(n + 2), before) << "step " << step;
                }
                break;
            }
        }
        // An armed failure that this step did not use up must not carry over into the next one.
        qel_alloc_fail_after(0);
        release_ret_str();
        check_table(step);
        // A failed ASSERT inside the lambda returns from the lambda alone, so the loop has to stop
        // itself here at the first unsound step.
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
