// The keyboard controller: a queue of scan bytes, the output buffer read at
// port 60h, the status at 64h and IRQ 1 raised for every byte loaded; and
// the keyboard's typematic repeat, a timed source of the virtual clock.
#include "kbc.h"

#include <deque>

#include "clock.h"
#include "dpmi.h"
#include "pic.h"
#include "port_bus.h"

namespace {

// The keyboard's power-on typematic setting: 500 ms, 10.9 repeats a second.
constexpr int kDefaultDelay = 1;
constexpr int kDefaultRate = 0x0B;

// The last key pressed and when it repeats next.
struct Repeat {
    bool active = false;
    uint8_t scan = 0;
    bool extended = false;
    uint64_t next = 0;
};

struct Kbc : PortDevice, TimedSource {
    std::deque<uint8_t> queue;
    uint8_t out = 0;
    bool full = false;
    bool held[128] = {};
    int delay = kDefaultDelay, rate = kDefaultRate;
    Repeat repeat;

    // No repeat is scheduled while a program's own handler takes the keys.
    uint64_t next_event_ns() override { return repeat.active && bios_handles_keyboard() ? repeat.next : kNever; }
    bool is_input() const override { return true; }

    // A repeat is due: the make code again, while the BIOS handles the
    // keyboard and nothing waits in the controller (the keyboard holds
    // its codes while the line is busy, so repeats never pile up).
    void run_due(uint64_t now) override {
        if (!repeat.active || repeat.next > now) return;
        const uint64_t period = kbc_typematic_period_ns();
        if (bios_handles_keyboard() && queue.empty() && !full) {
            if (repeat.extended) queue.push_back(0xE0);
            queue.push_back(repeat.scan);
            load_next();
        }
        repeat.next += ((now - repeat.next) / period + 1) * period;
    }

    // True while vector 9 holds the handler it had at reset (the BIOS's).
    static bool bios_handles_keyboard() {
        PmVector v{};
        dpmi_get_protected_mode_interrupt_vector(9, &v);
        return v.offset == dpmi_default_handler(9);
    }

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
    Repeat& r = kbc().repeat;
    r = Repeat{true, static_cast<uint8_t>(scan & 0x7F), extended, vclock_ns() + kbc_typematic_delay_ns()};
}

void kbc_key_up(uint8_t scan, bool extended) {
    if (extended) kbc_push_byte(0xE0);
    kbc_push_byte(static_cast<uint8_t>(scan | 0x80));
    Repeat& r = kbc().repeat;
    if (r.active && r.scan == (scan & 0x7F) && r.extended == extended) r.active = false;
}

void kbc_pause_key(bool ctrl) {
    kbc().repeat.active = false;
    const uint8_t pause[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    const uint8_t brk[] = {0xE0, 0x46, 0xE0, 0xC6};
    if (ctrl) {
        for (uint8_t b : brk) kbc_push_byte(b);
    } else {
        for (uint8_t b : pause) kbc_push_byte(b);
    }
}

void kbc_print_screen(bool down, bool alt) {
    if (alt) {
        if (down) kbc_key_down(0x54);
        else kbc_key_up(0x54);
        return;
    }
    const uint8_t make[] = {0xE0, 0x2A, 0xE0, 0x37};
    const uint8_t brk[] = {0xE0, 0xB7, 0xE0, 0xAA};
    for (uint8_t b : down ? make : brk) kbc_push_byte(b);
    Repeat& r = kbc().repeat;
    if (down) r = Repeat{true, 0x37, true, vclock_ns() + kbc_typematic_delay_ns()};
    else if (r.active && r.scan == 0x37 && r.extended) r.active = false;
}

void kbc_set_typematic(int delay, int rate) {
    kbc().delay = delay & 3;
    kbc().rate = rate & 31;
}

uint64_t kbc_typematic_delay_ns() { return uint64_t(kbc().delay + 1) * 250 * kNsPerMs; }

uint64_t kbc_typematic_period_ns() {
    // (8 + A) x 2^B x 4.17 ms, A the low three bits of the rate, B the next two.
    const int r = kbc().rate;
    return uint64_t(8 + (r & 7)) * (uint64_t(1) << ((r >> 3) & 3)) * 4166667;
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
    k.delay = kDefaultDelay;
    k.rate = kDefaultRate;
    k.repeat = Repeat{};
    vclock_remove_source(&k);
    vclock_add_source(&k);
}

void kbc_attach() {
    port_register(0x60, 0x60, &kbc());
    port_register(0x64, 0x64, &kbc());
}
