// The screen model over the virtual PC: the mode switch (its order through
// the BIOS and the VESA BIOS, what it leaves behind, what a failure leaves),
// the VESA driver's checks of what the BIOS reports, pixels and rectangles
// on the main screen and on banks, block copies with overlap, mirroring,
// remapping and the nearest colour, and the graphics window kept inside the
// mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/conio.h"
#include "platform/config.h"
#include "platform/dpmi.h"
#include "platform/extender.h"
#include "platform/lowmem.h"
#include "platform/mouse.h"
#include "platform/scanout.h"
#include "platform/vesa.h"
#include "platform/vga.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/break_state.h"
#include "runtime/core/status.h"
#include "runtime/modex/modex.h"
#include "runtime/run.h"
#include "runtime/runtime_stubs.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/svga.h"
#include "runtime/text_screen.h"

namespace {

// Each test is one run of the runtime on a fresh virtual PC; every counted
// block must be released by its end.
struct ScreensTest : testing::Test {
    int32_t count_before = 0;
    void SetUp() override { start(vpc_test_config()); }
    void TearDown() override {
        qel_alloc_fail_after(0);
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
    }
    void start(const VpcConfig& config) {
        vpc_reset(config);
        count_before = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
    }
    // A fresh machine with another configuration, mid-test.
    void restart(const VpcConfig& config) {
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before);
        start(config);
    }
    // A palette whose entry i is told apart in the picture: red i mod 64, green i / 64.
    static void index_palette() {
        for (int i = 0; i < 256; ++i) {
            our_pal[3 * i] = static_cast<uint8_t>(i & 63);
            our_pal[3 * i + 1] = static_cast<uint8_t>(i >> 6);
            our_pal[3 * i + 2] = 0;
        }
    }
    // The colour indices of the picture the adapter shows.
    static std::vector<int> shown(int* width = nullptr) {
        Frame f;
        scanout_frame(&f, 0);
        if (width) *width = f.width;
        std::vector<int> px(size_t(f.width) * size_t(f.height));
        for (size_t i = 0; i < px.size(); ++i) px[i] = (f.rgb[i * 3] >> 2) + 64 * (f.rgb[i * 3 + 1] >> 2);
        return px;
    }
    // A pixel of the main screen buffer.
    static uint8_t main_pixel(int x, int y) { return vdu_scr[4 + size_t(y) * size_t(g_winresx) + size_t(x)]; }
};

// Every int 10h call's AX, in order, while the spy stands in front of the BIOS.
std::vector<uint16_t> int10_calls;
RealModeService real_int10 = nullptr;
bool spy_int10(DpmiRegs& r) {
    int10_calls.push_back(r.ax());
    return real_int10(r);
}

// A VESA BIOS that reports other mode information: what the patch changes
// in every 4F01h block after the real BIOS wrote it.
void (*patch_mode_info)(uint32_t block) = nullptr;
bool patching_int10(DpmiRegs& r) {
    const bool info = r.ax() == 0x4F01;
    const uint32_t block = uint32_t(r.es) * 16 + (r.edi & 0xFFFF);
    bool ok = real_int10(r);
    if (info && ok && patch_mode_info) patch_mode_info(block);
    return ok;
}

TEST_F(ScreensTest, AModeOutsideZeroToElevenIsOutOfRangeAndChangesNothing) {
    ASSERT_EQ(set_screen_mode(4), kOk);
    uint8_t* buffer = vdu_scr;
    screen_double_buffer(1, 1);
    g_cursx = 17;
    for (int32_t bad : {12, -1, 1000}) {
        EXPECT_EQ(set_screen_mode(bad), kOutOfRange) << bad;
        EXPECT_EQ(curmode, 4);
        EXPECT_EQ(vdu_scr, buffer);
        EXPECT_EQ(our_doublebuff, 1);
        EXPECT_EQ(g_cursx, 17);
        EXPECT_TRUE(InGraphics);
    }
}

TEST_F(ScreensTest, AVesaModeWithoutAVesaBiosFailsAndKeepsTheMode) {
    VpcConfig c = vpc_test_config();
    c.vesa = VesaKind::None;
    restart(c);
    ASSERT_EQ(set_screen_mode(3), kOk);
    uint8_t* buffer = vdu_scr;
    EXPECT_EQ(set_screen_mode(11), kModeSwitchFailed);
    EXPECT_EQ(curmode, 3);
    EXPECT_EQ(vdu_scr, buffer);
    EXPECT_EQ(g_winresx, 320);
}

TEST_F(ScreensTest, FromModeFiveToNineThroughTextModeThreeThenTheVesaModeSet) {
    ASSERT_EQ(set_screen_mode(5), kOk);
    screen_double_buffer(1, 1);
    ASSERT_EQ(reserve_as_screen(2, 16, 16), kOk);
    screen_select(2);
    screen_to_front(2);
    real_int10 = realmode_get_service(0x10);
    realmode_set_service(0x10, spy_int10);
    int10_calls.clear();
    const int status = set_screen_mode(9);
    realmode_set_service(0x10, real_int10);
    ASSERT_EQ(status, kOk);
    // The BIOS text mode 3 comes before the VESA BIOS's mode set.
    size_t text3 = SIZE_MAX, vesa_set = SIZE_MAX;
    for (size_t i = 0; i < int10_calls.size(); ++i) {
        if (int10_calls[i] == 0x0003 && text3 == SIZE_MAX) text3 = i;
        if (int10_calls[i] == 0x4F02) vesa_set = i;
    }
    ASSERT_NE(text3, SIZE_MAX);
    ASSERT_NE(vesa_set, SIZE_MAX);
    EXPECT_LT(text3, vesa_set);
    EXPECT_EQ(vesa_current_mode(), 0x100);
    EXPECT_EQ(g_winx, 0);
    EXPECT_EQ(g_winy, 0);
    EXPECT_EQ(g_winx2, 640);
    EXPECT_EQ(g_winy2, 400);
    EXPECT_EQ(cur_screen, 0);
    EXPECT_EQ(cur_vis_screen, 0);
    EXPECT_EQ(cur_winresx, 640);
    EXPECT_EQ(our_doublebuff, 0);
    EXPECT_EQ(pages_swapped, 0);
}

TEST_F(ScreensTest, ATextModeKeepsTheLastGraphicsSize) {
    ASSERT_EQ(set_screen_mode(7), kOk);
    ASSERT_EQ(set_screen_mode(2), kOk);
    EXPECT_EQ(g_winresx, 360);
    EXPECT_EQ(g_winresy, 240);
    EXPECT_EQ(text_screen_rows(), 50);
    EXPECT_FALSE(InGraphics);
    EXPECT_EQ(twin_y2, 50);
}

TEST_F(ScreensTest, TheFirstGraphicsModeFindsTheMouseAndPutsThePointerAtOneHundred) {
    ASSERT_EQ(set_screen_mode(4), kOk);
    EXPECT_EQ(mouseavail, 1);
    EXPECT_EQ(mouse_x(), 100);
    EXPECT_EQ(mouse_y(), 100);
    int x0, x1, y0, y1;
    mouse_ranges(&x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 640);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 240);
    // A later mode keeps the pointer where it is and sets the ranges again.
    mouse_host_move(300, 50);
    ASSERT_EQ(set_screen_mode(8), kOk);
    mouse_ranges(&x0, &x1, &y0, &y1);
    EXPECT_EQ(x1, 720);
    EXPECT_EQ(y1, 480);
    EXPECT_EQ(mouse_x(), 300);
}

TEST_F(ScreensTest, WithoutAMouseDriverNoMouseIsAvailable) {
    VpcConfig c = vpc_test_config();
    c.mouse_present = false;
    restart(c);
    ASSERT_EQ(set_screen_mode(3), kOk);
    EXPECT_EQ(mouseavail, 0);
}

TEST_F(ScreensTest, TheModeXClipsEndOnTheLastColumnAndLineOfTheMode) {
    struct Case {
        int mode, last_column, last_line;
    };
    for (Case c : {Case{3, 79, 199}, Case{4, 79, 239}, Case{6, 79, 479}, Case{7, 89, 239}}) {
        ASSERT_EQ(set_screen_mode(c.mode), kOk);
        EXPECT_EQ(XClipMax, c.last_column) << c.mode;
        EXPECT_EQ(YClipMax, c.last_line) << c.mode;
        EXPECT_EQ(text_XClipMax, c.last_column) << c.mode;
        EXPECT_EQ(text_YClipMax, c.last_line) << c.mode;
    }
}

TEST_F(ScreensTest, BuffersThatCannotBeMadeLeaveTheModeSetAndNothingToTouch) {
    ASSERT_EQ(set_screen_mode(3), kOk);
    qel_alloc_fail_after(4);  // the Td engine's two tables and the main buffer are made, the display buffer is not
    EXPECT_EQ(set_screen_mode(4), kOutOfMemory);
    qel_alloc_fail_after(0);
    EXPECT_EQ(curmode, 4);
    EXPECT_EQ(vdu_scr, nullptr);
    EXPECT_EQ(pvdu_scr, nullptr);
    // Drawing, clearing, composing and copying find no buffer and do nothing.
    qelg_put_pixel(10, 10, 5);
    EXPECT_EQ(qelg_get_pixel(10, 10), 0);
    gqel_cls(0, 0, 320, 240, 3);
    updatescreen();
    EXPECT_EQ(screen_update(), kOk);
    EXPECT_EQ(screen_copy(0, 0, 0, 10, 10, 0, 5, 5, false), kOk);
    svga_rect_fill(0, 0, 10, 10, 1);
    // A later mode makes buffers again.
    ASSERT_EQ(set_screen_mode(3), kOk);
    ASSERT_NE(vdu_scr, nullptr);
}

TEST_F(ScreensTest, PixelsOfTheMainScreenKeepToTheWindowAndClsDoesNot) {
    ASSERT_EQ(set_screen_mode(3), kOk);
    autoupdate = 0;
    ASSERT_EQ(text_window(10, 10, 20, 20), kOk);
    qelg_put_pixel(9, 15, 4);   // left of the window
    qelg_put_pixel(20, 15, 4);  // right and bottom are exclusive
    qelg_put_pixel(15, 20, 4);
    qelg_put_pixel(10, 10, 4);
    qelg_put_pixel(19, 19, 4);
    EXPECT_EQ(main_pixel(9, 15), 0);
    EXPECT_EQ(main_pixel(20, 15), 0);
    EXPECT_EQ(main_pixel(15, 20), 0);
    EXPECT_EQ(main_pixel(10, 10), 4);
    EXPECT_EQ(main_pixel(19, 19), 4);
    // Reading ignores the window; outside the screen it reads 0.
    vdu_scr[4 + 5] = 9;
    EXPECT_EQ(qelg_get_pixel(5, 0), 9);
    vdu_scr[4 + 319] = 8;
    EXPECT_EQ(qelg_get_pixel(319, 0), 8);
    EXPECT_EQ(qelg_get_pixel(320, 0), 0);
    EXPECT_EQ(qelg_get_pixel(-1, 0), 0);
    // Cls clears outside the window, clamped to the screen.
    gqel_cls(-50, -50, 5, 5, 6);
    EXPECT_EQ(main_pixel(0, 0), 6);
    EXPECT_EQ(main_pixel(4, 4), 6);
    EXPECT_EQ(main_pixel(5, 4), 0);
}

TEST_F(ScreensTest, AGraphicsWindowBeyondTheModeIsKeptAndTheScreenStillBoundsItsPixels) {
    // A window may be larger than the mode (a screen bank's own size): it
    // is kept as given, and the main screen's pixels still stop at its edges.
    ASSERT_EQ(set_screen_mode(3), kOk);
    ASSERT_EQ(text_window(0, 0, 1000, 1000), kOk);
    EXPECT_EQ(g_winx2, 1000);
    EXPECT_EQ(g_winy2, 1000);
    qelg_put_pixel(900, 900, 7);  // past the buffer: nothing written (the sanitizer would see it)
    qelg_put_pixel(319, 199, 7);
    EXPECT_EQ(main_pixel(319, 199), 7);
    // The Mode-X clips, which reach video memory, are the mode's last column and line.
    EXPECT_EQ(XClipMax, 79);
    EXPECT_EQ(YClipMax, 199);
    ASSERT_EQ(text_window(-40, -5, 41, 30), kOk);
    EXPECT_EQ(g_winx, -40);
    EXPECT_EQ(g_winy, -5);
    qelg_put_pixel(-1, 0, 9);  // left of the buffer: nothing written
    EXPECT_EQ(XClipMin, 0);
    EXPECT_EQ(XClipMax, 10);  // column of pixel 40
    EXPECT_EQ(YClipMax, 29);
}

TEST_F(ScreensTest, PixelsOfABankKeepToTheBank) {
    ASSERT_EQ(set_screen_mode(3), kOk);
    ASSERT_EQ(reserve_as_screen(3, 10, 4), kOk);
    ASSERT_EQ(screen_select(3), kOk);
    qelg_put_pixel(9, 3, 5);
    qelg_put_pixel(10, 0, 5);
    qelg_put_pixel(0, 4, 5);
    EXPECT_EQ(mem_bank[2][5 + 3 * 10 + 9], 5);
    EXPECT_EQ(qelg_get_pixel(9, 3), 5);
    EXPECT_EQ(qelg_get_pixel(10, 0), 0);
    // The palette behind the pixels stays untouched.
    EXPECT_EQ(0, std::memcmp(mem_bank[2] + 45, our_pal, 768));
}

// The picture of a copy from an untouched copy of the source, worked out
// pixel by pixel.
std::vector<uint8_t> copy_expected(const std::vector<uint8_t>& src, int w, int h, int x1, int y1, int x2, int y2,
                                   int dx, int dy) {
    std::vector<uint8_t> out = src;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            int tx = dx + x - x1, ty = dy + y - y1;
            if (tx >= 0 && ty >= 0 && tx < w && ty < h) out[size_t(ty * w + tx)] = src[size_t(y * w + x)];
        }
    return out;
}

TEST_F(ScreensTest, ACopyWithinOneScreenLooksLikeACopyFromAnUntouchedSource) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2, dx, dy;
    };
    const Case cases[] = {
        {"down a few rows", 5, 5, 25, 25, 5, 8},
        {"up a few rows", 5, 8, 25, 28, 5, 5},
        {"right within the same rows", 5, 5, 25, 25, 9, 5},
        {"left within the same rows", 9, 5, 29, 25, 5, 5},
        {"down and right", 5, 5, 25, 25, 7, 9},
        {"partly off the bottom right", 20, 20, 40, 40, 30, 30},
    };
    ASSERT_EQ(reserve_as_screen(1, 40, 40), kOk);
    ScreenBuf s;
    ASSERT_TRUE(screen_buf(1, &s));
    for (const Case& c : cases) {
        std::vector<uint8_t> start(1600);
        for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 7 + i / 40);
        std::memcpy(s.pixels, start.data(), start.size());
        gqel_screen_copy(s, c.x1, c.y1, c.x2, c.y2, s, c.dx, c.dy, false, true);
        EXPECT_EQ(std::vector<uint8_t>(s.pixels, s.pixels + 1600),
                  copy_expected(start, 40, 40, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy))
            << c.what;
        // The masked form gives the same with no pixel of the mask colour.
        std::memcpy(s.pixels, start.data(), start.size());
        maskcol = 255;
        for (uint8_t& p : start)
            if (p == 255) p = 254;
        std::memcpy(s.pixels, start.data(), start.size());
        gqel_screen_copy(s, c.x1, c.y1, c.x2, c.y2, s, c.dx, c.dy, true, true);
        EXPECT_EQ(std::vector<uint8_t>(s.pixels, s.pixels + 1600),
                  copy_expected(start, 40, 40, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy))
            << c.what << " (masked)";
        maskcol = 0;
    }
}

TEST_F(ScreensTest, AMaskedCopyOfMaskColourLeavesTheDestinationAlone) {
    ASSERT_EQ(reserve_as_screen(1, 8, 8), kOk);
    ASSERT_EQ(reserve_as_screen(2, 8, 8), kOk);
    ScreenBuf a, b;
    ASSERT_TRUE(screen_buf(1, &a));
    ASSERT_TRUE(screen_buf(2, &b));
    std::memset(a.pixels, 3, 64);
    std::memset(b.pixels, 9, 64);
    maskcol = 3;
    gqel_screen_copy(a, 0, 0, 8, 8, b, 0, 0, true, false);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(b.pixels[i], 9);
    // A copy whose rectangle reaches past the source copies only what is in it.
    gqel_screen_copy(a, 4, 4, 100, 100, b, 0, 0, false, false);
    EXPECT_EQ(b.pixels[0], 3);
    EXPECT_EQ(b.pixels[3 * 8 + 3], 3);
    EXPECT_EQ(b.pixels[4 * 8 + 0], 9);
    EXPECT_EQ(b.pixels[0 * 8 + 4], 9);
}

TEST_F(ScreensTest, TheDualCopyTakesTheSecondSourceWhereTheFirstIsMaskColour) {
    for (int n : {1, 2, 3}) ASSERT_EQ(reserve_as_screen(n, 4, 1), kOk);
    ScreenBuf a, b, d;
    screen_buf(1, &a);
    screen_buf(2, &b);
    screen_buf(3, &d);
    const uint8_t av[4] = {1, 0, 2, 0}, bv[4] = {5, 6, 7, 8};
    std::memcpy(a.pixels, av, 4);
    std::memcpy(b.pixels, bv, 4);
    std::memset(d.pixels, 9, 4);
    gqel_screen_dual_copy(a, b, 0, 0, 4, 1, d, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(d.pixels, d.pixels + 4), (std::vector<uint8_t>{1, 6, 2, 8}));
}

TEST_F(ScreensTest, MirroringReversesRowsColumnsOrBoth) {
    ASSERT_EQ(reserve_as_screen(1, 3, 2), kOk);
    ScreenBuf s;
    screen_buf(1, &s);
    const uint8_t start[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        int how;
        std::vector<uint8_t> want;
    };
    for (const Case& c : {Case{1, {3, 2, 1, 6, 5, 4}}, Case{2, {4, 5, 6, 1, 2, 3}}, Case{3, {6, 5, 4, 3, 2, 1}}}) {
        std::memcpy(s.pixels, start, 6);
        screen_rev(s, c.how);
        EXPECT_EQ(std::vector<uint8_t>(s.pixels, s.pixels + 6), c.want) << c.how;
    }
}

TEST_F(ScreensTest, TheNearestColourIsTheFirstExactOneOrTheLowestOfTheClosest) {
    std::memset(our_pal, 40, sizeof our_pal);
    std::memset(our_pal, 0, 3);       // black at 0
    std::memset(our_pal + 48, 0, 3);  // and at 16
    EXPECT_EQ(find_closest(0, 0, 0), 0);
    our_pal[0] = 10;
    EXPECT_EQ(find_closest(0, 0, 0), 16);
    // Two at the same distance: the lower index.
    our_pal[3 * 5] = 30, our_pal[3 * 5 + 1] = 30, our_pal[3 * 5 + 2] = 30;
    our_pal[3 * 7] = 32, our_pal[3 * 7 + 1] = 30, our_pal[3 * 7 + 2] = 30;
    EXPECT_EQ(find_closest(31, 30, 30), 5);
}

TEST_F(ScreensTest, RemappingTakesTheNearestColourOfEachPixelAndStopsForCtrlBreak) {
    ASSERT_EQ(set_screen_mode(3), kOk);
    std::memset(our_pal, 0, sizeof our_pal);
    our_pal[3 * 9] = 63;  // entry 9 red
    ASSERT_EQ(reserve_as_screen(1, 4, 4), kOk);
    ScreenBuf s;
    screen_buf(1, &s);
    std::memset(s.pixels, 2, 16);
    uint8_t palette[768] = {};
    palette[3 * 2] = 60;  // the bank's colour 2 is nearly red
    screen_remap(s, palette);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.pixels[i], 9);
    // A pending Ctrl+Break stops the loop and stays pending.
    std::memset(s.pixels, 2, 16);
    extender_raise_ctrl_break();
    screen_remap(s, palette);
    EXPECT_EQ(s.pixels[0], 2);
    EXPECT_TRUE(extender_ctrl_break_pending());
    extender_take_ctrl_break();
}

TEST_F(ScreensTest, ABlitIsCutAtTheScreensRightAndBottom) {
    ASSERT_EQ(reserve_as_screen(1, 6, 4), kOk);
    ASSERT_EQ(set_screen_mode(3), kOk);
    ASSERT_EQ(screen_select(1), kOk);
    std::vector<uint8_t> block(16, 7);
    blit_to_screen(4, 2, 4, 4, block.data());
    ScreenBuf s;
    screen_buf(1, &s);
    EXPECT_EQ(s.pixels[2 * 6 + 4], 7);
    EXPECT_EQ(s.pixels[3 * 6 + 5], 7);
    EXPECT_EQ(s.pixels[2 * 6 + 3], 0);
    std::vector<uint8_t> whole(24, 3);
    blit_to_screen(0, 0, 6, 4, whole.data());
    EXPECT_EQ(s.pixels[23], 3);
}

TEST_F(ScreensTest, ABankWhoseHeaderPromisesMoreThanItHoldsIsNoScreen) {
    ASSERT_EQ(set_screen_mode(3), kOk);
    ASSERT_EQ(reserve_as_screen(1, 10, 10), kOk);
    store_le16(mem_bank[0] + 1, 200);  // as a Poke of the width would
    EXPECT_EQ(screen_bank_check(1), kNotScreenBank);
    EXPECT_EQ(screen_select(1), kNotScreenBank);
    EXPECT_EQ(screen_to_front(1), kNotScreenBank);
    EXPECT_EQ(screen_copy(1, 0, 0, 10, 10, 0, 0, 0, false), kNotScreenBank);
    EXPECT_EQ(screen_mirror(1, 1), kNotScreenBank);
    store_le16(mem_bank[0] + 1, 10);
    EXPECT_EQ(screen_select(1), kOk);
    // Selected, then poked larger: drawing keeps to what the bank holds.
    store_le16(mem_bank[0] + 1, 200);
    qelg_put_pixel(9, 9, 4);
    EXPECT_EQ(qelg_get_pixel(9, 9), 4);
}

TEST_F(ScreensTest, ShiftUpOfSpeedZeroFirstCyclesAfter10001Ticks) {
    ASSERT_EQ(set_screen_mode(3), kOk);
    for (int i = 0; i < 256; ++i) our_pal[3 * i] = static_cast<uint8_t>(i & 63);
    ASSERT_EQ(palette_cycle(1, 0, 16, 31), kOk);
    EXPECT_EQ(our_little_cycle_de, 10000);
    for (int t = 0; t < 10000; ++t) check_cycle_update();
    EXPECT_EQ(our_pal[3 * 16], 16);
    check_cycle_update();
    // Rightwards: the last entry of the range comes first, the others move up one.
    EXPECT_EQ(our_pal[3 * 16], 31);
    EXPECT_EQ(our_pal[3 * 17], 16);
    EXPECT_EQ(our_pal[3 * 31], 30);
    EXPECT_EQ(our_pal[3 * 32], 32);
    uint8_t dac[3];
    vga_dac_entry(16, dac);
    EXPECT_EQ(dac[0], 31);
    // ShiftDown turns it leftwards; Shift 0 pauses it.
    ASSERT_EQ(palette_cycle(2, 0, 16, 31), kOk);
    for (int t = 0; t < 10001; ++t) check_cycle_update();
    EXPECT_EQ(our_pal[3 * 16], 16);
    ASSERT_EQ(palette_shift(0), kOk);
    EXPECT_EQ(our_little_cycle, -2);
    for (int t = 0; t < 30000; ++t) check_cycle_update();
    EXPECT_EQ(our_pal[3 * 16], 16);
    ASSERT_EQ(palette_shift(1), kOk);
    EXPECT_EQ(our_little_cycle, 2);
}

// ---- The VESA driver -------------------------------------------------------------

TEST_F(ScreensTest, AVesaModeSetTheBiosRefusesIsAFailedModeSwitch) {
    // The BIOS answers 4F02h for mode 103h with a failure.
    real_int10 = realmode_get_service(0x10);
    realmode_set_service(0x10, [](DpmiRegs& r) {
        if (r.ax() == 0x4F02 && (r.bx() & 0x1FF) == 0x103) {
            r.set_ax(0x014F);
            return true;
        }
        return real_int10(r);
    });
    EXPECT_EQ(set_screen_mode(11), kModeSwitchFailed);
    realmode_set_service(0x10, real_int10);
    EXPECT_EQ(curmode, 1);
    EXPECT_EQ(set_screen_mode(11), kOk);
}

TEST_F(ScreensTest, AModeWithoutALinearFrameBufferIsBankedEvenWhenLinearIsPreferred) {
    real_int10 = realmode_get_service(0x10);
    patch_mode_info = [](uint32_t block) {
        lowmem_write16(block, static_cast<uint16_t>(lowmem_read16(block) & ~0x80));
        lowmem_write32(block + 40, 0);
    };
    realmode_set_service(0x10, patching_int10);
    int10_calls.clear();
    const int ok = svga_set_mode(0x101);
    realmode_set_service(0x10, real_int10);
    patch_mode_info = nullptr;
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(svga.linear, 0);
    EXPECT_EQ(svga.full_windows, 4u);
    EXPECT_EQ(svga.last_window_bytes, 45056u);
    EXPECT_EQ(vesa_current_mode(), 0x101);
}

TEST_F(ScreensTest, AWindowGranularityOfZeroOrAbove64IsRefused) {
    VpcConfig c = vpc_test_config();
    c.vesa = VesaKind::Banked;
    restart(c);
    real_int10 = realmode_get_service(0x10);
    static uint16_t granularity;
    patch_mode_info = [](uint32_t block) { lowmem_write16(block + 4, granularity); };
    realmode_set_service(0x10, patching_int10);
    for (uint16_t g : {uint16_t(0), uint16_t(128), uint16_t(65535)}) {
        granularity = g;
        EXPECT_EQ(svga_set_mode(0x101), 0) << g;
    }
    granularity = 32;
    EXPECT_EQ(svga_set_mode(0x101), 1);
    realmode_set_service(0x10, real_int10);
    patch_mode_info = nullptr;
}

TEST_F(ScreensTest, RowsGoToTheBiosesBytesPerLine) {
    for (VesaKind kind : {VesaKind::Linear, VesaKind::Banked}) {
        VpcConfig c = vpc_test_config();
        c.vesa = kind;
        restart(c);
        real_int10 = realmode_get_service(0x10);
        patch_mode_info = [](uint32_t block) { lowmem_write16(block + 16, 1024); };
        realmode_set_service(0x10, patching_int10);
        const int ok = svga_set_mode(0x101);
        realmode_set_service(0x10, real_int10);
        patch_mode_info = nullptr;
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(svga.bytes_per_line, 1024u);
        std::vector<uint8_t> frame(640 * 480);
        for (int y = 0; y < 480; ++y) std::memset(frame.data() + y * 640, y & 0xFF, 640);
        svga_flush(frame.data());
        const uint8_t* fb = vesa_frame_buffer();
        for (int y : {0, 1, 63, 64, 65, 300, 479}) {
            EXPECT_EQ(fb[size_t(y) * 1024], y & 0xFF) << y;
            EXPECT_EQ(fb[size_t(y) * 1024 + 639], y & 0xFF) << y;
            EXPECT_EQ(fb[size_t(y) * 1024 + 640], 0) << y;
        }
    }
}

TEST_F(ScreensTest, AVesaFrameOf640x480GoesAsFourWindowsAndTheRest) {
    VpcConfig c = vpc_test_config();
    c.vesa = VesaKind::Banked;
    restart(c);
    index_palette();
    ASSERT_EQ(set_screen_mode(10), kOk);
    EXPECT_EQ(svga.full_windows, 4u);
    EXPECT_EQ(svga.last_window_bytes, 45056u);
    autoupdate = 0;
    for (int y = 0; y < 480; ++y) std::memset(vdu_scr + 4 + y * 640, y % 200, 640);
    updatescreen();
    int w = 0;
    std::vector<int> px = shown(&w);
    ASSERT_EQ(w, 640);
    for (int y : {0, 102, 103, 409, 479}) EXPECT_EQ(px[size_t(y) * 640 + 7], y % 200) << y;
}

}  // namespace
