// The list of devices and services the virtual PC is made of: one place
// that resets, attaches and shuts them down, so the core stays independent
// of which devices exist.
#pragma once

#include "config.h"

// Reset every device and service and put it on the bus or the dispatcher.
void machine_reset_devices(const VpcConfig& config);
// Let the output backends show what changed and read host input (idle hook).
void machine_idle_backends();
// True when no input will ever arrive again (stdin at its end, script done).
bool machine_input_dry();
// True when input can arrive at any time from outside (a terminal, a window).
bool machine_input_live();
// End of the program: final screen, dumps, terminal restored.
void machine_shutdown_devices();
