// Pack and UnPack: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_pack_bindings[] = {
    {-1, nullptr},
};
