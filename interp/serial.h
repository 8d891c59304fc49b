// The polled serial port driver: UART detection, line set-up, the FIFO and
// single-byte transfers on COM1 (3F8h) or COM2 (2F8h), through the port bus.
#pragma once

#include <cstdint>

// Driver state: whether a port is open, its UART base, baud rate and class.
extern int32_t serial_open;
extern uint16_t serial_base;
extern int32_t serial_baud;
extern int32_t serial_type;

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
