// Td 3D engine commands: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_td_bindings[] = {
    {-1, nullptr},
};
