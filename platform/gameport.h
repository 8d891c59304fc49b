// The game port at 201h and the BIOS joystick service (interrupt 15h,
// AH = 84h). A write to the port starts four one-shot timers; each axis bit
// reads 1 for as many port reads as the axis position (0-255, centre 128),
// then 0. Buttons are the high four bits, active low. Absent unless
// configured: then the port reads FFh and the service answers with carry.
#pragma once

// Set the two axes of a stick (0 or 1), each 0-255, and the pressed
// buttons (bit 0, 1: stick 0's buttons 1 and 2; bit 2, 3: stick 1's).
void gameport_set_axes(int stick, int x, int y);
void gameport_set_buttons(int pressed_mask);

void gameport_reset(bool present);
void gameport_attach();
