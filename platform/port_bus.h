// The virtual PC's I/O port bus. Devices register handlers for their port
// ranges; every access costs bus time and is a poll point (pending IRQs are
// delivered after it). Ports nobody serves read FFh and ignore writes. A log
// of accesses can be switched on for tests and traces.
#pragma once

#include <cstdint>
#include <vector>

// A device on the bus. Byte accesses are the rule; word and double-word
// accesses are split into bytes at consecutive ports unless the device
// serves them whole.
struct PortDevice {
    virtual ~PortDevice() = default;
    // Read the byte at `port`.
    virtual uint8_t in8(uint16_t port) = 0;
    // Write a byte to `port`.
    virtual void out8(uint16_t port, uint8_t value) = 0;
    // Whole-word and double-word accesses; false means "split into bytes".
    virtual bool in16(uint16_t port, uint16_t* value) { return false; }
    virtual bool out16(uint16_t port, uint16_t value) { return false; }
    virtual bool in32(uint16_t port, uint32_t* value) { return false; }
    virtual bool out32(uint16_t port, uint32_t value) { return false; }
};

// Port access as the program issues it.
uint8_t inportb(uint16_t port);
uint16_t inportw(uint16_t port);
uint32_t inportl(uint16_t port);
void outportb(uint16_t port, uint8_t value);
void outportw(uint16_t port, uint16_t value);
void outportl(uint16_t port, uint32_t value);

// Put a device on ports first..last (inclusive); a later registration of the
// same ports replaces the earlier one. The bus does not own the device.
void port_register(uint16_t first, uint16_t last, PortDevice* dev);
// Take every port of `dev` off the bus.
void port_unregister(PortDevice* dev);
// The device serving a port, or nullptr.
PortDevice* port_device(uint16_t port);

// One logged access.
struct PortLogEntry {
    uint16_t port;
    uint8_t width;   // 1, 2 or 4
    bool write;
    uint32_t value;  // the value written, or the value the read returned
    bool operator==(const PortLogEntry&) const = default;
};

// Switch the log on or off (off by default); switching on empties it.
void port_log_enable(bool on);
// The accesses logged so far, and a way to empty the list.
const std::vector<PortLogEntry>& port_log();
void port_log_clear();
