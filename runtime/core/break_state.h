/* Ctrl+Break: whether programs check for it, a break waiting to be taken,
   and the two places a break is recorded (the own keyboard handler's flag
   while that handler is installed, else the DOS extender's record). The
   interpreter's engine, the compiled runtime and every waiting loop of the
   runtime read these; the keyboard driver sets the handler's two flags. */
#ifndef QEL_BREAK_STATE_H
#define QEL_BREAK_STATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Ctrl+Break checking (the Break command changes it) and a break that is pending. */
extern uint8_t breakon;
extern uint8_t hadctrlbreak;
/* The own keyboard handler is installed, and the flag it raises on Ctrl+Break. */
extern uint8_t keyboard_installed;
extern volatile uint8_t ctrl_break;

/* Run start: break checking on, no break pending, and the extender's
   record of a Ctrl+Break read and so cleared. */
void break_run_start(void);

/* Break: checking off for 0, on for any other value. */
void set_break_checking(int32_t on);

/* While break checking is on, move a recorded Ctrl+Break (the handler's
   flag, cleared, or else the extender's record) into `hadctrlbreak`;
   1 when one was taken. A request of the host to end the program is taken
   as a break whether checking is on or not. */
int take_ctrl_break(void);

#ifdef __cplusplus
}
#endif

#endif
