// Strings, numbers and program arguments: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_strings_bindings[] = {
    {-1, nullptr},
};
