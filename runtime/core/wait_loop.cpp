// The timed wait that Wait and Beep share and the Ctrl+Break state every
// waiting loop reads. Each round watches for Ctrl+Break, delays one
// millisecond on the virtual clock and runs the display's wait tick.
#include "runtime/core/wait_loop.h"

#include "platform/dos_services.h"
#include "platform/extender.h"
#include "runtime/core/break_state.h"

uint8_t breakon = 1;
uint8_t hadctrlbreak = 0;
uint8_t keyboard_installed = 0;
volatile uint8_t ctrl_break = 0;
void (*wait_tick_hook)(void) = nullptr;

void break_run_start(void) {
    hadctrlbreak = 0;
    breakon = 1;
    extender_take_ctrl_break();
}

void set_break_checking(int32_t on) { breakon = on != 0; }

int take_ctrl_break(void) {
    // The host asking the program to end is a break that Break Off does not hold back.
    if (extender_termination_requested()) {
        hadctrlbreak = 1;
        return 1;
    }
    if (!breakon) return 0;
    if (keyboard_installed) {
        if (!ctrl_break) return 0;
        ctrl_break = 0;
    } else if (!extender_take_ctrl_break()) {
        return 0;
    }
    hadctrlbreak = 1;
    return 1;
}

int32_t wait_loop(int32_t count) {
    int32_t done = 0;
    for (; done < count; ++done) {
        if (take_ctrl_break()) break;
        dos_delay(1);
        if (wait_tick_hook) wait_tick_hook();
    }
    return done;
}
