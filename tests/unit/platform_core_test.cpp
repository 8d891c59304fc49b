// The virtual PC's core: the port bus, the interrupt controllers and IRQ
// delivery at poll points, timer channel 2 and the speaker, the first
// megabyte with its selectors, and the DPMI host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/dpmi.h"
#include "platform/lowmem.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/port_bus.h"
#include "platform/vpc.h"

namespace {

struct CoreTest : testing::Test {
    void SetUp() override { vpc_reset(vpc_test_config()); }
    void TearDown() override { port_log_enable(false); }
};

// A device that remembers what was written and answers reads with port & 0xFF.
struct EchoDevice : PortDevice {
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint8_t in8(uint16_t port) override { return static_cast<uint8_t>(port & 0xFF); }
    void out8(uint16_t port, uint8_t v) override { writes.push_back({port, v}); }
};

TEST_F(CoreTest, UnknownPortsReadAllOnesAndIgnoreWrites) {
    EXPECT_EQ(inportb(0x300), 0xFF);
    EXPECT_EQ(inportw(0x300), 0xFFFF);
    EXPECT_EQ(inportl(0x300), 0xFFFFFFFFu);
    outportb(0x300, 0x12);  // nothing to crash on
    EXPECT_EQ(inportb(0x300), 0xFF);
}

TEST_F(CoreTest, RegisteredDeviceServesItsRangeAndWideAccessesSplitLittleEndian) {
    EchoDevice dev;
    port_register(0x310, 0x313, &dev);
    EXPECT_EQ(inportb(0x311), 0x11);
    EXPECT_EQ(inportw(0x310), 0x1110);
    EXPECT_EQ(inportl(0x310), 0x13121110u);
    EXPECT_EQ(inportb(0x314), 0xFF);  // outside the range
    outportw(0x312, 0xBEEF);
    ASSERT_EQ(dev.writes.size(), 2u);
    EXPECT_EQ(dev.writes[0], (std::pair<uint16_t, uint8_t>{0x312, 0xEF}));
    EXPECT_EQ(dev.writes[1], (std::pair<uint16_t, uint8_t>{0x313, 0xBE}));
    port_unregister(&dev);
    EXPECT_EQ(inportb(0x311), 0xFF);
}

// Taking a device off frees only the ports it still serves: a device given
// part of its range keeps it, and a range given twice or given again after
// the device was taken off is served and freed like any other.
TEST_F(CoreTest, UnregisteringFreesOnlyThePortsTheDeviceStillServes) {
    EchoDevice a, b;
    port_register(0x330, 0x337, &a);
    port_register(0x330, 0x337, &a);
    port_register(0x334, 0x335, &b);
    port_unregister(&a);
    EXPECT_EQ(port_device(0x333), nullptr);
    EXPECT_EQ(port_device(0x334), &b);
    EXPECT_EQ(port_device(0x335), &b);
    EXPECT_EQ(port_device(0x336), nullptr);
    port_register(0x336, 0x336, &a);
    EXPECT_EQ(port_device(0x336), &a);
    port_unregister(&b);
    EXPECT_EQ(port_device(0x334), nullptr);
    EXPECT_EQ(port_device(0x336), &a);
    port_unregister(&a);
    EXPECT_EQ(port_device(0x336), nullptr);
}

TEST_F(CoreTest, LogRecordsEveryAccessWithWidthDirectionAndValue) {
    EchoDevice dev;
    port_register(0x320, 0x323, &dev);
    port_log_enable(true);
    outportb(0x320, 7);
    inportw(0x322);
    inportb(0x399);
    std::vector<PortLogEntry> want = {{0x320, 1, true, 7}, {0x322, 2, false, 0x2322}, {0x399, 1, false, 0xFF}};
    EXPECT_EQ(port_log(), want);
    port_unregister(&dev);
}

TEST_F(CoreTest, PortAccessesCostBusTime) {
    uint64_t t0 = vclock_ns();
    for (int i = 0; i < 10; ++i) inportb(0x300);
    EXPECT_EQ(vclock_ns() - t0, 10 * kPortAccessCostNs);
}

// Handlers for delivery tests: count calls and acknowledge the master.
int g_hits = 0;
std::vector<int> g_order;
void count_handler() {
    ++g_hits;
    outportb(0x20, 0x20);
}
void order_handler_9() {
    g_order.push_back(9);
    outportb(0x20, 0x20);
}
void order_handler_8() {
    g_order.push_back(8);
    outportb(0x20, 0x20);
}
void no_eoi_handler() { ++g_hits; }

TEST_F(CoreTest, IrqIsDeliveredOnlyAtAPollPointAndNeverWhileTheFlagIsClear) {
    g_hits = 0;
    PmVector v{kCodeSelector, &count_handler};
    ASSERT_EQ(dpmi_set_protected_mode_interrupt_vector(0x0B, &v), 0);  // IRQ 3
    outportb(0x21, static_cast<uint8_t>(inportb(0x21) & ~0x08));      // unmask it
    disable();
    pic_raise_irq(3);
    EXPECT_EQ(g_hits, 0);  // raising is not a poll point
    inportb(0x300);
    vpc_poll();
    EXPECT_EQ(g_hits, 0);  // the flag is clear: delivery waits
    EXPECT_EQ(pic_requests(0) & 0x08, 0x08);
    enable();              // setting the flag is followed by the poll
    EXPECT_EQ(g_hits, 1);
    vpc_poll();
    EXPECT_EQ(g_hits, 1);  // edge-triggered: once per raise
    pic_lower_irq(3);
    pic_raise_irq(3);
    EXPECT_EQ(g_hits, 1);
    inportb(0x300);        // a port access is a poll point
    EXPECT_EQ(g_hits, 2);
}

TEST_F(CoreTest, MaskedIrqWaitsUntilUnmasked) {
    g_hits = 0;
    PmVector v{kCodeSelector, &count_handler};
    dpmi_set_protected_mode_interrupt_vector(0x0D, &v);  // IRQ 5, masked after reset
    pic_raise_irq(5);
    vpc_poll();
    EXPECT_EQ(g_hits, 0);
    outportb(0x21, static_cast<uint8_t>(inportb(0x21) & ~0x20));
    EXPECT_EQ(g_hits, 1);
}

TEST_F(CoreTest, InServiceBlocksEqualAndLowerPriorityUntilNonSpecificEoi) {
    g_hits = 0;
    PmVector v{kCodeSelector, &no_eoi_handler};
    dpmi_set_protected_mode_interrupt_vector(0x0B, &v);
    outportb(0x21, 0x00);
    pic_raise_irq(3);
    vpc_poll();
    EXPECT_EQ(g_hits, 1);
    EXPECT_EQ(pic_in_service(0), 0x08);
    pic_lower_irq(3);
    pic_raise_irq(3);
    vpc_poll();
    EXPECT_EQ(g_hits, 1);  // still in service
    outportb(0x20, 0x20);  // non-specific EOI clears it; the request goes through
    EXPECT_EQ(g_hits, 2);
}

TEST_F(CoreTest, HigherPriorityLineIsDeliveredFirst) {
    g_order.clear();
    PmVector v9{kCodeSelector, &order_handler_9}, v8{kCodeSelector, &order_handler_8};
    dpmi_set_protected_mode_interrupt_vector(0x09, &v9);
    dpmi_set_protected_mode_interrupt_vector(0x08, &v8);
    disable();
    pic_raise_irq(1);
    pic_raise_irq(0);
    enable();
    EXPECT_EQ(g_order, (std::vector<int>{8, 9}));
}

TEST_F(CoreTest, SlaveIrqMapsThroughTheCascadeAndReprogrammedBases) {
    g_hits = 0;
    PmVector v{kCodeSelector, &no_eoi_handler};
    dpmi_set_protected_mode_interrupt_vector(0x72, &v);  // IRQ 10
    outportb(0xA1, static_cast<uint8_t>(inportb(0xA1) & ~0x04));
    pic_raise_irq(10);
    EXPECT_EQ(pic_pending_vector(), 0x72);
    vpc_poll();
    EXPECT_EQ(g_hits, 1);
    EXPECT_EQ(pic_in_service(1), 0x04);
    EXPECT_EQ(pic_in_service(0), 0x04);  // the cascade line
    outportb(0xA0, 0x20);
    outportb(0x20, 0x20);
    EXPECT_EQ(pic_in_service(0) | pic_in_service(1), 0);
    // Reinitialise the master with base 50h: IRQ 1 becomes vector 51h.
    outportb(0x20, 0x11);
    outportb(0x21, 0x50);
    outportb(0x21, 0x04);
    outportb(0x21, 0x01);
    outportb(0x21, 0xFD);
    EXPECT_EQ(pic_vector_base(0), 0x50);
    disable();
    pic_raise_irq(1);
    EXPECT_EQ(pic_pending_vector(), 0x51);
    EXPECT_EQ(inportb(0x21), 0xFD);
    outportb(0x20, 0x0A);  // OCW3: read the request register
    EXPECT_EQ(inportb(0x20), 0x02);
    enable();
}

TEST_F(CoreTest, Timer2CountsDownInMode0AtTheTimerRate) {
    outportb(0x61, static_cast<uint8_t>((inportb(0x61) & 0xFD) | 1));  // gate on, speaker off
    outportb(0x43, 0xB0);
    outportb(0x42, 0xFF);
    outportb(0x42, 0xFF);
    vclock_spend(1000 * kNsPerUs);  // 1 ms: about 1193 ticks
    outportb(0x43, 0x80);
    uint16_t lo = inportb(0x42);
    uint16_t count = static_cast<uint16_t>(lo | (inportb(0x42) << 8));
    int elapsed = 0xFFFF - count;
    EXPECT_GE(elapsed, 1193);
    EXPECT_LE(elapsed, 1200);  // plus the bus time of the accesses themselves
    EXPECT_FALSE(pit_speaker_on());
}

TEST_F(CoreTest, SpeakerToneIsRecordedWithItsFrequency) {
    uint16_t div = static_cast<uint16_t>(kPitHz / 440);
    outportb(0x43, 0xB6);
    outportb(0x42, static_cast<uint8_t>(div & 0xFF));
    outportb(0x42, static_cast<uint8_t>(div >> 8));
    outportb(0x61, static_cast<uint8_t>(inportb(0x61) | 3));
    EXPECT_TRUE(pit_speaker_on());
    EXPECT_EQ(pit_speaker_frequency(), kPitHz / div);
    outportb(0x61, static_cast<uint8_t>(inportb(0x61) & 0xFC));
    EXPECT_FALSE(pit_speaker_on());
    ASSERT_EQ(pit_speaker_log().size(), 2u);
    EXPECT_TRUE(pit_speaker_log()[0].on);
    EXPECT_EQ(pit_speaker_log()[0].frequency_hz, kPitHz / div);
    EXPECT_FALSE(pit_speaker_log()[1].on);
}

TEST_F(CoreTest, FirstMegabyteThroughItsSelectorIsBoundsChecked) {
    far_pokeb(kLowMemSelector, 0xB8000, 'A');
    far_pokew(kLowMemSelector, 0x90000, 0x1234);
    EXPECT_EQ(lowmem_read8(0xB8000), 'A');
    EXPECT_EQ(far_peekw(kLowMemSelector, 0x90000), 0x1234);
    EXPECT_EQ(far_peekb(kLowMemSelector, 0x100000), 0xFF);     // past the limit
    EXPECT_EQ(far_peekl(kLowMemSelector, 0xFFFFE), 0xFFFFFFFFu);  // straddles the limit
    far_pokel(kLowMemSelector, 0xFFFFE, 0);                       // ignored
    EXPECT_EQ(lowmem_read16(0xFFFFE), 0);
    EXPECT_EQ(far_peekb(0x1234, 0), 0xFF);                        // unknown selector
}

TEST_F(CoreTest, DosMemoryBlocksHaveTheirOwnSelectorsAndAreReused) {
    uint16_t seg1, sel1, seg2, sel2, largest = 0;
    ASSERT_EQ(dpmi_allocate_dos_memory(6, &seg1, &sel1), 0);
    ASSERT_EQ(dpmi_allocate_dos_memory(0x100, &seg2, &sel2), 0);
    EXPECT_NE(sel1, sel2);
    EXPECT_GE(seg2, seg1 + 6);
    far_pokeb(sel1, 0, 0x5A);
    EXPECT_EQ(lowmem_read8(uint32_t(seg1) * 16), 0x5A);
    EXPECT_EQ(far_peekb(sel1, 96), 0xFF);  // beyond the 6 paragraphs
    EXPECT_EQ(dpmi_allocate_dos_memory(0xA000, &seg1, &sel1, &largest), -1);
    EXPECT_GT(largest, 0x8000);
    EXPECT_EQ(dpmi_free_dos_memory(sel2), 0);
    EXPECT_EQ(dpmi_free_dos_memory(sel2), -1);
}

// A real-mode service for interrupt 60h that answers AH = 1 only.
bool test_service(DpmiRegs& r) {
    if (r.ah() != 1) return false;
    r.set_bx(0xBEEF);
    r.set_carry(false);
    return true;
}

TEST_F(CoreTest, RealModeDispatcherServesOrReturnsRegistersUnchangedWithCarry) {
    realmode_set_service(0x60, &test_service);
    DpmiRegs r{};
    r.eax = 0x0100;
    r.flags = DpmiRegs::kCarry;
    dpmi_simulate_real_mode_interrupt(0x60, &r);
    EXPECT_EQ(r.bx(), 0xBEEF);
    EXPECT_FALSE(r.carry());

    DpmiRegs q{};
    q.eax = 0x12345678;
    q.edi = 1;
    q.ss = 9;
    DpmiRegs before = q;
    dpmi_simulate_real_mode_interrupt(0x60, &q);  // AH = 56h: not served
    EXPECT_TRUE(q.carry());
    q.set_carry(false);
    EXPECT_EQ(0, std::memcmp(&q, &before, sizeof q));
    DpmiRegs z{};
    dpmi_simulate_real_mode_interrupt(0xE7, &z);   // nobody there at all
    EXPECT_TRUE(z.carry());
    realmode_set_service(0x60, nullptr);
}

TEST_F(CoreTest, RegisterRecordHasTheHostsLayout) {
    EXPECT_EQ(offsetof(DpmiRegs, edi), 0u);
    EXPECT_EQ(offsetof(DpmiRegs, reserved), 12u);
    EXPECT_EQ(offsetof(DpmiRegs, eax), 28u);
    EXPECT_EQ(offsetof(DpmiRegs, flags), 32u);
    EXPECT_EQ(offsetof(DpmiRegs, es), 34u);
    EXPECT_EQ(offsetof(DpmiRegs, ip), 42u);
    EXPECT_EQ(offsetof(DpmiRegs, ss), 48u);
}

TEST_F(CoreTest, VectorsReadBackAndFreeMemoryComesFromTheArena) {
    PmVector old{};
    ASSERT_EQ(dpmi_get_protected_mode_interrupt_vector(9, &old), 0);
    EXPECT_EQ(old.offset, dpmi_default_handler(9));
    PmVector mine{kCodeSelector, &count_handler};
    dpmi_set_protected_mode_interrupt_vector(9, &mine);
    PmVector now{};
    dpmi_get_protected_mode_interrupt_vector(9, &now);
    EXPECT_EQ(now.offset, &count_handler);
    EXPECT_EQ(dpmi_set_protected_mode_interrupt_vector(256, &mine), -1);
    DpmiFreeMemInfo info{};
    dpmi_get_free_memory_information(&info);
    EXPECT_GT(info.total_number_of_free_pages, 0u);
    EXPECT_EQ(dpmi_lock_count(), 0);
    dpmi_lock_linear_region(0x1000, 16);
    EXPECT_EQ(dpmi_lock_count(), 1);
}

// A timed source firing once at 5 ms.
struct OneShot : TimedSource {
    uint64_t at = 5 * kNsPerMs;
    int fired = 0;
    uint64_t next_event_ns() override { return fired ? kNever : at; }
    void run_due(uint64_t) override { ++fired; }
    bool is_input() const override { return true; }
};

TEST_F(CoreTest, IdleJumpsTheVirtualClockToTheNextEvent) {
    OneShot s;
    vclock_add_source(&s);
    vpc_poll();
    EXPECT_EQ(s.fired, 0);
    vpc_idle();
    EXPECT_EQ(s.fired, 1);
    EXPECT_EQ(vclock_ns(), 5 * kNsPerMs);
    vclock_remove_source(&s);
}

}  // namespace

namespace {

// The configuration read from the environment, with one variable set.
VpcConfig config_with(const char* name, const char* value) {
    setenv(name, value, 1);
    VpcConfig c = vpc_config_from_env();
    unsetenv(name);
    return c;
}

TEST(ConfigTest, StartDateAndTimeAreReadFieldByFieldAndBadOnesAreRefused) {
    VpcConfig c = config_with("QEL_DATETIME", "2024-02-29 23:59:58.50");
    EXPECT_FALSE(c.datetime_from_host);
    EXPECT_EQ(c.year * 10000 + c.month * 100 + c.day, 20240229);
    EXPECT_EQ(c.hour * 1000000 + c.minute * 10000 + c.second * 100 + c.hundredths, 23595850);
    c = config_with("QEL_DATETIME", "1999-12-31");
    EXPECT_EQ(c.year * 10000 + c.month * 100 + c.day, 19991231);
    EXPECT_EQ(c.hour * 100 + c.minute, 0);  // the time part is optional: midnight
    setenv("QEL_HEADLESS", "1", 1);
    for (const char* bad : {"99999999999999999999-01-01", "2024-13-01", "1979-01-01", "2024-01-01 24:00:00", "noon"}) {
        c = config_with("QEL_DATETIME", bad);
        EXPECT_EQ(c.year * 10000 + c.month * 100 + c.day, 20000101) << bad;
    }
    unsetenv("QEL_HEADLESS");
}

TEST(ConfigTest, ARelativeDriveDirectoryIsTakenFromWhereTheProgramStarts) {
    VpcConfig c = config_with("QEL_DRIVES", "D=cdrom:disc;c=fixed:/");
    ASSERT_EQ(c.drives.size(), 2u);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(c.drives[0].letter, 'D');
    EXPECT_EQ(c.drives[0].kind, DriveKind::CdRom);
    EXPECT_EQ(c.drives[0].host_root, std::string(cwd) + "/disc");
    EXPECT_EQ(c.drives[1].letter, 'C');
    EXPECT_EQ(c.drives[1].host_root, "/");
}

TEST(ConfigTest, DotStepsInADriveDirectoryAreTakenOut) {
    // "." is the start directory itself, so the program starts inside the
    // drive rather than at its root.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = std::filesystem::path(cwd).lexically_normal().string();
    const std::string parent = std::filesystem::path(here).parent_path().string();
    VpcConfig c = config_with("QEL_DRIVES", "C=fixed:.;D=fixed:..;E=fixed:/tmp/./x/../y/");
    ASSERT_EQ(c.drives.size(), 3u);
    EXPECT_EQ(c.drives[0].host_root, here);
    EXPECT_EQ(c.drives[1].host_root, parent);
    EXPECT_EQ(c.drives[2].host_root, "/tmp/y");
}

}  // namespace
