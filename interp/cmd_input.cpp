// Keyboard, mouse and joystick commands: the adapters of the commands of
// this group built so far (Break, which switches Ctrl+Break checking).
#include "interp/dispatch.h"
#include "runtime/core/break_state.h"

namespace {

int cmd_Break(int32_t) {
    set_break_checking(arg_int[0]);
    return 0;
}

}  // namespace

const SysprocBinding cmd_input_bindings[] = {
    {kCmdBreak, cmd_Break},
    {-1, nullptr},
};
