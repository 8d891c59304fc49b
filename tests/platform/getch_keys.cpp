// A small program that reads keys through the console library's getch and
// prints each key code with the virtual time it arrived at, until Enter or
// Esc: `echo hello | getch_keys` shows the piped characters arriving as keys,
// and two runs with one input script must print the same bytes.
#include <cstdio>

#include "platform/clock.h"
#include "platform/conio.h"
#include "platform/extender.h"

int main() {
    extender_record_ctrl_break(true);
    for (;;) {
        int c = getch();
        cprintf("%d@%u\n", c, static_cast<unsigned>(vclock_ms()));
        if (c == 0) {
            cprintf("+%d\n", getch());
            continue;
        }
        if (c == 13 || c == 27) break;
        if (extender_take_ctrl_break()) cprintf("break\n");
    }
    if (extender_take_ctrl_break()) cprintf("break\n");
    return 0;
}
