// The game port at 201h: a write starts four one-shot timers whose bits
// read 1 until each axis's time runs out, so a count of port reads stands
// for a position; the buttons are the high four bits, active low. And the
// BIOS service that does the timing itself.
#include "runtime/joystick.h"

#include "platform/dos_services.h"
#include "platform/dos_stdio.h"
#include "platform/dpmi.h"
#include "platform/port_bus.h"
#include "platform/vpc.h"

int32_t Joystick1X = 0, Joystick1Y = 0, Joystick2X = 0, Joystick2Y = 0;
int32_t JoystickSense = 0, JoystickRange = 0;
int32_t JoystickCenterX = 0, JoystickCenterY = 0;
int32_t button_status = 0;

namespace {

constexpr uint16_t kGamePort = 0x201;

// Wait until a read shows a button.
void wait_for_button() {
    while (!read_joystick()) vpc_idle();
}
// Wait 50 ms, then 5 ms more at a time until every button is released.
void wait_for_release() {
    dos_delay(50);
    while (read_joystick()) dos_delay(5);
}

// The BIOS joystick service with DX = function.
DpmiRegs bios_joystick(uint16_t function) {
    DpmiRegs r{};
    r.set_ah(0x84);
    r.set_dx(function);
    dpmi_simulate_real_mode_interrupt(0x15, &r);
    return r;
}

}  // namespace

int32_t detect_joystick() {
    outportb(kGamePort, 0xFF);
    for (int32_t count = 0; count < kJoystickDetectReads; ++count)
        if ((inportb(kGamePort) & 3) == 0) return 1;
    return 0;
}

int32_t read_joystick() {
    outportb(kGamePort, 0);
    Joystick1X = Joystick1Y = Joystick2X = Joystick2Y = 0;
    uint8_t v = 0xFF;
    for (int32_t i = 0; i < JoystickRange; ++i) {
        for (int32_t j = 0; j < JoystickSense; ++j) v = inportb(kGamePort);
        Joystick1X += v & 1;
        Joystick1Y += (v >> 1) & 1;
        Joystick2X += (v >> 2) & 1;
        Joystick2Y += (v >> 3) & 1;
    }
    button_status = (~v >> 4) & 0x0F;
    return button_status;
}

int32_t calibrate_joystick() {
    if (!detect_joystick()) return 0;
    JoystickSense = 1;
    JoystickRange = 10000;
    dos_printf("Move joystick to upper-left corner and press a button\n");
    wait_for_button();
    wait_for_release();
    dos_printf("Move joystick to lower-right corner and press a button\n");
    wait_for_button();
    const int32_t right = Joystick1X, bottom = Joystick1Y;
    wait_for_release();
    dos_printf("Return joystick to center and press a button\n");
    wait_for_button();
    JoystickCenterX = Joystick1X;
    JoystickCenterY = Joystick1Y;
    wait_for_release();
    JoystickRange = (right > bottom ? right : bottom) + 30;
    return 1;
}

void GetJoyButton(int32_t* a1, int32_t* a2, int32_t* b1, int32_t* b2) {
    const uint8_t al = bios_joystick(0).al();
    *a1 = (al & 0x10) ? 0 : 1;
    *a2 = (al & 0x20) ? 0 : 1;
    *b1 = (al & 0x40) ? 0 : 1;
    *b2 = (al & 0x80) ? 0 : 1;
}

void GetJoyPos(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    const DpmiRegs r = bios_joystick(1);
    *x0 = r.ax();
    *y0 = r.bx();
    *x1 = r.cx();
    *y1 = r.dx();
}
