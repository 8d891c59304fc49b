// The console pieces both callers share: the number texts (floats for
// translated programs, fixed point for the interpreter), the numbers a
// typed text stands for, and lines and numbers read from a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/modes.h"
#include "runtime/graphics_text.h"
#include "runtime/runtime_stubs.h"

namespace {

TEST(FloatToText, CutsTrailingZerosAndKeepsOneDigitAfterThePoint) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {2.5f, "2.5"},   {3.0f, "3.0"},     {0.125f, "0.125"}, {10.0f, "10.0"},
        {1.5f, "1.5"},   {100.0f, "100.0"}, {-0.5f, "-0.5"},   {0.0f, "0.0"},
        {1e-7f, "0.0"},  {1.4142135f, "1.414214"}, {-1234.5f, "-1234.5"},
    };
    char buf[kNumberPrintSize];
    for (const auto& c : cases) {
        float_to_text(c.value, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.value;
    }
    float_to_text(3.4e38f, buf, sizeof buf);
    EXPECT_EQ(std::string(buf).substr(std::string(buf).size() - 2), ".0");
}

TEST(FixedToText, TakesItsDecimals) {
    char buf[kNumberPrintSize];
    fixed_to_text(314, 2, buf, sizeof buf);
    EXPECT_STREQ(buf, "3.14");
    fixed_to_text(-50, 2, buf, sizeof buf);
    EXPECT_STREQ(buf, "-0.5");
    fixed_to_text(7, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
}

TEST(ScanNumberText, SignDigitsAndFraction) {
    const struct {
        const char* text;
        int32_t whole_value;
        float real;
        int32_t fixed;
    } cases[] = {
        {"  -12.25", -12, -12.25f, -12250000}, {"12a", 12, 12.0f, 12000000}, {"abc", 0, 0.0f, 0},
        {"", 0, 0.0f, 0}, {"\t7.5x9", 7, 7.5f, 7500000}, {"-0.5", 0, -0.5f, -500000},
        {"3.", 3, 3.0f, 3000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanned_int(scan_number_text(c.text, false, 1000000)), c.whole_value) << c.text;
        EXPECT_FLOAT_EQ(scanned_float(scan_number_text(c.text, true, 1000000)), c.real) << c.text;
        EXPECT_EQ(scanned_fixed(scan_number_text(c.text, true, 1000000), 1000000), c.fixed) << c.text;
    }
}

// A temporary file holding `len` bytes at `text`, positioned at its start.
FILE* file_holding(const char* text, size_t len) {
    FILE* f = std::tmpfile();
    std::fwrite(text, 1, len, f);
    std::rewind(f);
    return f;
}
FILE* file_holding(const std::string& text) { return file_holding(text.data(), text.size()); }

TEST(ReadFileNumber, NumbersOnALineOrOnePerLineReadBackInOrder) {
    FILE* f = file_holding("12 34\n-56\n\n7\n");
    const int32_t want[] = {12, 34, -56, 7};
    for (int32_t w : want) EXPECT_EQ(scanned_int(read_file_number(f, false, 1)), w);
    std::fclose(f);
}

TEST(ReadFileNumber, ARealStopsAtTheFirstCharacterAfterItsDigits) {
    FILE* f = file_holding("3.75x");
    EXPECT_FLOAT_EQ(scanned_float(read_file_number(f, true, 1)), 3.75f);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
    f = file_holding("8.x");
    EXPECT_EQ(scanned_int(read_file_number(f, false, 1)), 8);
    EXPECT_EQ(std::fgetc(f), '.');
    std::fclose(f);
}

TEST(ReadFileLine, ALongLineComesInPiecesOf255) {
    const std::string text = std::string(300, 'q') + "\nnext" + std::string(1, '\0') + "rest";
    FILE* f = file_holding(text);
    char line[kInputLineMax + 1];
    EXPECT_EQ(read_file_line(f, line), 255);
    EXPECT_EQ(read_file_line(f, line), 45);
    EXPECT_EQ(read_file_line(f, line), 4);
    EXPECT_STREQ(line, "next");
    EXPECT_EQ(read_file_line(f, line), 4);
    EXPECT_STREQ(line, "rest");
    EXPECT_EQ(read_file_line(f, line), 0);
    std::fclose(f);
}

// Graphics text in a 70-pixel-wide window, glyphs 7 wide and 10 high, in
// the form given; the mode and the printer's state are put back after.
class GraphicsPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        curmode = 3;
        g_winx = 0;
        g_winx2 = 69;
        g_cursx = g_cursy = 0;
        g_charw = 7;
        g_charh = 10;
        autoupdate = 1;
        screen_dirty = 0;
        update_count = 0;
    }
    void TearDown() override {
        curmode = 1;
        g_print_form = GraphicsPrintForm::interpreter;
        g_winx2 = 319;
        g_cursx = g_cursy = 0;
        screen_dirty = 0;
        update_count = 0;
    }
};

TEST_F(GraphicsPrint, TheInterpreterMarksTheScreenChangedAndATranslatedProgramUpdatesAtOnce) {
    g_print_form = GraphicsPrintForm::interpreter;
    // 'a' and 'b' of the built-in font are 5 pixels wide each.
    g_printstr("ab");
    EXPECT_EQ(g_cursx, 10);
    EXPECT_EQ(g_printed_width, 10);
    EXPECT_EQ(screen_dirty, 1);
    EXPECT_EQ(update_count, 2400);
    screen_dirty = 0;
    update_count = 0;
    g_print_form = GraphicsPrintForm::compiled;
    g_printstr("ab");
    EXPECT_EQ(g_cursx, 20);
    EXPECT_EQ(screen_dirty, 0);
    EXPECT_EQ(update_count, 0);
}

TEST_F(GraphicsPrint, TextWrapsAtTheWindowsRightEdgeAndTheWidthStartsAgain) {
    // 'W' is 6 pixels wide: after the tenth the cursor is at 60, and
    // 60 + 7 - 1 lies beyond 69 only after the eleventh, at 66; the twelfth
    // starts the next line.
    g_printstr("WWWWWWWWWWWW");
    EXPECT_EQ(g_cursy, 10);
    EXPECT_EQ(g_cursx, 6);
    EXPECT_EQ(g_printed_width, 6);
}

TEST_F(GraphicsPrint, ATabMovesSevenWidthsAndToTheNextLineNearTheEdge) {
    print_tab(PrintDest::screen);
    EXPECT_EQ(g_cursx, 49);
    EXPECT_EQ(g_cursy, 0);
    // From 49, eight widths reach 105, beyond the edge at 69.
    print_tab(PrintDest::screen);
    EXPECT_EQ(g_cursx, 0);
    EXPECT_EQ(g_cursy, 10);
    print_newline(PrintDest::screen);
    EXPECT_EQ(g_cursy, 20);
}

}  // namespace
