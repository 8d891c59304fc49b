// Text screen and modes: the dispatcher bodies of these commands (so far
// the cursor-key codes, which follow the keyboard in use).
#include "interp/dispatch.h"
#include "runtime/input_commands.h"

namespace {

int cmd_Cup(int32_t) {
    ret_int = cursor_key_code(0);
    return 0;
}
int cmd_Cdown(int32_t) {
    ret_int = cursor_key_code(1);
    return 0;
}
int cmd_Cleft(int32_t) {
    ret_int = cursor_key_code(2);
    return 0;
}
int cmd_Cright(int32_t) {
    ret_int = cursor_key_code(3);
    return 0;
}

}  // namespace

const SysprocBinding cmd_text_bindings[] = {
    {kCmdCup, cmd_Cup},
    {kCmdCdown, cmd_Cdown},
    {kCmdCleft, cmd_Cleft},
    {kCmdCright, cmd_Cright},
    {-1, nullptr},
};
