// The joystick backend over SDL2 (QEL_JOYSTICK=sdl): SDL's game
// controllers and joysticks stand for the two sticks of the game port, the
// first device for stick 0 and the second for stick 1, read whenever a
// program starts the port's timers or asks the BIOS. A stick without a
// device is not plugged in.
#pragma once

// Start the backend and put it on the game port; false with a message
// when SDL's joystick support cannot start (the sticks stay unplugged).
bool joystick_sdl_open();
// Close the devices and stop SDL's joystick support.
void joystick_sdl_close();
// Bring the game port's two sticks up to date from the devices now.
void joystick_sdl_refresh();
