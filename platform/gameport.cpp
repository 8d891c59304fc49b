// The game port's one-shot timers counted in port reads, its button bits,
// and interrupt 15h function 84h over the same state, brought up to date
// by the host's joystick backend when there is one.
#include "gameport.h"

#include <algorithm>
#include <cstdint>

#include "dpmi.h"
#include "port_bus.h"

namespace {

// The count a stick that is not plugged in runs for: its timer never ends.
constexpr int kForever = -1;

struct GamePort : PortDevice {
    bool present = false;
    bool connected[2] = {true, true};
    int axis[4] = {128, 128, 128, 128};
    int remaining[4] = {};
    int pressed = 0;
    void (*refresh)() = nullptr;

    uint8_t buttons_byte() const { return static_cast<uint8_t>((~pressed & 0x0F) << 4); }

    uint8_t in8(uint16_t) override {
        uint8_t v = buttons_byte();
        for (int i = 0; i < 4; ++i)
            if (remaining[i] == kForever) {
                v |= static_cast<uint8_t>(1 << i);
            } else if (remaining[i] > 0) {
                v |= static_cast<uint8_t>(1 << i);
                --remaining[i];
            }
        return v;
    }

    void out8(uint16_t, uint8_t) override {
        if (refresh) refresh();
        for (int i = 0; i < 4; ++i) remaining[i] = connected[i / 2] ? axis[i] : kForever;
    }

    // The BIOS's count of an axis: 0 for a stick that is not plugged in.
    uint16_t bios_count(int i) const { return static_cast<uint16_t>(connected[i / 2] ? axis[i] : 0); }
};

GamePort& gp() {
    static GamePort* g = new GamePort();
    return *g;
}

// Interrupt 15h: only the joystick function is served here.
bool int15(DpmiRegs& r) {
    GamePort& g = gp();
    if (r.ah() != 0x84 || !g.present) return false;
    if (g.refresh) g.refresh();
    if (r.dx() == 0) {
        r.set_al(g.buttons_byte());
    } else if (r.dx() == 1) {
        r.set_ax(g.bios_count(0));
        r.set_bx(g.bios_count(1));
        r.set_cx(g.bios_count(2));
        r.set_dx(g.bios_count(3));
    } else {
        return false;
    }
    r.set_carry(false);
    return true;
}

}  // namespace

void gameport_set_axes(int stick, int x, int y) {
    if (stick < 0 || stick > 1) return;
    gp().axis[stick * 2] = std::clamp(x, 0, 0xFFFF);
    gp().axis[stick * 2 + 1] = std::clamp(y, 0, 0xFFFF);
}

void gameport_set_buttons(int mask) { gp().pressed = mask & 0x0F; }

void gameport_connect(int stick, bool connected) {
    if (stick >= 0 && stick <= 1) gp().connected[stick] = connected;
}

void gameport_set_refresh(void (*refresh)()) { gp().refresh = refresh; }

void gameport_reset(bool present) {
    GamePort& g = gp();
    port_unregister(&g);
    g.present = present;
    g.connected[0] = g.connected[1] = true;
    g.refresh = nullptr;
    for (int i = 0; i < 4; ++i) {
        g.axis[i] = 128;
        g.remaining[i] = 0;
    }
    g.pressed = 0;
}

void gameport_attach() {
    if (gp().present) port_register(0x201, 0x201, &gp());
    realmode_set_service(0x15, &int15);
}
