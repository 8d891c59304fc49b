// The keyboard and mouse of the virtual PC as a program sees them: the
// keyboard's typematic repeat of a held key (into the BIOS, never to a
// program's own handler), the keys whose codes are sequences, and the mouse
// driver's motion counters in mickeys.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/clock.h"
#include "platform/dpmi.h"
#include "platform/kbc.h"
#include "platform/keymap.h"
#include "platform/lowmem.h"
#include "platform/mouse.h"
#include "platform/port_bus.h"
#include "platform/vpc.h"

namespace {

struct PlatformInputTest : testing::Test {
    void SetUp() override { vpc_reset(vpc_test_config()); }
    void TearDown() override { vpc_reset(vpc_test_config()); }
    // Let the virtual clock run to `ms` milliseconds, polling each millisecond.
    static void run_to(uint64_t ms) {
        for (uint64_t t = vclock_ms(); t <= ms; ++t) {
            vclock_wait_until(t * kNsPerMs);
            vpc_poll();
        }
    }
    // Every key code in the BIOS buffer, taken out.
    static std::vector<uint16_t> bios_codes() {
        std::vector<uint16_t> out;
        for (uint16_t c; (c = bios_key_take()) != 0;) out.push_back(c);
        return out;
    }
    static DpmiRegs int16(uint16_t ax, uint16_t bx = 0) {
        DpmiRegs r{};
        r.set_ax(ax);
        r.set_bx(bx);
        dpmi_simulate_real_mode_interrupt(0x16, &r);
        return r;
    }
};

TEST_F(PlatformInputTest, AHeldKeyRepeatsAfterHalfASecondAt10Point9ASecond) {
    EXPECT_EQ(kbc_typematic_delay_ns(), 500 * kNsPerMs);
    EXPECT_EQ(kbc_typematic_period_ns(), 91666674u);
    const uint64_t start = vclock_ms();
    kbc_key_down(0x1E);
    run_to(start + 499);
    EXPECT_EQ(bios_codes().size(), 1u);
    // Repeats at 500, 591.7, 683.3, 775, 866.7 and 958.3 ms.
    run_to(start + 1000);
    EXPECT_EQ(bios_codes(), std::vector<uint16_t>(6, 0x1E61));
    kbc_key_up(0x1E);
    run_to(start + 2000);
    EXPECT_TRUE(bios_codes().empty());
}

TEST_F(PlatformInputTest, TheBiosTypematicCallSetsTheKeyboardsDelayAndRate) {
    int16(0x0305, 0x0000);  // 250 ms, 30 a second
    EXPECT_EQ(kbc_typematic_delay_ns(), 250 * kNsPerMs);
    EXPECT_EQ(kbc_typematic_period_ns(), 8u * 4166667);
    const uint64_t start = vclock_ms();
    kbc_key_down(kScanUp, true);
    run_to(start + 500);
    kbc_key_up(kScanUp, true);
    // The press and repeats at 250 + 33.3 k ms up to 500: 9 codes.
    EXPECT_EQ(bios_codes(), std::vector<uint16_t>(9, 0x4800));
    int16(0x0305, 0x031F);  // 1 s, 2 a second
    EXPECT_EQ(kbc_typematic_delay_ns(), 1000 * kNsPerMs);
    EXPECT_EQ(kbc_typematic_period_ns(), 15u * 8 * 4166667);
}

TEST_F(PlatformInputTest, OnlyTheLastKeyPressedRepeatsAndItsReleaseStopsAll) {
    const uint64_t start = vclock_ms();
    kbc_key_down(0x1E);
    run_to(start + 100);
    kbc_key_down(0x30);
    run_to(start + 700);
    kbc_key_up(0x30);
    run_to(start + 1500);
    const std::vector<uint16_t> want = {0x1E61, 0x3062, 0x3062, 0x3062};
    EXPECT_EQ(bios_codes(), want);
}

// A program's own keyboard handler: counts the make codes it is given.
int makes = 0;
void own_handler() {
    const uint8_t b = inportb(0x60);
    if (!(b & 0x80)) ++makes;
    outportb(0x20, 0x20);
}

TEST_F(PlatformInputTest, AProgramsOwnHandlerSeesAHeldKeyOnce) {
    PmVector v{kCodeSelector, &own_handler};
    dpmi_set_protected_mode_interrupt_vector(9, &v);
    makes = 0;
    const uint64_t start = vclock_ms();
    kbc_key_down(0x1E);
    run_to(start + 2000);
    kbc_key_up(0x1E);
    run_to(start + 2100);
    EXPECT_EQ(makes, 1);
}

TEST_F(PlatformInputTest, PauseLeavesTheBiosBufferAndFlagsAlone) {
    kbc_pause_key(false);
    vpc_poll();
    EXPECT_TRUE(bios_codes().empty());
    EXPECT_EQ(bios_shift_state(), 0);
    kbc_tap(0x1E);
    vpc_poll();
    EXPECT_EQ(bios_codes(), std::vector<uint16_t>{0x1E61});
}

TEST_F(PlatformInputTest, SequenceKeysSendTheirBytes) {
    port_log_enable(true);
    kbc_pause_key(false);
    kbc_pause_key(true);
    kbc_print_screen(true, false);
    kbc_print_screen(false, false);
    kbc_print_screen(true, true);
    kbc_print_screen(false, true);
    vpc_poll();
    std::vector<uint32_t> got;
    for (const PortLogEntry& e : port_log())
        if (e.port == 0x60 && !e.write) got.push_back(e.value);
    port_log_enable(false);
    const std::vector<uint32_t> want = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0xE0, 0x46, 0xE0, 0xC6, 0xE0,
                                        0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA, 0x54, 0xD4};
    EXPECT_EQ(got, want);
}

TEST_F(PlatformInputTest, MotionCountsInMickeysAtTheDriversRatio) {
    DpmiRegs r{};
    dpmi_simulate_real_mode_interrupt(0x33, &r);  // reset
    mouse_host_move(mouse_x() + 16, mouse_y() + 8);
    r = DpmiRegs{};
    r.set_ax(0x0B);
    dpmi_simulate_real_mode_interrupt(0x33, &r);
    EXPECT_EQ(static_cast<int16_t>(r.cx()), 16);
    EXPECT_EQ(static_cast<int16_t>(r.dx()), 16);
    r = DpmiRegs{};
    r.set_ax(0x0B);
    dpmi_simulate_real_mode_interrupt(0x33, &r);  // read and cleared
    EXPECT_EQ(r.cx(), 0);
    mouse_host_move(mouse_x() - 3, mouse_y());
    mouse_host_move(mouse_x() - 3, mouse_y());
    r = DpmiRegs{};
    r.set_ax(0x0B);
    dpmi_simulate_real_mode_interrupt(0x33, &r);
    EXPECT_EQ(static_cast<int16_t>(r.cx()), -6);
}

}  // namespace
