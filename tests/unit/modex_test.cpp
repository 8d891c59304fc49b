// The Mode-X library over the virtual VGA: the registers each mode writes,
// pages, logical size and split screen, retrace waits and palette loads
// with their fades and cycles; planar bitmaps, clipped puts, tiles, the
// run-length form, fills, latch copies, pixels and text; and the VESA
// driver's mode set and frame copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"

#include "platform/config.h"
#include "platform/dpmi.h"
#include "platform/lowmem.h"
#include "platform/port_bus.h"
#include "platform/scanout.h"
#include "platform/vesa.h"
#include "platform/vga.h"
#include "platform/vpc.h"
#include "runtime/modex/modex.h"
#include "runtime/svga.h"

namespace {

// The library keeps its mode, page offsets, clip limits and fade level in globals, so each test
// starts from a reset machine and reset library state. The machine is reset first, and the
// library's own resets run on it.
struct ModexTest : testing::Test {
    void SetUp() override {
        vpc_reset(vpc_test_config());
        modex_reset();
        svga_reset();
    }
    // The port log is a global switch. An ASSERT that fails while it is on leaves the test at
    // once, so it is turned off here and not only at the end of each test body.
    void TearDown() override { port_log_enable(false); }

    // The colour index of every pixel of the frame shown, through the DAC
    // (each test sets a palette whose entries are told apart by red).
    static std::vector<int> screen() {
        // Besides returning the pixels this stores the frame's width, which at() needs to find a
        // line. Call it before at(), and again after a mode change, or at() indexes with the width
        // of an older frame.
        Frame f;
        scanout_frame(&f, 0);
        std::vector<int> px(size_t(f.width) * size_t(f.height));
        // The frame holds 8-bit red and the DAC holds 6 bits, so dropping the low two bits gives
        // the DAC value back: entry 21 has red 21, and its pixels read as 21. This equals the
        // colour index only under ramp_palette().
        for (size_t i = 0; i < px.size(); ++i) px[i] = f.rgb[i * 3] >> 2;
        width = f.width;
        return px;
    }
    static int at(const std::vector<int>& px, int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
    static inline int width = 0;

    // A palette whose entry n has red n (n below 64), so the scan-out tells colours apart.
    static void ramp_palette() {
        // Entries 64 to 255 stay black and would read back as colour 0, so the drawing tests that
        // load this palette keep their colours within 0 to 63.
        unsigned char pal[768] = {};
        for (int i = 0; i < 64; ++i) pal[i * 3] = static_cast<unsigned char>(i);
        x_set_palette_noVR(pal);
    }
};

// The writes of the log since it was switched on, as "w PORT VALUE" texts.
std::vector<std::string> writes() {
    // Reads in the log are skipped. The value gets two digits for a byte write and four for a word
    // write. A word written to an index port carries the register number in its low byte and the
    // data in its high byte: "outw 03C4 0604" puts 06h into sequencer register 04h.
    std::vector<std::string> out;
    char buf[32];
    for (const PortLogEntry& e : port_log())
        if (e.write) {
            std::snprintf(buf, sizeof buf, "%s %04X %0*X", e.width == 2 ? "outw" : "outb", e.port, e.width * 2, e.value);
            out.push_back(buf);
        }
    return out;
}

// A planar bitmap of `columns` byte columns and `rows` lines whose pixel
// (x, y) is f(x, y).
template <typename F>
std::vector<unsigned char> planar(int columns, int rows, F f) {
    // The form is a 4-byte header (columns, then rows, low byte first) followed by the four planes
    // one after another, each of columns * rows bytes. Byte c of a row in plane k is pixel 4c + k.
    // So planar(1, 2, 1 + x + 4y) gives 1 0 2 0, then 1 5, 2 6, 3 7 and 4 8.
    std::vector<unsigned char> b(4 + size_t(4 * columns * rows));
    b[0] = static_cast<unsigned char>(columns);
    b[1] = static_cast<unsigned char>(columns >> 8);
    b[2] = static_cast<unsigned char>(rows);
    b[3] = static_cast<unsigned char>(rows >> 8);
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < rows; ++y)
            for (int c = 0; c < columns; ++c)
                b[4 + size_t(k) * columns * rows + size_t(y) * columns + c] = static_cast<unsigned char>(f(4 * c + k, y));
    return b;
}

// ---- Modes --------------------------------------------------------------------

TEST_F(ModexTest, Mode360x240WritesItsRegistersInOrderAndScansOutAt360x240) {
    // The log goes on before the mode set so that the first write is caught too.
    port_log_enable(true);
    ASSERT_EQ(x_set_mode(5), 1);
    std::vector<std::string> w = writes();
    // The order matters. The clock select at 3C2h is changed between a sequencer reset (0100) and
    // its release (0300). CRTC register 11h is written as 0Eh before registers 00h to 07h, because
    // its bit 7 write-protects them. AC11 later sets that bit again, and the CRTC writes after it
    // go to registers above 07h, which the protection does not cover.
    const std::vector<std::string> want = {
        "outw 03C4 0604", "outw 03C4 0100", "outb 03C2 E7", "outw 03C4 0300", "outb 03D4 11", "outw 03D4 0E11",
        "outw 03D4 6B00", "outw 03D4 5901", "outw 03D4 5A02", "outw 03D4 8E03", "outw 03D4 5E04", "outw 03D4 8A05",
        "outw 03D4 0D06", "outw 03D4 3E07", "outw 03D4 4109", "outw 03D4 EA10", "outw 03D4 AC11", "outw 03D4 DF12",
        "outw 03D4 2D13", "outw 03D4 0014", "outw 03D4 E715", "outw 03D4 0616", "outw 03D4 E317", "outw 03C4 0F02",
    };
    // This must be an ASSERT: the next line takes want.size() entries from w, which would run past
    // its end if fewer were written. Later writes are allowed and not compared.
    ASSERT_GE(w.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + static_cast<long>(want.size())), want);
    EXPECT_EQ(vga_state().misc, 0xE7);
    const uint8_t crtc[6] = {0x6B, 0x59, 0x5A, 0x8E, 0x5E, 0x8A};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(vga_register(VgaRegs::Crtc, i), crtc[i]);
    // Register 13h counts the line pitch in words: 360 pixels are 90 bytes in each plane, so 45,
    // which is 2Dh.
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x13), 0x2D);
    Frame f;
    scanout_frame(&f, 0);
    EXPECT_EQ(f.width, 360);
    EXPECT_EQ(f.height, 240);
    // The horizontal limits count byte columns of four pixels, the vertical ones lines, and both
    // are inclusive: 360 / 4 - 1 = 89 and 240 - 1 = 239.
    EXPECT_EQ(XClipMax, 89);
    EXPECT_EQ(YClipMax, 239);
    EXPECT_EQ(text_XClipMax, 89);
    EXPECT_EQ(text_YClipMax, 239);
}

TEST_F(ModexTest, EachModeLeavesItsPagesAndSize) {
    struct Case {
        int mode, width, height, byte_width, page1, non_visible;
    };
    // Page 1 starts one page after page 0, at byte width * height: 80 * 200 = 16,000 = 3E80h for
    // mode 1 and 90 * 240 = 21,600 = 5460h for mode 5. Memory outside the pages follows the last
    // one, so it starts at 2 * 21,600 = 43,200 in mode 5. Modes 4 and 6 need 38,400 and 43,200
    // bytes a page, two of which exceed the 65,536 bytes of a plane, so they have one page and
    // page 1 is 0.
    const Case cases[] = {
        {1, 320, 200, 80, 0x3E80, 32000}, {2, 320, 240, 80, 0x4B00, 38400}, {3, 320, 400, 80, 0x7D00, 64000},
        {4, 320, 480, 80, 0, 38400},      {5, 360, 240, 90, 0x5460, 43200}, {6, 360, 480, 90, 0, 43200},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(x_set_mode(c.mode), 1);
        Frame f;
        scanout_frame(&f, 0);
        EXPECT_EQ(f.width, c.width) << "mode " << c.mode;
        EXPECT_EQ(f.height, c.height) << "mode " << c.mode;
        EXPECT_EQ(ScrnPhysicalByteWidth, c.byte_width);
        EXPECT_EQ(ScrnLogicalHeight, c.height);
        EXPECT_EQ(Page1_Offs, c.page1);
        EXPECT_EQ(HiddenPageOffs, c.page1);
        EXPECT_EQ(NonVisibleOffs, c.non_visible);
        EXPECT_EQ(InGraphics, 1);
        // Going back to text in each round makes the next mode set start from text mode, and shows
        // that InGraphics follows both changes.
        x_set_text_mode();
        EXPECT_EQ(InGraphics, 0);
    }
}

TEST_F(ModexTest, ModesZeroAndSevenAreRefusedAndChangeNothing) {
    ASSERT_EQ(x_set_mode(1), 1);
    x_set_logical_size(0, 0);
    // The dump covers the VGA side and the saved globals the library's side. A refused mode must
    // leave both as they were, since the caller goes on drawing in the mode it had.
    std::string before = vga_dump();
    int visible = VisiblePageOffs, hidden = HiddenPageOffs, page1 = Page1_Offs, clip = XClipMax;
    for (int mode : {0, 7}) {
        port_log_enable(true);
        EXPECT_EQ(x_set_mode(mode), 0);
        // The log records reads as well as writes, so an empty log means the mode number is
        // rejected before any port is touched.
        EXPECT_TRUE(port_log().empty());
        port_log_enable(false);
    }
    EXPECT_EQ(vga_dump(), before);
    EXPECT_EQ(VisiblePageOffs, visible);
    EXPECT_EQ(HiddenPageOffs, hidden);
    EXPECT_EQ(Page1_Offs, page1);
    EXPECT_EQ(XClipMax, clip);
    EXPECT_EQ(InGraphics, 1);
}

TEST_F(ModexTest, TextModeReturnsToTheBiosModeFoundAtTheModeSet) {
    ASSERT_EQ(x_set_mode(2), 1);
    // Mode 3 is the 80-column text mode the reset machine is in. The library notes it at the mode
    // set, and x_set_text_mode() goes back to it.
    EXPECT_EQ(OldVideoMode, 3);
    EXPECT_TRUE(vga_graphics());
    x_set_text_mode();
    EXPECT_FALSE(vga_graphics());
    // The low five bits hold the scan lines of a character row less one: 0Fh stands for the
    // 16-line cells of text mode.
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x09), 0x4F);
}

TEST_F(ModexTest, ShowPageSwapsTheOffsetsWhateverItShowsAndWaitsForTheRetrace) {
    ASSERT_EQ(x_set_mode(1), 1);
    // 1234 belongs to neither page. The display start becomes 1234, yet the two page variables
    // simply trade places, so a caller that passes something other than HiddenPageOffs gets
    // variables that do not describe the picture.
    x_show_page(1234);
    EXPECT_EQ(VisiblePageOffs, 0x3E80);
    EXPECT_EQ(HiddenPageOffs, 0);
    EXPECT_TRUE(inportb(0x3DA) & 8);
    EXPECT_EQ(vga_state().start_latched, 1234);
    // Modes 4 and 6 have one page: a flip shows the memory drawn into.
    ASSERT_EQ(x_set_mode(4), 1);
    x_show_page(HiddenPageOffs);
    EXPECT_EQ(VisiblePageOffs, 0);
    EXPECT_EQ(HiddenPageOffs, 0);
}

TEST_F(ModexTest, LogicalSizeWrapsTheByteWidthAtEightBits) {
    ASSERT_EQ(x_set_mode(1), 1);
    // The first argument is in extra byte columns: 80 + 200 = 280, which keeps only its low 8
    // bits, 24. CRTC 13h holds half of that. The view is centred on the width asked for, so the
    // visible offset is 200 / 2 = 100 and not half of what the wrapped width leaves.
    x_set_logical_size(200, 0);
    EXPECT_EQ(ScrnLogicalByteWidth, 24);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x13), 12);
    EXPECT_EQ(VisibleOffset, 100);
    // With room to spare, the pitch is 80 + 40 = 120 bytes and the height 200 + 20 = 220 lines.
    // Page 1 starts at 220 * 120 = 26,400. Each page is shown from its middle, 10 lines down and
    // 20 columns in, at 1,220 from its start.
    x_set_logical_size(40, 20);
    EXPECT_EQ(ScrnLogicalByteWidth, 120);
    EXPECT_EQ(ScrnLogicalHeight, 220);
    EXPECT_EQ(Page1_Offs, 220 * 120);
    EXPECT_EQ(Page0_Disp_Offs, 10 * 120 + 20);
    EXPECT_EQ(Page1_Disp_Offs, 220 * 120 + 10 * 120 + 20);
    EXPECT_EQ(HiddenPageOffs, 220 * 120);
}

TEST_F(ModexTest, SplitScreenProgramsTheLineCompareOverTheModesValues) {
    ASSERT_EQ(x_set_mode(1), 1);
    // A 200-line mode shows each line twice, so the compare value is 100 * 2 - 1 = 199 = C7h. It
    // is a 10-bit number spread over three registers: bits 0 to 7 in CRTC 18h, bit 8 in bit 4 of
    // 07h and bit 9 in bit 6 of 09h. All three have to be programmed, or a bit left over from the
    // mode moves the split.
    x_set_split_screen(100);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x18), 0xC7);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x07), 0x0F);  // mode 13h's 1Fh with bit 4 (bit 8 of 199) clear
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x09), 0x01);  // 41h with bit 6 (bit 9) clear
    // Bit 5 of attribute register 10h keeps horizontal panning out of the part below the split.
    EXPECT_TRUE(vga_register(VgaRegs::Attribute, 0x10) & 0x20);
    // The split area is shown from offset 0, so its 100 lines of 80 bytes come first in memory and
    // both pages move up by 8,000 bytes.
    EXPECT_EQ(Page0_Offs, 100 * 80);
    EXPECT_EQ(Page1_Offs, 100 * 80 + 200 * 80);
    EXPECT_EQ(VisiblePageOffs, Page0_Offs);
    EXPECT_EQ(HiddenPageOffs, Page1_Offs);
    // The picture: page 0 above line 100, memory from offset 0 below it.
    ramp_palette();
    x_rect_fill(0, 0, 320, 1, 0, 7);           // the split area's first line
    x_rect_fill(0, 0, 320, 1, Page0_Offs, 9);  // page 0's first line
    std::vector<int> px = screen();
    EXPECT_EQ(at(px, 5, 0), 9);
    EXPECT_EQ(at(px, 5, 100), 7);
    EXPECT_EQ(at(px, 5, 99), 0);
    // 400 lines count single scan lines.
    ASSERT_EQ(x_set_mode(3), 1);
    // Without line doubling the value is 100 - 1 = 99 = 63h.
    x_set_split_screen(100);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x18), 0x63);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x09), 0x00);
    // In 480 lines the compare's bit 8 goes to bit 4 of CRTC 07h, cleared or set.
    ASSERT_EQ(x_set_mode(4), 1);
    x_set_split_screen(200);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x18), 199);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x07), 0x2E);
    // 300 lines give 299 = 12Bh: the low byte 2Bh goes to CRTC 18h, and bit 8 turns the 2Eh seen
    // for 200 lines into 3Eh.
    x_set_split_screen(300);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x18), 299 & 0xFF);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x07), 0x3E);
}

TEST_F(ModexTest, RetraceWaitsReturnAtTheEdgesOfTheRetrace) {
    ASSERT_EQ(x_set_mode(2), 1);
    // These calls depend on each other's end state. The third wait begins outside the retrace, as
    // the check before it shows, so it has to run on to the next one.
    x_wait_vertical_retrace_start();
    EXPECT_EQ(x_vertical_retrace_occuring(), 1);
    x_wait_vertical_retrace_end();
    EXPECT_EQ(x_vertical_retrace_occuring(), 0);
    x_wait_retrace_mode();
    EXPECT_EQ(x_vertical_retrace_occuring(), 1);
    x_wait_display_mode();
    // Bit 0 of the status port is clear while pixels are being displayed, so it is 0 in neither a
    // horizontal nor a vertical blank.
    EXPECT_EQ(inportb(0x3DA) & 1, 0);
}

TEST_F(ModexTest, FramesComeAtSeventyHertzIn320x200AndSixtyIn320x240) {
    struct Case {
        int mode;
        const char* size;
        double period_us;
    };
    for (const Case& c : {Case{1, "320x200", 14268.1}, Case{2, "320x240", 16746.5}}) {
        VpcConfig config = vpc_test_config();
        // The process id in the name keeps test processes that run at the same time from writing
        // to one file.
        config.frame_log = std::string(testing::TempDir()) + "/modex-frames-" + std::to_string(getpid());
        vpc_reset(config);
        modex_reset();
        ASSERT_EQ(x_set_mode(c.mode), 1);
        // The clock counts nanoseconds and the log microseconds, hence the factor of 1,000 in the
        // filter below. Frames from before this point and frames of another size are left out.
        uint64_t start = vclock_ns();
        for (int i = 0; i < 120; ++i) x_wait_vertical_retrace_start();
        vpc_shutdown();
        std::ifstream f(config.frame_log);
        std::string line;
        std::vector<double> times;
        while (std::getline(f, line)) {
            unsigned long long n, us;
            char size[32];
            if (std::sscanf(line.c_str(), "%llu %llu %31s", &n, &us, size) == 3 && us * 1000 > start &&
                std::string(size) == c.size)
                times.push_back(double(us));
        }
        std::remove(config.frame_log.c_str());
        // 120 waits give at least 119 whole frames. The assert also protects front(), back() and
        // the division by size() - 1 below.
        ASSERT_GE(times.size(), 119u) << c.size;
        // n frame times span n - 1 periods, so the mean is the whole span divided by n - 1, which
        // spreads the rounding to whole microseconds over all of them. 14,268.1 microseconds is
        // about 70.1 frames a second and 16,746.5 about 59.7.
        EXPECT_NEAR((times.back() - times.front()) / double(times.size() - 1), c.period_us, 1.0) << c.size;
    }
}

// ---- Palettes -----------------------------------------------------------------

// Each DAC load of the log: the two status reads before its write index
// (the retrace wait) and the entry it starts at.
struct Load {
    bool after_retrace_start;
    uint8_t first;
};

// Every write to 3C8h, the DAC's write index, counts as one load. For each, the log is walked
// backwards to the two nearest reads of 3DAh.
std::vector<Load> dac_loads() {
    std::vector<Load> loads;
    const std::vector<PortLogEntry>& log = port_log();
    for (size_t i = 0; i < log.size(); ++i) {
        if (!(log[i].write && log[i].port == 0x3C8)) continue;
        std::vector<uint8_t> status;
        for (size_t j = i; j-- > 0 && status.size() < 2;)
            if (!log[j].write && log[j].port == 0x3DA) status.push_back(static_cast<uint8_t>(log[j].value));
        // status[0] is the later read. The load follows a retrace start when bit 3 is set there
        // and clear in the read before it. A load with fewer than two status reads ahead of it
        // counts as not waiting, so a load made without any wait at the head of the log is caught.
        bool edge = status.size() == 2 && (status[0] & 8) && !(status[1] & 8);
        loads.push_back({edge, static_cast<uint8_t>(log[i].value)});
    }
    return loads;
}

TEST_F(ModexTest, FadeInLoadsAfterEachRetraceStartAndEndsOnTheFullPalette) {
    ASSERT_EQ(x_set_mode(1), 1);
    unsigned char pal[768];
    // The bytes run 0 to 63 over and over, out of step with the three bytes of an entry, so a load
    // that mixes up red, green and blue shows. Entry 21 starts at byte 63 and holds 63, 0, 1.
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<unsigned char>(i % 64);
    port_log_enable(true);
    x_fade_in(pal);
    std::vector<Load> loads = dac_loads();
    port_log_enable(false);
    ASSERT_EQ(loads.size(), 33u);  // levels 0 to 31, then the palette itself
    for (const Load& l : loads) EXPECT_TRUE(l.after_retrace_start);
    uint8_t e[3];
    vga_dac_entry(21, e);  // bytes 63, 0, 1
    EXPECT_EQ(e[0], 63);
    EXPECT_EQ(e[1], 0);
    EXPECT_EQ(e[2], 1);
    EXPECT_EQ(XPaletteLevel, 32);
    // Fading out ends on black.
    port_log_enable(true);
    x_fade_out(pal);
    // Fading out starts one level below the full palette, so it takes 32 loads, levels 31 down to
    // 0, against 33 for fading in.
    EXPECT_EQ(dac_loads().size(), 32u);
    port_log_enable(false);
    for (int i = 0; i < 256; ++i) {
        vga_dac_entry(i, e);
        EXPECT_EQ(e[0] | e[1] | e[2], 0) << "entry " << i;
    }
    EXPECT_EQ(XPaletteLevel, 0);
}

TEST_F(ModexTest, FadeStepsStopAtTheFullPaletteAndAtBlack) {
    ASSERT_EQ(x_set_mode(1), 1);
    unsigned char pal[768];
    std::memset(pal, 63, sizeof pal);
    x_black_palette();
    EXPECT_EQ(XPaletteLevel, 0);
    // 32 steps reach the full palette from black. The eight steps beyond that must leave the level
    // at 32, because a higher one would scale 63 past the DAC's 6 bits.
    for (int i = 0; i < 40; ++i) x_fade_in_step(pal);
    EXPECT_EQ(XPaletteLevel, 32);
    uint8_t e[3];
    vga_dac_entry(100, e);
    EXPECT_EQ(e[0], 63);
    x_fade_out_step(pal);
    vga_dac_entry(100, e);
    // A colour is scaled by level / 32 and rounded down: at level 31, 63 * 31 = 1,953, and 1,953
    // >> 5 = 61.
    EXPECT_EQ(e[0], (63 * 31) >> 5);
    for (int i = 0; i < 40; ++i) x_fade_out_step(pal);
    EXPECT_EQ(XPaletteLevel, 0);
    vga_dac_entry(100, e);
    EXPECT_EQ(e[0], 0);
}

TEST_F(ModexTest, PartFadesAndCyclesLoadOnlyTheirEntries) {
    ASSERT_EQ(x_set_mode(1), 1);
    unsigned char pal[768];
    for (int i = 0; i < 256; ++i) pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = static_cast<unsigned char>(i % 64);
    x_set_palette_noVR(pal);
    unsigned char bright[768];
    // The palette being faded differs from the one in the DAC, so an entry loaded by mistake
    // shows. Entries 10 to 14 fade to black, while entry 15 must keep its old 15.
    std::memset(bright, 63, sizeof bright);
    port_log_enable(true);
    x_part_fade_out(10, 5, bright);
    std::vector<Load> loads = dac_loads();
    port_log_enable(false);
    ASSERT_EQ(loads.size(), 32u);
    for (const Load& l : loads) EXPECT_EQ(l.first, 10);
    uint8_t e[3];
    vga_dac_entry(12, e);
    EXPECT_EQ(e[0], 0);
    vga_dac_entry(15, e);
    EXPECT_EQ(e[0], 15);
    // Rotating left moves entry 20 to the end of 20..23; right undoes it.
    x_part_cycleL(20, 4, pal);
    EXPECT_EQ(pal[20 * 3], 21);
    EXPECT_EQ(pal[23 * 3], 20);
    vga_dac_entry(23, e);
    EXPECT_EQ(e[0], 20);
    x_part_cycleR(20, 4, pal);
    EXPECT_EQ(pal[20 * 3], 20);
    EXPECT_EQ(pal[23 * 3], 23);
    // A count of 1 changes nothing but loads the entry again.
    port_log_enable(true);
    x_part_cycleL_noVR(30, 1, pal);
    EXPECT_EQ(pal[30 * 3], 30);
    ASSERT_EQ(dac_loads().size(), 1u);
    EXPECT_EQ(dac_loads()[0].first, 30);
    port_log_enable(false);
    // A range past entry 255 stops at it.
    x_part_cycleR(250, 10, pal);
    EXPECT_EQ(pal[250 * 3], 255 % 64);
}

TEST_F(ModexTest, AFadeStepBelowOneStillEndsTheFade) {
    ASSERT_EQ(x_set_mode(1), 1);
    unsigned char pal[768];
    std::memset(pal, 40, sizeof pal);
    // A step of 0 would leave the level where it is and the fade would not end. The 33 loads are
    // the same number as with a step of 1.
    XPaletteStep = 0;
    port_log_enable(true);
    x_fade_in(pal);
    EXPECT_EQ(dac_loads().size(), 33u);
    port_log_enable(false);
    uint8_t e[3];
    vga_dac_entry(0, e);
    EXPECT_EQ(e[0], 40);
}

// ---- Planar bitmaps -----------------------------------------------------------

TEST_F(ModexTest, ALinearScreenBecomesAPlanarBitmapOfFourPlanes) {
    // The linear form has the same kind of 4-byte header with the width in pixels. Multiplying by
    // 13, an odd number, gives 256 pixels in a row different values, so a shifted or swapped plane
    // shows.
    std::vector<unsigned char> screen(4 + 320 * 200);
    screen[0] = 320 & 0xFF;
    screen[1] = 320 >> 8;
    screen[2] = 200;
    for (int i = 0; i < 320 * 200; ++i) screen[4 + size_t(i)] = static_cast<unsigned char>(i * 13);
    // The 16 bytes of EEh behind the 4 + 4 * 16,000 bytes of the result are a guard against
    // writing too far.
    std::vector<unsigned char> pbm(64004 + 16, 0xEE);
    x_BM_to_PBM(screen.data(), pbm.data());
    EXPECT_EQ(pbm[0] | (pbm[1] << 8), 80);
    EXPECT_EQ(pbm[2] | (pbm[3] << 8), 200);
    // Pixel (x, y) is in plane x mod 4 at y * 80 + x / 4.
    for (int y : {0, 77, 199})
        for (int x : {0, 1, 2, 3, 158, 319})
            EXPECT_EQ(pbm[4 + size_t(x % 4) * 16000 + size_t(y) * 80 + size_t(x / 4)], screen[4 + size_t(y) * 320 + x]);
    EXPECT_EQ(pbm[64004], 0xEE);  // 64,004 bytes and no more
}

TEST_F(ModexTest, PutAtXOneMovesTheWrappingPlaneOneColumnRight) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    // The eight pixels have eight different colours and none is 0, so each can be told from the
    // others and from the black screen.
    std::vector<unsigned char> b = planar(1, 2, [](int x, int y) { return 1 + x + 4 * y; });
    port_log_enable(true);
    x_put_PBM(1, 0, 0, b.data());
    std::vector<std::string> w = writes();
    port_log_enable(false);
    // Four map masks, one per plane: planes 1, 2, 3, then 0 one column on.
    EXPECT_EQ(w, (std::vector<std::string>{"outw 03C4 0202", "outw 03C4 0402", "outw 03C4 0802", "outw 03C4 0102"}));
    std::vector<int> px = screen();
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(at(px, 1 + x, 0), 1 + x);
        EXPECT_EQ(at(px, 1 + x, 1), 5 + x);
    }
    // The pixels on either side share byte columns 0 and 1 with the bitmap. They stay black only
    // if the map mask shuts out the planes that are not being written.
    EXPECT_EQ(at(px, 0, 0), 0);
    EXPECT_EQ(at(px, 5, 0), 0);
}

TEST_F(ModexTest, MaskedPutsLeaveColourZeroThrough) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    x_rect_fill(0, 0, 16, 4, 0, 3);
    // A wholly transparent bitmap goes first. Had it written its zeros, the even squares below
    // would show 0 instead of the fill colour 3.
    std::vector<unsigned char> zero = planar(4, 4, [](int, int) { return 0; });
    x_put_PBM_masked(0, 0, 0, zero.data());
    std::vector<unsigned char> dots = planar(4, 4, [](int x, int y) { return (x + y) % 2 ? 5 : 0; });
    x_put_PBM_masked(0, 0, 0, dots.data());
    std::vector<int> px = screen();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(at(px, x, y), (x + y) % 2 ? 5 : 3) << x << "," << y;
}

TEST_F(ModexTest, ClippedPutsShowExactlyThePixelsInsideTheClipColumnsAndLines) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    // A 12x3 bitmap of colours 1..36, drawn at places around a clip window of
    // byte columns 10..14 (pixels 40..59) and lines 20..29.
    std::vector<unsigned char> b = planar(3, 3, [](int x, int y) { return 1 + x + 12 * y; });
    // The result is 0 when some part may be drawn and 1 when nothing is visible. The x values cut
    // at the sides are not multiples of 4, so planes wrap into the next byte column and the cut
    // differs from plane to plane: at 37 the first three pixels, 37 to 39, fall outside.
    struct Case {
        int x, y;
        int result;
    };
    const Case cases[] = {
        {37, 20, 0}, {38, 21, 0}, {39, 22, 0}, {33, 23, 0},  // cut on the left
        {53, 20, 0}, {54, 24, 0}, {57, 25, 0}, {58, 26, 0},  // cut on the right
        {44, 18, 0}, {45, 28, 0},                             // cut at the top and the bottom
        {26, 20, 1}, {60, 20, 1}, {44, 17, 1}, {44, 30, 1},  // nothing visible
    };
    for (bool masked : {false, true}) {
        for (const Case& c : cases) {
            // The area is cleared for each case, or pixels of the put before would be taken for
            // this one's. It is filled before the clip rectangle is set, and covers all the lines
            // checked below.
            x_rect_fill(0, 0, 320, 60, 0, 0);
            x_set_cliprect(14, 29, 10, 20);  // corners swapped: the same rectangle
            int r = masked ? x_put_PBM_masked_clipxy(c.x, c.y, 0, b.data()) : x_put_PBM_clipxy(c.x, c.y, 0, b.data());
            EXPECT_EQ(r, c.result) << "at " << c.x << "," << c.y;
            std::vector<int> px = screen();
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x) {
                    int bx = x - c.x, by = y - c.y;
                    bool inside = bx >= 0 && bx < 12 && by >= 0 && by < 3 && x >= 40 && x < 60 && y >= 20 && y < 30;
                    ASSERT_EQ(at(px, x, y), inside ? 1 + bx + 12 * by : 0)
                        << (masked ? "masked " : "") << "put at " << c.x << "," << c.y << ", pixel " << x << "," << y;
                }
        }
    }
    // A put whose byte columns all lie left of the rectangle draws nothing,
    // although its wrapping plane would reach into it.
    x_rect_fill(0, 0, 320, 60, 0, 0);
    // At x 29 the bitmap's byte columns are 7, 8 and 9, all left of column 10. Its last pixel, 29
    // + 11 = 40, wraps into column 10, but the test for visibility goes by the unwrapped columns
    // and rejects the put.
    EXPECT_EQ(x_put_PBM_clipxy(29, 20, 0, b.data()), 1);
    EXPECT_EQ(at(screen(), 40, 20), 0);
    // A put touching YClipMax with its first row draws that row.
    x_set_cliprect(0, 0, 79, 50);
    EXPECT_EQ(x_put_PBM_clipy(0, 50, 0, b.data()), 0);
    std::vector<int> px = screen();
    EXPECT_EQ(at(px, 0, 50), 1);
    EXPECT_EQ(at(px, 0, 51), 0);
}

TEST_F(ModexTest, TilesAreSixteenOrThirtyTwoPixelsAndTheClippedOneCutsItsRows) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    // The colours run from 1 to 60, so no tile pixel is 0 and undrawn screen can be told from the
    // tile.
    std::vector<unsigned char> t16 = planar(4, 16, [](int x, int y) { return 1 + (x + y) % 60; });
    std::vector<unsigned char> t32 = planar(8, 32, [](int x, int y) { return 1 + (x * 3 + y) % 60; });
    x_tile16(2, 3, 0, t16.data());
    x_tile32(100, 0, 0, t32.data());
    x_set_cliprect(0, 40, 79, 50);
    x_tile32_clipy(200, 30, 0, t32.data());  // cut at the top: rows from line 40 on
    x_tile32_clipy(250, 45, 0, t32.data());  // cut at the bottom: lines 45 to 50
    x_tile32_clipy(290, 8, 0, t32.data());   // all above: nothing
    std::vector<int> px = screen();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(at(px, 2 + x, 3 + y), 1 + (x + y) % 60);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(at(px, 100 + x, y), 1 + (x * 3 + y) % 60);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(at(px, 200 + x, y), y >= 40 && y < 62 ? 1 + (x * 3 + (y - 30)) % 60 : 0) << x << "," << y;
            ASSERT_EQ(at(px, 250 + x, y), y >= 45 && y <= 50 ? 1 + (x * 3 + (y - 45)) % 60 : 0) << x << "," << y;
        }
    for (int y = 0; y < 40; ++y) ASSERT_EQ(at(px, 290, y), 0);
}

// ---- Run-length bitmaps -------------------------------------------------------

TEST_F(ModexTest, RunLengthFormOfTransparentRunsAndPlaneEnds) {
    std::vector<unsigned char> zero = planar(4, 4, [](int, int) { return 0; });
    std::vector<unsigned char> out(64, 0xEE);
    // Each of the four planes comes to two zero bytes: the 0 that marks a transparent run and a
    // count of 0. The 16 transparent bytes of a plane are not counted out.
    EXPECT_EQ(x_PBM_to_RLE(zero.data(), out.data(), 4), 8);
    EXPECT_EQ(x_sizeof_RLE(zero.data(), 4), 8);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 8), std::vector<unsigned char>(8, 0));
    // 300 transparent bytes in a plane, then a pixel (rows of 4, nothing to skip).
    std::vector<unsigned char> run = planar(4, 76, [](int x, int y) { return x % 4 == 0 && y * 4 + x / 4 == 300 ? 9 : 0; });
    out.assign(4096, 0xEE);
    int n = x_PBM_to_RLE(run.data(), out.data(), 4);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 5), (std::vector<unsigned char>{0, 255, 0, 45, 9}));
    EXPECT_EQ(x_sizeof_RLE(run.data(), 4), n);
}

TEST_F(ModexTest, AFullRunAtARowEndWithNothingToSkipIsClosedByItsCountAlone) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    // Plane 0 of an 80-column bitmap: 65 pixels, then 255 transparent bytes
    // ending at the end of row 3, then pixels again from row 4 on.
    std::vector<unsigned char> b = planar(80, 6, [](int x, int y) {
        // i is the byte's place within its plane. The run covers 65 to 319, which is 255 bytes,
        // and ends exactly where row 4 begins at 4 * 80 = 320. The longest run one count can hold
        // and the row end thus meet at the same byte.
        int i = y * 80 + x / 4;
        if (x % 4 != 0) return (x + y) % 3 ? 0 : 7;
        return i >= 65 && i < 320 ? 0 : 1 + i % 50;
    });
    std::vector<unsigned char> rle(8192, 0xEE);
    int n = x_PBM_to_RLE(b.data(), rle.data(), 80);
    EXPECT_EQ(x_sizeof_RLE(b.data(), 80), n);
    // The plane's stream: 65 pixels, the run's 0 and 255, then row 4's first pixel.
    EXPECT_EQ(rle[64], 1 + 64 % 50);
    EXPECT_EQ(rle[65], 0);
    EXPECT_EQ(rle[66], 255);
    // Byte 320 has colour 1 + 20 = 21 and comes directly after the count: no further run stands
    // between them.
    EXPECT_EQ(rle[67], 1 + 320 % 50);
    x_put_RLE(0, 0, 0, rle.data());
    std::vector<int> from_rle = screen();
    // Clearing in between matters: a masked put that drew nothing would otherwise leave the first
    // picture in place and pass.
    x_rect_fill(0, 0, 320, 6, 0, 0);
    x_put_PBM_masked(0, 0, 0, b.data());
    EXPECT_EQ(screen(), from_rle);
}

TEST_F(ModexTest, RunLengthBitmapsDrawLikeMaskedPutsOnTheScreenTheyWereMadeFor) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    struct Case {
        int columns, rows, x, y;
    };
    // The cases cover a narrow bitmap, a larger one, one as wide as the screen, and one at x 318
    // whose pixels 320 and 321 land at the start of the next line. Both ways of drawing must agree
    // there too.
    for (const Case& c : {Case{3, 40, 5, 7}, Case{20, 9, 2, 100}, Case{80, 3, 0, 50}, Case{1, 200, 318, 0}}) {
        std::vector<unsigned char> b = planar(c.columns, c.rows, [](int x, int y) { return (x * 7 + y * 3) % 11 > 6 ? (x + y) % 40 + 1 : 0; });
        // The buffer is the announced size and one guard byte. If the encoder wrote more than it
        // returns, the EEh at rle[n] would be gone.
        std::vector<unsigned char> rle(size_t(x_sizeof_RLE(b.data(), 80)) + 1, 0xEE);
        int n = x_PBM_to_RLE(b.data(), rle.data(), 80);
        EXPECT_EQ(rle[size_t(n)], 0xEE);
        x_rect_fill(0, 0, 320, 200, 0, 0);
        x_put_RLE(c.x, c.y, 0, rle.data());
        std::vector<int> from_rle = screen();
        x_rect_fill(0, 0, 320, 200, 0, 0);
        x_put_PBM_masked(c.x, c.y, 0, b.data());
        EXPECT_EQ(screen(), from_rle) << c.columns << " columns";
    }
}

// ---- Fills, copies, pixels ------------------------------------------------------

TEST_F(ModexTest, DrawingStaysInsideTheVideoWindowWhateverTheOffset) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    std::vector<uint8_t> below(0x1000), text(0x1000);
    // Both areas are copied after the mode set, so the comparison covers the drawing calls alone.
    // They lie just below the video window at A0000h and in text memory above it, where an offset
    // that is not wrapped to 16 bits could land.
    far_get(kLowMemSelector, 0x9F000, below.data(), below.size());
    far_get(kLowMemSelector, 0xB8000, text.data(), text.size());
    // Pages past the 64 KB of a plane, and before it, wrap around inside it.
    x_rect_fill(0, 0, 320, 8, 0x18000, 5);
    x_put_pixel(0, 0, -4, 6);
    std::vector<unsigned char> b = planar(2, 2, [](int, int) { return 7; });
    x_put_PBM(0, 0, 0x10000 - 1, b.data());
    std::vector<uint8_t> after(0x1000);
    far_get(kLowMemSelector, 0x9F000, after.data(), after.size());
    EXPECT_EQ(after, below);
    far_get(kLowMemSelector, 0xB8000, after.data(), after.size());
    EXPECT_EQ(after, text);
    EXPECT_EQ(vga_state().planes[0][0x8000], 5);  // 18000h wraps to 8000h
    EXPECT_EQ(vga_state().planes[0][0xFFFC], 6);  // -4 wraps to FFFCh
    EXPECT_EQ(vga_state().planes[0][0xFFFF], 7);  // a row from FFFFh goes on at 0
    EXPECT_EQ(vga_state().planes[0][0x0000], 7);
}


TEST_F(ModexTest, RectFillCombinesTheEdgeMasksOfOneColumn) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    port_log_enable(true);
    // Pixels 1 and 2 lie in one byte column, since the right edge 3 is exclusive. The left mask
    // 0Eh (pixels 1 to 3) and the right mask 07h (pixels 0 to 2) are ANDed to 06h and written
    // once.
    x_rect_fill(1, 0, 3, 1, 0, 6);
    EXPECT_EQ(writes(), std::vector<std::string>{"outw 03C4 0602"});
    port_log_clear();
    // A rectangle with equal left and right edges is empty and must return before it touches a
    // port.
    x_rect_fill(5, 0, 5, 10, 0, 6);
    EXPECT_TRUE(port_log().empty());
    port_log_enable(false);
    x_rect_fill(6, 2, 19, 4, 0, 8);  // columns 1 (0Ch), 2 and 3 (0Fh), 4 (07h)
    std::vector<int> px = screen();
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(at(px, x, 0), x == 1 || x == 2 ? 6 : 0) << x;
        EXPECT_EQ(at(px, x, 2), x >= 6 && x < 19 ? 8 : 0) << x;
        EXPECT_EQ(at(px, x, 4), 0);
    }
}

TEST_F(ModexTest, VideoCopyMovesFourPixelsPerByteThroughTheLatches) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    for (int x = 0; x < 40; ++x) x_put_pixel(x, 3, 0, 1 + x);
    // Pixels 5..33 of line 3 to line 150 of the hidden page at x 9 (same x mod 4).
    x_cp_vid_rect(5, 3, 34, 4, 9, 150, 0, HiddenPageOffs, 320, 320);
    // The bit mask has to be FFh again afterwards. With it at 0, later writes would store the
    // latches instead of the colour the processor sends.
    EXPECT_EQ(vga_register(VgaRegs::Graphics, 8), 0xFF);
    x_show_page(HiddenPageOffs);
    std::vector<int> px = screen();
    for (int x = 0; x < 48; ++x) EXPECT_EQ(at(px, x, 150), x >= 9 && x < 38 ? 1 + x - 4 : 0) << x;
    EXPECT_EQ(x_get_pixel(9, 150, VisiblePageOffs), 6);
    EXPECT_EQ(x_get_pixel(3, 3, 0), 4);
}

// ---- Text ---------------------------------------------------------------------

// A font bank: "i", glyph count, first code, height, advance, then glyphs.
std::vector<unsigned char> font_bank(int first, int count, int height, int advance,
                                     const std::vector<std::vector<unsigned char>>& glyphs) {
    // An advance of 0 makes the font proportional, and each glyph then ends with its own advance
    // byte after its rows. The tests pass data() + 3, so the drawing calls get the address of the
    // first-code word and not of the "i".
    std::vector<unsigned char> f = {'i', static_cast<unsigned char>(count), 0, static_cast<unsigned char>(first),
                                    static_cast<unsigned char>(first >> 8), static_cast<unsigned char>(height),
                                    static_cast<unsigned char>(advance)};
    for (const auto& g : glyphs) f.insert(f.end(), g.begin(), g.end());
    return f;
}

TEST_F(ModexTest, CharactersDrawTheirRowsAndReturnTheirAdvance) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    // Proportional: 'A' is rows 01h, 0Fh (bit 0 the leftmost pixel), advance 5.
    std::vector<unsigned char> prop = font_bank('A', 1, 2, 0, {{0x01, 0x0F, 5}});
    EXPECT_EQ(x_char_put(6, 10, 0, 12, prop.data() + 3, 'A'), 5);
    std::vector<unsigned char> fixed = font_bank('A', 1, 2, 8, {{0x81, 0x00}});
    EXPECT_EQ(x_char_put(40, 10, 0, 13, fixed.data() + 3, 'A'), 8);
    std::vector<int> px = screen();
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(at(px, x, 10), x == 6 ? 12 : 0) << x;
        EXPECT_EQ(at(px, x, 11), x >= 6 && x < 10 ? 12 : 0) << x;
    }
    EXPECT_EQ(at(px, 40, 10), 13);
    EXPECT_EQ(at(px, 47, 10), 13);
    // Clipped against the text rectangle: its last line still drawn.
    std::vector<unsigned char> wide = font_bank('A', 1, 1, 0, {{0xFF, 9}});
    x_set_cliptext(10, 0, 79, 21);
    // The return value tells two cases apart: a character wholly above or below the rectangle
    // gives 0, while one cut only at the side still gives its advance. A text can therefore begin
    // left of the rectangle and step on to characters that are visible.
    EXPECT_EQ(x_char_put_clipxy(40, 20, 0, 14, prop.data() + 3, 'A'), 5);  // both rows, the second on line 21
    EXPECT_EQ(x_char_put_clipxy(42, 22, 0, 15, wide.data() + 3, 'A'), 0);  // below the rectangle
    EXPECT_EQ(x_char_put_clipxy(50, 21, 0, 15, wide.data() + 3, 'A'), 9);
    // Byte columns left of the rectangle are left out; the advance stays.
    x_set_cliptext(14, 26, 79, 40);
    // Column 14 starts at pixel 56, so of pixels 52 to 59 the first four are cut and 56 to 59
    // remain.
    EXPECT_EQ(x_char_put_clipxy(52, 30, 0, 15, wide.data() + 3, 'A'), 9);   // pixels 52..59, column 13 cut
    EXPECT_EQ(x_char_put_clipxy(-8, 30, 0, 15, wide.data() + 3, 'A'), 9);   // every column cut
    EXPECT_EQ(x_char_put_clipxy(60, 24, 0, 14, prop.data() + 3, 'A'), 0);  // both rows above the rectangle
    px = screen();
    for (int x = 36; x < 64; ++x) {
        EXPECT_EQ(at(px, x, 20), x == 40 ? 14 : 0) << x;
        EXPECT_EQ(at(px, x, 21), x >= 40 && x < 44 ? 14 : x >= 50 && x < 58 ? 15 : 0) << x;
        EXPECT_EQ(at(px, x, 22), 0) << x;
        EXPECT_EQ(at(px, x, 30), x >= 56 && x < 60 ? 15 : 0) << x;
        EXPECT_EQ(at(px, x, 24) + at(px, x, 25), 0) << x;
    }
}

TEST_F(ModexTest, CodesOutsideTheFontAreNotDrawnAndHighCodesOfAColourFontAreItsOwn) {
    ASSERT_EQ(x_set_mode(1), 1);
    ramp_palette();
    std::vector<unsigned char> fixed = font_bank(32, 2, 1, 6, {{0xFF}, {0xFF}});
    // The bank holds codes 32 and 33. Any other code draws nothing but still returns the advance
    // of 6, so the text after it keeps its place.
    for (int c : {31, 34, 200, 255}) EXPECT_EQ(x_char_put(0, 0, 0, 9, fixed.data() + 3, c), 6);
    std::vector<int> px = screen();
    for (int x = 0; x < 16; ++x) EXPECT_EQ(at(px, x, 0), 0);
    EXPECT_EQ(x_char_put(0, 0, 0, 9, fixed.data() + 3, 33), 6);
    EXPECT_EQ(screen()[7], 9);
    // A colour font from code 200: one 4x1 glyph of colours 1..4, advance 7.
    std::vector<unsigned char> colour = {200, 0, 0, 7};
    std::vector<unsigned char> glyph = planar(1, 1, [](int x, int) { return 1 + x; });
    colour.insert(colour.end(), glyph.begin(), glyph.end());
    EXPECT_EQ(x_color_char_put(20, 5, 0, colour.data(), 200), 7);
    EXPECT_EQ(x_color_char_put(30, 5, 0, colour.data(), 199), 7);  // below the first code
    px = screen();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(px, 20 + x, 5), 1 + x);
    for (int x = 30; x < 34; ++x) EXPECT_EQ(at(px, x, 5), 0);
}

TEST_F(ModexTest, FormattedTextStopsAtNinetyNineCharacters) {
    ASSERT_EQ(x_set_mode(3), 1);  // 320 pixels: 99 characters of 3 pixels fit
    ramp_palette();
    // Each glyph lights one pixel, so counting pixels of colour 4 counts characters. They stand 3
    // apart: the 99th is at 98 * 3 = 294, and 297 stays empty.
    std::vector<unsigned char> f = font_bank('a', 26, 1, 3, std::vector<std::vector<unsigned char>>(26, {0x01}));
    std::string text(150, 'a');
    x_printf(0, 0, 0, 4, f.data() + 3, "%s", text.c_str());
    std::vector<int> px = screen();
    int drawn = 0;
    for (int x = 0; x < 320; ++x) drawn += at(px, x, 0) == 4;
    EXPECT_EQ(drawn, 99);
    EXPECT_EQ(at(px, 98 * 3, 0), 4);
    EXPECT_EQ(at(px, 99 * 3, 0), 0);
    std::vector<unsigned char> colour = {'a', 0, 0, 0};
    std::vector<unsigned char> glyph = planar(1, 1, [](int, int) { return 2; });
    colour.insert(colour.end(), glyph.begin(), glyph.end());
    colour.push_back(4);  // advance of the proportional glyph
    EXPECT_EQ(x_cprintf(0, 1, 0, colour.data(), "%s", "a"), 4);
}

// ---- VESA driver ------------------------------------------------------------------

struct SvgaTest : ModexTest {
    // The kind of VESA BIOS is part of the machine's configuration, so choosing it takes another
    // machine reset, followed by a reset of the driver's state.
    void configure(VesaKind kind) {
        VpcConfig c = vpc_test_config();
        c.vesa = kind;
        vpc_reset(c);
        svga_reset();
    }
};

TEST_F(SvgaTest, BankedFramesGoWindowByWindow) {
    struct Case {
        VesaKind kind;
        int mode;
        uint32_t full, last, step;
    };
    // A frame is full 64 KB windows and a rest: 640 * 480 = 307,200 = 4 * 65,536 + 45,056, and 800
    // * 600 = 480,000 = 7 * 65,536 + 21,248. The step is the window size over the granularity:
    // with 4 KB units each window is 16 units on, so the last one stands at 4 * 16 = 64.
    const Case cases[] = {
        {VesaKind::Banked, 0x101, 4, 45056, 1},
        {VesaKind::Banked, 0x103, 7, 21248, 1},
        {VesaKind::Banked4k, 0x101, 4, 45056, 16},
    };
    for (const Case& c : cases) {
        configure(c.kind);
        ASSERT_EQ(svga_set_mode(c.mode), 1);
        EXPECT_EQ(svga.linear, 0);
        EXPECT_EQ(svga.full_windows, c.full);
        EXPECT_EQ(svga.last_window_bytes, c.last);
        std::vector<unsigned char> frame(svga.frame_size);
        // i * 31 alone repeats every 256 bytes and would make all windows look alike. Adding the
        // window number i / 65536 shows a window that is written twice or in the wrong place.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 31 + i / 65536);
        uint32_t sets = vesa_window_sets();
        svga_flush(frame.data());
        EXPECT_EQ(vesa_window_sets() - sets, c.full + 1);
        EXPECT_EQ(vesa_window_position(), c.full * c.step);
        EXPECT_EQ(0, std::memcmp(vesa_frame_buffer(), frame.data(), frame.size()));
    }
}

TEST_F(SvgaTest, TheLinearFrameBufferTakesTheFrameInOneCopy) {
    configure(VesaKind::Linear);
    ASSERT_EQ(svga_set_mode(0x101), 1);
    EXPECT_EQ(svga.linear, 1);
    EXPECT_EQ(vesa_current_mode(), 0x101);
    std::vector<unsigned char> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i % 251);
    // The count must stand still: a linear frame buffer needs no window moves.
    uint32_t sets = vesa_window_sets();
    svga_flush(frame.data());
    EXPECT_EQ(vesa_window_sets(), sets);
    EXPECT_EQ(0, std::memcmp(vesa_frame_buffer(), frame.data(), frame.size()));
    Frame f;
    scanout_frame(&f, 0);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
}

// A VESA BIOS that answers version 1.2 and describes every mode with the
// window granularity `bad_granularity`.
uint16_t bad_granularity = 0;
bool odd_vesa(DpmiRegs& r) {
    // The caller's buffer is given as a real-mode segment and offset, and only the low 16 bits of
    // EDI count. With 004Fh in AX the call is reported as supported and successful.
    uint32_t at = uint32_t(r.es) * 16 + (r.edi & 0xFFFF);
    if (r.ax() == 0x4F00) {
        lowmem_put(at, "VESA\x02\x01", 6);
        r.set_ax(0x004F);
        return true;
    }
    if (r.ax() == 0x4F01) {
        uint8_t block[256] = {};
        // Byte 4 of the mode block is the low byte of the window granularity in KB, and the words
        // at 18 and 20 are the width and height. The block is built anew at each call, so a test
        // can change bad_granularity between mode sets.
        block[4] = static_cast<uint8_t>(bad_granularity);
        block[18] = 0x80;  // 640
        block[19] = 0x02;
        block[20] = 0xE0;  // 480
        block[21] = 0x01;
        lowmem_put(at, block, sizeof block);
        r.set_ax(0x004F);
        return true;
    }
    // Other calls, the mode set among them, report success without doing anything.
    r.set_ax(0x004F);
    return true;
}

TEST_F(SvgaTest, AWindowGranularityThatCannotStepThroughTheFrameIsRefused) {
    configure(VesaKind::Banked);
    realmode_set_service(0x10, &odd_vesa);
    // The driver steps by 64 KB, so the granularity must divide 64: 0 cannot be divided by, 3
    // leaves a remainder, and 128 is larger than the step itself. 16 passes, with 4 units to a
    // window.
    for (uint16_t g : {0, 3, 128}) {
        bad_granularity = g;
        EXPECT_EQ(svga_set_mode(0x101), 0) << "granularity " << g;
    }
    bad_granularity = 16;
    EXPECT_EQ(svga_set_mode(0x101), 1);
    EXPECT_EQ(svga.granularity_kb, 16u);
}

TEST_F(SvgaTest, ModesTheBiosDoesNotKnowAndMissingBiosesFail) {
    configure(VesaKind::Linear);
    EXPECT_EQ(svga_set_mode(0x105), 0);  // not in the BIOS's list
    EXPECT_EQ(svga_set_mode(18), 0);     // below 256 only 19
    EXPECT_EQ(svga_set_mode(19), 1);
    EXPECT_EQ(svga.frame_size, 64000u);
    std::vector<unsigned char> frame(64000, 7);
    svga_flush(frame.data());
    // In the chained mode the low two bits of an address choose the plane and the rest is the
    // offset: pixel 63,999 goes to plane 3 at 63,996.
    EXPECT_EQ(vga_state().planes[3][63996], 7);  // chained: the last pixel in plane 3
    // This reset also takes the machine back to text mode, so the last check shows that the
    // refused mode set did not switch to graphics.
    configure(VesaKind::None);
    EXPECT_EQ(svga_set_mode(0x101), 0);
    EXPECT_FALSE(vga_graphics());
}

}  // namespace
