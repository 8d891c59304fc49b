// The p-code buffer and its operands, the reports and the Td error latch,
// the counted allocator and the shared tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "interp/pcode.h"
#include "interp/report.h"
#include "runtime/core/alloc.h"
#include "runtime/core/tables.h"

namespace {

// Capture what a call writes to standard output.
template <typename F>
std::string capture_stdout(F&& f) {
    // Flushing before the redirect keeps text printed earlier, and still buffered, out of the
    // captured string; the second flush pushes out what the call printed before the capture is
    // read.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The p-code buffer and its cursors are globals, so it is freed on both sides of a test. Each test
// therefore starts with no buffer, and none is left to disturb the allocation counters that other
// tests compare.
struct PcodeTest : testing::Test {
    void SetUp() override { free_pcode(); }
    void TearDown() override { free_pcode(); }
};

TEST_F(PcodeTest, FirstByteCreatesAThousandByteBuffer) {
    ASSERT_EQ(emit_byte('L'), 0);
    EXPECT_EQ(pcode_size, 1000);
    EXPECT_EQ(pcode_len, 1);
}

TEST_F(PcodeTest, TheThousandthByteGrowsTheBufferFirst) {
    for (int i = 0; i < 999; ++i) ASSERT_EQ(emit_byte('z'), 0);
    EXPECT_EQ(pcode_size, 1000);  // the 999th byte: 998 + 1 < 1000
    ASSERT_EQ(emit_byte('z'), 0);
    EXPECT_EQ(pcode_size, 2000);  // the 1000th: 999 + 1 >= 1000 grew it first
    EXPECT_EQ(pcode_len, 1000);
}

TEST_F(PcodeTest, NumbersAreDigitsEndedByZ) {
    ASSERT_EQ(emit_number(42), 0);
    ASSERT_EQ(emit_number(0), 0);
    ASSERT_EQ(emit_number(4294967295u), 0);
    // The length is passed explicitly because the emitters append digits and a z, with no
    // terminating zero to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pcode_buf), pcode_len), "42z0z4294967295z");
    // Emitting advances pcode_len and reading advances pcode_pc, so the read cursor has to be set
    // to the start by hand.
    pcode_pc = 0;
    EXPECT_EQ(read_pcode_number(), 42);
    EXPECT_EQ(read_pcode_number(), 0);
    EXPECT_EQ(read_pcode_number(), -1);  // 32 bits wrap
    // A read consumes the closing z as well, so the three numbers use up 3 + 2 + 11 = 16 bytes and
    // the cursor lands on the length.
    EXPECT_EQ(pcode_pc, pcode_len);
}

// The size check must count the four digits and the z together: 995 bytes plus one would still fit
// in 1000, while 995 + 5 reaches the limit and grows the buffer.
TEST_F(PcodeTest, NumberGrowthCountsItsDigits) {
    for (int i = 0; i < 995; ++i) ASSERT_EQ(emit_byte('z'), 0);
    ASSERT_EQ(emit_number(1234), 0);  // 995 + 5 >= 1000
    EXPECT_EQ(pcode_size, 2000);
}

// No z follows the digits here, so the reader has to stop at pcode_len and return what it has
// gathered, with the cursor left at the end.
TEST_F(PcodeTest, ReadingStopsAtTheEndOfTheBuffer) {
    emit_byte('1');
    emit_byte('2');
    pcode_pc = 0;
    EXPECT_EQ(read_pcode_number(), 12);
    EXPECT_EQ(pcode_pc, 2);
}

// The k-th fraction digit adds digit * (scale div 10^k).
TEST_F(PcodeTest, FractionDigitsBeyondTheDecimalsAddNothing) {
    // With 2 decimals the scale is 100, so "14159z" gives 1 * 10 + 4 * 1 = 14 and the later digits
    // weigh 100 div 1000 = 0. Digits are cut off, not rounded: nine nines with 8 decimals give
    // 99999999.
    struct Row {
        const char* digits;
        int32_t decimals;
        int32_t expected;
    } rows[] = {
        {"14159z", 2, 14}, {"14159z", 6, 141590}, {"5z", 6, 500000},
        {"05z", 6, 50000}, {"0001z", 4, 1},      {"00001z", 4, 0},
        {"999999999z", 8, 99999999},
    };
    // The fixed-point settings are globals shared with other tests, so they are put back after the
    // rows.
    int32_t saved_scale = fixed_scale, saved_decimals = fixed_decimals;
    for (const Row& r : rows) {
        free_pcode();
        for (const char* p = r.digits; *p; ++p) emit_byte(*p);
        fixed_decimals = r.decimals;
        fixed_scale = 1;
        // The scale must stay 10 to the power of the decimals, so both are set together; the
        // largest here, 10^8, still fits 32 bits.
        for (int i = 0; i < r.decimals; ++i) fixed_scale *= 10;
        pcode_pc = 0;
        EXPECT_EQ(read_pcode_fraction(), r.expected) << r.digits << " with " << r.decimals;
    }
    fixed_scale = saved_scale;
    fixed_decimals = saved_decimals;
}

// The two marks take seven bytes, "L12z" and "O3z", and both skippers must stop on the n at index
// 7. The quiet one passes the marks without storing their numbers, which the zeroed line shows.
TEST_F(PcodeTest, MarkerSkippersReadOrKeepLineAndOffset) {
    for (const char* p = "L12zO3zn"; *p; ++p) emit_byte(*p);
    pcode_pc = 0;
    pcode_line = 0;
    pcode_offset = 0;
    skip_line_marks_quiet();
    EXPECT_EQ(pcode_pc, 7);
    EXPECT_EQ(pcode_line, 0);
    pcode_pc = 0;
    skip_line_marks();
    EXPECT_EQ(pcode_pc, 7);
    EXPECT_EQ(pcode_line, 12);
    EXPECT_EQ(pcode_offset, 3);
}

TEST_F(PcodeTest, FailedGrowthLeavesNoBuffer) {
    emit_byte('L');
    // The count is taken once the buffer exists, so a result one lower proves that the failed
    // growth released the old block.
    int32_t before = malfreecntr;
    for (int i = pcode_len; i < 999; ++i) emit_byte('z');
    // An argument of 1 makes the very next allocation fail. With 999 bytes stored, that is the
    // growth for the following byte; the 0 afterwards switches the injection off.
    qel_alloc_fail_after(1);
    EXPECT_EQ(emit_byte('z'), 1);
    qel_alloc_fail_after(0);
    EXPECT_EQ(pcode_buf, nullptr);
    EXPECT_EQ(malfreecntr, before - 1);
}

TEST(Report, EndOfRunFormats) {
    struct Row {
        int status;
        const char* expected;
    } rows[] = {
        {2, "\nEnd Of Program:(line 4:offset 1)\n"},
        {9, "\nError: Division By Zero:(line 4:offset 1)\n"},
        {7, "\nError: User BREAK: Ctrl+Break Pressed:(line 4:offset 1)\n"},
        {91, "\nError: Command Not Supported in DOS:(line 4:offset 1)\n"},
        {-3, "\nProgram error:Unknown Cause:SYSTEM BUG!? reportme:(line 4:offset 1)\n"},
        {95, "\nError: Td:Mem Error:(line 4:offset 1)\n"},
    };
    for (const Row& r : rows) {
        // The line passed is 5 and the line printed is 4: the report subtracts one. In this kind
        // of report the file name and the position are not printed.
        std::string out = capture_stdout([&] { report_error(r.status, kReportRun, 5, 1, 0, "x.qel", nullptr, false); });
        EXPECT_EQ(out, r.expected) << r.status;
    }
}

TEST(Report, CompileErrorInTheMainFileAndInAnInclude) {
    // The last argument selects the layout: false puts the file name in brackets after the
    // position, true puts it on its own "(In ...)" line before the position. Both end with the
    // source line after ">".
    EXPECT_EQ(capture_stdout([] { report_error(ceSyntax, kReportCompile, 1, 0, 6, "GAME.QEL", "Print )", false); }),
              "Syntax Error:(line 0:offset 0:pos 6)(GAME.QEL)\n>Print )\n");
    EXPECT_EQ(capture_stdout([] { report_error(ceTooManyParams, kReportCompile, 3, 2, 9, "LIB.QEL", "Box 1", true); }),
              "Too Many Paramaters.\n(In LIB.QEL):(line 2:offset 2:pos 9)\n>Box 1\n");
    // Code 0 prints no text; a code out of range prints the first text.
    EXPECT_EQ(capture_stdout([] { report_error(0, kReportCompile, 1, 0, 0, "A", "", false); }),
              ":(line 0:offset 0:pos 0)(A)\n>\n");
    EXPECT_EQ(capture_stdout([] { report_error(45, kReportCompile, 1, 0, 0, "A", "", false); }),
              "Syntax Error:(line 0:offset 0:pos 0)(A)\n>\n");
}

// Open-block reports show neither a position nor a source line. The text argument is used for the
// label's name, so null is enough for the other blocks shown here.
TEST(Report, OpenBlocks) {
    EXPECT_EQ(capture_stdout([] { report_error(obFor, kReportOpenBlock, 1, 0, 0, "A", nullptr, false); }),
              "For Without Next:(line 0:offset 0)\n");
    EXPECT_EQ(capture_stdout([] { report_error(obLabel, kReportOpenBlock, 8, 2, 0, "A", "Nowhere", false); }),
              "Label Nowhere Not Found:(line 7:offset 2)\n");
    EXPECT_EQ(capture_stdout([] { report_error(obSwitch, kReportOpenBlock, 3, 0, 0, "INC.QEL", nullptr, true); }),
              "Switch Without EndSwitch.\n(In INC.QEL):(line 2:offset 0)\n");
}

// These spellings are part of the program's output, so correcting one changes what users see.
// Compile errors are found at code - 1 but run errors at the status itself, and the two run tables
// differ at 61 in the case of one letter.
TEST(Report, TextTablesKeepTheirOwnSpelling) {
    EXPECT_STREQ(compile_error_text[ceTooManyParams - 1], "Too Many Paramaters");
    EXPECT_STREQ(compile_error_text[ceSetSysVar - 1], "Cannot set system varible");
    EXPECT_STREQ(compile_error_text[ceStructNotDefined - 1], "Struct Not Defined");
    EXPECT_STREQ(error_text[26], "Mouse Not Initilised");
    EXPECT_EQ(error_text[kErrorTextCount], nullptr);
    EXPECT_STREQ(compiled_error_text[61], "Element Must be > 0");
    EXPECT_STREQ(error_text[61], "Element Must Be > 0");
    EXPECT_EQ(compiled_error_text[kCompiledErrorTextCount], nullptr);
}

TEST(TdLatch, FirstErrorWinsAndNamesAreCut) {
    td_clear_error();
    // Clearing resets the latch but keeps the name, so the name has to be emptied separately.
    td_error.name[0] = '\0';
    std::string long_name(200, 'n');
    td_latch(-1, long_name.c_str());
    // A code is already latched, so this call must change neither the code nor the name.
    td_latch(-4, "second");
    EXPECT_EQ(td_error.code, -1);
    EXPECT_EQ(std::strlen(td_error.name), 103u);
    td_clear_error();
    td_latch(-1, "WALL");
    EXPECT_STREQ(td_error_text(93), "Td: (WALL)");
    td_clear_error();
    EXPECT_STREQ(td_error_text(93), "Td: (WALL)");  // the report follows the clear
    // An empty name selects a different text, not a pair of empty brackets.
    td_latch(-1, "");
    EXPECT_STREQ(td_error_text(93), "Td:  Error");
    td_clear_error();
    td_latch(-6, "DOOR");
    EXPECT_STREQ(td_error_text(98), "Td:Missing (DOOR)");
    // This text takes no name, even though "DOOR" is still latched.
    EXPECT_STREQ(td_error_text(100), "Td:Wrong Anim Type");
    td_clear_error();
}

TEST(Allocator, CountsAndReportsEachCounter) {
    int32_t i0 = malfreecntr, b0 = bmp_malfree;
    void* a = qmalloc(10);
    void* b = qel_alloc(&bmp_malfree, 20);
    EXPECT_EQ(malfreecntr, i0 + 1);
    EXPECT_EQ(bmp_malfree, b0 + 1);
    qfree(a);
    EXPECT_EQ(malfreecntr, i0);
    // The int counter is back at its start, so only the bitmap block is outstanding. The exact
    // "b1", like the empty report at the end, needs the counters to have been zero beforehand, so
    // a leak in an earlier test of the same process shows up here.
    std::string out = capture_stdout([] { report_alloc_counters(); });
    EXPECT_NE(out.find("\nQEL MemoryError Magic No: b1\n"), std::string::npos) << out;
    qel_free(&bmp_malfree, b);
    // Freeing null must leave the counter alone, otherwise the balance would drop below the real
    // number of live blocks.
    qfree(nullptr);
    EXPECT_EQ(malfreecntr, i0);
    EXPECT_EQ(capture_stdout([] { report_alloc_counters(); }), "");
}

TEST(Allocator, InjectedFailureCountsNothing) {
    int32_t i0 = malfreecntr;
    // An argument of 2 lets one allocation through and fails the second. The failure happens once,
    // so the third succeeds and two blocks are counted.
    qel_alloc_fail_after(2);
    void* a = qmalloc(8);
    void* b = qmalloc(8);
    void* c = qmalloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(malfreecntr, i0 + 2);
    qfree(a);
    qfree(c);
    // The product of count and size does not fit in size_t, so the request must be refused before
    // it wraps, and nothing may be counted.
    EXPECT_EQ(qcalloc(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(malfreecntr, i0);
}

TEST(Tables, CommandTableHasItsNumbersAndKinds) {
    int kinds[10] = {};
    for (int i = 0; i < kSysprocCount; ++i) {
        ASSERT_NE(sysprocs[i].name, nullptr) << i;
        EXPECT_LE(std::strlen(sysprocs[i].name), 20u) << i;
        EXPECT_LE(std::strlen(sysprocs[i].signature), 15u) << i;
        // The kind is used directly as an index, so it has to lie between 0 and 9.
        ++kinds[sysprocs[i].kind];
    }
    EXPECT_EQ(sysprocs[kSysprocCount].name, nullptr);
    // The four totals add up to 429, so adding a command of one of these kinds, or changing a
    // kind, means updating them.
    EXPECT_EQ(kinds[9], 236);
    EXPECT_EQ(kinds[0], 160);
    EXPECT_EQ(kinds[1], 28);
    EXPECT_EQ(kinds[2], 5);
    EXPECT_STREQ(sysprocs[0].name, "Open");
    EXPECT_STREQ(sysprocs[231].name, "SetPercission");
    // This signature is exactly 15 characters long, the limit checked in the loop.
    EXPECT_STREQ(sysprocs[359].signature, "000000-0+000000");
    EXPECT_STREQ(sysprocs[428].name, "SamStatus");
}

// Names match in any case, but a function is found only under its own result kind: "left" is 19 as
// a string and -1 as an integer.
TEST(Tables, CommandLookupHonoursTheResultKind) {
    EXPECT_EQ(find_sysproc("left", kResultString), 19);
    EXPECT_EQ(find_sysproc("LEFT", kResultInt), -1);
    EXPECT_EQ(find_sysproc("cls", kResultReal), 81);  // statements match any suffix
    EXPECT_EQ(find_sysproc("sqrt", kResultReal), 226);
}

TEST(Tables, KeywordsAndDefines) {
    EXPECT_STREQ(keywords[kwCadd], "Cadd");
    EXPECT_STREQ(keywords[kwGobal], "Gobal");
    EXPECT_EQ(keywords[kKeywordCount], nullptr);
    EXPECT_STREQ(sysdefines[0].name, "On");
    EXPECT_STREQ(sysdefines[kSysDefineCount - 1].name, "QelWin");
    // The text of a numeric define starts with a marker byte that tells whether a real or an
    // integer follows.
    EXPECT_EQ(sysdefines[39].text[0], kRealMarker);
    EXPECT_EQ(sysdefines[40].text[0], kIntMarker);
}

}  // namespace

#include "interp/dispatch.h"
#include "runtime/core/commands.h"
#include "runtime/modes.h"

namespace {

// Routing of numbers that no body serves, whatever the bodies built so far.
TEST(Dispatch, NumberRangesRouteAsDefined) {
    int32_t saved = curmode;
    // Mode 1 is a text mode, which the two Td checks below depend on.
    curmode = 1;
    // Numbers from just past the command list up to 8999 are accepted and do nothing, while 9000
    // and above, and negatives, give 18.
    EXPECT_EQ(run_sysproc(429), 0);
    EXPECT_EQ(run_sysproc(8999), 0);
    EXPECT_EQ(run_sysproc(9000), 18);
    EXPECT_EQ(run_sysproc(10001), 18);
    EXPECT_EQ(run_sysproc(-1), 18);
    EXPECT_EQ(run_sysproc(300), 35);  // Td commands are refused in text modes
    EXPECT_EQ(run_sysproc(358), 35);
    curmode = saved;
}

// Each group's binding table binds only commands of its group, once each,
// and every command of the groups built so far has a body.
TEST(Dispatch, BindingTablesAgreeWithTheCommandList) {
    std::string why;
    EXPECT_TRUE(sysproc_bindings_agree(&why)) << why;
    // Adding a group to this list demands a body for all of its commands, so a group belongs here
    // only once it is complete.
    const CmdGroup built[] = {CmdGroup::strings, CmdGroup::dos,  CmdGroup::banks,
                              CmdGroup::lists,   CmdGroup::pack, CmdGroup::serial};
    for (int32_t n = 0; n < kSysprocCount; ++n) {
        for (CmdGroup g : built) {
            if (kCommandGroup[n] == g) {
                EXPECT_TRUE(sysproc_is_bound(n)) << sysprocs[n].name;
            }
        }
    }
}

// The Td commands are refused with 35 in the text modes 0 to 2 before any
// argument is looked at; from mode 3 on they reach their bodies (18 while a
// body is not bound). TdGetRelative is outside the gate and runs in any mode.
TEST(Dispatch, TdCommandsAreRefusedInTextModesOnly) {
    const int32_t saved = curmode;
    // In mode 3 a bound body really runs, so the argument slots, integers and count are emptied to
    // keep leftovers from earlier tests out of it.
    clear_arg_slots();
    for (int32_t& v : arg_int) v = 0;
    arg_count = 0;
    for (int32_t mode : {0, 1, 2, 3}) {
        curmode = mode;
        for (int32_t number : {288, 330, 358}) {
            const int status = run_sysproc(number);
            if (mode <= 2) {
                EXPECT_EQ(status, 35) << "command " << number << " in mode " << mode;
            } else {
                // A body may return whatever suits its empty arguments; only the refusal code is
                // ruled out.
                EXPECT_NE(status, 35) << "command " << number << " in mode " << mode;
                if (!sysproc_is_bound(number)) {
                    EXPECT_EQ(status, 18) << "command " << number;
                }
            }
        }
    }
    // Back in a text mode, a status other than 35 shows that command 427 passes outside the gate.
    curmode = 1;
    EXPECT_NE(run_sysproc(427), 35);
    if (!sysproc_is_bound(427)) {
        EXPECT_EQ(run_sysproc(427), 18);
    }
    curmode = saved;
}

TEST(Dispatch, EveryCallClearsTheResults) {
    ret_int = 5;
    ASSERT_EQ(set_ret_str("left over"), 0);
    // The count is taken while the result string is live, so one less afterwards proves it was
    // freed and not just forgotten. Number 429 has no body, so the clearing must come from the
    // dispatcher itself.
    int32_t before = malfreecntr;
    run_sysproc(429);
    EXPECT_EQ(ret_int, 0);
    EXPECT_EQ(ret_str, nullptr);
    EXPECT_EQ(malfreecntr, before - 1);
}

}  // namespace

#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/run.h"

// A run's limits are bounded before any table is sized by them: a negative
// count is "Out of Range", one no table could hold is "Out of Memory", and
// either counts as 0 for the tables of a run that goes on.
TEST(RunLimits, EveryLimitIsBoundedBeforeTheTablesAreMade) {
    const struct {
        int32_t value;
        int status;
    } cases[] = {
        {0, kOk},
        {100, kOk},
        {QEL_MAX_RUN_LIMIT + 1, kOutOfMemory},
        {INT32_MAX, kOutOfMemory},
        {-1, kOutOfRange},
        {INT32_MIN, kOutOfRange},
    };
    // Pointers to members let the same cases run against each limit in turn.
    int32_t RunLimits::*const fields[] = {&RunLimits::banks,   &RunLimits::samples, &RunLimits::mods,
                                          &RunLimits::sprites, &RunLimits::objects, &RunLimits::anims};
    for (auto field : fields) {
        for (const auto& c : cases) {
            // Fresh defaults leave the other five limits valid, so the status can only come from
            // the one being changed.
            RunLimits limits = default_run_limits();
            limits.*field = c.value;
            const int32_t before = malfreecntr;
            EXPECT_EQ(runtime_run_start(&limits, true), c.status) << c.value;
            // A run is ended even when its start was refused; the counter check below requires
            // that this leaves no block behind in either case.
            runtime_run_end();
            EXPECT_EQ(runtime_run_start(&limits, false), c.status) << c.value;
            if (c.status != kOk) {
                // The start goes on after a refusal with the stored limit set to 0, so later code
                // sees an empty table and not the bad count.
                EXPECT_EQ(run_limits.*field, 0) << c.value;
            }
            if (field == &RunLimits::banks) {
                EXPECT_EQ(mem_bank_count, c.status == kOk ? c.value : 0);
            }
            runtime_run_end();
            EXPECT_EQ(malfreecntr, before);
        }
    }
}
