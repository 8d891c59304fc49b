// The current screen mode; a run starts in the 80x25 text mode.
#include "runtime/modes.h"

int32_t curmode = 1;
