// The graphics-mode ticks of the run's polls and waits.
#include "runtime/poll.h"

#include "runtime/modes.h"
#include "runtime/runtime_stubs.h"

int32_t mouse_moved() {
    // Kept between calls; a first reading other than (-1, -1) counts as a move.
    static int32_t last_x = -1, last_y = -1;
    int32_t x = 0, y = 0;
    read_mouse_position(&x, &y);
    if (x == last_x && y == last_y) return 0;
    last_x = x;
    last_y = y;
    screen_dirty = 1;
    if (update_count < 2400) update_count = 2400;
    return 1;
}

void runtime_poll_tick() {
    if (!in_graphics_mode()) return;
    if (autoupdate) {
        // Runs before check_auto_update so that a move has already marked the screen and raised
        // the count in the same tick.
        if (mouseavail && mousevis) mouse_moved();
        check_auto_update();
    }
    if (our_little_cycle) check_cycle_update();
}
