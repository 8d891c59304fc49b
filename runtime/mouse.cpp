// The mouse services over interrupt 33h, reached through the DPMI host's
// real-mode interrupt call as the driver is a real-mode program. The
// driver's position and ranges are signed 16-bit values.
#include "runtime/mouse.h"

#include "platform/dpmi.h"
#include "runtime/modes.h"

uint8_t mouseavail = 0;
uint8_t mousevis = 0;

namespace {

// Call mouse function `ax` with CX and DX; the registers come back.
DpmiRegs mouse_call(uint16_t ax, int32_t cx = 0, int32_t dx = 0) {
    DpmiRegs r{};
    r.set_ax(ax);
    r.set_cx(static_cast<uint16_t>(cx));
    r.set_dx(static_cast<uint16_t>(dx));
    dpmi_simulate_real_mode_interrupt(0x33, &r);
    return r;
}

// A 16-bit register as the signed value the driver means.
int32_t s16(uint16_t v) { return static_cast<int16_t>(v); }

}  // namespace

int32_t mouse(int32_t type, int32_t a, int32_t b) {
    switch (type) {
        case 1: return s16(mouse_call(3).cx());
        case 2: return s16(mouse_call(3).dx());
        case 3: return mouse_call(3).bx();
        case 4: return mouse_call(0).ax();
        case 5:
            for (int i = 0; i < 4; ++i) mouse_call(1);
            return 0;
        case 6: mouse_call(2); return 0;
        case 7: mouse_call(4, a, b); return 0;
        case 8: mouse_call(7, a, b); return 0;
        case 9: mouse_call(8, a, b); return 0;
        default: mouse_call(3); return 0;
    }
}

int32_t ms_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2 ? 1 : 0;
}

void read_mouse_position(int32_t* x, int32_t* y) {
    const DpmiRegs r = mouse_call(3);
    *x = s16(r.cx());
    if (in_graphics_mode()) *x >>= 1;
    *y = s16(r.dx());
}

void set_mouse_speed(int32_t h, int32_t v, int32_t t) {
    DpmiRegs r{};
    r.set_ax(0x1A);
    r.set_bx(static_cast<uint16_t>(h));
    r.set_cx(static_cast<uint16_t>(v));
    r.set_dx(static_cast<uint16_t>(t));
    dpmi_simulate_real_mode_interrupt(0x33, &r);
}
