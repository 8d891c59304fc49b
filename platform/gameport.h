// The game port at 201h and the BIOS joystick service (interrupt 15h,
// AH = 84h). A write to the port starts four one-shot timers; each axis bit
// reads 1 for as many port reads as the axis's count (0-65535; a stick at
// rest reads 128 in the middle of 0-255), then 0. A stick that is not
// plugged in never times out, and the BIOS reads its counts as 0. Buttons
// are the high four bits, active low. Absent unless configured: then the
// port reads FFh and the service answers with carry.
#pragma once

// Set the two axis counts of a stick (0 or 1) and the pressed buttons
// (bit 0, 1: stick 0's buttons 1 and 2; bit 2, 3: stick 1's).
void gameport_set_axes(int stick, int x, int y);
void gameport_set_buttons(int pressed_mask);
// Plug a stick in or pull it out.
void gameport_connect(int stick, bool connected);
// A host backend that brings the sticks up to date: called whenever a
// program starts the timers or asks the BIOS (nullptr: none).
void gameport_set_refresh(void (*refresh)());

void gameport_reset(bool present);
void gameport_attach();
