// The polled serial port driver: UART detection, line set-up, the FIFO and
// single-byte transfers on COM1 (3F8h) or COM2 (2F8h), through the port
// bus; and the serial-port commands over it.
#pragma once

#include <cstdint>

// The port a run has open: whether one is, its UART base, baud rate and class.
struct SerialPort {
    int32_t open;
    uint16_t base;
    int32_t baud;
    int32_t type;
};
extern SerialPort serial_port;

// UART classes found by serial_detect.
enum SerialClass : int {
    kSerialNone = 0,     // no UART answers
    kSerial8250 = 1,     // no scratch register
    kSerial16450 = 2,    // no working FIFO
    kSerial16550A = 3,   // the FIFO works
    kSerial16550Ext = 4, // a 16550-compatible chip with an extended register behind DLAB
};

// The status serial_send and serial_receive give when the handshake lines
// are not as expected, or the transmitter never became ready.
inline constexpr int kSerialNotReady = 768;

// Probe the UART at `base` and return its class.
int serial_detect(uint16_t base);
// Detect, then set the baud rate and the line format; the class (0: none).
int serial_open_port(uint16_t base, int32_t baud, uint8_t format);
// Write the FIFO control register: `setting` with the enable bit, or 6
// (both FIFOs emptied, FIFO off) for 0.
void serial_fifo(uint16_t base, uint8_t setting);
// Wait (bounded) for the transmitter, send a byte; 768 when the modem
// status under `mask` is not `expected` or the transmitter stays busy, else
// the line's error bits (line status AND 1Eh).
int serial_send(uint16_t base, uint8_t byte, uint8_t mask, uint8_t expected);
// Take the received byte into *byte, or -1 when none has arrived since the
// last one; the handshake test as serial_send, else the line's error bits.
int serial_receive(uint16_t base, int32_t* byte, uint8_t mask, uint8_t expected);

// SerialOpen: open COM1 (port 1) or COM2 (port 2) at 50 to 115200 baud,
// 8N1, with the FIFO on where the chip has one: 0; 85 a port is open
// already; 12 a port or rate out of range; 86 no UART answers.
int serial_port_open(int32_t port, int32_t baud);
// SerialClose: switch the FIFO off and forget the port; 87 when none is open.
int serial_port_close();
// SerialSend: send the value's low byte; 87 no port open, 88 the line fails.
int serial_port_send(int32_t value);
// SerialReceive: the byte received, 0 to 255, or -1 when nothing new has
// arrived; 87 no port open, 88 the line fails.
int serial_port_receive(int32_t* byte);

// Run start: forget that a port was used. Run end: reset the FIFO of a
// used port's UART when it has one.
void serial_run_start();
void serial_run_end();
