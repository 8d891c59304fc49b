// The joystick: the game-port routines that time the four axes by
// counting port reads (detection, a read of both sticks, an interactive
// calibration), and the BIOS joystick service (interrupt 15h, AH = 84h)
// that the joystick commands read buttons and positions through.
#pragma once

#include <cstdint>

// Counts of the four axes from the last read_joystick.
extern int32_t Joystick1X, Joystick1Y, Joystick2X, Joystick2Y;
// Port reads between two samples and samples per read (0 until calibrated).
extern int32_t JoystickSense, JoystickRange;
// Counts of stick 1 at its centre.
extern int32_t JoystickCenterX, JoystickCenterY;
// The pressed buttons of the last read (bit 0 = port bit 4 ... bit 3 = bit 7).
extern int32_t button_status;

// The number of port reads detection waits for the axes of stick 1.
inline constexpr int32_t kJoystickDetectReads = 59999;

// 1 when the game port's stick 1 answers within that many reads, else 0.
int32_t detect_joystick();
// Sample both sticks; returns button_status.
int32_t read_joystick();
// Calibrate on the console: 0 without a joystick, else 1.
int32_t calibrate_joystick();

// The BIOS buttons: each output is 1 while its button is down (buttons 1
// and 2 of stick 0, then of stick 1).
void GetJoyButton(int32_t* a1, int32_t* a2, int32_t* b1, int32_t* b2);
// The BIOS positions: x and y of stick 0, then of stick 1.
void GetJoyPos(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
