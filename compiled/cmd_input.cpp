// Entry points of the keyboard, mouse and joystick commands for translated
// programs built so far: Break, which switches the Ctrl+Break checking
// that check_break obeys.
#include "compiled/entry.h"
#include "runtime/core/break_state.h"

using namespace compiled;

extern "C" {

void s_Break(long on) { set_break_checking(on != 0); }

}  // extern "C"
