// Serial ports: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_serial_bindings[] = {
    {-1, nullptr},
};
