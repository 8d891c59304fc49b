// The console library over the text screen: windows that scroll and clip,
// cell rectangles, standard output at the same cursor, the transcript, and
// key reads through the BIOS with extended keys as 0 and a scan code.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/clock.h"
#include "platform/conio.h"
#include "platform/dos_stdio.h"
#include "platform/extender.h"
#include "platform/input.h"
#include "platform/kbc.h"
#include "platform/keymap.h"
#include "platform/terminal.h"
#include "platform/vpc.h"

namespace {

// Each test starts from a freshly reset virtual PC and then checks its calls by reading the screen
// cells, the cursor or the transcript back. Row and column arguments of the console_ and
// text_screen_ helpers count from the screen's top left corner, while gotoxy, wherex and wherey
// count from the current window's.
struct ConsoleTest : testing::Test {
    std::string transcript;
    void SetUp() override {
        vpc_reset(vpc_test_config());
        console_capture_transcript(&transcript);
    }
    // The capture was given the address of a member, which dies with the fixture after every test,
    // so it must be detached here.
    void TearDown() override { console_capture_transcript(nullptr); }
    // A row's text without trailing blanks.
    static std::string row(int y) {
        std::string s = console_row_text(y);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

TEST_F(ConsoleTest, WindowScrollsOnlyItsOwnRectangle) {
    gotoxy(1, 3);
    cputs("outside");
    window(10, 5, 14, 7);
    // The window is 5 columns by 3 rows. The third line feed comes on its bottom row, so 1111
    // scrolls away, and the cursor ends after four characters at column 5 of window row 3.
    cputs("1111\r\n2222\r\n3333\r\n4444");
    EXPECT_EQ(row(3), "outside");
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(row(5), "         2222");
    EXPECT_EQ(row(6), "         3333");
    EXPECT_EQ(row(7), "         4444");
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 3);
    // The wrap happens as soon as the last column is filled, not at the next character: 44445
    // moves up to row 6 and the bottom row is blank at once.
    cputs("5");  // the window's last column: the wrap scrolls again
    EXPECT_EQ(row(5), "         3333");
    EXPECT_EQ(row(7), "");
    EXPECT_EQ(wherex(), 1);
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowsRightEdgeAndGotoxyStaysInside) {
    window(5, 2, 8, 10);
    // Columns 5 to 8 hold four characters, so "abcd" fills the first row and "efg" leaves the
    // cursor in column 4 of the second.
    cputs("abcdefg");
    EXPECT_EQ(row(2), "    abcd");
    EXPECT_EQ(row(3), "    efg");
    EXPECT_EQ(wherex(), 4);
    EXPECT_EQ(wherey(), 2);
    gotoxy(5, 1);  // beyond the window's width: ignored
    EXPECT_EQ(wherex(), 4);
    // Window position (2, 9) is screen column 5 + 2 - 1 = 6 and row 2 + 9 - 1 = 10, the window's
    // last row.
    gotoxy(2, 9);
    EXPECT_EQ(text_screen_cursor_x(), 6);
    EXPECT_EQ(text_screen_cursor_y(), 10);
    window(70, 1, 81, 25);  // does not fit the screen: ignored
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 5);
    EXPECT_EQ(ti.winright, 8);
}

TEST_F(ConsoleTest, ClearInsertAndDeleteLinesWorkInTheWindowInTheCurrentAttribute) {
    for (int y = 1; y <= 5; ++y) {
        gotoxy(1, y);
        cprintf("line%d", y);
    }
    window(1, 2, 80, 4);
    textbackground(BLUE);
    gotoxy(1, 1);
    // Only rows 2 to 4 take part: line3 and line4 move up over line2, and the row freed at the
    // bottom is filled in the current attribute, blue background (1 << 4) with light grey text
    // (7), which is 17h.
    delline();
    EXPECT_EQ(row(2), "line3");
    EXPECT_EQ(row(3), "line4");
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(console_attr_at(1, 4), 0x17);
    EXPECT_EQ(row(5), "line5");  // below the window
    insline();
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "line3");
    // Window row 2 is screen row 3. Clearing starts at the cursor's own column, so just the two
    // characters before column 3 remain.
    gotoxy(3, 2);
    clreol();
    EXPECT_EQ(row(3), "li");
    clrscr();
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(1), "line1");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(ConsoleTest, ColoursAndBlinkMakeTheAttribute) {
    textcolor(YELLOW + BLINK);
    textbackground(RED);
    putch('X');
    // Blink is bit 7, the red background 4 << 4 = 40h and yellow 0Eh, together CEh.
    EXPECT_EQ(console_attr_at(1, 1), 0x80 | 0x40 | 0x0E);
    textattr(0x1F);
    putch('Y');
    EXPECT_EQ(console_attr_at(2, 1), 0x1F);
    normvideo();
    putch('Z');
    EXPECT_EQ(console_attr_at(3, 1), 0x07);
}

TEST_F(ConsoleTest, BackspaceMovesLeftWithoutErasingAndStopsAtTheWindowEdge) {
    window(3, 1, 20, 5);
    // After "ab" the cursor is in column 5. The first two backspaces bring it to column 3, the
    // third has no effect, and 'c' replaces the 'a'.
    cputs("ab\b\b\bc");
    EXPECT_EQ(row(1), "  cb");
}

TEST_F(ConsoleTest, GettextPuttextRoundTripAndRefuseRectanglesOffTheScreen) {
    gotoxy(10, 10);
    textattr(0x4E);
    cputs("HELLO");
    // Five columns by two rows, at two bytes a cell: the character, then its attribute. A row
    // takes 10 bytes, so cells[10] begins the second row, which was never written.
    std::vector<uint8_t> cells(5 * 2 * 2);
    ASSERT_EQ(gettext(10, 10, 14, 11, cells.data()), 1);
    EXPECT_EQ(cells[0], 'H');
    EXPECT_EQ(cells[1], 0x4E);
    EXPECT_EQ(cells[10], ' ');
    EXPECT_EQ(cells[11], 0x07);
    ASSERT_EQ(puttext(1, 1, 5, 2, cells.data()), 1);
    EXPECT_EQ(row(1), "HELLO");
    EXPECT_EQ(console_attr_at(5, 1), 0x4E);
    std::vector<uint8_t> big(100 * 100 * 2, 0xAA);
    // The four refused rectangles pass the right edge, pass the bottom, start at column 0 and have
    // their right side left of their left side.
    EXPECT_EQ(gettext(78, 1, 81, 1, big.data()), 0);
    EXPECT_EQ(gettext(1, 25, 1, 26, big.data()), 0);
    EXPECT_EQ(gettext(0, 1, 3, 1, big.data()), 0);
    EXPECT_EQ(gettext(5, 1, 4, 1, big.data()), 0);
    EXPECT_EQ(big[0], 0xAA);  // nothing copied
    // A rectangle partly off the screen is refused whole rather than clipped, so even its cell at
    // (79, 24) stays blank.
    EXPECT_EQ(puttext(79, 24, 81, 25, big.data()), 0);
    EXPECT_EQ(console_char_at(79, 24), ' ');
    // The source, columns 1 to 5, overlaps the destination, columns 3 to 7. Copying cell by cell
    // from the left would read cells already overwritten and give HEHEHEH.
    ASSERT_EQ(movetext(1, 1, 5, 1, 3, 1), 1);  // overlapping copy
    EXPECT_EQ(row(1), "HEHELLO");
    // Five columns starting at 77 would end at 81, one past the edge.
    EXPECT_EQ(movetext(1, 1, 5, 1, 77, 1), 0);
}

TEST_F(ConsoleTest, TextModesGiveTheirSizesAndResetTheWindow) {
    textmode(C4350);
    EXPECT_EQ(text_screen_cols(), 80);
    EXPECT_EQ(text_screen_rows(), 50);
    EXPECT_EQ(puttext(1, 50, 1, 50, "A\x07"), 1);
    textmode(C40);
    text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.screenwidth, 40);
    EXPECT_EQ(ti.screenheight, 25);
    EXPECT_EQ(ti.winright, 40);
    EXPECT_EQ(ti.currmode, C40);
    EXPECT_EQ(gettext(41, 1, 41, 1, &ti), 0);
    // LASTMODE goes back to the mode before C40, which is the 50-row one.
    textmode(LASTMODE);
    EXPECT_EQ(text_screen_cols(), 80);
    EXPECT_EQ(text_screen_rows(), 50);
}

TEST_F(ConsoleTest, StandardOutputLandsAtTheConsoleCursorAndScrollsTheWholeScreen) {
    window(1, 1, 10, 3);
    cputs("ab");
    dos_puts_stdout("cd\n");
    EXPECT_EQ(row(1), "abcd");
    EXPECT_EQ(text_screen_cursor_x(), 1);
    EXPECT_EQ(text_screen_cursor_y(), 2);
    // The tab moves to the next stop of eight columns, so 'y' lands in column 9. The transcript
    // keeps the tab character itself.
    dos_puts_stdout("x\ty");
    EXPECT_EQ(row(2), "x       y");
    gotoxy(1, 3);
    // Row 25 lies outside the three-row window, which gotoxy could not reach. The line feed there
    // must scroll all 25 rows, taking row 2 to row 1.
    text_screen_set_cursor(1, 25);
    dos_puts_stdout("last\n");
    EXPECT_EQ(row(24), "last");  // the whole screen moved up
    EXPECT_EQ(row(1), "x       y");
    EXPECT_EQ(transcript, "abcd\nx\tylast\n");
}

TEST_F(ConsoleTest, StandardOutputScrollsInANewLineInTheAttributeAtTheCursor) {
    textbackground(BLUE);
    clrscr();
    text_screen_set_cursor(1, 25);
    dos_puts_stdout("bottom\n");
    EXPECT_EQ(row(24), "bottom");
    EXPECT_EQ(console_attr_at(1, 25), 0x17);
    EXPECT_EQ(console_attr_at(80, 25), 0x17);
}

TEST_F(ConsoleTest, TranscriptIsTheCharactersWrittenWithoutCarriageReturns) {
    cputs("one\r\n");
    putch('t');
    cprintf("%d\r\n", 2);
    dos_printf("three %s\n", "3");
    EXPECT_EQ(transcript, "one\nt2\nthree 3\n");
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenTheScanCode) {
    EXPECT_EQ(kbhit(), 0);
    kbc_tap(kScanUp, true);
    kbc_tap(kScanF1);
    input_type_char('A');
    ASSERT_EQ(kbhit(), 1);
    // An extended key takes two getch calls, and its second half is held between them, so a caller
    // that reads 0 must read once more to get the scan code.
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(kbhit(), 1);  // the scan code is still owed
    EXPECT_EQ(getch(), 72);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 59);
    EXPECT_EQ(getch(), 'A');
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(ConsoleTest, BiosTranslatesShiftCtrlAndAltAndKeepsTheShiftByte) {
    kbc_key_down(kScanLeftShift);
    vpc_poll();  // the controller's bytes reach the BIOS at poll points
    EXPECT_EQ(bios_shift_state() & 0x02, 0x02);
    kbc_tap(0x1E);  // A
    kbc_key_up(kScanLeftShift);
    kbc_key_down(kScanCtrl);
    kbc_tap(0x1E);
    kbc_key_up(kScanCtrl);
    kbc_key_down(kScanAlt);
    kbc_tap(0x1E);
    kbc_key_up(kScanAlt);
    kbc_tap(0x1E);
    vpc_poll();
    EXPECT_EQ(bios_shift_state() & 0x0F, 0);
    // A key word has the scan code in its high byte and the character in its low byte. The same
    // key 1Eh gives 'A' with Shift, 01h with Ctrl, no character with Alt and 'a' alone; a word of
    // 0 means the buffer is empty.
    EXPECT_EQ(bios_key_take(), 0x1E41);
    EXPECT_EQ(bios_key_take(), 0x1E01);
    EXPECT_EQ(bios_key_take(), 0x1E00);
    EXPECT_EQ(bios_key_take(), 0x1E61);
    EXPECT_EQ(bios_key_take(), 0);
}

TEST_F(ConsoleTest, CharactersWithoutAKeyAreTypedWithAltAndTheKeypad) {
    input_type_char(0x82);  // CP437 e acute
    input_type_char('~');
    EXPECT_EQ(getch(), 0x82);
    EXPECT_EQ(getch(), '~');
}

TEST_F(ConsoleTest, CharacterE0TypedWithAltIsACharacterAndTheGreyKeysE0IsNot) {
    input_type_char(0xE0);     // CP437 alpha: Alt + 2, 2, 4 on the keypad
    // Both keys have E0h as their low byte, so getch has to look at the scan code as well: 48h
    // here makes it an extended key.
    kbc_tap(kScanUp, true);    // grey up: 48E0h in the buffer
    EXPECT_EQ(getch(), 0xE0);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 72);
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(ConsoleTest, AltKeypadNumbersAreKeptAsAByte) {
    // 4294967361 is 2^32 + 65: only its low byte, 'A', is typed.
    kbc_key_down(kScanAlt);
    for (char d : std::string("4294967361")) kbc_tap(keymap_keypad_digit(d - '0'));
    // Letting go of Alt is what types the number collected from the keypad; the resulting word has
    // scan code 0.
    kbc_key_up(kScanAlt);
    vpc_poll();
    EXPECT_EQ(bios_key_take(), 0x0041);
    EXPECT_EQ(bios_key_take(), 0);
}

TEST_F(ConsoleTest, TerminalArrowSequencesBecomeExtendedKeys) {
    const char seq[] = "\x1b[A\x1b[D" "x\x1b" "\x7f\r";
    terminal_feed_keys(reinterpret_cast<const uint8_t*>(seq), static_cast<int>(sizeof seq - 1));
    std::vector<int> got;
    while (kbhit()) got.push_back(getch());
    // A cursor sequence becomes 0 and a scan code, an escape that starts no sequence stays 27, and
    // 7Fh arrives as backspace, 8.
    EXPECT_EQ(got, (std::vector<int>{0, 72, 0, 75, 'x', 27, 8, 13}));
}

TEST_F(ConsoleTest, TheBiosBufferHoldsFifteenKeysAndDropsTheRest) {
    for (int i = 0; i < 20; ++i) input_type_char(static_cast<uint8_t>('a' + i));
    std::string got;
    while (kbhit()) got += static_cast<char>(getch());
    // The oldest keys are kept: 'a' to 'o' are the first fifteen of the twenty typed.
    EXPECT_EQ(got, "abcdefghijklmno");
}

TEST_F(ConsoleTest, ScriptedTypingArrivesAtItsTimeAndWaitingJumpsTheClock) {
    std::string err;
    ASSERT_TRUE(input_load_script_text("# a comment\n100 type hi\\n\n+50 key f2\n", &err)) << err;
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(getch(), 'h');
    EXPECT_GE(vclock_ns(), 100 * kNsPerMs);
    EXPECT_EQ(getch(), 'i');
    EXPECT_EQ(getch(), 13);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 60);
    // 100 + 50 alone would give 150 ms, short of this bound.
    EXPECT_GE(vclock_ns(), 170 * kNsPerMs);
}

TEST_F(ConsoleTest, MalformedScriptLinesAreReportedWithTheirNumber) {
    std::string err;
    EXPECT_FALSE(input_load_script_text("10 key a\n20 frobnicate\n", &err));
    EXPECT_EQ(err, "input script line 2: unknown event");
    EXPECT_FALSE(input_load_script_text("x key a\n", &err));
    EXPECT_FALSE(input_load_script_text("5 key nosuchkey\n", &err));
    EXPECT_EQ(err, "input script line 1: unknown key");
    // Key names must match in full; a known name followed by more text is not accepted.
    EXPECT_FALSE(input_load_script_text("5 key f1x\n", &err));
    EXPECT_EQ(err, "input script line 1: unknown key");
    EXPECT_FALSE(input_load_script_text("99999999999999999999 key a\n", &err));
    EXPECT_EQ(err, "input script line 1: bad time");
    // This is the largest signed 64-bit number, so it can be parsed, but turning it from
    // milliseconds into nanoseconds would overflow.
    EXPECT_FALSE(input_load_script_text("+9223372036854775807 key a\n", &err));
    EXPECT_EQ(err, "input script line 1: bad time");
}

TEST_F(ConsoleTest, ScriptEscapesTakeExactlyTwoHexDigits) {
    std::string err;
    // \x41 gives 'A'. In the other two, "-1" and " 5" are not two hex digits, though a lenient
    // number parser would take them, so the 'x' and what follows are typed as they stand: seven
    // characters in all.
    ASSERT_TRUE(input_load_script_text("10 type \\x41\\x-1\\x 5\n", &err)) << err;
    std::string got;
    for (int i = 0; i < 7; ++i) got += static_cast<char>(getch());
    EXPECT_EQ(got, "Ax-1x 5");
}

TEST_F(ConsoleTest, ScriptedCtrlBreakSetsTheExtendersRecordAndTypesNoKey) {
    extender_record_ctrl_break(true);
    // Taking the record also clears it, so a break left from before cannot satisfy the check
    // below.
    extender_take_ctrl_break();
    std::string err;
    ASSERT_TRUE(input_load_script_text("10 break\n20 type z\n", &err));
    // Waiting for the key at 20 ms carries the clock past the break at 10 ms; a key typed by the
    // break would be read here first.
    EXPECT_EQ(getch(), 'z');
    EXPECT_TRUE(extender_take_ctrl_break());
    extender_record_ctrl_break(false);
}

TEST_F(ConsoleTest, TheControlCExceptionEndsTheProgramEvenWhileBreaksAreRecorded) {
    // The block runs in a child process, so neither the signal nor the recording switched on there
    // reaches this one.
    EXPECT_EXIT(
        {
            extender_record_ctrl_break(true);
            extender_raise_control_c();
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_FALSE(extender_ctrl_break_pending());
}

TEST_F(ConsoleTest, WaitingWhenInputHasRunDryTypesEnter) {
    // With no key and no script left, getch would otherwise wait for ever; the second call shows
    // that Enter is supplied again.
    EXPECT_EQ(getch(), 13);
    EXPECT_EQ(getch(), 13);
}

}  // namespace
