// Sprite commands: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_sprites_bindings[] = {
    {-1, nullptr},
};
