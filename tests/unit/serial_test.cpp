// Serial ports over the virtual UARTs: detection of each chip class, the
// commands' checks, line set-up, sending and receiving through a loopback
// plug, pacing of the transmitter, and a pseudo-terminal at the far end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/port_bus.h"
#include "platform/uart.h"
#include "platform/vpc.h"
#include "runtime/core/serial.h"
#include "tests/unit/cmd_fixture.h"

namespace {

// Drives the serial commands against emulated UART chips and checks both ends: the status a
// command returns with the value it leaves in ret_int, and the chip's registers and line. Tests
// begin with a 16550A on a loopback plug at COM1 and no chip at COM2, and many swap in another
// with use(). Swapping the chip does not close a port the runtime holds open, so use() normally
// comes before the open command. TearDown ends the run while the chip is still fitted, because
// closing writes to its FIFO register, and only then resets the UARTs.
struct SerialTest : testing::Test {
    void SetUp() override {
        vpc_reset(vpc_test_config());
        serial_run_start();
        use(UartModel::U16550A, UartBackend::Loopback);
    }
    void TearDown() override {
        serial_run_end();
        uart_reset(UartConfig{});
    }
    // Put a chip of `model` with `backend` on COM1 (COM2 empty).
    void use(UartModel model, UartBackend backend, UartModel com2 = UartModel::None) {
        UartConfig c;
        c.com[0].model = model;
        c.com[0].backend = backend;
        c.com[1].model = com2;
        uart_reset(c);
    }
    // Poll SerialReceive until a byte comes or `tries` polls have passed.
    int32_t receive(int tries = 100000) {
        // The polls themselves let virtual time pass, so a byte still on the line arrives after
        // enough of them without any sleep.
        for (int i = 0; i < tries; ++i) {
            // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
            // returning void.
            EXPECT_EQ(call(kCmdSerialReceive, {}), 0);
            if (ret_int >= 0) return ret_int;
        }
        return -1;
    }
};

TEST_F(SerialTest, DetectionTellsTheChipClasses) {
    struct Row {
        UartModel model;
        int expected;
    } rows[] = {
        {UartModel::None, kSerialNone},
        {UartModel::U8250, kSerial8250},
        {UartModel::U16450, kSerial16450},
        {UartModel::U16550A, kSerial16550A},
    };
    for (const Row& r : rows) {
        // The third argument fits the same chip at COM2, so both base addresses, 3F8h and 2F8h,
        // are probed for each class.
        use(r.model, UartBackend::Absent, r.model);
        EXPECT_EQ(serial_detect(0x3F8), r.expected) << static_cast<int>(r.model);
        EXPECT_EQ(serial_detect(0x2F8), r.expected) << static_cast<int>(r.model);
    }
}

TEST_F(SerialTest, OpenChecksPortAndBaudRate) {
    // Status 12 covers a port other than 1 or 2 and a rate just outside 50 to 115200; the next
    // test opens at both of those limits.
    EXPECT_EQ(call(kCmdSerialOpen, {3, 9600}), 12);
    EXPECT_EQ(call(kCmdSerialOpen, {0, 9600}), 12);
    EXPECT_EQ(call(kCmdSerialOpen, {1, 49}), 12);
    EXPECT_EQ(call(kCmdSerialOpen, {1, 115201}), 12);
    // None of the refused opens may leave a port open, so the commands that need one answer 87.
    EXPECT_EQ(call(kCmdSerialClose, {}), 87);
    EXPECT_EQ(call(kCmdSerialSend, {65}), 87);
    EXPECT_EQ(call(kCmdSerialReceive, {}), 87);
}

TEST_F(SerialTest, OpenSetsTheDivisorLineFormatAndFifo) {
    struct Row {
        int32_t baud;
        uint16_t divisor;
    } rows[] = {{9600, 12}, {115200, 1}, {7000, 16}, {50, 2304}};
    // The divisor is 115200 over the rate: 115200 / 9600 = 12 and 115200 / 50 = 2304. 7000 does
    // not divide evenly, and 16.46 becomes 16.
    for (const Row& r : rows) {
        ASSERT_EQ(call(kCmdSerialOpen, {1, r.baud}), 0);
        UartState s = uart_state(0);
        EXPECT_EQ(s.divisor, r.divisor) << r.baud;
        // Eight data bits, no parity, one stop bit. The top bit is clear again, so the base port
        // addresses data and no longer the divisor.
        EXPECT_EQ(s.line_control, 0x03);
        EXPECT_EQ(s.modem_control, 0x03);  // DTR and RTS on, loopback off
        EXPECT_TRUE(s.fifo_enabled);
        // Bit 0 enables the FIFO and the top two bits set the receive trigger level to 14 bytes.
        EXPECT_EQ(s.fifo_control, 0xC1);
        // A second open is refused with 85 but does not disturb the first, which can still be
        // closed normally.
        EXPECT_EQ(call(kCmdSerialOpen, {1, r.baud}), 85);
        ASSERT_EQ(call(kCmdSerialClose, {}), 0);
        EXPECT_FALSE(uart_state(0).fifo_enabled);
        EXPECT_EQ(uart_state(0).divisor, r.divisor);  // closing leaves the line set up
        EXPECT_EQ(call(kCmdSerialClose, {}), 87);
    }
}

TEST_F(SerialTest, APortWithoutAUartCannotBeOpened) {
    // 2 is a valid port number, so the missing chip is reported as 86 and not as the range error
    // 12.
    EXPECT_EQ(call(kCmdSerialOpen, {2, 9600}), 86);
    EXPECT_EQ(call(kCmdSerialClose, {}), 87);
    use(UartModel::None, UartBackend::Absent);
    EXPECT_EQ(call(kCmdSerialOpen, {1, 9600}), 86);
    EXPECT_EQ(serial_port.open, 0);
}

TEST_F(SerialTest, BytesSentOnALoopbackComeBack) {
    for (UartModel m : {UartModel::U8250, UartModel::U16450, UartModel::U16550A}) {
        use(m, UartBackend::Loopback);
        ASSERT_EQ(call(kCmdSerialOpen, {1, 115200}), 0);
        const std::string text = "Hello, 8250 family!";
        std::string back;
        for (char c : text) {
            ASSERT_EQ(call(kCmdSerialSend, {static_cast<uint8_t>(c)}), 0);
            // Each byte is awaited before the next is sent, so the chips without a FIFO never have
            // to hold two. A timeout would append the byte FFh and fail the comparison below.
            back += static_cast<char>(receive());
        }
        EXPECT_EQ(back, text) << static_cast<int>(m);
        ASSERT_EQ(call(kCmdSerialClose, {}), 0);
    }
}

TEST_F(SerialTest, NothingNewReceivedIsNotTheLastByteAgain) {
    ASSERT_EQ(call(kCmdSerialOpen, {1, 9600}), 0);
    // An empty receiver is no error: the status is 0 and ret_int is -1.
    ASSERT_EQ(call(kCmdSerialReceive, {}), 0);
    EXPECT_EQ(ret_int, -1);
    // 200 has its top bit set. Returned as a signed char it would be -56, which receive() would
    // take for no byte.
    ASSERT_EQ(call(kCmdSerialSend, {200}), 0);
    ASSERT_EQ(call(kCmdSerialReceive, {}), 0);
    EXPECT_EQ(ret_int, -1);  // still on the line: a character takes about a millisecond
    EXPECT_EQ(receive(), 200);
    ASSERT_EQ(call(kCmdSerialReceive, {}), 0);
    EXPECT_EQ(ret_int, -1);
}

TEST_F(SerialTest, SendingWaitsForTheTransmitterSoNoByteIsLost) {
    use(UartModel::U16450, UartBackend::Absent);
    ASSERT_EQ(call(kCmdSerialOpen, {1, 9600}), 0);
    uint64_t start = vclock_ns();
    // Without a FIFO the chip holds one byte in the shift register and one in the holding
    // register. The 20th can be written only when the 19th moves into the shift register, after 18
    // * 1041666 = 18749988 ns.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(call(kCmdSerialSend, {i}), 0);
    // Each character is 10 bits at 9600 baud; the 20th can go once 18 have left.
    EXPECT_GE(vclock_ns() - start, 18 * 1041666ull);
    // Let the last ones leave the chip.
    for (int i = 0; i < 5000; ++i) inportb(0x3FD);
    // Taken only after the status reads above, since the last two bytes were still in the chip
    // when the sending loop ended.
    std::deque<uint8_t> sent = uart_take_sent(0);
    ASSERT_EQ(sent.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sent[i], i);
}

TEST_F(SerialTest, AnOverrunIsASerialPortError) {
    use(UartModel::U16450, UartBackend::Absent);
    ASSERT_EQ(call(kCmdSerialOpen, {1, 9600}), 0);
    uart_inject(0, 1);
    uart_inject(0, 2);  // the holding register had not been read
    // The overrun is reported once and clears with that call; the next poll succeeds and finds no
    // byte left over.
    EXPECT_EQ(call(kCmdSerialReceive, {}), 88);
    ASSERT_EQ(call(kCmdSerialReceive, {}), 0);
    EXPECT_EQ(ret_int, -1);
    // With the FIFO, sixteen bytes wait their turn.
    use(UartModel::U16550A, UartBackend::Absent);
    // The runtime still counts the port as open although the chip was exchanged. Without this
    // close the open would return 85 and the new chip's FIFO would stay off.
    ASSERT_EQ(call(kCmdSerialClose, {}), 0);
    ASSERT_EQ(call(kCmdSerialOpen, {1, 9600}), 0);
    for (int i = 0; i < 16; ++i) uart_inject(0, static_cast<uint8_t>(i));
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(call(kCmdSerialReceive, {}), 0);
        EXPECT_EQ(ret_int, i);
    }
}

TEST_F(SerialTest, TheEndOfARunClosesThePortAndSwitchesTheFifoOff) {
    ASSERT_EQ(call(kCmdSerialOpen, {1, 9600}), 0);
    serial_run_end();
    EXPECT_EQ(serial_port.open, 0);
    EXPECT_FALSE(uart_state(0).fifo_enabled);
    // The enable bit is clear while the two bits that empty the receive and transmit FIFOs are
    // set.
    EXPECT_EQ(uart_state(0).fifo_control, 0x06);
    serial_run_start();
    // Success here, not 85, shows that no open port is carried into the next run.
    EXPECT_EQ(call(kCmdSerialOpen, {1, 9600}), 0);
}

// The text is a model, then optionally a colon and a backend, then for pty an equals sign and a
// link path. The model's letter case does not matter, and a missing backend means Absent.
TEST(UartConfigText, PortSettingsParse) {
    struct Row {
        const char* text;
        bool ok;
        UartModel model;
        UartBackend backend;
        const char* link;
    } rows[] = {
        {"none", true, UartModel::None, UartBackend::Absent, ""},
        {"16550A:loopback", true, UartModel::U16550A, UartBackend::Loopback, ""},
        {"8250", true, UartModel::U8250, UartBackend::Absent, ""},
        {"16450:pty", true, UartModel::U16450, UartBackend::Pty, ""},
        {"16550a:pty=/tmp/com1", true, UartModel::U16550A, UartBackend::Pty, "/tmp/com1"},
        {"16550a:cable", false, UartModel::None, UartBackend::Absent, ""},
        {"z80", false, UartModel::None, UartBackend::Absent, ""},
    };
    for (const Row& r : rows) {
        UartPortConfig c;
        EXPECT_EQ(uart_parse_port(r.text, &c), r.ok) << r.text;
        // Checked for refused texts too: "16550a:cable" names a valid model, yet the configuration
        // must keep its defaults and not be half filled.
        EXPECT_EQ(c.model, r.model) << r.text;
        EXPECT_EQ(c.backend, r.backend) << r.text;
        EXPECT_EQ(c.pty_link, r.link) << r.text;
    }
}

TEST_F(SerialTest, APseudoTerminalCarriesBothDirections) {
    use(UartModel::U16550A, UartBackend::Pty);
    std::string name = uart_state(0).pty_name;
    if (name.empty()) GTEST_SKIP() << "no pseudo-terminals on this host";
    // O_NONBLOCK makes a read with nothing waiting return at once, so the loop below can give up;
    // O_NOCTTY keeps the terminal from becoming the test's controlling one.
    int far = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(far, 0);
    ASSERT_EQ(call(kCmdSerialOpen, {1, 115200}), 0);
    for (char c : std::string("hi")) ASSERT_EQ(call(kCmdSerialSend, {c}), 0);
    // Reading the line status register moves virtual time on until both characters have left the
    // chip.
    for (int i = 0; i < 2000; ++i) inportb(0x3FD);
    std::string got;
    char buf[16];
    // The far end lives in host time, so this waits with real sleeps, about a second at most, and
    // joins the bytes if they come in separate reads.
    for (int i = 0; i < 1000 && got.size() < 2; ++i) {
        ssize_t n = ::read(far, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
        else usleep(1000);
    }
    EXPECT_EQ(got, "hi");
    ASSERT_EQ(::write(far, "ok", 2), 2);
    std::string in;
    for (int i = 0; i < 200 && in.size() < 2; ++i) {
        // Short bursts of polls move the virtual clock, and the sleeps between them give the host
        // time to deliver the bytes.
        int32_t b = receive(200);
        if (b >= 0) in += static_cast<char>(b);
        else usleep(1000);
    }
    EXPECT_EQ(in, "ok");
    ::close(far);
}

TEST_F(SerialTest, APseudoTerminalLinkReplacesOnlyAnOldLink) {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char dir_template[] = "/tmp/qel_pty_link_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    std::string dir = dir_template;
    std::string file = dir + "/keep.txt", link = dir + "/com1";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("mine", f);
    std::fclose(f);
    // The target does not exist, so the old link is a dangling one.
    ASSERT_EQ(::symlink("/nowhere", link.c_str()), 0);  // left by an earlier run
    auto open_with_link = [](const std::string& path) {
        UartConfig c;
        c.com[0].model = UartModel::U16550A;
        c.com[0].backend = UartBackend::Pty;
        c.com[0].pty_link = path;
        uart_reset(c);
        return uart_state(0).pty_name;
    };
    // A file of the link's name is the user's: it is neither removed nor replaced.
    std::string name = open_with_link(file);
    if (name.empty()) GTEST_SKIP() << "no pseudo-terminals on this host";
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Dropping the terminal removes its link, and that clean-up must spare the user's file as
    // well.
    uart_reset(UartConfig{});
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // An old link is replaced by one to the new terminal, removed at the end.
    name = open_with_link(link);
    // readlink adds no terminating zero; the zeroed array and the size one short supply it.
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), name);
    uart_reset(UartConfig{});
    // lstat looks at the link itself. stat would also fail on a link left dangling, and so could
    // not show that it was removed.
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
    ::unlink(file.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
