// The timed wait that Wait and Beep share. Each round watches for Ctrl+Break,
// delays one millisecond on the virtual clock and, in a graphics mode, runs
// the ticks the engine's poll would run: the mouse-moved test, the deferred
// screen update and palette cycling. It reads the engine's break switches,
// so whoever links it (the interpreter or the compiled runtime) defines them.
#include "console.h"
#include "dos_services.h"
#include "engine.h"
#include "platform/dos_services.h"
#include "platform/extender.h"
#include "runtime/modes.h"
#include "runtime_stubs.h"

// Wait count milliseconds, watching Ctrl+Break and keeping the screen going.
int32_t wait_loop(int32_t count) {
    int32_t done = 0;
    for (; done < count; ++done) {
        if (breakon) {
            if (keyboard_installed) {
                if (ctrl_break) {
                    ctrl_break = 0;
                    hadctrlbreak = 1;
                    break;
                }
            } else if (extender_take_ctrl_break()) {
                hadctrlbreak = 1;
                break;
            }
        }
        dos_delay(1);
        if (in_graphics_mode()) {
            if (autoupdate) {
                if (mouseavail && mousevis) s_MouseMoved();
                check_auto_update();
            }
            if (our_little_cycle) check_cycle_update();
        }
    }
    return done;
}
