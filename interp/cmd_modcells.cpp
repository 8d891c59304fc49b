// MOD pattern cells: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_modcells_bindings[] = {
    {-1, nullptr},
};
