// The devices of this virtual PC, reset in dependency order.
#include "machine.h"

void machine_reset_devices(const VpcConfig&) {}

void machine_idle_backends() {}

bool machine_input_dry() { return true; }

void machine_shutdown_devices() {}
