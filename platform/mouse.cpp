// Interrupt 33h: the mouse driver's state (position, buttons, show counter,
// ranges, sensitivity) and the functions programs call.
#include "mouse.h"

#include <algorithm>

#include "conio.h"
#include "dpmi.h"

namespace {

// Interrupt 33h calls and host input meet in one shared driver state: int33 picks a function by AX
// and answers in the caller's registers, while the host functions move the pointer, set buttons
// and accumulate mickeys for later calls to read. Requested positions are clamped to the current
// ranges. Default ranges are taken from the video mode only in mouse_reset and function 0, so the
// text screen must already hold its mode by then.
struct Mouse {
    bool present = true;
    int x = 0, y = 0, buttons = 0;
    int counter = -1;
    int xmin = 0, xmax = 639, ymin = 0, ymax = 199;
    int sens_h = 50, sens_v = 50, threshold = 50;
    int mickeys_x = 8, mickeys_y = 16;    // mickeys per 8 units of motion
    int motion_x = 0, motion_y = 0;       // mickeys counted since the last 0Bh
    int remainder_x = 0, remainder_y = 0; // motion not yet a whole mickey (x 8)
    int calls[256] = {};
};

Mouse& ms() {
    static Mouse* m = new Mouse();
    return *m;
}

// The driver's default ranges in the current video mode.
void default_ranges(Mouse& m) {
    int mode = text_screen_bios_mode();
    m.xmin = 0;
    m.ymin = 0;
    m.xmax = 639;
    switch (mode) {
        case 0: case 1: case 2: case 3: case 7:
            // A text row is eight units high, so 25 rows give 25 * 8 - 1 = 199.
            m.ymax = text_screen_rows() * 8 - 1;
            break;
        case 0x0F: case 0x10: m.ymax = 349; break;
        case 0x11: case 0x12: m.ymax = 479; break;
        case 0x100: m.ymax = 399; break;
        case 0x101: m.ymax = 479; break;
        case 0x103: m.xmax = 799; m.ymax = 599; break;
        case 0x105: m.xmax = 1023; m.ymax = 767; break;
        default: m.ymax = 199;
    }
}

void clamp(Mouse& m) {
    // std::clamp needs low <= high, which is why functions 7 and 8 sort their two arguments before
    // storing them.
    m.x = std::clamp(m.x, m.xmin, m.xmax);
    m.y = std::clamp(m.y, m.ymin, m.ymax);
}

// The signed value of a 16-bit register.
int s16(uint16_t v) { return v >= 0x8000 ? int(v) - 0x10000 : int(v); }

bool int33(DpmiRegs& r) {
    Mouse& m = ms();
    if (!m.present) return false;
    // Counted before the dispatch, so unsupported functions below 100h count too, while calls to
    // an absent driver do not.
    if (r.ax() < 256) ++m.calls[r.ax()];
    switch (r.ax()) {
        case 0x0000:
            m.counter = -1;
            m.mickeys_x = 8;
            m.mickeys_y = 16;
            m.motion_x = m.motion_y = 0;
            default_ranges(m);
            m.x = (m.xmax + 1) / 2;
            m.y = (m.ymax + 1) / 2;
            m.sens_h = m.sens_v = m.threshold = 50;
            r.set_ax(0xFFFF);
            r.set_bx(2);
            return true;
        case 0x0001:
            // The counter stops at 0, so extra shows are not saved up, but hides nest: two hides
            // from 0 give -2 and need two shows.
            if (m.counter < 0) ++m.counter;
            return true;
        case 0x0002:
            --m.counter;
            return true;
        case 0x0003:
            r.set_bx(static_cast<uint16_t>(m.buttons & 7));
            r.set_cx(static_cast<uint16_t>(m.x));
            r.set_dx(static_cast<uint16_t>(m.y));
            return true;
        case 0x0004:
            m.x = s16(r.cx());
            m.y = s16(r.dx());
            clamp(m);
            return true;
        case 0x0007:
            m.xmin = std::min(s16(r.cx()), s16(r.dx()));
            m.xmax = std::max(s16(r.cx()), s16(r.dx()));
            clamp(m);
            return true;
        case 0x0008:
            m.ymin = std::min(s16(r.cx()), s16(r.dx()));
            m.ymax = std::max(s16(r.cx()), s16(r.dx()));
            clamp(m);
            return true;
        case 0x000B:
            // Negative motion leaves as two's complement, -3 as FFFDh. The remainders stay, so a
            // partial mickey still counts towards a later reading.
            r.set_cx(static_cast<uint16_t>(m.motion_x));
            r.set_dx(static_cast<uint16_t>(m.motion_y));
            m.motion_x = m.motion_y = 0;
            return true;
        case 0x000F:
            if (s16(r.cx()) > 0) m.mickeys_x = s16(r.cx());
            if (s16(r.dx()) > 0) m.mickeys_y = s16(r.dx());
            return true;
        case 0x001A:
            m.sens_h = r.bx();
            m.sens_v = r.cx();
            m.threshold = r.dx();
            return true;
        case 0x001B:
            r.set_bx(static_cast<uint16_t>(m.sens_h));
            r.set_cx(static_cast<uint16_t>(m.sens_v));
            r.set_dx(static_cast<uint16_t>(m.threshold));
            return true;
        default:
            return false;
    }
}

}  // namespace

void mouse_host_move(int x, int y) {
    Mouse& m = ms();
    // Motion is taken before the position is overwritten and from the unclamped target, so pushing
    // against an edge still counts: with x and xmax at 639, a move to 650 adds 11 units and x
    // stays 639.
    mouse_host_motion(x - m.x, y - m.y);
    m.x = x;
    m.y = y;
    clamp(m);
}

void mouse_host_buttons(int buttons) { ms().buttons = buttons & 7; }

void mouse_host_motion(int dx, int dy) {
    Mouse& m = ms();
    // Mickeys = units x ratio / 8, the fractions carried to the next move.
    m.remainder_x += dx * m.mickeys_x;
    m.remainder_y += dy * m.mickeys_y;
    // Division truncates towards zero and % keeps the sign, so no motion is lost in either
    // direction. At a ratio of 3, single-unit moves build up 3, 6, then 9, which yields one mickey
    // and leaves 1.
    m.motion_x += m.remainder_x / 8;
    m.motion_y += m.remainder_y / 8;
    m.remainder_x %= 8;
    m.remainder_y %= 8;
}

int mouse_calls(int ax) { return ax >= 0 && ax < 256 ? ms().calls[ax] : 0; }

int mouse_x() { return ms().x; }
int mouse_y() { return ms().y; }
int mouse_buttons() { return ms().buttons; }
int mouse_show_counter() { return ms().counter; }
bool mouse_pointer_visible() { return ms().present && ms().counter >= 0; }

void mouse_ranges(int* xmin, int* xmax, int* ymin, int* ymax) {
    *xmin = ms().xmin;
    *xmax = ms().xmax;
    *ymin = ms().ymin;
    *ymax = ms().ymax;
}

void mouse_sensitivity(int* h, int* v, int* t) {
    *h = ms().sens_h;
    *v = ms().sens_v;
    *t = ms().threshold;
}

void mouse_reset(bool present) {
    Mouse& m = ms();
    m = Mouse{};
    m.present = present;
    default_ranges(m);
    m.x = (m.xmax + 1) / 2;
    m.y = (m.ymax + 1) / 2;
}

// The handler is installed even for an absent mouse; int33 tests present on each call, so a reset
// can change it without attaching again.
void mouse_attach() { realmode_set_service(0x33, &int33); }
