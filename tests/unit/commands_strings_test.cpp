// The string, number and program-argument commands, run through the
// dispatcher with filled slots, and the shared string helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "interp/driver.h"
#include "interp/pcode.h"
#include "runtime/core/commands.h"
#include "runtime/core/numbers.h"
#include "runtime/core/strings.h"
#include "tests/unit/commands_call.h"

using cmdtest::call;
using cmdtest::CommandTest;
using cmdtest::ret_text;

namespace {

using StringsTest = CommandTest;

// Integer formatting is 32-bit whatever the host's long is.
TEST_F(StringsTest, HexOctAndStrFormatThirtyTwoBitValues) {
    // Hex and Oct read the value as unsigned: -1 is 32 set bits, which makes eight f digits, or in
    // octal a leading 3 for the top two bits and ten sevens. Str keeps the sign.
    struct {
        int32_t cmd, value;
        const char* text;
    } cases[] = {
        {kCmdHex, -1, "ffffffff"},   {kCmdHex, 255, "ff"},          {kCmdHex, 0, "0"},
        {kCmdHex, INT32_MIN, "80000000"}, {kCmdOct, -1, "37777777777"}, {kCmdOct, 8, "10"},
        {kCmdStr, -2147483647 - 1, "-2147483648"}, {kCmdStr, 42, "42"},  {kCmdStr, -7, "-7"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(c.cmd, {c.value}), 0);
        EXPECT_EQ(ret_text(), c.text) << c.cmd << " of " << c.value;
    }
}

TEST_F(StringsTest, ValReadsLeadingDigitsOrGivesTheFirstByteCode) {
    // Leading blanks are skipped, then digits are read up to the first other character. When no
    // digit comes first the result is a byte code, so the minus of -5 gives 45 and is not taken as
    // a sign. 4294967297 is 2^32 + 1 and leaves 1.
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"  42x", 42}, {"-5", 45}, {"", 0}, {nullptr, 0}, {"\t\n 7", 7}, {"x1", 'x'},
        {"   ", 0}, {"4294967297", 1},  // wraps at 32 bits
        {"\xC8", 200},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(kCmdVal, {c.text}), 0);
        EXPECT_EQ(ret_int, c.value) << (c.text ? c.text : "(none)");
    }
}

TEST_F(StringsTest, InstrSearchesFromTheStartPosition) {
    // Positions count from 1 in the whole text, whatever the start, and 0 means not found. A start
    // below 1 searches from the beginning, and an empty or null sought text gives 1 even when the
    // start is past the end. In abababc the search for abc matches ab at 1, fails, and must still
    // find the match at 5.
    struct {
        int32_t start;
        const char* text;
        const char* sought;
        int32_t pos;
    } cases[] = {
        {0, "abcabc", "ca", 3}, {4, "abcabc", "b", 5}, {1, "abc", "", 1}, {1, "abc", nullptr, 1},
        {1, "", "a", 0},        {0, "abc", "abcd", 0}, {3, "abc", "bc", 0}, {2, "abc", "bc", 2},
        {-5, "abc", "a", 1},    {1, "abc", "x", 0},    {7, "abc", "", 1},   {1, "aab", "ab", 2},
        {2147483647, "abc", "a", 0}, {1, "abababc", "abc", 5}, {2, "abcabc", "abc", 4}, {4, "abcabc", "abc", 4},
        {5, "abcabc", "abc", 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(kCmdInstr, {c.start, c.text, c.sought}), 0);
        EXPECT_EQ(ret_int, c.pos) << c.start << "," << c.text << "," << (c.sought ? c.sought : "");
    }
}

TEST_F(StringsTest, LeftRightAndMidCutAsSpecified) {
    ASSERT_EQ(call(kCmdMid, {"hello", 2, 3}), 0);
    EXPECT_EQ(ret_text(), "ell");
    ASSERT_EQ(call(kCmdMid, {"hi", 5, 2}), 0);
    EXPECT_EQ(ret_text(), "");
    ASSERT_EQ(call(kCmdMid, {"hello", 0, 2}), 0);
    EXPECT_EQ(ret_text(), "he");
    ASSERT_EQ(call(kCmdMid, {"hello", 4, 99}), 0);
    EXPECT_EQ(ret_text(), "lo");
    ASSERT_EQ(call(kCmdMid, {"hello", 2, -1}), 0);
    EXPECT_EQ(ret_text(), "");
    // Start plus count does not fit in 32 bits here, so the bounds must hold without relying on
    // that sum.
    ASSERT_EQ(call(kCmdMid, {"hello", INT32_MAX, INT32_MAX}), 0);
    EXPECT_EQ(ret_text(), "");
    ASSERT_EQ(call(kCmdRight, {"abc", 5}), 0);
    EXPECT_EQ(ret_text(), "abc");
    ASSERT_EQ(call(kCmdRight, {"abc", -1}), 0);
    EXPECT_EQ(ret_text(), "");
    ASSERT_EQ(call(kCmdRight, {"abc", 2}), 0);
    EXPECT_EQ(ret_text(), "bc");
    ASSERT_EQ(call(kCmdLeft, {"abc", 2}), 0);
    EXPECT_EQ(ret_text(), "ab");
    ASSERT_EQ(call(kCmdLeft, {"abc", -1}), 0);
    EXPECT_EQ(ret_text(), "");
    ASSERT_EQ(call(kCmdLeft, {nullptr, 3}), 0);
    EXPECT_EQ(ret_text(), "");
}

TEST_F(StringsTest, BinGivesEightSixteenOrThirtyTwoDigits) {
    // The width follows a signed comparison: below 256 gives 8 digits, below 65536 gives 16,
    // otherwise 32. Negative values therefore get the 8 digits of their low byte: -256 is
    // FFFFFF00h, whose low byte is 00.
    struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {5, "00000101"},
        {255, "11111111"},
        {256, "0000000100000000"},
        {65535, "1111111111111111"},
        {65536, "00000000000000010000000000000000"},
        {-1, "11111111"},
        {-256, "00000000"},
        {INT32_MAX, "01111111111111111111111111111111"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(kCmdBin, {c.value}), 0);
        EXPECT_EQ(ret_text(), c.text) << c.value;
    }
}

TEST_F(StringsTest, GetBitCountsFromTheLeastSignificantBit) {
    EXPECT_EQ(call(kCmdGetBit, {5, 0}), 0);
    EXPECT_EQ(ret_int, 1);
    EXPECT_EQ(call(kCmdGetBit, {5, 1}), 0);
    EXPECT_EQ(ret_int, 0);
    EXPECT_EQ(call(kCmdGetBit, {-1, 31}), 0);
    EXPECT_EQ(ret_int, 1);
    EXPECT_EQ(call(kCmdGetBit, {5, 32}), 12);
    EXPECT_EQ(call(kCmdGetBit, {5, -1}), 12);
}

TEST_F(StringsTest, GetcAndAscReadBytesAsZeroTo255) {
    // Getc counts from 1 and treats 0 as 1; a position past the end or below 0 gives 0. Bytes are
    // widened as unsigned, so C8h is 200 and not -56.
    struct {
        int32_t cmd;
        const char* text;
        int32_t pos, value;
    } cases[] = {
        {kCmdGetc, "abc", 0, 'a'}, {kCmdGetc, "abc", 1, 'a'}, {kCmdGetc, "abc", 3, 'c'}, {kCmdGetc, "abc", 4, 0},
        {kCmdGetc, "abc", -1, 0},  {kCmdGetc, "", 0, 0},      {kCmdGetc, "a\xC8", 2, 200}, {kCmdAsc, "\xC8", 0, 200},
        {kCmdAsc, "", 0, 0},       {kCmdAsc, "AB", 0, 65},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(c.cmd, {c.text, c.pos}), 0);
        EXPECT_EQ(ret_int, c.value) << c.cmd << " " << c.text << " " << c.pos;
    }
}

TEST_F(StringsTest, ChrTakesTheLowByte) {
    ASSERT_EQ(call(kCmdChr, {65}), 0);
    EXPECT_EQ(ret_text(), "A");
    ASSERT_EQ(call(kCmdChr, {256 + 66}), 0);
    EXPECT_EQ(ret_text(), "B");
    ASSERT_EQ(call(kCmdChr, {0}), 0);
    EXPECT_EQ(ret_text(), "");
    ASSERT_EQ(call(kCmdChr, {200}), 0);
    EXPECT_EQ(ret_text(), "\xC8");
    ASSERT_EQ(call(kCmdLen, {"\xC8xyz"}), 0);
    EXPECT_EQ(ret_int, 4);
}

TEST_F(StringsTest, AbsSgnMaxMin) {
    // INT32_MIN has no positive counterpart in 32 bits, so Abs hands it back unchanged.
    struct {
        int32_t cmd, a, b, value;
    } cases[] = {
        {kCmdAbs, -5, 0, 5},   {kCmdAbs, INT32_MIN, 0, INT32_MIN}, {kCmdSgn, -9, 0, -1}, {kCmdSgn, 0, 0, 0},
        {kCmdSgn, 9, 0, 1},    {kCmdMax, -3, 2, 2},                {kCmdMin, -3, 2, -3}, {kCmdMax, 4, 4, 4},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(c.cmd, {c.a, c.b}), 0);
        EXPECT_EQ(ret_int, c.value) << c.cmd << " " << c.a << " " << c.b;
    }
}

TEST_F(StringsTest, RndIsBelowItsArgumentAndRepeatsAfterRandomize) {
    ASSERT_EQ(call(kCmdRnd, {0}), 0);
    EXPECT_EQ(ret_int, 0);
    ASSERT_EQ(call(kCmdRandomize, {1234}), 0);
    std::vector<int32_t> first;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(call(kCmdRnd, {10}), 0);
        EXPECT_GE(ret_int, 0);
        EXPECT_LT(ret_int, 10);
        first.push_back(ret_int);
    }
    // Seeding again with 1234 restarts the generator, so the second run of 50 must match the first
    // draw by draw.
    ASSERT_EQ(call(kCmdRandomize, {1234}), 0);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(call(kCmdRnd, {10}), 0);
        EXPECT_EQ(ret_int, first[i]);
    }
    for (int i = 0; i < 20; ++i) {  // a negative n: a non-negative remainder below |n|
        ASSERT_EQ(call(kCmdRnd, {-3}), 0);
        EXPECT_GE(ret_int, 0);
        EXPECT_LT(ret_int, 3);
    }
}

TEST_F(StringsTest, StringRepeatsTheText) {
    ASSERT_EQ(call(kCmdString, {3, "ab"}), 0);
    EXPECT_EQ(ret_text(), "ababab");
    ASSERT_EQ(call(kCmdString, {0, "ab"}), 0);
    EXPECT_EQ(ret_str, nullptr);
    ASSERT_EQ(call(kCmdString, {-4, "ab"}), 0);
    EXPECT_EQ(ret_str, nullptr);
    ASSERT_EQ(call(kCmdString, {5, ""}), 0);
    EXPECT_EQ(ret_str, nullptr);
}

// 715827883 * 6 is 4294967298, or 2 modulo 2^32. An allocation of that wrapped size could succeed
// and the copies would run far past it, so the product has to be rejected before allocating.
TEST_F(StringsTest, StringWhoseSizeOverflowsIsOutOfMemory) {
    // 2147483647 copies of a 3-byte text: the size does not fit in 32 bits.
    EXPECT_EQ(call(kCmdString, {INT32_MAX, "abc"}), 3);
    EXPECT_EQ(ret_str, nullptr);
    // 715827883 * 6 wraps a 32-bit size to a small number.
    EXPECT_EQ(call(kCmdString, {715827883, "abcdef"}), 3);
    EXPECT_EQ(ret_str, nullptr);
}

TEST_F(StringsTest, CaseChangeHandsTheArgumentOver) {
    // The slot is filled by hand so that the test knows the block's address and can follow who
    // owns it.
    clear_arg_slots();
    arg_str[0] = qstrdup("Hello, W\xC4rld!");
    char* given = arg_str[0];
    ASSERT_EQ(run_sysproc(kCmdToUpper), 0);
    EXPECT_EQ(ret_str, given);     // the same block, converted in place
    EXPECT_EQ(arg_str[0], nullptr);  // the slot no longer owns it
    EXPECT_EQ(ret_text(), "HELLO, W\xC4RLD!");
    ASSERT_EQ(call(kCmdToLower, {"ABC def 123 \xC4"}), 0);
    EXPECT_EQ(ret_text(), "abc def 123 \xC4");
    ASSERT_EQ(call(kCmdToLower, {nullptr}), 0);
    EXPECT_EQ(ret_text(), "");
}

TEST_F(StringsTest, AllocationFailureIsOutOfMemory) {
    const struct {
        int32_t cmd;
        cmdtest::Arg a, b, c;
    } cases[] = {
        {kCmdHex, 255, 0, 0},     {kCmdChr, 65, 0, 0},  {kCmdBin, 5, 0, 0},      {kCmdString, 2, "ab", 0},
        {kCmdMid, "hello", 2, 3}, {kCmdLeft, "ab", 1, 0}, {kCmdRight, "ab", 1, 0}, {kCmdGetArg, 0, 0, 0},
    };
    for (const auto& c : cases) {
        clear_arg_slots();
        // Fill the slots first, then make the body's own allocation fail.
        const cmdtest::Arg* args[] = {&c.a, &c.b, &c.c};
        // is_text picks the slot array, so argument k lands in arg_str[k] or arg_int[k], and zeros
        // fill the arguments a command does not use.
        for (int k = 0; k < 3; ++k) {
            if (args[k]->is_text)
                arg_str[k] = qstrdup(args[k]->storage.c_str());
            else
                arg_int[k] = args[k]->value;
        }
        qel_alloc_fail_after(1);
        EXPECT_EQ(run_sysproc(c.cmd), 3) << c.cmd;
        qel_alloc_fail_after(0);
        EXPECT_EQ(ret_str, nullptr);
    }
}

// Pins the fixed-point format for its tests and puts the globals back, since fixed_scale and
// fixed_decimals outlive a single test. The two must agree: the scale is 10 to the power of the
// decimals, 1000000 for 6.
struct RealsTest : CommandTest {
    int32_t saved_scale = 0, saved_decimals = 0;
    void SetUp() override {
        CommandTest::SetUp();
        saved_scale = fixed_scale;
        saved_decimals = fixed_decimals;
        fixed_scale = 1000000;
        fixed_decimals = 6;
    }
    void TearDown() override {
        fixed_scale = saved_scale;
        fixed_decimals = saved_decimals;
        CommandTest::TearDown();
    }
};

TEST_F(RealsTest, RealFunctionsWorkOnTheFixedScale) {
    // Arguments and results are the real value times 1000000, so 2000000 is 2.0. The tangent of
    // 0.785398 is about 0.9999997 and is cut to 999999, not rounded up. Results that are not
    // finite come back as INT32_MIN.
    struct {
        int32_t cmd, arg, value;
    } cases[] = {
        {kCmdSqrt, 2000000, 1414213},  // 1.414213, truncated
        {kCmdSqrt, 0, 0},
        {kCmdSin, 0, 0},
        {kCmdCos, 0, 1000000},
        {kCmdLog, 1000000, 0},
        {kCmdSin, 1570796, 1000000},
        {kCmdTan, 785398, 999999},
        {kCmdSqrt, -1000000, INT32_MIN},  // not a number
        {kCmdLog, 0, INT32_MIN},          // minus infinity
    };
    for (const auto& c : cases) {
        ASSERT_EQ(call(c.cmd, {c.arg}), 0);
        EXPECT_EQ(ret_int, c.value) << c.cmd << " of " << c.arg;
    }
}

TEST_F(RealsTest, RealFunctionsFollowTheCurrentScale) {
    fixed_scale = 100;
    fixed_decimals = 2;
    ASSERT_EQ(call(kCmdSqrt, {200}), 0);
    EXPECT_EQ(ret_int, 141);
    ASSERT_EQ(call(kCmdSqrt, {1000000}), 0);  // sqrt(10000.00) = 100.00
    EXPECT_EQ(ret_int, 10000);
}

// Lends the program a made-up argument list through g_argc and g_argv. storage owns the characters
// and argv the pointers to them, so both have to outlive the calls that read the globals.
struct ArgsTest : CommandTest {
    int saved_argc = 0;
    char** saved_argv = nullptr;
    std::vector<std::string> storage;
    std::vector<char*> argv;
    void SetUp() override {
        CommandTest::SetUp();
        saved_argc = g_argc;
        saved_argv = g_argv;
    }
    void TearDown() override {
        // The globals go back before storage and argv are destroyed, so they are not left pointing
        // at freed memory.
        g_argc = saved_argc;
        g_argv = saved_argv;
        CommandTest::TearDown();
    }
    void set_args(std::vector<std::string> a) {
        storage = std::move(a);
        argv.clear();
        for (auto& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        g_argc = static_cast<int>(storage.size());
        g_argv = argv.data();
    }
};

TEST_F(ArgsTest, ProgramArgumentsFollowTheSourceName) {
    // Argument n is g_argv[n + 2], past the program and source names: 0 gives one and -1 the
    // source name. Indexes outside the list give an empty text, and INT32_MAX checks that adding 2
    // does not wrap round.
    set_args({"QELrt", "prog.qel", "one", "two"});
    ASSERT_EQ(call(kCmdGetMaxArg, {}), 0);
    EXPECT_EQ(ret_int, 2);
    struct {
        int32_t n;
        const char* text;
    } cases[] = {{0, "one"}, {1, "two"}, {2, ""}, {-1, "prog.qel"}, {-3, ""}, {INT32_MAX, ""}, {INT32_MIN, ""}};
    for (const auto& c : cases) {
        ASSERT_EQ(call(kCmdGetArg, {c.n}), 0);
        EXPECT_EQ(ret_text(), c.text) << c.n;
    }
    set_args({"QELrt"});
    ASSERT_EQ(call(kCmdGetMaxArg, {}), 0);
    EXPECT_EQ(ret_int, 0);
}

TEST(CommandBindings, EveryStringNumberFileAndDosCommandHasABody) {
    // The list has gaps, so single numbers are written out and the loops add the unbroken runs 2
    // to 52, 226 to 231 and 282 to 287. The test asks whether a body is bound and runs none.
    std::vector<int32_t> numbers = {0, 1, 56, 57, 65, 66, 79, 113, 114, 187, 189, 190, 232, 233, 236, 250, 251, 261, 424};
    for (int32_t n = 2; n <= 52; ++n) numbers.push_back(n);
    for (int32_t n = 226; n <= 231; ++n) numbers.push_back(n);
    for (int32_t n = 282; n <= 287; ++n) numbers.push_back(n);
    for (int32_t n : numbers) EXPECT_TRUE(sysproc_is_bound(n)) << "command " << n;
}

TEST(StringHelpers, CollationIgnoresCaseAndPutsHighBytesFirst) {
    // The answer is 1 when a sorts strictly after b, so equal texts give 0 in both orders. Bytes
    // compare as signed: 80h is -128 and FFh is -1, both below A at 65. A null text ranks as an
    // empty one, and a prefix sorts before the longer text.
    struct {
        const char *a, *b;
        int gt;
    } cases[] = {
        {"b", "A", 1},     {"a", "B", 0},     {"B", "a", 1},   {"abc", "ABC", 0}, {"ABC", "abc", 0},
        {"abc", "ab", 1},  {"ab", "abc", 0},  {"", "a", 0},    {"a", "", 1},      {nullptr, "a", 0},
        {"a", nullptr, 1}, {nullptr, nullptr, 0}, {"\x80", "A", 0}, {"A", "\x80", 1}, {"\xFF", "\x80", 1},
        {"[", "a", 1},     {"a", "[", 0},  // letters compare upper-cased, so '[' (91) sorts after 'a' (as 'A', 65)
    };
    for (const auto& c : cases)
        EXPECT_EQ(str_collate_gt(c.a, c.b), c.gt) << (c.a ? c.a : "(none)") << " vs " << (c.b ? c.b : "(none)");
}

TEST(StringHelpers, BitHelpersCountFromTheTop) {
    // Index 0 is the highest bit, the reverse of GetBit: 128 is 10000000b, so its set bit is index
    // 0. An index outside the width gives 0.
    EXPECT_EQ(bin_in(128, 0), 1);
    EXPECT_EQ(bin_in(128, 7), 0);
    EXPECT_EQ(bin_in(1, 7), 1);
    EXPECT_EQ(bin_in(1, 8), 0);
    EXPECT_EQ(bin_in16(0x8000, 0), 1);
    EXPECT_EQ(bin_in16(0x0001, 15), 1);
    EXPECT_EQ(bin_in16(0x0001, 14), 0);
    EXPECT_EQ(bin_in32(0x80000000u, 0), 1);
    EXPECT_EQ(bin_in32(1u, 31), 1);
    EXPECT_EQ(bin_in32(1u, -1), 0);
    int32_t a = 9, b = 3;
    // Swaps the pair when the first is greater, so 9, 3 becomes 3, 9 and a second call on the
    // ordered pair changes nothing.
    testandrev(&a, &b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 9);
    testandrev(&a, &b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 9);
}

}  // namespace
