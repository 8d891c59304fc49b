// Sound commands: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_sound_bindings[] = {
    {-1, nullptr},
};
