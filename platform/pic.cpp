// The 8259 pair: initialisation sequence (ICW1-ICW4), masks (OCW1), end of
// interrupt (OCW2, specific and non-specific), reads of the request and
// in-service registers (OCW3), fixed priority with the slave on line 2.
#include "pic.h"

#include "port_bus.h"

namespace {

struct Chip {
    uint8_t imr = 0;       // mask register
    uint8_t irr = 0;       // requests
    uint8_t isr = 0;       // in service
    uint8_t base = 0;      // vector of line 0
    uint8_t lines = 0;     // current level of each line, for edge detection
    int init_step = 0;     // 0: ready; 2..4: expecting ICW2..ICW4
    bool need_icw4 = false;
    bool read_isr = false; // OCW3 selected the in-service register for reads
};

struct Pics : PortDevice {
    Chip chip[2];

    Chip& of(uint16_t port) { return chip[port >= 0xA0 ? 1 : 0]; }

    uint8_t in8(uint16_t port) override {
        Chip& c = of(port);
        if (port & 1) return c.imr;
        return c.read_isr ? c.isr : c.irr;
    }

    void out8(uint16_t port, uint8_t v) override {
        Chip& c = of(port);
        if ((port & 1) == 0) {
            if (v & 0x10) {  // ICW1
                c.init_step = 2;
                c.need_icw4 = (v & 1) != 0;
                c.imr = 0;
                c.isr = 0;
                c.irr = 0;
                c.read_isr = false;
            } else if ((v & 0x18) == 0x08) {  // OCW3
                if (v & 2) c.read_isr = (v & 1) != 0;
            } else {  // OCW2
                int cmd = v >> 5;
                if (cmd == 1) {  // non-specific EOI: highest-priority in-service bit
                    for (int i = 0; i < 8; ++i)
                        if (c.isr & (1 << i)) {
                            c.isr = static_cast<uint8_t>(c.isr & ~(1 << i));
                            break;
                        }
                } else if (cmd == 3) {  // specific EOI
                    c.isr = static_cast<uint8_t>(c.isr & ~(1 << (v & 7)));
                }
            }
            return;
        }
        switch (c.init_step) {
            case 2:
                c.base = v & 0xF8;
                c.init_step = 3;
                return;
            case 3:
                c.init_step = c.need_icw4 ? 4 : 0;
                return;
            case 4:
                c.init_step = 0;
                return;
            default:
                c.imr = v;  // OCW1
        }
    }
};

Pics& pics() {
    static Pics* p = new Pics();
    return *p;
}

// Highest-priority line of one chip that may be served now, or -1.
int best_line(const Chip& c, uint8_t extra_requests) {
    uint8_t req = static_cast<uint8_t>((c.irr | extra_requests) & ~c.imr);
    if (!req) return -1;  // the common case at a poll: nothing asks
    for (int i = 0; i < 8; ++i) {
        if (c.isr & (1 << i)) return -1;  // something of equal or higher priority is in service
        if (req & (1 << i)) return i;
    }
    return -1;
}

// Whether the slave has a request it may pass to the master's line 2.
bool slave_requesting() { return best_line(pics().chip[1], 0) >= 0; }

}  // namespace

void pic_raise_irq(int irq) {
    if (irq < 0 || irq > 15) return;
    Chip& c = pics().chip[irq >> 3];
    uint8_t bit = static_cast<uint8_t>(1 << (irq & 7));
    if (!(c.lines & bit)) c.irr |= bit;
    c.lines |= bit;
}

void pic_lower_irq(int irq) {
    if (irq < 0 || irq > 15) return;
    Chip& c = pics().chip[irq >> 3];
    uint8_t bit = static_cast<uint8_t>(1 << (irq & 7));
    c.lines = static_cast<uint8_t>(c.lines & ~bit);
    c.irr = static_cast<uint8_t>(c.irr & ~bit);
}

int pic_pending_vector() {
    Pics& p = pics();
    int line = best_line(p.chip[0], slave_requesting() ? 0x04 : 0);
    if (line < 0) return -1;
    if (line == 2 && slave_requesting()) return p.chip[1].base + best_line(p.chip[1], 0);
    return p.chip[0].base + line;
}

int pic_acknowledge() {
    Pics& p = pics();
    bool slave = slave_requesting();
    int line = best_line(p.chip[0], slave ? 0x04 : 0);
    if (line < 0) return -1;
    Chip& m = p.chip[0];
    m.isr |= static_cast<uint8_t>(1 << line);
    m.irr = static_cast<uint8_t>(m.irr & ~(1 << line));
    if (line == 2 && slave) {
        Chip& s = p.chip[1];
        int sl = best_line(s, 0);
        s.isr |= static_cast<uint8_t>(1 << sl);
        s.irr = static_cast<uint8_t>(s.irr & ~(1 << sl));
        return s.base + sl;
    }
    return m.base + line;
}

uint8_t pic_mask(int chip) { return pics().chip[chip & 1].imr; }
uint8_t pic_in_service(int chip) { return pics().chip[chip & 1].isr; }
uint8_t pic_requests(int chip) { return pics().chip[chip & 1].irr; }
uint8_t pic_vector_base(int chip) { return pics().chip[chip & 1].base; }

void pic_reset() {
    Pics& p = pics();
    p.chip[0] = Chip{};
    p.chip[1] = Chip{};
    p.chip[0].base = 0x08;
    p.chip[1].base = 0x70;
    p.chip[0].imr = 0xF8;  // only the timer, keyboard and cascade lines open, as the BIOS leaves them
    p.chip[1].imr = 0xFF;
}

void pic_attach() {
    port_register(0x20, 0x21, &pics());
    port_register(0xA0, 0xA1, &pics());
}
