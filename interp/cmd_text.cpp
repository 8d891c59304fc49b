// Text screen and modes: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_text_bindings[] = {
    {-1, nullptr},
};
