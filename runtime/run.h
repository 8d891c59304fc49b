// The run lifecycle of the runtime: what every run of a program, interpreted
// or translated, makes ready at its start and releases at its end, module by
// module in a fixed order, and the run-time defaults of the display.
#pragma once

#include <cstdint>

#include "runtime/core/run_limits.h"

// Make every runtime module ready for a run with these limits, in order;
// 0, or 3 ("Out of Memory") when a module cannot make its tables. A
// negative limit is 12 ("Out of Range") and one above QEL_MAX_RUN_LIMIT is
// 3; such a limit counts as 0 for the tables. With
// `stop_at_failure` the later modules are not started then (the
// interpreter runs nothing); without it they all start and the tables that
// failed stay absent (a translated program runs on). runtime_run_end must
// follow in either case.
int runtime_run_start(const RunLimits* limits, bool stop_at_failure);
// Release everything the modules hold, in the reverse order, and leave the
// machine sane: a run that ended in a graphics mode returns to the 80x25
// text mode, the own keyboard handler is removed and the key buffer emptied.
void runtime_run_end();
// The limits of the current run (as given to runtime_run_start).
extern RunLimits run_limits;
// The limits of a program that sets none with the SETMAX words.
RunLimits default_run_limits();

// The run-time defaults of the text screen, the display, sound and the
// keyboard: text mode 80x25, colour 7 on 0, the full text window, the normal
// cursor, graphics ink 77, automatic update on every 2500 polls, the sample
// rate 11,000 Hz, double buffering off, the built-in font, the mouse pointer
// hidden, the own keyboard handler removed; the palette and the palette
// cycling are reset when asked.
void runtime_defaults(bool reset_palette, bool reset_cycling);
