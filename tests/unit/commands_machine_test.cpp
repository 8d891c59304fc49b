// The commands that reach the machine on the program's behalf: the register
// block of SetReg, ReadReg and Int86, the raw port commands on the virtual
// PC's bus, and the DPMI host's free-memory report.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/arena.h"
#include "platform/dpmi.h"
#include "platform/port_bus.h"
#include "platform/vpc.h"
#include "runtime/core/commands.h"
#include "runtime/core/dos_services.h"
#include "tests/unit/commands_call.h"

using cmdtest::call;

namespace {

struct MachineTest : cmdtest::CommandTest {
    void SetUp() override {
        vpc_reset(vpc_test_config());
        CommandTest::SetUp();
    }
    void TearDown() override {
        CommandTest::TearDown();
        realmode_set_service(0x60, nullptr);
        arena_set_limit(0);
        vpc_reset(vpc_test_config());  // the machine's own drive probes back
    }
    int32_t reg(int32_t n) {
        EXPECT_EQ(call(kCmdReadReg, {n}), 0);
        return ret_int;
    }
};

TEST_F(MachineTest, ByteAndWordRegistersAreViewsOfTheDoubleWords) {
    ASSERT_EQ(call(kCmdSetReg, {16, 305419896}), 0);  // EAX = 12345678h
    EXPECT_EQ(reg(0), 120);    // AL 78h
    EXPECT_EQ(reg(4), 86);     // AH 56h
    EXPECT_EQ(reg(8), 22136);  // AX 5678h
    EXPECT_EQ(reg(16), 305419896);
    ASSERT_EQ(call(kCmdSetReg, {4, 0x1FF}), 0);  // AH takes the low byte only
    EXPECT_EQ(reg(16), 0x1234FF78);
    ASSERT_EQ(call(kCmdSetReg, {8, -1}), 0);  // AX the low 16 bits
    EXPECT_EQ(reg(16), 0x1234FFFF);
    ASSERT_EQ(call(kCmdSetReg, {19, -1}), 0);  // EBX all 32 bits, read back as they are
    EXPECT_EQ(reg(19), -1);
    EXPECT_EQ(reg(11), 65535);  // BX zero-extended
    EXPECT_EQ(reg(3), 255);     // BL
}

TEST_F(MachineTest, EveryRegisterNumberReachesItsOwnField) {
    // Give each 32-bit field and each segment field a distinct value and read
    // it through every number that names part of it.
    struct {
        int32_t n;
        int32_t value;
    } wide[] = {{16, 0x11223344}, {17, 0x55667788}, {18, 0x0A0B0C0D}, {19, 0x01020304},
                {20, 0x7EADBEEF}, {21, 0x21222324}, {22, 0x31323334}, {23, 0x41424344},
                {24, 0xE5}, {25, 0xC5}, {26, 0x55}, {27, 0xD5}, {28, 0xF5}, {29, 0x65}, {12, 0x1234}};
    for (const auto& w : wide) ASSERT_EQ(call(kCmdSetReg, {w.n, w.value}), 0);
    const struct {
        int32_t n, value;
    } expect[] = {
        {0, 0x44}, {1, 0x88}, {2, 0x0D}, {3, 0x04}, {4, 0x33}, {5, 0x77}, {6, 0x0C}, {7, 0x03},
        {8, 0x3344}, {9, 0x7788}, {10, 0x0C0D}, {11, 0x0304}, {12, 0x1234}, {13, 0x2324},
        {14, 0x3334}, {15, 0x4344}, {16, 0x11223344}, {17, 0x55667788}, {18, 0x0A0B0C0D},
        {19, 0x01020304}, {20, 0x7EADBEEF}, {21, 0x21222324}, {22, 0x31323334}, {23, 0x41424344},
        {24, 0xE5}, {25, 0xC5}, {26, 0x55}, {27, 0xD5}, {28, 0xF5}, {29, 0x65},
    };
    for (const auto& e : expect) EXPECT_EQ(reg(e.n), e.value) << "register " << e.n;
    EXPECT_EQ(regs_block.edi, 0x41424344u);
    EXPECT_EQ(regs_block.sp, 0x1234);
    EXPECT_EQ(regs_block.flags, 0);  // no number reaches the flags
}

TEST_F(MachineTest, RegisterNumbersOutsideTheBlockAreOutOfRange) {
    EXPECT_EQ(call(kCmdSetReg, {30, 0}), 12);
    EXPECT_EQ(call(kCmdSetReg, {-1, 0}), 12);
    EXPECT_EQ(call(kCmdReadReg, {30}), 12);
    EXPECT_EQ(call(kCmdReadReg, {INT32_MIN}), 12);
}

// A real-mode service on interrupt 60h: AX = BX + CX, carry cleared.
bool add_service(DpmiRegs& r) {
    r.set_ax(static_cast<uint16_t>(r.bx() + r.cx()));
    r.set_carry(false);
    return true;
}

TEST_F(MachineTest, Int86PassesTheBlockAndReceivesTheReturnedRegisters) {
    realmode_set_service(0x60, add_service);
    ASSERT_EQ(call(kCmdSetReg, {11, 40}), 0);
    ASSERT_EQ(call(kCmdSetReg, {9, 2}), 0);
    ASSERT_EQ(call(kCmdSetReg, {22, 0x5A5A5A5A}), 0);
    ASSERT_EQ(call(kCmdInt86, {0x60}), 0);
    EXPECT_EQ(reg(8), 42);
    EXPECT_EQ(reg(22), 0x5A5A5A5A);  // untouched by the service
    ASSERT_EQ(call(kCmdInt86, {0x160}), 0);  // the interrupt number is a byte
    EXPECT_EQ(reg(8), 42);
    // An interrupt nobody serves: registers unchanged (carry set), no status.
    ASSERT_EQ(call(kCmdSetReg, {8, 7}), 0);
    EXPECT_EQ(call(kCmdInt86, {0x61}), 0);
    EXPECT_EQ(reg(8), 7);
    EXPECT_TRUE(regs_block.carry());
}

// A device that records accesses whole and answers reads with fixed values.
struct RecordingDevice : PortDevice {
    std::vector<std::pair<uint16_t, uint32_t>> writes;
    uint8_t in8(uint16_t) override { return 0xA5; }
    void out8(uint16_t port, uint8_t v) override { writes.push_back({port, v}); }
    bool in16(uint16_t, uint16_t* v) override {
        *v = 0xBEEF;
        return true;
    }
    bool out16(uint16_t port, uint16_t v) override {
        writes.push_back({port, v});
        return true;
    }
    bool in32(uint16_t, uint32_t* v) override {
        *v = 0xDEADBEEF;
        return true;
    }
    bool out32(uint16_t port, uint32_t v) override {
        writes.push_back({port, v});
        return true;
    }
};

TEST_F(MachineTest, PortCommandsReachOnlyTheVirtualBus) {
    RecordingDevice dev;
    port_register(0x300, 0x303, &dev);
    ASSERT_EQ(call(kCmdOutPortByte, {0x10300, 0x1FF}), 0);  // the port as 16 bits, the value's low byte
    ASSERT_EQ(call(kCmdOutPortWord, {0x300, 0x12345}), 0);
    ASSERT_EQ(call(kCmdOutPortLong, {0x300, -2}), 0);
    EXPECT_EQ(dev.writes, (std::vector<std::pair<uint16_t, uint32_t>>{
                              {0x300, 0xFF}, {0x300, 0x2345}, {0x300, 0xFFFFFFFEu}}));
    ASSERT_EQ(call(kCmdInPortByte, {0x300}), 0);
    EXPECT_EQ(ret_int, 0xA5);
    ASSERT_EQ(call(kCmdInPortWord, {0x300}), 0);
    EXPECT_EQ(ret_int, 0xBEEF);
    ASSERT_EQ(call(kCmdInPortLong, {0x300}), 0);
    EXPECT_EQ(ret_int, static_cast<int32_t>(0xDEADBEEFu));
    ASSERT_EQ(call(kCmdInPortByte, {0x2E0}), 0);  // nothing there
    EXPECT_EQ(ret_int, 255);
    port_unregister(&dev);
}

TEST_F(MachineTest, FreeIsTheHostsFreePagesInBytes) {
    arena_set_limit(arena_used_bytes() + 10 * 4096 + 100);
    ASSERT_EQ(call(kCmdFree, {}), 0);
    EXPECT_EQ(ret_int, 10 * 4096);
    arena_set_limit(0);
    ASSERT_EQ(call(kCmdFree, {}), 0);
    EXPECT_GT(ret_int, 0);
}

// A machine with floppy A:, no B:, fixed C:, CD-ROM E: and nothing else, as
// the CD-ROM extension, DOS and the BIOS answer the drive probes.
int probes = 0;
bool fake_multiplex(DpmiRegs& r) {
    ++probes;
    if (r.ax() == 0x1500) {
        r.set_bx(1);
        return true;
    }
    if (r.ax() == 0x150B) {
        r.set_ax(r.cx() == 4 ? 0x5AD8 : 0);
        return true;
    }
    return false;
}
bool fake_dos(DpmiRegs& r) {
    if (r.ax() != 0x4409) return false;
    bool exists = r.bl() == 1 || r.bl() == 2 || r.bl() == 3 || r.bl() == 5;
    r.set_carry(!exists);
    r.set_dx(0);
    return true;
}
bool fake_disk_bios(DpmiRegs& r) {
    if (r.ah() != 0x15) return false;
    r.set_carry(r.dl() != 0);  // only the first floppy drive answers
    r.set_ah(r.dl() == 0 ? 1 : 0);
    return true;
}

TEST_F(MachineTest, DriveTypesComeFromTheProbes) {
    realmode_set_service(0x2F, fake_multiplex);
    realmode_set_service(0x21, fake_dos);
    realmode_set_service(0x13, fake_disk_bios);
    drive_types_built = false;
    probes = 0;
    struct {
        const char* drive;
        int32_t status, type;
    } cases[] = {{"A", 0, 1}, {"b:", 0, 0}, {"C:\\GAMES", 0, 2}, {"d", 0, 0}, {"E", 0, 3},
                 {"z", 0, 0}, {"1", 12, 0}, {"", 12, 0}, {"@", 12, 0}, {"\xC1", 12, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(call(kCmdGetDriveInfo, {c.drive}), c.status) << c.drive;
        EXPECT_EQ(ret_int, c.type) << c.drive;
    }
    EXPECT_TRUE(drive_types_built);
    EXPECT_EQ(probes, 3);  // the table was built once: the count, C: and E:
}

}  // namespace
