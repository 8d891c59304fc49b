// Keyboard, mouse and joystick commands: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_input_bindings[] = {
    {-1, nullptr},
};
