/* The timed wait that Wait and Beep share, with the tick that keeps the
   display going while a program waits. */
#ifndef QEL_WAIT_LOOP_H
#define QEL_WAIT_LOOP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Run once per round of every waiting loop: the display runtime sets it at
   run start to its graphics-mode tick (mouse-moved test, deferred update,
   palette cycling); none leaves the waits plain. */
extern void (*wait_tick_hook)(void);

/* `count` rounds of one millisecond, each running the wait tick. A
   Ctrl+Break (while break checking is on) sets `hadctrlbreak` and ends the
   wait; returns the rounds done. */
int32_t wait_loop(int32_t count);

#ifdef __cplusplus
}
#endif

#endif
