// The virtual VGA and VESA adapter: register files and their rules, the
// planes with the graphics controller's write and read modes, the DAC, the
// retrace timing from the CRTC values, the BIOS modes, the scan-out from the
// registers, the VESA BIOS and the frame captures.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/input.h"
#include "platform/lowmem.h"
#include "platform/port_bus.h"
#include "platform/scanout.h"
#include "platform/vesa.h"
#include "platform/vga.h"
#include "platform/vpc.h"

namespace {

// A video BIOS call.
DpmiRegs int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0, uint16_t di = 0) {
    // The registers start at zero and come back as the handler left them, so a caller reads the
    // status from AX, results from DX and refusal from the carry flag. DI goes into the whole of
    // EDI, leaving its upper half zero.
    DpmiRegs r{};
    r.set_ax(ax);
    r.set_bx(bx);
    r.set_cx(cx);
    r.set_dx(dx);
    r.es = es;
    r.edi = di;
    dpmi_simulate_real_mode_interrupt(0x10, &r);
    return r;
}

// A word written to an index port puts its low byte in the index and its high byte in the data
// port one above. Index 13h with value 2Dh is therefore the word 2D13h.
void crtc_write(uint8_t index, uint8_t v) { outportw(0x3D4, static_cast<uint16_t>(index | (v << 8))); }
// The index is written first because the data port shows the selected register. The index stays
// selected after the call.
uint8_t crtc_read(uint8_t index) {
    outportb(0x3D4, index);
    return inportb(0x3D5);
}
void seq_write(uint8_t index, uint8_t v) { outportw(0x3C4, static_cast<uint16_t>(index | (v << 8))); }
void gc_write(uint8_t index, uint8_t v) { outportw(0x3CE, static_cast<uint16_t>(index | (v << 8))); }

// Mode 13h made unchained (Mode X at 320x200).
void unchained() {
    // The mode set comes first because it reloads the registers. Then sequencer 04h loses the
    // chain-4 bit, and CRTC 14h and 17h switch the addressing from doublewords to bytes, so a
    // 320-pixel row takes 80 bytes in each plane. Both CRTC registers lie above 07h, so the write
    // lock doesn't stop them.
    int10(0x0013);
    seq_write(0x04, 0x06);
    crtc_write(0x14, 0x00);
    crtc_write(0x17, 0xE3);
}

// One pixel of a frame as 0xRRGGBB.
uint32_t pixel(const Frame& f, int x, int y) {
    // Rows are packed without padding at three bytes a pixel: in a frame 320 wide, pixel (1, 2)
    // starts at byte (2 x 320 + 1) x 3 = 1923. Coordinates aren't checked against the frame.
    const uint8_t* p = f.rgb.data() + (size_t(y) * size_t(f.width) + size_t(x)) * 3;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// The DAC entry as 0xRRGGBB in 8-bit components.
uint32_t dac_rgb(int index) {
    // The DAC holds six bits a component, so each is widened before it is packed; 2Ah becomes AAh.
    uint8_t e[3];
    vga_dac_entry(index, e);
    return (uint32_t(dac_to_8bit(e[0])) << 16) | (uint32_t(dac_to_8bit(e[1])) << 8) | dac_to_8bit(e[2]);
}

// The machine is global state, so a reset before each test keeps registers and memory from leaking
// between them. The port log is switched off afterwards as well, since a test that stops early
// could leave it running.
struct VgaTest : testing::Test {
    void SetUp() override { vpc_reset(vpc_test_config()); }
    void TearDown() override { port_log_enable(false); }
};

// ---- Registers ----------------------------------------------------------------

TEST_F(VgaTest, CrtcRegistersZeroToSevenAreLockedByBit7Of11hButTheLineCompareBit) {
    int10(0x0013);
    ASSERT_TRUE(crtc_read(0x11) & 0x80);  // mode 13h leaves the lock on
    crtc_write(0x01, 0x59);
    // 07h holds 1Fh after the mode set. With the lock on, a write of 00h clears bit 4 alone, which
    // leaves 0Fh.
    crtc_write(0x07, 0x00);               // only bit 4 of 07h takes the write
    EXPECT_EQ(crtc_read(0x01), 0x4F);
    EXPECT_EQ(crtc_read(0x07), 0x0F);
    crtc_write(0x13, 0x2D);               // above 07h: never locked
    EXPECT_EQ(crtc_read(0x13), 0x2D);
    // Register 11h is outside the lock it controls. Reading it back keeps its low bits, the end of
    // the retrace: 8Eh becomes 0Eh.
    crtc_write(0x11, static_cast<uint8_t>(crtc_read(0x11) & 0x7F));
    crtc_write(0x01, 0x59);
    crtc_write(0x07, 0x3E);
    EXPECT_EQ(crtc_read(0x01), 0x59);
    EXPECT_EQ(crtc_read(0x07), 0x3E);
}

TEST_F(VgaTest, AttributeFlipFlopIsResetByReadingInputStatusAndThePaletteTakesWritesOnlyWithTheSourceBitClear) {
    int10(0x0013);
    outportb(0x3C0, 0x10);          // index (palette source off: display blanked)
    // Port 3C0h takes index and data in turn. Without this read the next byte, 31h, would be taken
    // as data for register 10h.
    inportb(0x3DA);                 // back to index
    outportb(0x3C0, 0x31);          // index 11h with the source bit
    outportb(0x3C0, 0x05);          // data: overscan colour 5
    EXPECT_EQ(vga_register(VgaRegs::Attribute, 0x11), 0x05);
    // 22h is index 2 plus bit 5, the source bit. The data byte still has to follow, refused or
    // not, to keep the index and data writes in step.
    outportb(0x3C0, 0x22);          // palette entry 2 with the source bit: refused
    outportb(0x3C0, 0x3F);
    EXPECT_EQ(vga_register(VgaRegs::Attribute, 0x02), 0x02);
    inportb(0x3DA);
    outportb(0x3C0, 0x02);          // without it: taken
    outportb(0x3C0, 0x3F);
    EXPECT_EQ(vga_register(VgaRegs::Attribute, 0x02), 0x3F);
    // The pair before is complete, so this byte is an index again: 10h with the source bit set.
    // The read at 3C1h then returns that register.
    outportb(0x3C0, 0x30);
    EXPECT_EQ(inportb(0x3C1), vga_register(VgaRegs::Attribute, 0x10));
}

TEST_F(VgaTest, DacIndexesAutoIncrementAndKeepSixBitComponents) {
    // Six bytes fill two entries, FEh and FFh, because the index moves on after three components.
    // Values lose their top two bits: 81h is kept as 01h.
    outportb(0x3C8, 0xFE);
    const uint8_t bytes[6] = {0x3F, 0x40, 0x81, 1, 2, 3};
    for (uint8_t b : bytes) outportb(0x3C9, b);
    uint8_t e[3];
    vga_dac_entry(0xFE, e);
    EXPECT_EQ(e[0], 0x3F);
    EXPECT_EQ(e[1], 0x00);  // 40h without its top bits
    EXPECT_EQ(e[2], 0x01);
    vga_dac_entry(0xFF, e);
    EXPECT_EQ(e[2], 3);
    outportb(0x3C7, 0xFF);  // read index
    // A read of 3C7h gives the DAC state, not the index; 3 means it is set up for reading.
    EXPECT_EQ(inportb(0x3C7), 3);
    EXPECT_EQ(inportb(0x3C9), 1);
    EXPECT_EQ(inportb(0x3C9), 2);
    EXPECT_EQ(inportb(0x3C9), 3);
    EXPECT_EQ(inportb(0x3C9), 0);  // entry 0 follows entry 255
}

TEST_F(VgaTest, BiosModesLoadTheirRegisterDefaultsAndPalettes) {
    int10(0x0013);
    EXPECT_EQ(inportb(0x3CC), 0x63);
    const uint8_t crtc13[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
    for (int i = 0; i < 25; ++i) EXPECT_EQ(vga_register(VgaRegs::Crtc, i), crtc13[i]) << "CRTC " << i;
    EXPECT_EQ(vga_register(VgaRegs::Sequencer, 4), 0x0E);
    EXPECT_EQ(vga_register(VgaRegs::Graphics, 5), 0x40);
    EXPECT_EQ(vga_register(VgaRegs::Attribute, 0x10), 0x41);
    // The standard DAC: EGA colours, a grey ramp, the hue rings, black.
    EXPECT_EQ(dac_rgb(0x01), 0x0000AAu);
    EXPECT_EQ(dac_rgb(0x06), 0xAA5500u);
    EXPECT_EQ(dac_rgb(0x0F), 0xFFFFFFu);
    EXPECT_EQ(dac_rgb(0x10), 0x000000u);
    EXPECT_EQ(dac_rgb(0x1F), 0xFFFFFFu);
    EXPECT_EQ(dac_rgb(0x20), 0x0000FFu);  // blue
    EXPECT_EQ(dac_rgb(0x28), 0xFF0000u);  // red
    EXPECT_EQ(dac_rgb(0x30), 0x00FF00u);  // green
    EXPECT_EQ(dac_rgb(0xF8), 0x000000u);
    int10(0x0003);
    // The miscellaneous output differs from mode 13h in bit 2, which selects the 28.322 MHz clock
    // in place of 25.175 MHz.
    EXPECT_EQ(inportb(0x3CC), 0x67);
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x09), 0x4F);
    // Text colour 6 goes through the palette to DAC entry 14h and not to entry 06h, so the brown
    // has to be there.
    EXPECT_EQ(vga_register(VgaRegs::Attribute, 0x06), 0x14);
    EXPECT_EQ(dac_rgb(0x14), 0xAA5500u);  // brown, where the text palette finds it
    EXPECT_EQ(dac_rgb(0x3F), 0xFFFFFFu);
    int10(0x0001);
    // The register holds the displayed characters less one: 27h is 39, for 40 columns. Bit 3 of
    // sequencer register 1 halves the dot clock to go with it.
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 0x01), 0x27);
    EXPECT_EQ(vga_register(VgaRegs::Sequencer, 1), 0x08);
}

TEST_F(VgaTest, TheRegisterDumpHasALinePerRegisterFile) {
    int10(0x0013);
    std::string dump = vga_dump();
    EXPECT_NE(dump.find("misc 63\n"), std::string::npos);
    EXPECT_NE(dump.find("seq 03 01 0F 00 0E\n"), std::string::npos);
    EXPECT_NE(dump.find("crtc 5F 4F 50 82 54 80 BF 1F 00 41 00 00 00 00 00 00 9C 8E 8F 28 40 96 B9 A3 FF\n"),
              std::string::npos);
    EXPECT_NE(dump.find("gc 00 00 00 00 00 40 05 0F FF\n"), std::string::npos);
    // The dump shows the raw six-bit components, hence 2A where dac_rgb gives AA.
    EXPECT_NE(dump.find("dac 000000 00002A 002A00"), std::string::npos);
}

// ---- Memory -------------------------------------------------------------------

TEST_F(VgaTest, PlanarWritesFollowTheMapMaskAndReadsTheReadMapAndLoadTheLatches) {
    unchained();
    seq_write(0x02, 0x05);  // planes 0 and 2
    far_pokeb(kLowMemSelector, 0xA0010, 0x77);
    EXPECT_EQ(vga_state().planes[0][0x10], 0x77);
    EXPECT_EQ(vga_state().planes[1][0x10], 0x00);
    EXPECT_EQ(vga_state().planes[2][0x10], 0x77);
    // Graphics register 04h chooses the plane a read returns, while the map mask governs writes
    // alone. The read loads the latches of all four planes whichever one is returned, so latches 0
    // and 2 hold 77h even after plane 1 was read.
    gc_write(0x04, 2);
    EXPECT_EQ(far_peekb(kLowMemSelector, 0xA0010), 0x77);
    gc_write(0x04, 1);
    EXPECT_EQ(far_peekb(kLowMemSelector, 0xA0010), 0x00);
    EXPECT_EQ(vga_state().latch[0], 0x77);
    EXPECT_EQ(vga_state().latch[2], 0x77);
}

TEST_F(VgaTest, WriteModesCombineTheCpuByteTheSetResetAndTheLatchesUnderTheBitMask) {
    unchained();
    seq_write(0x02, 0x0F);
    far_pokeb(kLowMemSelector, 0xA0000, 0xF0);  // all planes F0h
    // The cases below depend on these latches. They write to another address and inspect the
    // planes through vga_state, not through the window, because another read there would load the
    // latches afresh.
    far_peekb(kLowMemSelector, 0xA0000);        // latches F0h
    struct Case {
        const char* what;
        uint8_t mode, rotate_func, set_reset, enable, bitmask, cpu;
        uint8_t want[4];
    };
    // Each result can be worked out from latches of F0h. Under mask 0Fh, AAh gives 0Ah and the
    // latch keeps F0h, together FAh. Function bits 18h select XOR: FFh with F0h is 0Fh. In mode 2
    // the bits of colour 5 fill planes 0 and 2. In mode 3 the byte 0Ch is itself the mask over a
    // set/reset of ones: 0Ch from it and F0h from the latch make FCh.
    const Case cases[] = {
        {"mode 0 under a bit mask keeps the latch's other bits", 0x00, 0x00, 0, 0, 0x0F, 0xAA, {0xFA, 0xFA, 0xFA, 0xFA}},
        {"mode 0 set/reset on planes 0 and 1", 0x00, 0x00, 0x01, 0x03, 0xFF, 0x00, {0xFF, 0x00, 0x00, 0x00}},
        {"mode 0 XOR with the latches", 0x00, 0x18, 0, 0, 0xFF, 0xFF, {0x0F, 0x0F, 0x0F, 0x0F}},
        {"mode 0 rotated right by 4", 0x00, 0x04, 0, 0, 0xFF, 0x12, {0x21, 0x21, 0x21, 0x21}},
        {"mode 1 writes the latches", 0x01, 0x00, 0, 0, 0x00, 0x00, {0xF0, 0xF0, 0xF0, 0xF0}},
        {"mode 2 spreads the colour's bits", 0x02, 0x00, 0, 0, 0xFF, 0x05, {0xFF, 0x00, 0xFF, 0x00}},
        {"mode 3 masks set/reset with the rotated byte", 0x03, 0x00, 0x0F, 0, 0xFF, 0x0C, {0xFC, 0xFC, 0xFC, 0xFC}},
    };
    for (const Case& c : cases) {
        // All five registers are set for each case, so nothing is carried over from the case
        // before.
        gc_write(0x05, c.mode);
        gc_write(0x03, c.rotate_func);
        gc_write(0x00, c.set_reset);
        gc_write(0x01, c.enable);
        gc_write(0x08, c.bitmask);
        far_pokeb(kLowMemSelector, 0xA0100, c.cpu);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(vga_state().planes[p][0x100], c.want[p]) << c.what << ", plane " << p;
    }
}

TEST_F(VgaTest, ReadMode1ComparesTheColoursOfThePlanesThatCount) {
    unchained();
    seq_write(0x02, 0x01);
    far_pokeb(kLowMemSelector, 0xA0000, 0xF0);  // plane 0: F0h, the others 00h
    // Bit 3 of the mode register selects the compare read, which returns a 1 for each pixel whose
    // colour matches in the planes that count. Colour 1 needs plane 0 set and the others clear,
    // which holds for the upper four pixels: F0h.
    gc_write(0x05, 0x08);
    gc_write(0x02, 0x01);  // colour 1
    gc_write(0x07, 0x0F);
    EXPECT_EQ(far_peekb(kLowMemSelector, 0xA0000), 0xF0);
    gc_write(0x07, 0x02);  // plane 1 alone counts: every pixel has bit 1 clear
    gc_write(0x02, 0x00);
    EXPECT_EQ(far_peekb(kLowMemSelector, 0xA0000), 0xFF);
}

TEST_F(VgaTest, ChainedModeSpreadsConsecutiveAddressesOverThePlanes) {
    int10(0x0013);
    // The low two address bits pick the plane and the rest give the offset, so A0004h to A0007h
    // all land at offset 4 of planes 0 to 3. By the same rule A0006h reads plane 2.
    far_put(kLowMemSelector, 0xA0004, "\x11\x22\x33\x44", 4);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vga_state().planes[p][4], 0x11 * (p + 1)) << "plane " << p;
    EXPECT_EQ(far_peekb(kLowMemSelector, 0xA0006), 0x33);
}

TEST_F(VgaTest, BulkRowWritesGiveWhatByteWritesGive) {
    unchained();
    std::vector<uint8_t> row(300);
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7 + 1);
    seq_write(0x02, 0x0A);
    far_put(kLowMemSelector, 0xA0100, row.data(), row.size());
    std::vector<uint8_t> bulk[4];
    // The planes are copied out because the mode set in the next step clears them. That clearing
    // also means bytes left by the bulk write can't stand in for missing byte writes.
    for (int p = 0; p < 4; ++p) bulk[p].assign(vga_state().planes[p], vga_state().planes[p] + 0x10000);
    unchained();
    seq_write(0x02, 0x0A);
    for (size_t i = 0; i < row.size(); ++i) far_pokeb(kLowMemSelector, 0xA0100 + static_cast<uint32_t>(i), row[i]);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(0, std::memcmp(bulk[p].data(), vga_state().planes[p], 0x10000)) << "plane " << p;
    // The window ends at AFFFFh: a run past it goes on in plain memory.
    far_put(kLowMemSelector, 0xAFFFE, "\x01\x02\x03\x04", 4);
    // The four bytes go to offsets FFFEh and FFFFh and then to B0000h and B0001h. The map mask is
    // still 0Ah, so plane 1 receives the second byte.
    EXPECT_EQ(vga_state().planes[1][0xFFFF], 0x02);
    EXPECT_EQ(lowmem_read8(0xB0001), 0x04);
}

TEST_F(VgaTest, TheGraphicsWindowIsNotThereInTextModes) {
    int10(0x0003);
    far_pokeb(kLowMemSelector, 0xA0000, 0x12);
    // An address nobody answers reads as FFh; the plane is checked too, to show that the write was
    // dropped.
    EXPECT_EQ(far_peekb(kLowMemSelector, 0xA0000), 0xFF);
    EXPECT_EQ(vga_state().planes[0][0], 0x00);
}

// ---- Timing -------------------------------------------------------------------

// The times of the next `n` retrace starts seen by polling input status 1.
std::vector<uint64_t> retrace_starts(int n) {
    std::vector<uint64_t> t;
    while (static_cast<int>(t.size()) < n) {
        // A retrace already in progress is waited out first, so the recorded time belongs to the
        // start of a new one. Neither loop has a limit: they end only if the virtual clock moves
        // on while the port is polled.
        while (inportb(0x3DA) & 8) {
        }
        while (!(inportb(0x3DA) & 8)) {
        }
        t.push_back(vclock_ns());
    }
    return t;
}

TEST_F(VgaTest, RetracesComeAtTheRateTheCrtcAndTheDotClockGive) {
    struct Case {
        const char* what;
        void (*set)();
        double hz;
    };
    const Case cases[] = {
        {"mode 13h: 449 lines of 800 dots at 25.175 MHz", [] { int10(0x0013); }, 70.09},
        {"text mode 3: 449 lines of 900 dots at 28.322 MHz", [] { int10(0x0003); }, 70.09},
        {"480 lines: vertical total 20Dh", [] {
             unchained();
             // Bit 7 of 11h has to be cleared before 06h and 07h can change; the later ACh sets it
             // again. The total is 0Dh plus bit 5 of 07h as 200h, so 525, and the register holds
             // two less than the lines: 25.175 MHz / (527 x 800) is 59.71 Hz.
             crtc_write(0x11, 0x0E);
             crtc_write(0x06, 0x0D);
             crtc_write(0x07, 0x3E);
             crtc_write(0x10, 0xEA);
             crtc_write(0x11, 0xAC);
             crtc_write(0x12, 0xDF);
         }, 59.71},
    };
    for (const Case& c : cases) {
        c.set();
        std::vector<uint64_t> t = retrace_starts(11);
        // Eleven starts enclose ten frames, hence ten times 1e9 ns. Averaging over them makes the
        // polling delay of a single start count for less.
        double hz = 10e9 / double(t[10] - t[0]);
        EXPECT_NEAR(hz, c.hz, 0.05) << c.what;
    }
}

TEST_F(VgaTest, StatusBitsFollowTheBeamAndAWaitTakesAFewReads) {
    int10(0x0013);
    VgaTiming t = vga_timing();
    // The values come from the mode 13h registers with the high bits held in 07h: 1BFh + 2 = 449
    // total, 18Fh + 1 = 400 displayed and 19Ch = 412 for the retrace. It ends when the low four
    // bits of the line reach Eh, two lines after Ch.
    EXPECT_EQ(t.total_lines, 449u);
    EXPECT_EQ(t.display_lines, 400u);
    EXPECT_EQ(t.retrace_start, 412u);
    EXPECT_EQ(t.retrace_lines, 2u);
    retrace_starts(1);
    // In the retrace: blanked and retracing; two lines later neither is retracing.
    EXPECT_EQ(inportb(0x3DA) & 9, 9);
    // The retrace lasts two lines, so the wait is two line times and a microsecond of margin. The
    // beam is still below the picture then, which keeps bit 0 set.
    uint64_t line = t.frame_ns / t.total_lines;
    vclock_wait_until(vclock_ns() + 2 * line + 1000);
    EXPECT_EQ(inportb(0x3DA) & 9, 1);
    // A poll for the next retrace takes a few reads per change of the status
    // and skips the display-enable edges once it has polled through both.
    port_log_enable(true);
    retrace_starts(3);
    size_t reads = port_log().size();
    port_log_enable(false);
    EXPECT_LT(reads, 200u);
    // The lower bound guards against a log that recorded nothing, which would satisfy the upper
    // one.
    EXPECT_GT(reads, 10u);
}

TEST_F(VgaTest, TheStartAddressTakesEffectAtTheNextRetrace) {
    unchained();
    retrace_starts(1);
    // Five milliseconds is well inside a frame of about 14.3 ms, so the two halves of the address
    // are written between retraces and no latch can fall between them.
    vclock_wait_until(vclock_ns() + 5 * kNsPerMs);
    crtc_write(0x0D, 0x40);
    crtc_write(0x0C, 0x1F);
    EXPECT_EQ(vga_state().start_latched, 0);
    retrace_starts(1);
    EXPECT_EQ(vga_state().start_latched, 0x1F40);
}

// ---- Scan-out -------------------------------------------------------------------

TEST_F(VgaTest, ScanOutSizeComesFromTheRegisters) {
    struct Case {
        const char* what;
        uint8_t misc, crtc01, crtc09, crtc12, crtc07;
        int width, height;
    };
    // Width is (01h + 1) x 8 dots halved: 4Fh gives 320 and 59h gives 360. Height takes its upper
    // bits from 07h: DFh with 3Eh is 1DFh, so 480 lines, and the low five bits of 09h, plus one,
    // say how many lines a row repeats. With 41h that is two, giving 240 rows.
    const Case cases[] = {
        {"400 lines doubled", 0x63, 0x4F, 0x41, 0x8F, 0x1F, 320, 200},
        {"480 lines doubled", 0xE3, 0x4F, 0x41, 0xDF, 0x3E, 320, 240},
        {"400 lines", 0x63, 0x4F, 0x40, 0x8F, 0x1F, 320, 400},
        {"480 lines", 0xE3, 0x4F, 0x40, 0xDF, 0x3E, 320, 480},
        {"90 characters, 480 lines doubled", 0xE7, 0x59, 0x41, 0xDF, 0x3E, 360, 240},
        {"90 characters, 480 lines", 0xE7, 0x59, 0x40, 0xDF, 0x3E, 360, 480},
    };
    for (const Case& c : cases) {
        unchained();
        // This clears the lock left by the mode set; otherwise the writes to 01h and 07h below
        // would be refused.
        crtc_write(0x11, 0x0E);
        outportb(0x3C2, c.misc);
        crtc_write(0x01, c.crtc01);
        crtc_write(0x07, c.crtc07);
        crtc_write(0x09, c.crtc09);
        crtc_write(0x12, c.crtc12);
        Frame f;
        scanout_frame(&f, 0);
        EXPECT_EQ(f.width, c.width) << c.what;
        EXPECT_EQ(f.height, c.height) << c.what;
    }
}

TEST_F(VgaTest, UnchainedPixelsComeFromPlaneXMod4AtTheStartAddressAndTheSplitRestartsAtZero) {
    unchained();
    // Row 0 of memory (offset 0): plane k holds colour 1 + k; row 1 (offset 80): colour 9.
    for (int p = 0; p < 4; ++p) {
        seq_write(0x02, static_cast<uint8_t>(1 << p));
        far_pokeb(kLowMemSelector, 0xA0000, static_cast<uint8_t>(1 + p));
    }
    seq_write(0x02, 0x0F);
    // A row of 320 pixels spread over four planes is 80 bytes long, so this address begins the
    // second row. All planes are enabled, which colours its first four pixels.
    far_pokeb(kLowMemSelector, 0xA0000 + 80, 9);
    Frame f;
    scanout_frame(&f, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(f, x, 0), dac_rgb(1 + x)) << "x " << x;
    EXPECT_EQ(pixel(f, 0, 1), dac_rgb(9));
    // Start one row down, then split at row 100 (scan line 199 compared).
    crtc_write(0x0C, 0x00);
    crtc_write(0x0D, 80);
    crtc_write(0x18, 199);
    // The line compare has ten bits: bit 8 sits in bit 4 of 07h and bit 9 in bit 6 of 09h. Both
    // are cleared here so that 199 stands alone. The lock is still on, but it lets this bit
    // through.
    crtc_write(0x07, 0x0F);
    crtc_write(0x09, 0x01);
    // The new start address is latched at a retrace; a frame scanned before it would still begin
    // at offset 0.
    retrace_starts(1);
    scanout_frame(&f, 0);
    EXPECT_EQ(pixel(f, 0, 0), dac_rgb(9));
    EXPECT_EQ(pixel(f, 1, 99), dac_rgb(0));
    EXPECT_EQ(pixel(f, 1, 100), dac_rgb(2));  // the split shows offset 0
    // After the split, row 101 is the second row of memory again, at offset 80.
    EXPECT_EQ(pixel(f, 0, 101), dac_rgb(9));
}

TEST_F(VgaTest, TextModesAreDrawnFromTextMemoryWithTheFontAndTheAttributes) {
    int10(0x0003);
    // 'A' in bright white on blue in the first cell, a full block in cell 2.
    lowmem_write8(kTextMemBase + 0, 'A');
    // The attribute's low half is the letter's colour and its high half the background: 1Fh is 15
    // on 1. Colour 15 passes through the palette to DAC entry 3Fh, which is why white is looked up
    // there below.
    lowmem_write8(kTextMemBase + 1, 0x1F);
    lowmem_write8(kTextMemBase + 2, 0xDB);
    lowmem_write8(kTextMemBase + 3, 0x04);
    Frame f;
    scanout_frame(&f, 0);
    // 80 cells of nine dots make 720, and 25 rows of 16 lines make 400.
    EXPECT_EQ(f.width, 720);
    EXPECT_EQ(f.height, 400);
    EXPECT_FALSE(f.graphics);
    uint32_t blue = dac_rgb(0x01), white = dac_rgb(0x3F), red = dac_rgb(0x04);
    // The 8x16 'A' has its apex in row 0 at columns 2 and 3, its bar in rows 8 and 9.
    EXPECT_EQ(pixel(f, 2, 0), white);
    EXPECT_EQ(pixel(f, 0, 0), blue);
    EXPECT_EQ(pixel(f, 0, 8), white);
    EXPECT_EQ(pixel(f, 8, 8), blue);   // the ninth column is background for letters
    EXPECT_EQ(pixel(f, 9, 5), red);    // the block fills its cell
    EXPECT_EQ(pixel(f, 17, 5), red);   // line graphics repeat their eighth column
    // 50 lines: an 8x8 font on the same 400 lines.
    int10(0x1112);
    scanout_frame(&f, 0);
    EXPECT_EQ(f.height, 400);
    // The cell height is stored less one, so 7 means eight lines and 400 / 8 = 50 rows.
    EXPECT_EQ(vga_register(VgaRegs::Crtc, 9) & 0x1F, 7);
}

TEST_F(VgaTest, BlinkingTextShowsItsBackgroundEverySixteenFrames) {
    int10(0x0003);
    lowmem_write8(kTextMemBase + 0, 0xDB);
    lowmem_write8(kTextMemBase + 1, 0x9E);  // blinking yellow on blue
    Frame on, off;
    scanout_frame(&on, 0);
    // The second argument counts frames for the blink. At 16 the phase has changed, and the full
    // block shows its background, blue, where frame 0 shows yellow.
    scanout_frame(&off, 16);
    EXPECT_EQ(pixel(on, 3, 3), dac_rgb(0x3E));
    EXPECT_EQ(pixel(off, 3, 3), dac_rgb(0x01));
}

TEST_F(VgaTest, AClearedPaletteSourceBitBlanksThePicture) {
    int10(0x0013);
    seq_write(0x02, 0x0F);
    far_pokeb(kLowMemSelector, 0xA0000, 15);
    // The read makes the next byte an index. That index, 00h, has bit 5 clear, which is what
    // blanks the picture.
    inportb(0x3DA);
    outportb(0x3C0, 0x00);
    Frame f;
    scanout_frame(&f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0u);
    // This byte is the data for index 0 and leaves that palette entry at 0. It completes the pair,
    // so that 20h below is taken as an index with the source bit set and not as data.
    outportb(0x3C0, 0x00);
    outportb(0x3C0, 0x20);
    scanout_frame(&f, 0);
    EXPECT_EQ(pixel(f, 0, 0), 0xFFFFFFu);
}

// ---- VESA BIOS ------------------------------------------------------------------

struct VesaTest : VgaTest {
    // One block of DOS memory under two names: the real-mode segment goes to the BIOS in ES, and
    // the protected-mode selector lets the test read the answer.
    uint16_t seg = 0, sel = 0;
    // Call this before using seg or sel. It resets the machine a second time with the wanted BIOS
    // and only then allocates, so the block belongs to that machine. 32 paragraphs are 512 bytes,
    // the size of the controller information.
    void configure(VesaKind kind) {
        VpcConfig c = vpc_test_config();
        c.vesa = kind;
        vpc_reset(c);
        ASSERT_EQ(dpmi_allocate_dos_memory(32, &seg, &sel), 0);
    }
    std::vector<uint8_t> buffer(size_t n) {
        std::vector<uint8_t> b(n);
        far_get(sel, 0, b.data(), n);
        return b;
    }
    static uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
    // The low word comes first, as in le16 the low byte does. Neither helper checks that the
    // vector is long enough.
    static uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | (uint32_t(le16(b, at + 2)) << 16); }
};

TEST_F(VesaTest, ControllerInformationNamesTheVersionAndTheModes) {
    struct Case {
        VesaKind kind;
        uint16_t version;
    };
    for (const Case& c : {Case{VesaKind::Linear, 0x0200}, Case{VesaKind::Banked, 0x0102}, Case{VesaKind::Banked4k, 0x0102}}) {
        configure(c.kind);
        DpmiRegs r = int10(0x4F00, 0, 0, 0, seg, 0);
        EXPECT_EQ(r.ax(), 0x004F);
        std::vector<uint8_t> b = buffer(512);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "VESA");
        EXPECT_EQ(le16(b, 4), c.version);
        // The mode list is given as a real-mode far pointer, offset at byte 14 and segment at byte
        // 16, so the linear address is segment x 16 + offset. The word FFFFh ends the list.
        uint32_t list = le16(b, 16) * 16u + le16(b, 14);
        EXPECT_EQ(lowmem_read16(list), 0x100);
        EXPECT_EQ(lowmem_read16(list + 2), 0x101);
        EXPECT_EQ(lowmem_read16(list + 4), 0x103);
        EXPECT_EQ(lowmem_read16(list + 6), 0xFFFF);
    }
}

TEST_F(VesaTest, ModeInformationGivesWindowsSizesAndTheLinearFrameBuffer) {
    struct Case {
        VesaKind kind;
        uint16_t mode, granularity, width, height;
        bool linear;
    };
    const Case cases[] = {
        {VesaKind::Linear, 0x101, 64, 640, 480, true},
        {VesaKind::Banked, 0x103, 64, 800, 600, false},
        {VesaKind::Banked4k, 0x100, 4, 640, 400, false},
    };
    for (const Case& c : cases) {
        configure(c.kind);
        EXPECT_EQ(int10(0x4F01, 0, c.mode, 0, seg, 0).ax(), 0x004F);
        std::vector<uint8_t> b = buffer(256);
        // Bit 7 of the attributes announces a linear frame buffer; its address at byte 40 is
        // expected to be zero when the bit is clear.
        EXPECT_EQ(le16(b, 0) & 0x80, c.linear ? 0x80 : 0);
        // Granularity is the step in which a window moves, in KB, and can be smaller than the 64
        // KB window itself.
        EXPECT_EQ(le16(b, 4), c.granularity);
        EXPECT_EQ(le16(b, 6), 64);
        EXPECT_EQ(le16(b, 8), 0xA000);
        EXPECT_EQ(le16(b, 16), c.width);
        // At eight bits a pixel a scan line has as many bytes as pixels.
        EXPECT_EQ(le16(b, 18), c.width);
        EXPECT_EQ(le16(b, 20), c.height);
        EXPECT_EQ(b[25], 8);
        EXPECT_EQ(le32(b, 40), c.linear ? kVesaPhysicalBase : 0u);
        // Mode 105h isn't in the list. AL = 4Fh says the function exists and AH = 01h that it
        // failed.
        EXPECT_EQ(int10(0x4F01, 0, 0x105, 0, seg, 0).ax(), 0x014F);
    }
}

TEST_F(VesaTest, TheLinearBitIsRefusedWithoutALinearFrameBufferAndWindowsShowBanks) {
    configure(VesaKind::Banked);
    // Bit 14 of the mode number, 4000h, asks for the linear frame buffer. The refusal must leave
    // the display as it was, out of graphics.
    EXPECT_EQ(int10(0x4F02, 0x4101).ax(), 0x014F);
    EXPECT_FALSE(vga_graphics());
    EXPECT_EQ(int10(0x4F02, 0x0101).ax(), 0x004F);
    EXPECT_TRUE(vga_graphics());
    // BH = 0 sets the window's position from DX and BH = 1 reads it back. With 64 KB steps, bank 2
    // puts the window over byte 131072 of the frame buffer.
    EXPECT_EQ(int10(0x4F05, 0x0000, 0, 2).ax(), 0x004F);
    EXPECT_EQ(int10(0x4F05, 0x0100).dx(), 2);
    far_pokeb(kLowMemSelector, 0xA0010, 0x5A);
    EXPECT_EQ(vesa_frame_buffer()[2 * 65536 + 0x10], 0x5A);
    // 1 MB holds sixteen banks of 64 KB, numbered 0 to 15, so 16 is the first one refused.
    EXPECT_EQ(int10(0x4F05, 0x0000, 0, 16).ax(), 0x014F);  // past the 1 MB of memory
    Frame f;
    scanout_frame(&f, 0);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    // A VGA mode set takes the display back.
    int10(0x0003);
    EXPECT_FALSE(vga_graphics());
}

TEST_F(VesaTest, DpmiMapsTheLinearFrameBufferAndTheScanOutShowsIt) {
    configure(VesaKind::Linear);
    EXPECT_EQ(int10(0x4F02, 0x4103).ax(), 0x004F);
    uint32_t linear = 0;
    ASSERT_EQ(dpmi_physical_address_mapping(kVesaPhysicalBase, 800 * 600, &linear), 0);
    // The mapped linear address is used directly as a pointer of this process; it is 32 bits wide
    // and is widened first.
    uint8_t* fb = static_cast<uint8_t*>(reinterpret_cast<void*>(static_cast<uintptr_t>(linear)));
    // The last byte of the 480000 mapped, so a wrong pitch or a mapping cut short would show.
    fb[599 * 800 + 799] = 15;
    Frame f;
    scanout_frame(&f, 0);
    EXPECT_EQ(f.width, 800);
    EXPECT_EQ(f.height, 600);
    EXPECT_EQ(pixel(f, 799, 599), 0xFFFFFFu);
    EXPECT_EQ(vga_timing().total_lines, 628u);
}

TEST_F(VesaTest, WithoutAVesaBiosTheCallsComeBackUnanswered) {
    configure(VesaKind::None);
    DpmiRegs r = int10(0x4F00, 0, 0, 0, seg, 0);
    // AX still holds the function number because nobody answered, and the buffer stays zero.
    EXPECT_EQ(r.ax(), 0x4F00);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(buffer(4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// ---- Captures -------------------------------------------------------------------

std::string temp_path(const char* name) {
    // The process number keeps test processes running at the same time from sharing a file.
    return std::string(testing::TempDir()) + "/" + name + "-" + std::to_string(getpid());
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(VgaTest, FrameLogHasALinePerRetraceAtTheModesRate) {
    VpcConfig c = vpc_test_config();
    c.frame_log = temp_path("frames.log");
    vpc_reset(c);
    int10(0x0013);
    uint64_t t0 = vclock_ns();
    vclock_wait_until(t0 + 1000 * kNsPerMs);
    // The log is read after the shutdown, so that the machine has finished with the file.
    vpc_shutdown();
    std::istringstream log(read_file(c.frame_log));
    std::vector<uint64_t> times;
    std::string line;
    while (std::getline(log, line)) {
        unsigned long long n, us;
        char size[32];
        // Times in the log are microseconds and t0 is nanoseconds. Lines from before the mode set
        // or of another size are left out, as is any line that doesn't parse.
        if (std::sscanf(line.c_str(), "%llu %llu %31s", &n, &us, size) == 3 && us * 1000 >= t0 &&
            std::string(size) == "320x200")
            times.push_back(us);
    }
    // One second at 70.09 Hz holds 70 retraces, give or take one at the ends. This must stop the
    // test on failure, since the average below uses the first and last entries and divides by the
    // count less one.
    ASSERT_GE(times.size(), 69u);
    EXPECT_LE(times.size(), 71u);
    // 449 lines x 800 dots / 25.175 MHz is 14268 microseconds a frame.
    EXPECT_NEAR(double(times.back() - times.front()) / double(times.size() - 1), 14268.0, 2.0);
    std::remove(c.frame_log.c_str());
}

TEST_F(VgaTest, ShotIsThePngOfTheLastGraphicsFrame) {
    VpcConfig c = vpc_test_config();
    c.shot_file = temp_path("shot.png");
    vpc_reset(c);
    int10(0x0013);
    far_pokeb(kLowMemSelector, 0xA0000 + 199 * 320 + 319, 4);
    // Longer than one frame of 14.3 ms, so a retrace passes with the pixel in memory before the
    // mode is left.
    vclock_wait_until(vclock_ns() + 20 * kNsPerMs);
    int10(0x0003);  // leaving graphics writes the shot
    png_image image{};
    // libpng's simplified reader needs the version set before the file is opened. The format is
    // chosen after the header is read and makes the rows plain RGB, three bytes a pixel.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, c.shot_file.c_str())) << c.shot_file;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    // The bottom right pixel, drawn in colour 4, which the DAC shows as AA0000h. Finding it at the
    // last position checks the size and the row order together.
    size_t at = (199 * 320 + 319) * 3;
    EXPECT_EQ(rgb[at], 0xAA);
    EXPECT_EQ(rgb[at + 1], 0x00);
    EXPECT_EQ(rgb[0], 0x00);
    std::remove(c.shot_file.c_str());
}

}  // namespace
