// The Sound Blaster driver on the virtual card: BLASTER and probing, the
// rates and the install sequence of each DSP version, the end-of-block
// handler's output, uninstalling, and the failures that must give back
// what the installation took.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/dma.h"
#include "platform/dpmi.h"
#include "platform/lowmem.h"
#include "platform/pic.h"
#include "platform/port_bus.h"
#include "platform/soundblaster.h"
#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_driver.h"
#include "tests/unit/sound_fixture.h"

namespace {

using soundtest::advance_us;
using soundtest::BlasterEnv;
using soundtest::make_sample;

// Exercises the driver directly, without commands or a run, by installing it on cards built with
// different versions and wiring. Tests set BLASTER, install, and then look at the driver's
// globals, the interrupt and DMA controllers, the logged port writes or the captured output.
// build() replaces the card, so a loop over several cards uninstalls after each success. One block
// is 24 frames; at the 91 microseconds per frame that a request for 11,000 Hz gives on a 4.05,
// advance_us(24 * 91) is exactly one block.
struct DriverTest : soundtest::MachineFixture {
    void SetUp() override {
        build("4.05");
        // Starts at 0 whatever the previous test left in it, so a channel choice cannot carry
        // over.
        dontSetDMA = 0;
    }
    void TearDown() override {
        // Stops the log even when an ASSERT left a test between switching it on and off.
        port_log_enable(false);
        soundtest::MachineFixture::TearDown();
    }
};

// ---- Detection ---------------------------------------------------------------------------

struct BlasterCase {
    const char* blaster;
    int code;
    const char* text;
};

TEST_F(DriverTest, BlasterFieldsAreCheckedInOrderWithTheirTexts) {
    // The code tells which check failed: 2 for a missing field, 3 for the address, 4 for the IRQ,
    // 5 for the DMA channel. Letters may be lower case, and the H, P and T fields do not disturb
    // the result. The last two rows are well formed but disagree with the card, so the hardware is
    // tested too.
    const BlasterCase cases[] = {
        {"A220 I5 D1 H5 P330 T6", 0, ""},
        {"a220 i5 d1", 0, ""},
        {"A220 I9 D1", 4, "Incorrect IRQ specified in BLASTER environment variable!"},
        {"A220 I5 D2", 5, "Incorrect DMA channel specified in BLASTER environment variable!"},
        {"A22 I5 D1", 3, "Incorrect address specified in BLASTER environment variable!"},
        {"I5 D1", 2, "BLASTER environment variable incomplete!"},
        {"A220 D1", 2, "BLASTER environment variable incomplete!"},
        {"A240 I5 D1", 3, "Incorrect address specified in BLASTER environment variable!"},  // no DSP there
        {"A220 I7 D1", 4, "Incorrect IRQ specified in BLASTER environment variable!"},     // it interrupts on 5
    };
    for (const BlasterCase& c : cases) {
        build("4.05");
        BlasterEnv env(c.blaster);
        // Cleared so that a text from the row before cannot pass for this row's, and so that a
        // success can be seen to write none.
        sb_driver_error[0] = 0;
        int code = sb_install_driver(11000);
        EXPECT_EQ(code, c.code) << c.blaster;
        EXPECT_STREQ(sb_driver_error, c.text) << c.blaster;
        if (code == 0) sb_uninstall_driver();
    }
}

TEST_F(DriverTest, WithoutBlasterTheProbeFindsTheCardItsIrqAndChannel1) {
    BlasterEnv env(nullptr);
    build("3.02,A240,I7,D1");
    // 0 means found. The ports follow from the base 0x240: reset at +6, status at +0x0E. The
    // version holds the major number in its high byte, so 3.02 is 0x302.
    EXPECT_EQ(sb_is_present(), 0);
    EXPECT_EQ(sb_info.reset, 0x246);
    EXPECT_EQ(sb_info.status, 0x24E);
    EXPECT_EQ(sb_info.irq, 7);
    EXPECT_EQ(sb_info.dma, 1);
    EXPECT_EQ(sb_info.version, 0x302);
}

TEST_F(DriverTest, ProbeKeepsTheChannelChosenBefore) {
    BlasterEnv env(nullptr);
    build("4.05,A220,I5,D3");
    // Chosen before the installation. The probe that follows still has to find the port and the
    // IRQ, but must not replace the channel.
    sb_change_dma_channel(3);
    ASSERT_EQ(sb_install_driver(11000), 0);
    EXPECT_EQ(sb_info.dma, 3);
    EXPECT_EQ(dma_channel_state(3).mode, 0x58 | 3);
    // At 2184 microseconds a block, one has ended and the second has not. The transfer therefore
    // really runs on channel 3, where this card is wired.
    advance_us(3000);
    EXPECT_EQ(soundblaster_state().blocks, 1u);
    sb_uninstall_driver();
}

TEST_F(DriverTest, NoCardAnswersAndTheSearchEndsInBoundedTime) {
    BlasterEnv env(nullptr);
    build("none");
    uint64_t before = vclock_ns();
    EXPECT_EQ(sb_install_driver(11000), 1);
    EXPECT_STREQ(sb_driver_error, "General failure/No sound card detected.");
    // Measured on the virtual clock, so the limit of 100 ms does not depend on the speed of the
    // host.
    EXPECT_LT(vclock_ns() - before, 100 * kNsPerMs);
}

TEST_F(DriverTest, CardOnALineNoProbeWatchesIsNoCardAfterTheTimeLimit) {
    BlasterEnv env(nullptr);
    build("4.05,A220,I9,D1");
    EXPECT_EQ(findInterrupt(), 0);
    EXPECT_EQ(sb_install_driver(11000), 1);
    // The probe gave back its vectors and masks.
    PmVector v{};
    // 0x0D is the vector of IRQ 5 (8 + 5), one of the lines the probe watches.
    dpmi_get_protected_mode_interrupt_vector(0x0D, &v);
    EXPECT_EQ(v.offset, dpmi_default_handler(0x0D));
    EXPECT_EQ(pic_mask(0), 0xF8);
    EXPECT_EQ(pic_mask(1), 0xFF);
}

// ---- Rates and install sequences ----------------------------------------------------------

struct RateCase {
    const char* card;
    int asked, got;
};

TEST_F(DriverTest, RatesAreRaisedTo5000AndLoweredToTheVersionsHighest) {
    BlasterEnv env("A220 I5 D1");
    const RateCase cases[] = {
        {"4.05", 4000, 5000},   {"2.01", 44100, 22222}, {"3.02", 44100, 22727}, {"4.05", 44100, 44100},
        {"2.03", 44100, 44100}, {"1.05", 30000, 22222}, {"4.05", 50000, 45454}, {"2.02", 11000, 11000},
    };
    for (const RateCase& c : cases) {
        build(c.card);
        ASSERT_EQ(sb_install_driver(c.asked), 0) << c.card;
        // This is the rate as asked, after limiting, not the one the card produces: 11000 stays
        // 11000 here although the card's own steps give 10989 or 11111. The highest values are
        // whole steps, such as 1,000,000 / 22 = 45454 on a 4.05.
        EXPECT_EQ(sb_sample_frequency, c.got) << c.card << " " << c.asked;
        sb_uninstall_driver();
    }
}

// The writes of a run to the card, the DMA controller and the interrupt controllers.
std::vector<std::pair<uint16_t, uint8_t>> logged_writes() {
    std::vector<std::pair<uint16_t, uint8_t>> w;
    for (const PortLogEntry& e : port_log()) {
        // These are the ports of a card at base 0x220, so the tests that compare writes set A220.
        // Reads are left out, since the number of status polls is not part of the sequence.
        bool card = e.port >= 0x224 && e.port <= 0x22F;
        bool dma = e.port <= 0x0F || (e.port >= 0x81 && e.port <= 0x8F);
        bool pic = e.port == 0x20 || e.port == 0x21 || e.port == 0xA0 || e.port == 0xA1;
        if (e.write && (card || dma || pic)) w.push_back({e.port, static_cast<uint8_t>(e.value)});
    }
    return w;
}

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// Detection's writes with BLASTER "A220 I5 D1": reset and version, then the
// probe (masks opened, F2h, the probe handler's end of interrupt, masks back).
Writes detection_writes() {
    return {{0x226, 1}, {0x226, 0}, {0x22C, 0xE1}, {0x21, 0xF8 & 0x53}, {0xA1, 0xFF & 0xFB},
            {0x22C, 0xF2}, {0x20, 0x20}, {0x21, 0xF8}, {0xA1, 0xFF}};
}

// The DMA programming of channel 1 for `count` + 1 bytes at `address` in a mode.
Writes dma_writes(uint32_t address, int count, uint8_t mode) {
    // The order matters to the controller. The channel is masked while it is changed (4 + 1), and
    // the write to 0x0C resets the byte pointer so that the address and count pairs are taken low
    // byte first. Address 0x1FF20 would go out as 0x20, 0xFF and page 1. The last write unmasks
    // the channel.
    return {{0x0A, 5},
            {0x0C, 0},
            {0x0B, static_cast<uint8_t>(1 | mode)},
            {0x02, static_cast<uint8_t>(address & 0xFF)},
            {0x02, static_cast<uint8_t>((address >> 8) & 0xFF)},
            {0x03, static_cast<uint8_t>(count & 0xFF)},
            {0x03, static_cast<uint8_t>(count >> 8)},
            {0x83, static_cast<uint8_t>(address >> 16)},
            {0x0A, 1}};
}

// Joins sequences so that an expectation reads in the order of the writes; `a` is a copy and can
// be extended in place.
Writes operator+(Writes a, const Writes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(DriverTest, InstallSequenceOfEachDspVersion) {
    BlasterEnv env("A220 I5 D1");
    struct Case {
        const char* card;
        // A function and not a value, because the buffer addresses it uses are not known until the
        // driver has been installed; the loop calls it after that.
        Writes (*tail)();
    };
    // IRQ 5 opened at the master, the time constant for 11,000 Hz, the speaker on, then the output.
    const Case cases[] = {
        {"1.05", [] {
             // 0xD8 is 0xF8 with bit 5 cleared. The time constant is 256 - 1,000,000 / 11000 = 256
             // - 90 = 166. Mode 0x48 does not restart by itself, so one block of 24 bytes is
             // programmed, as count 23.
             return Writes{{0x21, 0xD8}, {0x22C, 0x40}, {0x22C, 166}, {0x22C, 0xD1}} +
                    dma_writes(sb_miniDMABufferAddress[0], 23, 0x48) + Writes{{0x22C, 0x14}, {0x22C, 23}, {0x22C, 0}};
         }},
        {"2.01", [] {
             // Mode 0x58 restarts by itself, so the controller gets both blocks (48 bytes, count
             // 47) while the card is told 24 bytes, and interrupts at the end of each half.
             return Writes{{0x21, 0xD8}, {0x22C, 0x40}, {0x22C, 166}, {0x22C, 0xD1}} +
                    dma_writes(sb_miniDMABufferAddress[0], 47, 0x58) +
                    Writes{{0x22C, 0x48}, {0x22C, 23}, {0x22C, 0}, {0x22C, 0x1C}};
         }},
        {"2.03", [] {
             // High byte of 65536 - 256000000 / 11000 = 42264.
             return Writes{{0x21, 0xD8}, {0x22C, 0x40}, {0x22C, 165}, {0x22C, 0xD1}} +
                    dma_writes(sb_miniDMABufferAddress[0], 47, 0x58) +
                    Writes{{0x22C, 0x48}, {0x22C, 23}, {0x22C, 0}, {0x22C, 0x90}};
         }},
        {"3.02", [] {
             // Twice the rate: high byte of 65536 - 256000000 / 22000 = 53900; mixer 0Eh with 22h set.
             return Writes{{0x21, 0xD8}, {0x22C, 0x40}, {0x22C, 210}, {0x22C, 0xD1},
                           {0x224, 0x0E}, {0x224, 0x0E}, {0x225, 0x22}} +
                    dma_writes(sb_dmaBufferLinearAddress[0], 95, 0x58) +
                    Writes{{0x22C, 0x48}, {0x22C, 47}, {0x22C, 0}, {0x22C, 0x90}};
         }},
        {"4.05", [] {
             // Stereo doubles the bytes: 24 frames are 48 bytes, so the card gets 47 and the
             // controller 95 for the two blocks. The time constant is the 165 of the 2.03.
             return Writes{{0x21, 0xD8}, {0x22C, 0x40}, {0x22C, 165}, {0x22C, 0xD1}} +
                    dma_writes(sb_dmaBufferLinearAddress[0], 95, 0x58) +
                    Writes{{0x22C, 0xC4}, {0x22C, 0x20}, {0x22C, 47}, {0x22C, 0}};
         }},
    };
    for (const Case& c : cases) {
        build(c.card);
        port_log_enable(true);
        ASSERT_EQ(sb_install_driver(11000), 0) << c.card;
        Writes got = logged_writes();
        // Switched off before the uninstall, whose writes belong to the next test.
        port_log_enable(false);
        EXPECT_EQ(got, detection_writes() + c.tail()) << c.card;
        sb_uninstall_driver();
    }
}

TEST_F(DriverTest, UninstallStopsTheCardAndGivesEverythingBack) {
    BlasterEnv env("A220 I5 D1");
    struct Case {
        const char* card;
        Writes stop;  // what comes before the reset
        Writes after; // after the reset's version read
    };
    // A 2.00 first leaves auto-initialised output (0xDA) and then pauses, a 2.01 just pauses, and
    // the later two rely on the reset. Afterwards the speaker goes off and both masks return to
    // their values before the installation; a 3.02 also has its stereo bit cleared in the mixer.
    const Case cases[] = {
        {"2.00", {{0x22C, 0xDA}, {0x22C, 0xD0}}, {{0x22C, 0xD3}, {0x21, 0xF8}, {0xA1, 0xFF}}},
        {"2.01", {{0x22C, 0xD0}}, {{0x22C, 0xD3}, {0x21, 0xF8}, {0xA1, 0xFF}}},
        {"4.05", {}, {{0x22C, 0xD3}, {0x21, 0xF8}, {0xA1, 0xFF}}},
        {"3.02", {}, {{0x22C, 0xD3}, {0x21, 0xF8}, {0xA1, 0xFF}, {0x224, 0x0E}, {0x225, 0x00}}},
    };
    for (const Case& c : cases) {
        build(c.card);
        ASSERT_EQ(sb_install_driver(11000), 0) << c.card;
        // Copied now, because the check below tries to free the same block a second time and
        // expects a refusal.
        uint16_t selector = dmaBufferSelector;
        port_log_enable(true);
        sb_uninstall_driver();
        Writes got = logged_writes();
        port_log_enable(false);
        const Writes reset = {{0x226, 1}, {0x226, 0}, {0x22C, 0xE1}};
        EXPECT_EQ(got, c.stop + reset + c.after) << c.card;
        EXPECT_FALSE(soundblaster_state().playing) << c.card;
        PmVector v{};
        dpmi_get_protected_mode_interrupt_vector(0x0D, &v);
        EXPECT_EQ(v.offset, dpmi_default_handler(0x0D)) << c.card;
        EXPECT_EQ(dpmi_free_dos_memory(selector), -1) << c.card;  // already given back
        EXPECT_EQ(sb_mixing_buffer, nullptr) << c.card;
    }
}

TEST_F(DriverTest, Irq10UsesVector72hAndOpensTheCascade) {
    BlasterEnv env("A220 I10 D1");
    build("4.05,A220,I10,D1");
    ASSERT_EQ(sb_install_driver(11000), 0);
    EXPECT_EQ(endOfDMAInterruptVector, 0x72);
    EXPECT_EQ(pic_mask(0) & 0x04, 0);
    EXPECT_EQ(pic_mask(1) & 0x04, 0);
    PmVector v{};
    dpmi_get_protected_mode_interrupt_vector(0x72, &v);
    EXPECT_EQ(v.offset, &sb_interrupt_handler);
    advance_us(3 * 24 * 91);
    EXPECT_EQ(soundblaster_state().blocks, 3u);
    // The two blocks take turns, so an odd number of interrupts leaves the index at 1.
    EXPECT_EQ(sb_currentBlock, 1);  // the handler ran for each block
    sb_uninstall_driver();
}

// ---- The handler's output --------------------------------------------------------------------

TEST_F(DriverTest, NothingPlayingIsASteadyStreamOfSilence) {
    BlasterEnv env("A220 I5 D1");
    ASSERT_EQ(sb_install_driver(11000), 0);
    advance_us(20 * 24 * 91);
    // 24 stereo frames are 48 bytes a block. 128 is the middle of the unsigned byte range, which
    // is silence.
    EXPECT_EQ(out.size(), 20u * 48);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 128; }));
    sb_uninstall_driver();
}

TEST_F(DriverTest, EveryVersionPlaysTheMixOneBlockBehindAtItsCardsRate) {
    BlasterEnv env("A220 I5 D1");
    struct Case {
        const char* card;
        int rate, channels;
    };
    // The rates follow from the time constants: 166 gives 1,000,000 / 90 = 11111 and 165 gives
    // 1,000,000 / 91 = 10989. On the 3.02, 210 gives 1,000,000 / 46 = 21739 bytes a second, shared
    // by two channels, so 10870.
    const Case cases[] = {{"1.05", 11111, 1}, {"2.01", 11111, 1}, {"2.03", 10989, 1},
                          {"3.02", 10870, 2}, {"4.05", 10989, 2}};
    std::vector<uint8_t> bytes(60);
    // Values 130 to 189 are all different and none is 128, so a shifted, repeated or missing frame
    // shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(130 + i);
    for (const Case& c : cases) {
        build(c.card);
        ASSERT_EQ(sb_install_driver(11000), 0) << c.card;
        sb_sample* s = make_sample(bytes);
        sb_mix_sample(s);
        // At the slowest rate, about 92 microseconds a frame, this is 156 frames, more than the
        // 120 required below.
        advance_us(6 * 24 * 100);
        EXPECT_EQ(capture->rate, c.rate) << c.card;
        ASSERT_EQ(capture->channels, c.channels) << c.card;
        // Two blocks of silence (the buffer as installed, then the block
        // playing while the first mix was made), then the sample, then silence.
        size_t frames = out.size() / static_cast<size_t>(c.channels);
        ASSERT_GE(frames, 48u + 72u) << c.card;
        for (size_t f = 0; f < frames; ++f) {
            // Frame 48 carries 130, frame 107 carries 189, and frame 108 is silent again. The
            // bytes come out unchanged, as the volume a new sample has leaves them as they are.
            int want = f >= 48 && f < 48 + bytes.size() ? bytes[f - 48] : 128;
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ(out[f * c.channels + ch], want) << c.card << " frame " << f;
        }
        // The driver goes first, so that its interrupt handler cannot reach the sample once it is
        // freed.
        sb_uninstall_driver();
        sb_free_sample(s);
    }
}

TEST_F(DriverTest, SumsAreClampedToTheByteRange) {
    BlasterEnv env("A220 I5 D1");
    ASSERT_EQ(sb_install_driver(11000), 0);
    // 0xD6 at volume 64 adds 172 (a sum of 300); 0x36 at 64 takes 148 (a sum of -20).
    sb_sample* hi = make_sample(std::vector<uint8_t>(24, 0xD6));
    sb_sample* lo = make_sample(std::vector<uint8_t>(24, 0x36));
    hi->left_volume = hi->right_volume = 64;
    lo->left_volume = 64;
    lo->right_volume = 0;
    sb_mix_sample(hi);
    // Just past the end of the first block, so `hi` is already mixed and `lo` goes into the
    // following block. Each is one block long, which puts them in frames 48 to 71 and 72 to 95
    // without overlap.
    advance_us(24 * 91 + 5);
    sb_mix_sample(lo);
    advance_us(4 * 24 * 91);
    ASSERT_GE(out.size(), 4u * 48);
    for (int f = 48; f < 72; ++f) {
        EXPECT_EQ(out[2 * f], 255) << f;
        EXPECT_EQ(out[2 * f + 1], 255) << f;
    }
    for (int f = 72; f < 96; ++f) {
        EXPECT_EQ(out[2 * f], 0) << f;
        EXPECT_EQ(out[2 * f + 1], 128) << f;  // the right channel at volume 0 adds nothing
    }
    sb_uninstall_driver();
    sb_free_sample(hi);
    sb_free_sample(lo);
}

TEST_F(DriverTest, TimeConstantOf1xxAt11000Is166) {
    BlasterEnv env("A220 I5 D1");
    build("1.05");
    ASSERT_EQ(sb_install_driver(11000), 0);
    // Read from the card's state and not from the log, so it shows the value the card accepted.
    EXPECT_EQ(soundblaster_state().time_constant, 166);
    sb_uninstall_driver();
}

// ---- Failures give back what they took --------------------------------------------------------------

TEST_F(DriverTest, NoDosMemoryFailsWithItsTextAndTouchesNothing) {
    BlasterEnv env("A220 I5 D1");
    uint16_t seg, sel, largest = 0;
    // Asks for more than there is, so that the refusal reports the largest free block; the next
    // call takes exactly that and leaves the driver too little.
    dpmi_allocate_dos_memory(0xFFFF, &seg, &sel, &largest);
    ASSERT_EQ(dpmi_allocate_dos_memory(largest, &seg, &sel), 0);
    EXPECT_EQ(sb_install_driver(11000), 1);
    EXPECT_STREQ(sb_driver_error, "Unable to allocate DOS memory buffer!");
    EXPECT_EQ(pic_mask(0), 0xF8);
    EXPECT_FALSE(soundblaster_state().playing);
    dpmi_free_dos_memory(sel);
}

TEST_F(DriverTest, NoMixingBufferFailsTheInstallBeforeTheVectorAndGivesBackTheRest) {
    BlasterEnv env("A220 I5 D1");
    PmVector before{};
    dpmi_get_protected_mode_interrupt_vector(0x0D, &before);
    // With the limit at what is already in use, the next arena request fails. DOS memory is not
    // held back by it, which the error text confirms.
    arena_set_limit(arena_used_bytes());
    int code = sb_install_driver(11000);
    arena_set_limit(0);
    EXPECT_EQ(code, 1);
    EXPECT_STREQ(sb_driver_error, "Out of memory!");
    PmVector after{};
    dpmi_get_protected_mode_interrupt_vector(0x0D, &after);
    EXPECT_EQ(after.offset, before.offset);
    EXPECT_EQ(pic_mask(0), 0xF8);  // the line is masked again
    EXPECT_FALSE(soundblaster_state().playing);
    // The DOS block was given back: the next installation gets the same one.
    uint16_t seg = 0, sel = 0;
    // Six paragraphs are 96 bytes, the size of the DMA buffer. Had the failed installation kept
    // its block, this one would start above 0x1000.
    ASSERT_EQ(dpmi_allocate_dos_memory(6, &seg, &sel), 0);
    EXPECT_EQ(seg, 0x1000);
    dpmi_free_dos_memory(sel);
    ASSERT_EQ(sb_install_driver(11000), 0);
    sb_uninstall_driver();
}

TEST_F(DriverTest, DmaBufferNeverCrossesA64KPage) {
    // Fill DOS memory up to just below a 64 KiB boundary, so the first try crosses it.
    uint16_t seg = 0, sel = 0;
    // Takes 0x1000 to 0x1FFD, so the next free block starts at 0x1FFE0, 32 bytes below the
    // boundary at 0x20000. A buffer of 96 bytes there would end at 0x2003F.
    ASSERT_EQ(dpmi_allocate_dos_memory(0x0FFE, &seg, &sel), 0);
    ASSERT_EQ(seg, 0x1000);
    uint16_t got_seg = 0, got_sel = 0;
    ASSERT_EQ(allocateDosMem(96, &got_seg, &got_sel), 1);
    uint32_t first = uint32_t(got_seg) * 16;
    // The controller's page register does not advance during a transfer, so the first and the last
    // byte must share the upper 16 bits of their address.
    EXPECT_EQ(first >> 16, (first + 95) >> 16);
    // The crossing block tried first was given back.
    uint16_t again_seg = 0, again_sel = 0;
    ASSERT_EQ(dpmi_allocate_dos_memory(6, &again_seg, &again_sel), 0);
    // Getting the segment just below the boundary shows that the gap is free again.
    EXPECT_EQ(again_seg, 0x1FFE);
}

}  // namespace
