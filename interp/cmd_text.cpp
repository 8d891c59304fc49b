// Text screen and modes: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_text_bindings[] = {
    {-1, nullptr},
};
