// The zones, the printer status, the alert windows, the menus and the file
// requester, run as the commands run them. While a modal dialog waits, an
// idle hook of the virtual PC looks at the screen and plays the user's
// part: keys at the keyboard controller, the mouse through its driver.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/conio.h"
#include "platform/extender.h"
#include "platform/kbc.h"
#include "platform/keymap.h"
#include "platform/mouse.h"
#include "platform/printer.h"
#include "platform/vpc.h"
#include "runtime/alerts.h"
#include "runtime/compositor.h"
#include "runtime/core/banks.h"
#include "runtime/core/break_state.h"
#include "runtime/core/alloc.h"
#include "runtime/core/commands.h"
#include "runtime/core/dos_files.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/file_requester.h"
#include "runtime/input_commands.h"
#include "runtime/menus.h"
#include "runtime/modes.h"
#include "runtime/screens.h"
#include "runtime/ui_commands.h"
#include "runtime/zones.h"
#include "tests/unit/commands_call.h"

namespace fs = std::filesystem;
using cmdtest::call;
using cmdtest::ret_text;

namespace {

// The user's part: one step run at each idle turn of a waiting dialog.
std::vector<std::function<void()>> steps;
// Index of the step that the next idle turn runs. Filling steps does not rewind it, so a test that
// opens a second dialog sets it back to 0 first. Comparing it with steps.size() after the dialog
// shows whether the window stayed open for the whole script.
size_t next_step = 0;

// Idle turns since the last step ran; running a step sets the count back to 0.
size_t idle_after_steps = 0;

// The next step; a dialog still waiting long after the last step is ended
// by a Ctrl+Break, so a test that goes wrong fails instead of hanging.
void run_step() {
    // The index moves on before the step's body runs, so next_step already names the following
    // step while the current one acts.
    if (next_step < steps.size()) {
        steps[next_step++]();
        idle_after_steps = 0;
    } else if (++idle_after_steps == 2000) {
        // The count is tested for equality, so the break is raised once, on the 2000th empty turn,
        // and not again on turn 2001.
        extender_raise_ctrl_break();
    }
}

// The tests play the user, so the machine types nothing for them.
void no_dead_end() {}

// A key pressed and released; extended for the grey keys.
void press(uint8_t scan, bool extended = false) { kbc_tap(scan, extended); }
// Type a text, one key per character.
void type(const std::string& text) {
    // ASSERT_TRUE returns from type() alone: at a character without a keystroke the rest of the
    // text is dropped and the calling step goes on.
    for (char c : text) {
        KeyStroke k{};
        ASSERT_TRUE(keymap_stroke_for(static_cast<uint8_t>(c), &k)) << c;
        // Shift goes down before the tap and comes up after it, per character, so a shifted
        // character leaves no Shift held for the next one.
        if (k.shift) kbc_key_down(kScanLeftShift);
        kbc_tap(k.scan);
        if (k.shift) kbc_key_up(kScanLeftShift);
    }
}

// A fresh machine whose drive C is a scratch directory holding a small
// tree, the current directory its root.
struct DialogTest : cmdtest::CommandTest {
    // old_dir is the working directory of the test process before the test, put back in TearDown;
    // dir is the scratch directory on the host.
    fs::path old_dir, dir;
    void SetUp() override {
        // The hook is added once per process, by the first test, and is not added again after
        // later calls of vpc_reset. The fixture therefore depends on the registration outlasting a
        // reset.
        static bool hooked = false;
        if (!hooked) vpc_add_idle_hook(&run_step);
        hooked = true;
        steps.clear();
        next_step = 0;
        // mkdtemp writes the generated name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/qel_dialogs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "SUB" / "DEEPER");
        fs::create_directories(dir / "LOCKED");
        // Each stream is a temporary, closed and flushed at the end of its statement, so the files
        // are complete before the machine looks at them. The lower-case beta.txt is there because
        // the requester lists it as BETA.TXT.
        std::ofstream(dir / "ALPHA.TXT") << "a";
        std::ofstream(dir / "beta.txt") << "b";
        std::ofstream(dir / "GAMMA.QEL") << "g";
        std::ofstream(dir / "SUB" / "INNER.TXT") << "i";
        // Without the owner's write permission LOCKED counts as read-only, and the directory
        // listing test expects it to be left out.
        fs::permissions(dir / "LOCKED", fs::perms::owner_write, fs::perm_options::remove);
        VpcConfig c = vpc_test_config();
        // The three drives share one host directory, so they differ in letter and kind but show
        // the same tree.
        c.drives = {{'A', DriveKind::Floppy, dir.string()},
                    {'C', DriveKind::Fixed, dir.string()},
                    {'D', DriveKind::CdRom, dir.string()}};
        vpc_reset(c);
        vpc_set_dead_end_handler(&no_dead_end);
        idle_after_steps = 0;
        // The old directory has to be read before the change to the scratch directory. The base
        // class is set up last, when the drives and the working directory are already in place.
        old_dir = fs::current_path();
        fs::current_path(dir);
        CommandTest::SetUp();
    }
    void TearDown() override {
        steps.clear();
        // A test may end in a graphics mode or in another text mode; the mode is set back to 1
        // before the base class cleans up.
        curmode = 1;
        CommandTest::TearDown();
        // The process leaves the scratch directory before it is deleted. The calls below take an
        // error_code, so a failed cleanup is ignored instead of throwing out of TearDown.
        fs::current_path(old_dir);
        std::error_code ec;
        fs::permissions(dir / "LOCKED", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        // The break state is global. A break raised by run_step or by a test is taken here and the
        // flag cleared, so that it does not end the first dialog of the next test.
        extender_take_ctrl_break();
        hadctrlbreak = 0;
    }
    // Runs a command that must succeed and hands back its integer result. The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value; after a
    // failure ret_int is returned as it stands.
    int32_t value(int32_t number, std::initializer_list<cmdtest::Arg> args = {}) {
        EXPECT_EQ(call(number, args), kOk) << "command " << number;
        return ret_int;
    }
    // Graphics mode 3 (320 x 200) with the screen filled by a pattern.
    void graphics_mode() {
        ASSERT_EQ(set_screen_mode(3), kOk);
        // The colours run from 40 to 239. Pixels side by side differ by 7 and pixels one above the
        // other by 3 (modulo 200), so a background restored one column or one row off does not
        // compare equal.
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x) qelg_put_pixel(x, y, (x * 7 + y * 3) % 200 + 40);
    }
    // The pixels start 4 bytes into vdu_scr and lie row by row, 320 bytes to a row. The result is
    // a copy, so it can be kept and compared after the screen has changed.
    static std::vector<uint8_t> screen_pixels() { return std::vector<uint8_t>(vdu_scr + 4, vdu_scr + 4 + 320 * 200); }
    // Reads one pixel with the same layout: (10, 20) is byte 4 + 20 * 320 + 10 = 6414.
    static int32_t px(int32_t x, int32_t y) { return vdu_scr[4 + y * 320 + x]; }
    // The mouse found, at a position in the mode's units.
    void mouse_on() { ASSERT_EQ(mouse_check(), kOk); }
    // Turns a position in the mode's units into the driver's. Graphics doubles x: (110, 55)
    // becomes (220, 55). Text counts from 1 with cells 8 high and 8 wide, or 16 wide in mode 0:
    // (4, 4) becomes (24, 24), or (48, 24) in mode 0.
    static void pointer_at(int32_t x, int32_t y) {
        if (in_graphics_mode()) mouse_host_move(2 * x, y);
        else mouse_host_move((x - 1) * (curmode == 0 ? 16 : 8), (y - 1) * 8);
    }
    // Fill the text screen with letters in attribute 0x1E.
    static void fill_text_screen() {
        // The letter depends on column plus row, so neighbouring cells differ and a row put back
        // in the wrong place shows. Cell (38, 7) gets 'a' + 45 % 26, which is 't'. Tests recompute
        // this formula to check what lies under a shadow.
        for (int32_t y = 1; y <= text_screen_rows(); ++y)
            for (int32_t x = 1; x <= text_screen_cols(); ++x) {
                // A cell is two bytes, the character and then its attribute.
                const uint8_t cell[2] = {static_cast<uint8_t>('a' + (x + y) % 26), 0x1E};
                puttext(x, y, x, y, cell);
            }
    }
    static std::string screen_text() { return console_dump(); }
};

// ---- Zones ---------------------------------------------------------------------

TEST_F(DialogTest, ZoneFindsTheLowestZoneHoldingThePointEdgesIncluded) {
    // Before zones are reserved a lookup is no error and answers 0, the same answer as for a point
    // outside the zones, while setting a zone is refused.
    EXPECT_EQ(value(kCmdZone, {7, 7}), 0) << "no zones reserved";
    EXPECT_EQ(call(kCmdSetZone, {1, 0, 0, 10, 10}), kZoneNotReserved);
    EXPECT_EQ(call(kCmdReserveZone, {0}), kOutOfRange);
    ASSERT_EQ(call(kCmdReserveZone, {3}), kOk);
    ASSERT_EQ(call(kCmdSetZone, {1, 0, 0, 10, 10}), kOk);
    ASSERT_EQ(call(kCmdSetZone, {2, 5, 5, 20, 20}), kOk);
    // The corners are given in reverse order. The command accepts them as they are and does not
    // swap them, so zone 3 holds no point: (35, 35) below answers 0.
    ASSERT_EQ(call(kCmdSetZone, {3, 40, 40, 30, 30}), kOk);
    // Three zones were reserved, so the numbers 1 to 3 are valid and both neighbours, 0 and 4, are
    // refused.
    EXPECT_EQ(call(kCmdSetZone, {0, 1, 1, 2, 2}), kOutOfRange);
    EXPECT_EQ(call(kCmdSetZone, {4, 1, 1, 2, 2}), kOutOfRange);
    // (7, 7) and (10, 10) lie in zones 1 and 2 and give the lower number. (10, 10) and (20, 20)
    // are corners that still count as inside; (21, 5) is one past the right edge of zone 2.
    const struct {
        int32_t x, y, zone;
    } cases[] = {{7, 7, 1}, {15, 15, 2}, {30, 30, 0}, {10, 10, 1}, {20, 20, 2}, {0, 0, 1}, {35, 35, 0}, {21, 5, 0}};
    for (const auto& c : cases) EXPECT_EQ(value(kCmdZone, {c.x, c.y}), c.zone) << c.x << "," << c.y;
}

// Reserving the same number again is what clears the zones. The test sets the last one, number 2,
// because a clearing loop that stopped one short would leave exactly that zone behind. The table
// is indexed by the zone number itself.
TEST_F(DialogTest, ReserveZoneClearsEveryZoneUpToTheLast) {
    ASSERT_EQ(call(kCmdReserveZone, {2}), kOk);
    ASSERT_EQ(call(kCmdSetZone, {2, 100, 100, 200, 200}), kOk);
    ASSERT_EQ(call(kCmdReserveZone, {2}), kOk);
    EXPECT_EQ(zones.zones_x[2], 0);
    EXPECT_EQ(zones.zones_xx[2], 0);
    EXPECT_EQ(value(kCmdZone, {150, 150}), 0);
}

// A zone stores bare numbers without a mode. Both are set in text mode; zone 1 is then hit by
// column 4, row 4, and zone 2 by pixel (110, 55) after the switch, so zones also survive a mode
// change.
TEST_F(DialogTest, MouseZoneTakesThePointerInTheModesUnits) {
    ASSERT_EQ(call(kCmdReserveZone, {2}), kOk);
    ASSERT_EQ(call(kCmdSetZone, {1, 3, 3, 5, 5}), kOk);
    ASSERT_EQ(call(kCmdSetZone, {2, 100, 50, 120, 60}), kOk);
    mouse_on();
    pointer_at(4, 4);
    EXPECT_EQ(value(kCmdMouseZone), 1) << "text column and row";
    graphics_mode();
    // The mouse is checked again after the mode change, before the pointer is placed in pixels.
    mouse_on();
    pointer_at(110, 55);
    EXPECT_EQ(value(kCmdMouseZone), 2) << "graphics pixels";
}

// ---- Printer -------------------------------------------------------------------

TEST_F(DialogTest, GetPrinterStatusReadsTheStatusByte) {
    // Both bytes that give 1 have bit 0x20 set, whatever the bits 0x80 and 0x10 beside it say.
    // 0x90 gives 0, but 0x10 without 0x80 gives 2, as do 0x08 and 0x01.
    const struct {
        uint8_t status;
        int32_t result;
    } cases[] = {{0x90, 0}, {0x30, 1}, {0x08, 2}, {0x01, 2}, {0x10, 2}, {0xA0, 1}};
    for (const auto& c : cases) {
        printer_set_status(c.status);
        EXPECT_EQ(value(kCmdGetPrinterStatus), c.result) << int(c.status);
    }
    // Printers are numbered 0 to 2; the values just outside that range are refused.
    EXPECT_EQ(call(kCmdSetPrinter, {3}), kOutOfRange);
    EXPECT_EQ(call(kCmdSetPrinter, {-1}), kOutOfRange);
    EXPECT_EQ(call(kCmdSetPrinter, {2}), kOk);
}

// ---- Maps ----------------------------------------------------------------------

TEST_F(DialogTest, MapCommandsCheckInOrder) {
    // Each call below lacks one thing more than the step before has supplied, so its status shows
    // which check comes first: range, reserved bank, map contents, graphics mode, chosen map bank,
    // sprites and then the position.
    EXPECT_EQ(call(kCmdMapBank, {0}), kOutOfRange);
    EXPECT_EQ(call(kCmdMapBank, {1}), kNotReserved);
    ASSERT_EQ(call(kCmdReserve, {1, 10}), kOk);
    EXPECT_EQ(call(kCmdMapBank, {1}), kNotMapBank);
    EXPECT_EQ(call(kCmdMapDraw, {0, 0}), kNotInGfxMode);
    // A map of 2 x 2 tiles of 8 pixels, every tile image 1.
    const uint8_t map[10] = {33, 2, 0, 2, 0, 8, 1, 1, 1, 1};
    // Bank 1 is mem_bank[0]: commands count banks from 1, the array from 0. The map fills the 10
    // reserved bytes exactly.
    std::memcpy(mem_bank[0], map, sizeof map);
    graphics_mode();
    EXPECT_EQ(call(kCmdMapDraw, {0, 0}), kNoMapBank);
    ASSERT_EQ(call(kCmdMapBank, {1}), kOk);
    EXPECT_EQ(call(kCmdMapDraw, {0, 0}), kNoSprites);
    EXPECT_EQ(call(kCmdMapMove, {0, 0}), kNoSprites);
    // The corners are inclusive, so 0 to 7 makes an image of 8 x 8 pixels, the tile size of the
    // map. It becomes image 1, the one that the tiles name.
    ASSERT_EQ(call(kCmdGetSprite, {1, 0, 0, 7, 7}), kOk);
    EXPECT_EQ(call(kCmdMapDraw, {-1, 0}), kBadWindowParameter);
    EXPECT_EQ(call(kCmdMapDraw, {0, -1}), kBadWindowParameter);
    ASSERT_EQ(call(kCmdMapDraw, {1, 0}), kOk);
    EXPECT_EQ(value(kCmdGetMapX), 1);
    EXPECT_EQ(value(kCmdGetMapY), 0);
    // A move may be at most 8 in either direction, which is the tile size of this map; 9 is
    // refused on both axes and with both signs.
    const struct {
        int32_t dx, dy, status;
    } moves[] = {{9, 0, kOutOfRange}, {-9, 0, kOutOfRange}, {0, 9, kOutOfRange}, {0, -9, kOutOfRange},
                 {8, 8, kOk}, {-8, -8, kOk}};
    for (const auto& m : moves) EXPECT_EQ(call(kCmdMapMove, {m.dx, m.dy}), m.status) << m.dx << "," << m.dy;
    // The first byte marks the bank as a map. It is looked at again when drawing, not just by the
    // command that chose the bank, since a program can overwrite the bank in between.
    mem_bank[0][0] = 0;
    EXPECT_EQ(call(kCmdMapDraw, {0, 0}), kNotMapBank) << "the bank no longer holds a map";
    // An erased bank is caught by the move as well, although it is still the chosen map bank.
    ASSERT_EQ(call(kCmdErase, {1}), kOk);
    EXPECT_EQ(call(kCmdMapMove, {1, 1}), kNotReserved);
}

// ---- Alert windows -----------------------------------------------------------------

TEST_F(DialogTest, WinChecksItsButtonArgument) {
    // The third argument is 0 for one button and 1 for two. Both calls are refused before a window
    // opens, so no steps are needed.
    EXPECT_EQ(call(kCmdWin, {1, 1, 2, "x"}), kOutOfRange);
    EXPECT_EQ(call(kCmdWin, {1, 1, -1, "x"}), kOutOfRange);
}

TEST_F(DialogTest, GraphicsWinIsPlacedToFitAndRestoresTheScreen) {
    graphics_mode();
    // The colours are looked up by their RGB values after the mode is set, so the test does not
    // depend on fixed palette indices.
    const int32_t face = find_closest(47, 47, 47), high = find_closest(63, 63, 63), shadow = find_closest(29, 31, 29),
                  drop = find_closest(11, 1, 2);
    // The text takes 6 pixels per character plus 14: 10 characters give 74, 46 give 290. The width
    // is at least 60 with one button and 110 with two. A box too far right is moved so that left +
    // width is 315 (241 + 74, 205 + 110, 25 + 290), which leaves the shadow its 4 pixels up to
    // column 319.
    const struct {
        int32_t x, two;
        const char* text;
        int32_t left, width;
        uint8_t key;
        int32_t result;
    } cases[] = {
        {300, 0, "0123456789", 241, 74, kScanEnter, 1},
        {300, 1, "0123456789", 205, 110, kScanEsc, 0},
        {0, 0, "", 0, 60, kScanEnter, 1},
        {0, 1, "", 0, 110, kScanEnter, 1},
        // Too long for the store: cut to 46 characters, 290 pixels wide.
        {0, 0, "0123456789012345678901234567890123456789012345678901234567890", 0, 290, kScanEsc, 0},
        {100, 0, "0123456789012345678901234567890123456789012345678901234567890", 25, 290, kScanEsc, 0},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> before = screen_pixels();
        int32_t left = -1;
        // The step runs inside value() while the box is on the screen. It finds the left edge as
        // the first highlight pixel followed by a face pixel on row 20; if there is none, left
        // stays -1 and the check after the dialog fails.
        steps = {[&] {
            for (int32_t x = 0; x < 320 && left < 0; ++x)
                if (px(x, 20) == high && px(x + 1, 20) == face) left = x;
            const int32_t r = left + c.width;
            EXPECT_EQ(px(r, 20), shadow) << "right edge";
            EXPECT_EQ(px(r - 1, 20), face);
            EXPECT_EQ(px(r + 4, 49), drop) << "drop shadow";
            EXPECT_EQ(px(left, 10), high) << "top edge";
            EXPECT_EQ(px(left + 2, 50), shadow) << "bottom edge";
            press(c.key);
        }};
        // steps was filled anew for this case, so the index has to go back to its start.
        next_step = 0;
        EXPECT_EQ(value(kCmdWin, {c.x, 10, c.two, c.text}), c.result) << c.text;
        EXPECT_EQ(left, c.left) << c.text;
        EXPECT_TRUE(screen_pixels() == before) << "the screen under the box came back: " << c.text;
        EXPECT_EQ(autoupdate, 1);
    }
}

// The first press starts on OK but is dragged away and released at (100, 100). A look at the box's
// face then shows the window still open, and a second press and release, both on OK, ends it.
// Press and release are separate steps so that the dialog gets a turn to see each state.
TEST_F(DialogTest, GraphicsWinButtonCountsOnlyWhenReleasedOnIt) {
    graphics_mode();
    mouse_on();
    // One button at x = 241: OK at 268..288, rows 32..42.
    const int32_t face = find_closest(47, 47, 47);
    bool still_open = false;
    steps = {
        [] { pointer_at(275, 37); mouse_host_buttons(1); },
        [] { pointer_at(100, 100); },
        [] { mouse_host_buttons(0); },
        [&] { still_open = px(250, 15) == face; },
        [] { pointer_at(276, 38); mouse_host_buttons(1); },
        [] {},
        [] { mouse_host_buttons(0); },
    };
    EXPECT_EQ(value(kCmdWin, {300, 10, 0, "0123456789"}), 1);
    EXPECT_TRUE(still_open) << "a release off the button leaves the window open";
    // The whole script ran, so it was not the first release that closed the window.
    EXPECT_EQ(next_step, steps.size());
}

TEST_F(DialogTest, TextWinDrawsItsBoxAndShadowAndRestoresTheRows) {
    fill_text_screen();
    const std::string before = screen_text();
    std::string during;
    steps = {[&] {
        // Checks made in the step alone would pass silently if the step did not run; the captured
        // text proves that it did.
        during = screen_text();
        // 201, 187, 200 and 188 are the double-line corners of code page 437. The right side is at
        // 5 + 32 = 37 and the box covers rows 5 to 10, so its shadow falls on column 38 and row
        // 11.
        EXPECT_EQ(console_char_at(5, 5), 201);
        EXPECT_EQ(console_char_at(37, 5), 187) << "a 30-character message: 32 columns";
        EXPECT_EQ(console_char_at(5, 10), 200);
        EXPECT_EQ(console_char_at(37, 10), 188);
        EXPECT_EQ(console_char_at(6, 6), '0');
        EXPECT_EQ(console_attr_at(38, 7), 0x08) << "shadow right";
        EXPECT_EQ(console_char_at(38, 7), 'a' + (38 + 7) % 26) << "the shadow keeps the cell's character";
        EXPECT_EQ(console_attr_at(20, 11), 0x08) << "shadow below";
        // Traced: 5 + 32 / 2 - 3 = 18 is where the button begins, and its two leading spaces put
        // the O on column 20.
        EXPECT_EQ(console_char_at(20, 8), 'O') << "\"  OKAY  \" at x + w / 2 - 3";
        press(kScanEnter);
    }};
    EXPECT_EQ(value(kCmdWin, {5, 5, 0, "012345678901234567890123456789"}), 1);
    EXPECT_FALSE(during.empty());
    EXPECT_EQ(screen_text(), before);
}

TEST_F(DialogTest, TextWinPlacementAndTheModesOwnScreen) {
    static const std::string kHundred(100, 'x');
    // One button needs a width of at least 15, two need 23, and a long text is cut at 78. Boxes
    // are moved so that the shadow fits: in 80 columns 64 + 15 = 79 leaves column 80 for it, in 40
    // columns 16 + 23 = 39 leaves column 40. A position of 0 becomes 1.
    const struct {
        int32_t mode, x, y, two;
        const char* text;
        int32_t left, top, width;
    } cases[] = {
        {1, 0, 0, 0, "", 1, 1, 15},
        {1, 0, 0, 1, "", 1, 1, 23},
        {1, 79, 24, 0, "hello", 64, 18, 15},
        {0, 30, 3, 1, "forty", 16, 3, 23},
        {2, 10, 48, 0, "fifty rows", 10, 43, 15},
        {1, 1, 1, 0, kHundred.c_str(), 1, 1, 78},
    };
    for (const auto& c : cases) {
        // The mode comes first, because the number of rows and columns to fill depends on it.
        ASSERT_EQ(call(kCmdMode, {c.mode}), kOk);
        fill_text_screen();
        const std::string before = screen_text();
        int32_t left = -1, top = -1;
        steps = {[&] {
            // The background holds the letters a to z, so a 201 can come from the box alone. Rows
            // are scanned from the top, which makes the first hit the upper left corner.
            for (int32_t y = 1; y <= text_screen_rows() && left < 0; ++y)
                for (int32_t x = 1; x <= text_screen_cols(); ++x)
                    if (console_char_at(x, y) == 201) {
                        left = x;
                        top = y;
                        break;
                    }
            // If no corner was found the cell checks are skipped, but Esc is still pressed, so the
            // dialog ends and the comparison of left reports the failure.
            if (left > 0) {
                EXPECT_EQ(console_char_at(left + c.width, top), 187) << c.mode << " " << c.text;
                // The shadow keeps the characters of the rows below, on 50 rows too.
                const int32_t sx = left + 3, sy = top + 6;
                EXPECT_EQ(console_char_at(sx, sy), 'a' + (sx + sy) % 26);
                EXPECT_EQ(console_attr_at(sx, sy), 0x08);
            }
            press(kScanEsc);
        }};
        next_step = 0;
        EXPECT_EQ(value(kCmdWin, {c.x, c.y, c.two, c.text}), 0);
        EXPECT_EQ(left, c.left) << c.mode << " " << c.text;
        EXPECT_EQ(top, c.top) << c.mode << " " << c.text;
        EXPECT_EQ(screen_text(), before) << "mode " << c.mode << ": the covered cells came back";
    }
}

TEST_F(DialogTest, TextWinButtonsByTheMouse) {
    mouse_on();
    // Two buttons at (5, 5), w = 23: OK at 8..15, CANCEL at 18..25 on row 8.
    steps = {
        [] { pointer_at(20, 8); mouse_host_buttons(1); },
        [] { pointer_at(40, 20); },
        [] { mouse_host_buttons(0); },
        [] { pointer_at(19, 8); mouse_host_buttons(1); },
        [] { mouse_host_buttons(0); },
    };
    // The press at column 20 and the one at column 19 are both on CANCEL, but the first is
    // released at (40, 20) and does not count. CANCEL gives 0.
    EXPECT_EQ(value(kCmdWin, {5, 5, 1, "two"}), 0);
    EXPECT_EQ(next_step, steps.size()) << "the first press was released off the button";
    // The same window again with a plain click on OK, which gives 1.
    steps = {[] { pointer_at(10, 8); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); }};
    next_step = 0;
    EXPECT_EQ(value(kCmdWin, {5, 5, 1, "two"}), 1);
}

// A break answers like a cancel, with 0, and leaves hadctrlbreak set for the caller. This is also
// the way out that run_step relies on when a dialog outlasts its script.
TEST_F(DialogTest, AModalLoopEndsOnCtrlBreak) {
    steps = {[] { extender_raise_ctrl_break(); }};
    EXPECT_EQ(value(kCmdWin, {5, 5, 1, "two"}), 0);
    EXPECT_EQ(hadctrlbreak, 1);
    hadctrlbreak = 0;
}

// ---- Menus ---------------------------------------------------------------------

TEST_F(DialogTest, MenuCommandsCheckInOrder) {
    // The range of the number is checked before the question whether a menu exists at all: 9 and
    // -1 are out of range even though none is defined yet.
    EXPECT_EQ(call(kCmdMenuAdd, {9, "x"}), kOutOfRange);
    EXPECT_EQ(call(kCmdMenuAdd, {-1, "x"}), kOutOfRange);
    EXPECT_EQ(call(kCmdMenuAdd, {0, "x"}), kMenuNotDefined);
    EXPECT_EQ(call(kCmdMenuDraw, {}), kMenuNotDefined);
    EXPECT_EQ(call(kCmdMenuActivate, {9}), kOutOfRange);
    EXPECT_EQ(call(kCmdMenuActivate, {1}), kMenuNotDefined);
    EXPECT_EQ(call(kCmdMenuGetOption, {}), kMenuNotDefined);
    EXPECT_EQ(call(kCmdMenuGetSelection, {}), kMenuNotDefined);
    EXPECT_EQ(call(kCmdMenuSelectPaper, {8}), kOutOfRange) << "text modes: 0 to 7";
    EXPECT_EQ(call(kCmdMenuSelectPaper, {7}), kOk);
    ASSERT_EQ(call(kCmdMenuSet, {"File", "Edit", "Help", "", "Late"}), kOk);
    EXPECT_EQ(menus.count, 3) << "titles before the first empty one";
    // A menu takes 15 options, and equal texts are allowed. Menu 8 can be filled although the bar
    // has just three titles.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(call(kCmdMenuAdd, {8, "option"}), kOk);
    EXPECT_EQ(call(kCmdMenuAdd, {8, "sixteenth"}), kMenuOptionFull);
    ASSERT_EQ(call(kCmdMenuAdd, {0, "a very long option text indeed"}), kOk);
    // The first option is at index 1 of its menu's row in the table.
    EXPECT_STREQ(menus.table[0][1], "a very long option t") << "cut to 20 characters";
    EXPECT_EQ(call(kCmdMenuDraw, {}), kOk);
    // A title is drawn with a space on either side, which is why two blanks separate neighbours
    // and three titles of four letters take 18 columns.
    EXPECT_EQ(console_row_text(1).substr(0, 18), " File  Edit  Help ");
}

// Menus are added to by numbers from 0 but reported from 1. Separators count in the selection:
// Open is 1, the separator 2, Save 3 and Quit 4. Help has no options and reports selection 1.
TEST_F(DialogTest, MenuKeysStepWrapAndSkipSeparators) {
    ASSERT_EQ(call(kCmdMenuSet, {"File", "Edit", "Help"}), kOk);
    for (const char* o : {"Open", "-", "Save", "Quit"}) ASSERT_EQ(call(kCmdMenuAdd, {0, o}), kOk);
    ASSERT_EQ(call(kCmdMenuAdd, {1, "Cut"}), kOk);
    ASSERT_EQ(call(kCmdMenuDraw, {}), kOk);
    // Each activation starts on the first option, whatever the case before chose. Three times Down
    // therefore goes 1, 3, 4, 1, and three times Right goes through menus 2 and 3 back to 1, where
    // Down gives 3.
    const struct {
        std::vector<uint8_t> keys;
        int32_t menu, selection;
    } cases[] = {
        {{kScanDown}, 1, 3},                                  // the separator is stepped over
        {{kScanDown, kScanDown, kScanDown}, 1, 1},            // Down on the last wraps to the first
        {{kScanUp}, 1, 4},                                    // Up on the first wraps to the last
        {{kScanUp, kScanUp}, 1, 3},
        {{kScanLeft}, 3, 1},                                  // Left on the first menu opens the last
        {{kScanRight, kScanRight, kScanRight, kScanDown}, 1, 3},
    };
    for (const auto& c : cases) {
        const std::string before = screen_text();
        steps.clear();
        // The key is captured by value because the step runs after this loop has ended. One key
        // per step lets the menu act on it before the next arrives.
        for (uint8_t k : c.keys) steps.push_back([k] { press(k, true); });
        steps.push_back([] { press(kScanEnter); });
        next_step = 0;
        EXPECT_EQ(value(kCmdMenuActivate, {1}), 1);
        EXPECT_EQ(value(kCmdMenuGetOption), c.menu);
        EXPECT_EQ(value(kCmdMenuGetSelection), c.selection);
        EXPECT_EQ(screen_text(), before) << "the pull-down's cells came back";
    }
    // Down moves to option 3 before Esc. The result 0 is what tells a cancel apart, since the
    // selection still reads 3.
    steps = {[] { press(kScanDown, true); }, [] { press(kScanEsc); }};
    next_step = 0;
    EXPECT_EQ(value(kCmdMenuActivate, {1}), 0) << "Esc cancels";
    EXPECT_EQ(value(kCmdMenuGetSelection), 3) << "the option that was current";
}

TEST_F(DialogTest, TextPullDownOfFifteenOptionsRestoresEveryRow) {
    fill_text_screen();
    ASSERT_EQ(call(kCmdMenuSet, {"Many"}), kOk);
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // stays valid during the call.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(call(kCmdMenuAdd, {0, ("Option " + std::to_string(i)).c_str()}), kOk);
    ASSERT_EQ(call(kCmdMenuDraw, {}), kOk);
    const std::string before = screen_text();
    steps = {[] {
                 // The options start on row 3, so the fifteenth is on row 3 + 14 = 17 and the
                 // bottom line on row 18. 192 is the lower left corner of a single-line frame in
                 // code page 437.
                 EXPECT_EQ(console_char_at(1, 18), 192) << "the bottom of fifteen options on row 18";
                 EXPECT_EQ(console_char_at(2, 17), 'O');
                 press(kScanEnter);
             }};
    EXPECT_EQ(value(kCmdMenuActivate, {1}), 1);
    EXPECT_EQ(screen_text(), before);
}

TEST_F(DialogTest, MenuByTheMouse) {
    mouse_on();
    ASSERT_EQ(call(kCmdMenuSet, {"File", "Edit"}), kOk);
    for (const char* o : {"Open", "-", "Save"}) ASSERT_EQ(call(kCmdMenuAdd, {0, o}), kOk);
    ASSERT_EQ(call(kCmdMenuAdd, {1, "Cut"}), kOk);
    ASSERT_EQ(call(kCmdMenuAdd, {1, "Paste"}), kOk);
    // " File " covers columns 1-6, " Edit " 7-12; options from row 3.
    steps = {[] { pointer_at(8, 1); mouse_host_buttons(1); }, [] { pointer_at(9, 4); }, [] {}, [] { mouse_host_buttons(0); }};
    EXPECT_EQ(value(kCmdMenuActivate, {1}), 1);
    EXPECT_EQ(value(kCmdMenuGetOption), 2);
    EXPECT_EQ(value(kCmdMenuGetSelection), 2);
    // Row 4 of the first menu is its separator, which cannot be chosen.
    steps = {[] { pointer_at(3, 4); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); }};
    next_step = 0;
    EXPECT_EQ(value(kCmdMenuActivate, {1}), 0) << "a click on the separator, then outside";
    steps = {[] { pointer_at(40, 20); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); }};
    next_step = 0;
    EXPECT_EQ(value(kCmdMenuActivate, {1}), 0) << "a click outside cancels";
    // After the cancelled activation the two queries still answer, with the first menu and its
    // first option.
    EXPECT_EQ(value(kCmdMenuGetOption), 1);
    EXPECT_EQ(value(kCmdMenuGetSelection), 1);
}

TEST_F(DialogTest, GraphicsPullDownSavesEveryRowAndHitsItsBands) {
    graphics_mode();
    mouse_on();
    // In graphics mode the paper may be 0 to 255, where the text modes stop at 7.
    ASSERT_EQ(call(kCmdMenuSelectPaper, {255}), kOk);
    EXPECT_EQ(call(kCmdMenuSelectPaper, {256}), kOutOfRange);
    ASSERT_EQ(call(kCmdMenuSet, {"Many"}), kOk);
    // The separator is at i = 3, which is the fourth option when counted from 1 as the selection
    // is.
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(call(kCmdMenuAdd, {0, i == 3 ? "-" : ("Option " + std::to_string(i)).c_str()}), kOk);
    ASSERT_EQ(call(kCmdMenuDraw, {}), kOk);
    const std::vector<uint8_t> before = screen_pixels();
    // Bands of 11 rows from row 11; the separator (option 3) takes one row.
    const struct {
        int32_t y, selection;
    } cases[] = {{12, 1}, {21, 1}, {22, 2}, {43, 3}, {45, 5}, {56, 6}, {55, 5}, {11 + 33 + 1 + 11 * 10 + 5, 15}};
    // Options 1 to 3 cover rows 11-21, 22-32 and 33-43, the separator has row 44, option 5 has
    // 45-55 and option 6 has 56-66. The cases probe both sides of these borders. Option 15 starts
    // at 45 + 10 * 11 = 155, so row 160 is in its middle.
    for (const auto& c : cases) {
        steps = {[&] { pointer_at(10, c.y); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); }};
        next_step = 0;
        EXPECT_EQ(value(kCmdMenuActivate, {1}), 1) << c.y;
        EXPECT_EQ(value(kCmdMenuGetSelection), c.selection) << c.y;
        EXPECT_TRUE(screen_pixels() == before) << "every row the pull-down drew came back";
    }
}

// ---- File requester: the model ------------------------------------------------------

TEST_F(DialogTest, NameRules) {
    // A result of 1 means illegal. The lengths are 8 before the dot and 3 after it, with one dot
    // to a name. The letter B in the last name but one is written \x42 because a plain B would be
    // read as a further digit of the escape before it.
    const struct {
        const char* path;
        int32_t illegal;
    } cases[] = {
        {"C:\\ABCDEFGH\\DIRNAME2\\FILENAME.EXT", 0},
        {"ABCDEFGHI", 0},           // a bare name of 9 characters
        {"\\ABCDEFGHI", 1},         // the separator counts
        {"C:\\DIR\\ABCDEFGHI", 1},
        {"NAME.TX.T", 1},
        {"NAME.TEXT", 1},
        {"A+B.TXT", 1},
        {"SPACE NAME", 1},
        {"C:NAME.TXT", 0},
        {"NA:ME", 1},
        {"@!#$%&'()-^_`{}~.ABC", 1},  // too many before the dot
        {"@!#$%&'(.)-^", 0},
        {"name.txt", 0},
        {"\xC4\x42", 1},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(f_req_illegal_filename(c.path), c.illegal) << c.path;
    // A null pointer is accepted and counts as legal, like an empty name.
    EXPECT_EQ(f_req_illegal_filename(nullptr), 0);
}

TEST_F(DialogTest, LegalKeys) {
    // Wildcards, dot, colon and backslash are legal because the line takes patterns and paths as
    // well as names.
    for (int k : std::initializer_list<int>{'a', 'Z', '0', '*', '?', '.', ':', '\\', '_', '-', '~', '!'}) EXPECT_EQ(f_req_legal_key(k), 1) << k;
    // The function takes an int, so codes above a byte, such as 272, can be passed and must be
    // refused. The slash is not accepted as a key, although the path functions treat it as a
    // separator.
    for (int k : std::initializer_list<int>{0, 8, 13, 27, 32, '"', '+', ',', '/', ';', '<', '=', '>', '[', ']', '|', 127, 128, 200, 255, 272})
        EXPECT_EQ(f_req_legal_key(k), 0) << k;
}

TEST_F(DialogTest, PathPartsAndLineEditing) {
    char part[kFreqPathLength + 1];
    // The path is cut at its last backslash, slash or colon, and that character goes to neither
    // part: "D:X?" gives "X?" and "D". Without a separator the directory part is empty.
    const struct {
        const char *path, *wild, *dir;
    } cases[] = {{"C:\\SUB\\*.TXT", "*.TXT", "C:\\SUB"}, {"*.BAS", "*.BAS", ""}, {"D:X?", "X?", "D"},
                 {"A/B/", "", "A/B"}};
    for (const auto& c : cases) {
        f_req_copy_wildcard(part, c.path);
        EXPECT_STREQ(part, c.wild);
        f_req_copy_dir(part, c.path);
        EXPECT_STREQ(part, c.dir);
    }
    EXPECT_EQ(f_req_check_wild("A*"), 1);
    EXPECT_EQ(f_req_check_wild("A?B"), 1);
    EXPECT_EQ(f_req_check_wild("AB"), 0);
    // Case and trailing spaces are ignored, since a line is padded with spaces. The result is 0
    // for equal and 1 for different, also for a null pointer, and carries no order.
    EXPECT_EQ(f_req_stricmp("alpha.txt   ", "ALPHA.TXT"), 0);
    EXPECT_EQ(f_req_stricmp("alpha   ", "ALPHA.TXT"), 1);
    EXPECT_EQ(f_req_stricmp("alpha.txt", nullptr), 1);
    char line[11] = "AB        ";
    // The result is the index of the last character that is not a space, not a count: "AB" gives
    // 1. A blank line gives 0.
    EXPECT_EQ(f_req_strlen(line), 1);
    EXPECT_EQ(f_req_strlen("          "), 0);
    f_req_insert_char(1, 'x', line);
    EXPECT_STREQ(line, "AxB       ");
    char full[6] = "ABCDE";
    // The buffer has a fixed width, so inserting and deleting shift the text inside it and its
    // length stays 5.
    f_req_insert_char(0, 'z', full);
    EXPECT_STREQ(full, "zABCD") << "the last character drops off";
    f_req_delchar(1, full);
    EXPECT_STREQ(full, "zBCDD") << "the last character stays";
}

TEST_F(DialogTest, DirectoryListsDrivesDirectoriesAndFilesSorted) {
    // The drives have to be read first: the directory's entries are placed behind them in the same
    // list.
    f_req_get_drives();
    f_req_get_directory("*.*");
    std::vector<std::string> got;
    for (int32_t i = 0; i < freq.f_req_file_cnt; ++i)
        got.push_back(std::to_string(freq.list[i].kind) + " " + freq.list[i].name);
    const std::vector<std::string> root = {"9 A: (Floppy)", "9 C: (Drive)", "9 D: (CD-ROM)", "1 SUB",
                                           "0 ALPHA.TXT",   "0 BETA.TXT",   "0 GAMMA.QEL"};
    EXPECT_EQ(got, root) << "the read-only directory is left out";
    EXPECT_EQ(f_req_illegal_drive('c'), 0);
    EXPECT_EQ(f_req_illegal_drive('E'), 1);
    // The search ignores case and returns an index into the whole list: three drives and SUB take
    // 0 to 3, ALPHA.TXT is 4 and BETA.TXT 5.
    EXPECT_EQ(f_req_find_letter('b'), 5);
    EXPECT_EQ(f_req_find_letter('S'), -1) << "directories are not files";
    ASSERT_EQ(f_req_change_dir("SUB"), 0);
    f_req_get_directory("*.TXT");
    got.clear();
    // Reading a new directory replaces the old entries but keeps the three drives, so the
    // directory part starts at index 3 again. DEEPER is listed although it does not match the
    // pattern, which applies to files.
    for (int32_t i = 3; i < freq.f_req_file_cnt; ++i) got.push_back(freq.list[i].name);
    EXPECT_EQ(got, (std::vector<std::string>{"..", "DEEPER", "INNER.TXT"})) << "'..' listed, '.' not";
    f_req_free_all();
    // The counter is back at 0 when the list's allocations have been freed.
    EXPECT_EQ(f_req_malfreecnt, 0);
}

TEST_F(DialogTest, ListsMissEntriesWhenMemoryRunsOut) {
    f_req_out_of_mem = 0;
    f_req_get_drives();
    // The failure is armed after the drives are listed, so it hits the directory's entries. The
    // full list would have 3 drives and 4 entries, hence the limit of 7 below.
    qel_alloc_fail_after(2);
    f_req_get_directory("*.*");
    qel_alloc_fail_after(0);
    EXPECT_EQ(f_req_out_of_mem, 1);
    EXPECT_LT(freq.f_req_file_cnt, 7);
    f_req_free_all();
    EXPECT_EQ(f_req_malfreecnt, 0);
    // The flag is global and stays set until it is cleared, so the test puts it back for those
    // that follow.
    f_req_out_of_mem = 0;
}

// ---- File requester: the dialog -------------------------------------------------------

// The requester's text on the screen holds `what`.
bool screen_shows(const std::string& what) { return console_dump().find(what) != std::string::npos; }

TEST_F(DialogTest, FselByKeysReturnsTheFullPathWithBackslashes) {
    // The carriage return at the end is typed as the Enter key. The result keeps the case as typed
    // and puts the current directory in front.
    steps = {[] { type("sub\\inner.txt\r"); }};
    EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
    EXPECT_EQ(ret_text(), "C:\\sub\\inner.txt");
    char now[kGetDirMax + 1];
    current_dir(now);
    EXPECT_STREQ(now, "C:\\") << "a typed path does not change the directory";
}

TEST_F(DialogTest, FselWalksIntoADirectoryAndCancelRestoresTheStart) {
    std::string shown;
    // Entering a directory name lists that directory and leaves the requester open. The second
    // step sees the new path on row 14 before it cancels.
    steps = {[] { type("sub\r"); }, [&] { shown = console_row_text(14); press(kScanEsc); }};
    EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
    EXPECT_EQ(ret_text(), "");
    EXPECT_NE(shown.find("C:\\SUB\\*.*"), std::string::npos) << shown;
    char now[kGetDirMax + 1];
    current_dir(now);
    EXPECT_STREQ(now, "C:\\");
}

TEST_F(DialogTest, FselMessagesForWrongEntries) {
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"\r", "Must Enter Filename"},
        {"q:foo\r", "Illegal Drive"},
        {"nope\\*.*\r", "Illegal Directory"},
        {"a.b.c\r", "Illegal Filename"},
        {"abc.text\r", "Illegal Filename"},
    };
    for (const auto& c : cases) {
        bool seen = false;
        // The first step enters the text, the second looks for the message and dismisses it, the
        // third leaves the requester itself, which is why the result is empty.
        steps = {[&] { type(c.typed); }, [&] { seen = screen_shows(c.message); press(kScanEnter); },
                 [] { press(kScanEsc); }};
        next_step = 0;
        EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
        EXPECT_TRUE(seen) << c.message << "\n" << console_dump().substr(0, 2200);
        EXPECT_EQ(ret_text(), "") << c.message;
    }
    // A directory that went away after it was listed.
    bool seen = false;
    // The directory is removed while the requester already shows it. Tab goes to the list, and
    // three times Down leads from A: at index 0 to SUB at index 3. The first Esc closes the
    // message, the second the requester.
    steps = {[&] { fs::remove_all(dir / "SUB"); press(kScanTab); },
             [] { for (int i = 0; i < 3; ++i) press(kScanDown, true); },
             [] { press(kScanEnter); },
             [&] { seen = screen_shows("Directory Error"); press(kScanEsc); },
             [] { press(kScanEsc); }};
    next_step = 0;
    EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
    EXPECT_TRUE(seen);
}

TEST_F(DialogTest, FselPatternChangesTheListAndTheMouseChoosesAFile) {
    mouse_on();
    // At (1, 1): entries from row 2: A:, C:, D:, SUB, then the files.
    std::string row5;
    steps = {[] { type("*.qel\r"); },
             [&] { row5 = console_row_text(6); },
             [] { pointer_at(5, 5); mouse_host_buttons(1); },  // SUB
             [] { mouse_host_buttons(0); },
             [] { pointer_at(5, 7); mouse_host_buttons(1); },  // A:, C:, D:, .., DEEPER, INNER.TXT
             [] { mouse_host_buttons(0); },
             [] {},
             [] { mouse_host_buttons(1); },
             [] { mouse_host_buttons(0); }};
    // After the pattern is typed the list is A:, C:, D:, SUB, GAMMA.QEL, so the file is entry 4 on
    // row 2 + 4 = 6. Inside SUB the pattern leaves five entries, and row 7, clicked twice, is
    // empty.
    EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
    EXPECT_NE(row5.find("GAMMA.QEL"), std::string::npos) << row5;
    EXPECT_EQ(ret_text(), "") << "*.QEL lists no INNER.TXT in SUB";
    // SUB is entry 3 on row 5. In it INNER.TXT is entry 5 on row 7; the first click selects it and
    // the second takes it.
    steps = {[] { pointer_at(5, 5); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); },
             [] { pointer_at(5, 7); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); },
             [] { mouse_host_buttons(1); },                   [] { mouse_host_buttons(0); }};
    next_step = 0;
    EXPECT_EQ(call(kCmdFsel, {1, 1, "", "Pick"}), kOk);
    EXPECT_EQ(ret_text(), "C:\\SUB\\INNER.TXT") << "a file clicked twice";
    char now[kGetDirMax + 1];
    current_dir(now);
    EXPECT_STREQ(now, "C:\\SUB") << "a chosen file leaves the directory where it was chosen";
}

TEST_F(DialogTest, FselOkayPressedAndReleasedElsewhereDoesNothing) {
    mouse_on();
    // OKAY at columns 21-28 of row 5 for the requester at (1, 1).
    steps = {[] { type("alpha.txt"); },
             [] { pointer_at(22, 5); mouse_host_buttons(1); },
             [] { pointer_at(60, 20); },
             [] { mouse_host_buttons(0); },
             [] { pointer_at(23, 5); mouse_host_buttons(1); },
             [] { mouse_host_buttons(0); }};
    // The release at (60, 20) cancels the first press but leaves the typed name in the line, so
    // the second click on the button still returns it.
    EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
    EXPECT_EQ(next_step, steps.size());
    EXPECT_EQ(ret_text(), "C:\\alpha.txt");
}

TEST_F(DialogTest, FselNameLineScrollsAndEditsAndTheScreenComesBack) {
    fill_text_screen();
    const std::string before = screen_text();
    std::string line_row;
    // Forty characters are typed, ten to a step. The visible part is 25 wide and keeps the
    // position after the text in view, so it shows characters 16 to 39, from q to D, and one
    // blank.
    steps = {[] { type("abcdefghij"); },
             [] { type("klmnopqrst"); },
             [] { type("uvwxyz0123"); },
             [] { type("456789ABCD"); },
             [&] { line_row = console_row_text(13); },
             [] { press(kScanHome, true); press(kScanDelete, true); press(kScanInsert, true); type("Z"); },
             [] { press(kScanEsc); }};
    EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
    EXPECT_EQ(line_row.substr(2, 25), "qrstuvwxyz0123456789ABCD ") << "the last 25 positions shown";
    // Home and Del remove the a; Ins switches to overwriting, so Z replaces the b instead of
    // pushing it along. The line can still be read after the cancel.
    EXPECT_EQ(std::string(freq.line, 5), "Zcdef") << "Del, then overwrite";
    EXPECT_EQ(screen_text(), before);
}

TEST_F(DialogTest, FselListKeysJumpToAFileAndChooseIt) {
    // Tab moves from the name line to the list and the letter jumps to the first file that begins
    // with it. It takes two Enters: one to copy the entry, one to accept the line.
    steps = {[] { press(kScanTab); }, [] { type("g"); }, [] { press(kScanEnter); },
             [] { press(kScanEnter); }};
    EXPECT_EQ(call(kCmdFsel, {1, 1, "*.*", "Pick"}), kOk);
    EXPECT_EQ(ret_text(), "C:\\GAMMA.QEL") << "the entry copied into the line, then taken";
}

TEST_F(DialogTest, FselOutOfMemoryIsStatus3) {
    // The first allocation saves the covered rows, the second is the drive list.
    steps = {[] { press(kScanEsc); }};
    const char* path = nullptr;
    qel_alloc_fail_after(2);
    // The command's function is called directly here, with a pointer for the path it would return.
    // The Esc step ends the dialog should it open in spite of the failure.
    EXPECT_EQ(fsel_command(1, 1, "*.*", "Pick", &path), kOutOfMemory);
    qel_alloc_fail_after(0);
    f_req_out_of_mem = 0;
    // The early exit must also free what was already allocated.
    EXPECT_EQ(f_req_malfreecnt, 0);
}

TEST_F(DialogTest, GraphicsFselByTheMouse) {
    graphics_mode();
    mouse_on();
    // At (0, 0): list rows of 9 pixels from y = 19: A:, C:, D:, SUB, ...; in SUB
    // A:, C:, D:, .., DEEPER, INNER.TXT.
    steps = {[] { pointer_at(20, 19 + 9 * 3 + 4); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); },
             [] { pointer_at(20, 19 + 9 * 5 + 4); mouse_host_buttons(1); }, [] { mouse_host_buttons(0); },
             [] { mouse_host_buttons(1); },                                  [] { mouse_host_buttons(0); }};
    EXPECT_EQ(call(kCmdFsel, {0, 0, "*.*", "Pick"}), kOk);
    EXPECT_EQ(ret_text(), "C:\\SUB\\INNER.TXT");
    // Choosing a file left the current directory in SUB. Without this change the typed name below
    // would be completed with that directory.
    ASSERT_EQ(change_dir("C:\\"), kOk);
    // A typed name and the OKAY button (105..147, 38..52), released on it.
    steps = {[] { type("alpha.txt"); }, [] { pointer_at(126, 45); mouse_host_buttons(1); }, [] {},
             [] { mouse_host_buttons(0); }};
    next_step = 0;
    EXPECT_EQ(call(kCmdFsel, {0, 0, "*.*", "Pick"}), kOk);
    EXPECT_EQ(ret_text(), "C:\\alpha.txt");
}

TEST_F(DialogTest, GraphicsFselRestoresTheScreen) {
    graphics_mode();
    const std::vector<uint8_t> before = screen_pixels();
    // The requested corner (300, 150) does not leave room for the box of 154 x 136 pixels, so it
    // is moved to (166, 64). The pixel tested is (286, 164), well inside it.
    steps = {[] { EXPECT_EQ(px(166 + 120, 64 + 100), 170) << "the box at (320 - 154, 200 - 136)"; press(kScanEsc); }};
    EXPECT_EQ(call(kCmdFsel, {300, 150, "*.*", "Pick"}), kOk);
    EXPECT_EQ(ret_text(), "");
    EXPECT_TRUE(screen_pixels() == before);
}

}  // namespace
