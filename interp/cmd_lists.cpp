// Linked lists: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_lists_bindings[] = {
    {-1, nullptr},
};
