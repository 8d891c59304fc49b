// The game port's one-shot timers counted in port reads, its button bits,
// and interrupt 15h function 84h over the same state.
#include "gameport.h"

#include <algorithm>
#include <cstdint>

#include "dpmi.h"
#include "port_bus.h"

namespace {

struct GamePort : PortDevice {
    bool present = false;
    int axis[4] = {128, 128, 128, 128};
    int remaining[4] = {};
    int pressed = 0;

    uint8_t buttons_byte() const { return static_cast<uint8_t>((~pressed & 0x0F) << 4); }

    uint8_t in8(uint16_t) override {
        uint8_t v = buttons_byte();
        for (int i = 0; i < 4; ++i)
            if (remaining[i] > 0) {
                v |= static_cast<uint8_t>(1 << i);
                --remaining[i];
            }
        return v;
    }

    void out8(uint16_t, uint8_t) override {
        for (int i = 0; i < 4; ++i) remaining[i] = axis[i];
    }
};

GamePort& gp() {
    static GamePort* g = new GamePort();
    return *g;
}

// Interrupt 15h: only the joystick function is served here.
bool int15(DpmiRegs& r) {
    GamePort& g = gp();
    if (r.ah() != 0x84 || !g.present) return false;
    if (r.dx() == 0) {
        r.set_al(g.buttons_byte());
    } else if (r.dx() == 1) {
        r.set_ax(static_cast<uint16_t>(g.axis[0]));
        r.set_bx(static_cast<uint16_t>(g.axis[1]));
        r.set_cx(static_cast<uint16_t>(g.axis[2]));
        r.set_dx(static_cast<uint16_t>(g.axis[3]));
    } else {
        return false;
    }
    r.set_carry(false);
    return true;
}

}  // namespace

void gameport_set_axes(int stick, int x, int y) {
    if (stick < 0 || stick > 1) return;
    gp().axis[stick * 2] = std::clamp(x, 0, 255);
    gp().axis[stick * 2 + 1] = std::clamp(y, 0, 255);
}

void gameport_set_buttons(int mask) { gp().pressed = mask & 0x0F; }

void gameport_reset(bool present) {
    GamePort& g = gp();
    port_unregister(&g);
    g.present = present;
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
