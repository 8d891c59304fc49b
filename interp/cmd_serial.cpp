// Serial ports: the dispatcher bodies of these commands.
#include "dispatch.h"
#include "run_hooks.h"

const SysprocBinding cmd_serial_bindings[] = {
    {-1, nullptr},
};

void serial_run_start() {}
void serial_run_end() {}
