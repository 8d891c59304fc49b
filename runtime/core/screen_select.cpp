// The drawing and visible screen selection, kept beside the bank table so
// that every program (interpreted or compiled) links one copy of it.
#include "runtime/core/screen_select.h"

int32_t cur_screen = 0;
int32_t cur_vis_screen = 0;
int32_t cur_winresx = 320;
int32_t cur_winresy = 200;
int32_t g_winresx = 320;
int32_t g_winresy = 200;
