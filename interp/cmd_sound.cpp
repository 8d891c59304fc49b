// Sound commands: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_sound_bindings[] = {
    {-1, nullptr},
};
