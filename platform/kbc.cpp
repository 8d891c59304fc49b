// The keyboard controller: a queue of scan bytes, the output buffer read at
// port 60h, the status at 64h and IRQ 1 raised for every byte loaded.
#include "kbc.h"

#include <deque>

#include "pic.h"
#include "port_bus.h"

namespace {

struct Kbc : PortDevice {
    std::deque<uint8_t> queue;
    uint8_t out = 0;
    bool full = false;
    bool held[128] = {};

    // Move the next queued byte into the output buffer and interrupt.
    void load_next() {
        if (full || queue.empty()) return;
        out = queue.front();
        queue.pop_front();
        full = true;
        pic_raise_irq(1);
    }

    uint8_t in8(uint16_t port) override {
        if (port == 0x64) return static_cast<uint8_t>(0x14 | (full ? 1 : 0));
        uint8_t v = out;
        if (full) {
            full = false;
            pic_lower_irq(1);
            load_next();
        }
        return v;
    }

    void out8(uint16_t, uint8_t) override {}
};

Kbc& kbc() {
    static Kbc* k = new Kbc();
    return *k;
}

}  // namespace

void kbc_push_byte(uint8_t b) {
    Kbc& k = kbc();
    if (b != 0xE0) k.held[b & 0x7F] = (b & 0x80) == 0;
    k.queue.push_back(b);
    k.load_next();
}

void kbc_key_down(uint8_t scan, bool extended) {
    if (extended) kbc_push_byte(0xE0);
    kbc_push_byte(static_cast<uint8_t>(scan & 0x7F));
}

void kbc_key_up(uint8_t scan, bool extended) {
    if (extended) kbc_push_byte(0xE0);
    kbc_push_byte(static_cast<uint8_t>(scan | 0x80));
}

void kbc_tap(uint8_t scan, bool extended) {
    kbc_key_down(scan, extended);
    kbc_key_up(scan, extended);
}

int kbc_pending() { return static_cast<int>(kbc().queue.size()) + (kbc().full ? 1 : 0); }

bool kbc_key_held(uint8_t scan) { return kbc().held[scan & 0x7F]; }

void kbc_reset() {
    Kbc& k = kbc();
    k.queue.clear();
    k.full = false;
    k.out = 0;
    for (bool& h : k.held) h = false;
}

void kbc_attach() {
    port_register(0x60, 0x60, &kbc());
    port_register(0x64, 0x64, &kbc());
}
