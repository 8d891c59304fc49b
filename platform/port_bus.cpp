// The port bus: a table of 65536 device pointers, the access functions the
// program calls (each one a poll point that costs bus time), and the log.
#include "port_bus.h"

#include <cstdio>
#include <cstdlib>

#include "clock.h"
#include "vpc.h"

namespace {

// A range of ports a device was given, kept until the device is taken off.
struct PortRange {
    uint16_t first, last;
    PortDevice* dev;
};

// The table comes zeroed from calloc (fresh pages, not written), and each
// device's ranges are kept so that taking it off visits only its ports.
struct Bus {
    PortDevice** devices = static_cast<PortDevice**>(std::calloc(65536, sizeof(PortDevice*)));
    std::vector<PortRange> ranges;
    bool logging = false;
    std::vector<PortLogEntry> log;
};

Bus& bus() {
    static Bus* b = [] {
        Bus* made = new Bus();
        if (!made->devices) {
            std::fputs("QELrt: no memory for the port table\n", stderr);
            std::abort();
        }
        return made;
    }();
    return *b;
}

// Append an access to the log when logging is on.
void log_access(uint16_t port, uint8_t width, bool write, uint32_t value) {
    Bus& b = bus();
    if (b.logging) b.log.push_back({port, width, write, value});
}

// A byte read without the cost, poll or log (the pieces of a split access).
uint8_t raw_in8(uint16_t port) {
    PortDevice* d = bus().devices[port];
    return d ? d->in8(port) : 0xFF;
}

void raw_out8(uint16_t port, uint8_t value) {
    PortDevice* d = bus().devices[port];
    if (d) d->out8(port, value);
}

// The cost and the poll point that follow every access.
void after_access() {
    vclock_spend(kPortAccessCostNs);
    vpc_poll();
}

}  // namespace

uint8_t inportb(uint16_t port) {
    uint8_t v = raw_in8(port);
    log_access(port, 1, false, v);
    after_access();
    return v;
}

uint16_t inportw(uint16_t port) {
    PortDevice* d = bus().devices[port];
    uint16_t v = 0;
    if (!d || !d->in16(port, &v))
        v = static_cast<uint16_t>(raw_in8(port) | (raw_in8(static_cast<uint16_t>(port + 1)) << 8));
    log_access(port, 2, false, v);
    after_access();
    return v;
}

uint32_t inportl(uint16_t port) {
    PortDevice* d = bus().devices[port];
    uint32_t v = 0;
    if (!d || !d->in32(port, &v)) {
        v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | raw_in8(static_cast<uint16_t>(port + i));
    }
    log_access(port, 4, false, v);
    after_access();
    return v;
}

void outportb(uint16_t port, uint8_t value) {
    raw_out8(port, value);
    log_access(port, 1, true, value);
    after_access();
}

void outportw(uint16_t port, uint16_t value) {
    PortDevice* d = bus().devices[port];
    if (!d || !d->out16(port, value)) {
        raw_out8(port, static_cast<uint8_t>(value & 0xFF));
        raw_out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    }
    log_access(port, 2, true, value);
    after_access();
}

void outportl(uint16_t port, uint32_t value) {
    PortDevice* d = bus().devices[port];
    if (!d || !d->out32(port, value))
        for (int i = 0; i < 4; ++i)
            raw_out8(static_cast<uint16_t>(port + i), static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
    log_access(port, 4, true, value);
    after_access();
}

void port_register(uint16_t first, uint16_t last, PortDevice* dev) {
    Bus& b = bus();
    for (uint32_t p = first; p <= last; ++p) b.devices[p] = dev;
    for (const PortRange& r : b.ranges)
        if (r.first == first && r.last == last && r.dev == dev) return;  // a reset gives the same ranges again
    b.ranges.push_back({first, last, dev});
}

void port_unregister(PortDevice* dev) {
    Bus& b = bus();
    size_t kept = 0;
    for (const PortRange& r : b.ranges) {
        if (r.dev != dev) {
            b.ranges[kept++] = r;
            continue;
        }
        for (uint32_t p = r.first; p <= r.last; ++p)
            if (b.devices[p] == dev) b.devices[p] = nullptr;
    }
    b.ranges.resize(kept);
}

PortDevice* port_device(uint16_t port) { return bus().devices[port]; }

void port_log_enable(bool on) {
    bus().logging = on;
    if (on) bus().log.clear();
}

const std::vector<PortLogEntry>& port_log() { return bus().log; }

void port_log_clear() { bus().log.clear(); }
