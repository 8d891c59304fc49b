// Sprite commands: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_sprites_bindings[] = {
    {-1, nullptr},
};
