// Memory banks: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_banks_bindings[] = {
    {-1, nullptr},
};
