/* The limits a run's tables are made for: the compile-time SETMAX values of
   the interpreter, or the settings block of a translated program. */
#ifndef QEL_RUN_LIMITS_H
#define QEL_RUN_LIMITS_H

#include <stdint.h>

typedef struct RunLimits {
    int32_t banks;    /* memory banks (SETMAXBANK) */
    int32_t samples;  /* sample slots (SETMAXSAM) */
    int32_t mods;     /* MOD slots (SETMAXMOD) */
    int32_t sprites;  /* active sprite slots, slot 0 the mouse pointer (SETMAXSPRITE) */
    int32_t objects;  /* Td object slots (SETMAXOBJECT) */
    int32_t anims;    /* Td animations (SETMAXANIM) */
} RunLimits;

/* The largest count a limit may give. A table of more entries than this
   could never fit the 32-bit address space programs see, and below it the
   set-up's arithmetic (the count plus the spare entries, times an entry's
   size) cannot overflow. */
#define QEL_MAX_RUN_LIMIT 0x08000000


#endif
