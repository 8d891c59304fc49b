// Console output: the print opcode for the text screen, the graphics screen,
// the printer and the file channels over the runtime's console output; the
// engine's part of the run-time defaults that every run start applies; and
// the graphics-mode ticks of the poll.
#include <cstdio>

#include "interp/engine.h"
#include "interp/engine_internal.h"
#include "interp/pcode.h"
#include "runtime/console_output.h"
#include "runtime/core/files.h"
#include "runtime/core/status.h"
#include "runtime/poll.h"
#include "runtime/runtime_stubs.h"

// 'k' X Y: print one item to the file channel, the printer or the screen.
int print_op(uint8_t dest, uint8_t item) {
    int status = kOk;
    const PrintDest to = dest == 'a' ? PrintDest::file : printer_on ? PrintDest::printer : PrintDest::screen;
    switch (item) {
        case 'a':
            if (!file_file(acc)) status = kOutOfRange;
            break;
        case 'b': status = print_tab(to); break;
        case 'c': status = print_newline(to); break;
        case 'd': {
            char text[kNumberPrintSize];
            if (fixed_mode)
                fixed_to_text(acc, fixed_decimals, text, sizeof text);
            else
                int_to_text(acc, text, sizeof text);
            status = print_item(to, text);
            break;
        }
        case 'i': status = print_item(to, str_acc); break;
        default: status = kUnknownCause; break;
    }
    clear_accumulators();
    return status;
}

// The engine's part of the run-time defaults: six decimals, no arguments.
void engine_defaults() {
    fixed_decimals = 6;
    set_fixed_scale();
    arg_count = 0;
}

// The graphics-mode ticks of the poll: deferred update, palette cycling, mouse.
void graphics_poll() {
    if (autoupdate && screen_dirty && ++update_count > update_every) {
        screen_dirty = 0;
        update_count = 0;
        updatescreen();
    }
    if (our_little_cycle > 0) check_cycle_update();
    if (autoupdate && mouseavail && mousevis) mouse_moved();
}
