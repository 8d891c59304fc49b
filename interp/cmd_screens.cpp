// Screens, copies and updating: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_screens_bindings[] = {
    {-1, nullptr},
};
