// Serial ports: one port at a time, COM1 or COM2, driven by polling the
// UART's registers: detection of the chip, 8 data bits, no parity and one
// stop bit at a given baud rate, the FIFO where the chip has one, and
// single-byte sending and receiving; and the serial-port commands.
#include "runtime/core/serial.h"

#include "platform/clock.h"
#include "platform/port_bus.h"
#include "platform/uart.h"
#include "runtime/core/status.h"

SerialPort serial_port = {0, 0x3F8, 0, kSerialNone};

namespace {

// UART register offsets.
constexpr uint16_t kData = 0, kIer = 1, kIirFcr = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScratch = 7;
constexpr uint8_t kLineErrors = 0x1E;  // overrun, parity, framing, break
constexpr uint8_t kThrEmpty = 0x20;
constexpr uint8_t kDataReady = 0x01;

// Write a register and read it back.
uint8_t write_read(uint16_t port, uint8_t value) {
    outportb(port, value);
    return inportb(port);
}

// How long a send waits for the transmitter: a generous number of
// character times at the open rate, and never less than a tenth of a second.
uint64_t send_timeout_ns() {
    int32_t baud = serial_port.baud > 0 ? serial_port.baud : 50;
    uint64_t char_ns = 10ull * 1000000000ull / static_cast<uint64_t>(baud);
    uint64_t t = 32 * char_ns;
    return t < 100 * kNsPerMs ? 100 * kNsPerMs : t;
}

}  // namespace

int serial_detect(uint16_t base) {
    if (write_read(base + kLcr, 0xAA) != 0xAA) return kSerialNone;
    if (write_read(base + kIer, 0x55) != 0x55) return kSerialNone;  // divisor high byte (DLAB set)
    if (write_read(base + kLcr, 0x55) != 0x55) return kSerialNone;
    if (write_read(base + kIer, 0x55) != 0x05) return kSerialNone;  // interrupt enable: four bits
    outportb(base + kIirFcr, 0);
    outportb(base + kIer, 0);
    if (inportb(base + kIirFcr) != 0x01) return kSerialNone;
    if (write_read(base + kMcr, 0xF5) != 0x15) return kSerialNone;
    outportb(base + kMcr, 0x10);  // loopback with every output off
    inportb(base + kMsr);
    if ((inportb(base + kMsr) & 0xF0) != 0) return kSerialNone;
    outportb(base + kMcr, 0x1F);  // loopback with every output on
    if ((inportb(base + kMsr) & 0xF0) != 0xF0) return kSerialNone;
    outportb(base + kMcr, 0x03);  // DTR and RTS on
    if (write_read(base + kScratch, 0x55) != 0x55) return kSerial8250;
    outportb(base + kScratch, 0);
    outportb(base + kIirFcr, 0xCF);
    if ((inportb(base + kIirFcr) & 0xC0) != 0xC0) return kSerial16450;
    outportb(base + kIirFcr, 0);
    outportb(base + kLcr, 0x80);
    outportb(base + kIirFcr, 0x07);
    if (inportb(base + kIirFcr) == 0x07) {
        outportb(base + kLcr, 0);
        outportb(base + kIirFcr, 0);
        return kSerial16550Ext;
    }
    outportb(base + kLcr, 0);
    return kSerial16550A;
}

int serial_open_port(uint16_t base, int32_t baud, uint8_t format) {
    int type = serial_detect(base);
    if (type == kSerialNone) return kSerialNone;
    uint16_t divisor = static_cast<uint16_t>(115200 / baud);
    outportb(base + kLcr, inportb(base + kLcr) | 0x80);
    outportb(base + kData, static_cast<uint8_t>(divisor & 0xFF));
    outportb(base + kIer, static_cast<uint8_t>(divisor >> 8));
    outportb(base + kLcr, inportb(base + kLcr) & 0x7F);
    outportb(base + kLcr, format);
    inportb(base + kData);  // drop a byte left from before
    return type;
}

void serial_fifo(uint16_t base, uint8_t setting) {
    outportb(base + kIirFcr, setting ? static_cast<uint8_t>(setting | 0x01) : 0x06);
}

int serial_send(uint16_t base, uint8_t byte, uint8_t mask, uint8_t expected) {
    if ((inportb(base + kMsr) & mask) != expected) return kSerialNotReady;
    // Writing while the holding register is full would lose the byte, so
    // wait for it to empty; a line that never drains is reported.
    uint8_t errors = 0;
    uint64_t start = vclock_ns(), limit = send_timeout_ns();
    for (;;) {
        uint8_t lsr = inportb(base + kLsr);
        errors |= lsr & kLineErrors;
        if (lsr & kThrEmpty) break;
        if (vclock_ns() - start > limit) return kSerialNotReady;
    }
    outportb(base + kData, byte);
    return (errors | inportb(base + kLsr)) & kLineErrors;
}

int serial_receive(uint16_t base, int32_t* byte, uint8_t mask, uint8_t expected) {
    *byte = -1;
    if ((inportb(base + kMsr) & mask) != expected) return kSerialNotReady;
    // Only a byte the line status marks as ready is new; reading the data
    // register otherwise would hand out the last byte again.
    uint8_t lsr = inportb(base + kLsr);
    if (lsr & kDataReady) *byte = inportb(base + kData);
    return lsr & kLineErrors;
}

int serial_port_open(int32_t port, int32_t baud) {
    if (serial_port.open) return kSerialAlreadyOpen;
    if (port != 1 && port != 2) return kOutOfRange;
    if (baud < 50 || baud > 115200) return kOutOfRange;
    serial_port.base = port == 1 ? 0x3F8 : 0x2F8;
    serial_port.baud = baud;
    serial_port.type = serial_open_port(serial_port.base, baud, 3);
    if (serial_port.type == kSerialNone) return kSerialCannotOpen;
    if (serial_port.type > kSerial8250) serial_fifo(serial_port.base, 192);
    serial_port.open = 1;
    return kOk;
}

int serial_port_close() {
    if (!serial_port.open) return kSerialNotOpen;
    if (serial_port.type > kSerial8250) serial_fifo(serial_port.base, 0);
    serial_port.open = 0;
    return kOk;
}

int serial_port_send(int32_t value) {
    if (!serial_port.open) return kSerialNotOpen;
    uint8_t byte = static_cast<uint8_t>(static_cast<uint32_t>(value));
    return serial_send(serial_port.base, byte, 0, 0) ? kSerialError : kOk;
}

int serial_port_receive(int32_t* byte) {
    if (!serial_port.open) return kSerialNotOpen;
    *byte = -1;
    return serial_receive(serial_port.base, byte, 0, 0) ? kSerialError : kOk;
}

void serial_run_start() {
    uart_ensure();
    serial_port = SerialPort{0, 0x3F8, 0, kSerialNone};
}

void serial_run_end() {
    if (serial_port.open && serial_port.type > kSerial8250) serial_fifo(serial_port.base, 0);
    serial_port.open = 0;
}
