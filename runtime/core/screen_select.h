// Which screen drawing goes to and which screen the compositor shows, as
// bank numbers (0 the main screen buffer), with the drawing screen's size
// and the mode's size. The bank commands read and reset them when a bank's
// block goes away or changes; the display code sets them.
#pragma once

#include <cstdint>

extern int32_t cur_screen;      // bank number of the current drawing screen, 0 the main screen
extern int32_t cur_vis_screen;  // bank number of the shown screen, 0 the main screen
extern int32_t cur_winresx;     // width and height of the current drawing screen
extern int32_t cur_winresy;
extern int32_t g_winresx;       // width and height of the current mode
extern int32_t g_winresy;
