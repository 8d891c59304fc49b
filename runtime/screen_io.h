// Screens to and from screen files: the main screen (LoadScreen and
// SaveScreen without a bank) and screen banks.
#pragma once

#include <cstdint>

// Load a screen file onto the main screen and set its palette: 0; 21 when
// it cannot be opened; 57 when it is not a screen file; 58 when its size is
// not the mode's; 35 when there is no main screen (a text mode).
int load_straight_screen(const char* file);
// Save the main screen and the palette as a screen file: 0; 23 when the
// file cannot be created or written; 35 when there is no main screen.
int save_straight_screen(const char* file);

// LoadScreen: bank 0 loads straight onto the main screen, another bank
// takes the screen file (it must hold a whole screen); the screen is shown
// at once in a graphics mode with automatic update on.
int load_screen(const char* file, int32_t bank);
// SaveScreen: bank 0 saves the main screen, another bank must hold a screen.
int save_screen(const char* file, int32_t bank);
