// The main screen to and from screen files: LoadScreen and SaveScreen
// without a bank.
#pragma once

// Load a screen file onto the main screen and set its palette: 0; 21 when
// it cannot be opened; 57 when it is not a screen file; 58 when its size is
// not the mode's; 35 when there is no main screen (a text mode).
int load_straight_screen(const char* file);
// Save the main screen and the palette as a screen file: 0; 23 when the
// file cannot be created or written; 35 when there is no main screen.
int save_straight_screen(const char* file);
