// Linked lists: the dispatcher bodies of these commands.
#include "dispatch.h"
#include "run_hooks.h"

const SysprocBinding cmd_lists_bindings[] = {
    {-1, nullptr},
};

void ll_reset_all() {}
void ll_free_all() {}
