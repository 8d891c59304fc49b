// Keyboard, mouse and joystick commands: the adapters that read the
// argument slots, call the runtime's input function and leave its result.
#include "interp/dispatch.h"
#include "runtime/core/break_state.h"
#include "runtime/input_commands.h"
#include "runtime/keyboard.h"
#include "runtime/mouse.h"
#include "runtime/poll.h"

namespace {

int cmd_Break(int32_t) {
    // The argument is handed on as it is, with no range check here, and the command reports
    // success in any case.
    set_break_checking(arg_int[0]);
    return 0;
}

int cmd_Inkey(int32_t) {
    // Room for a single character and its terminator, so key_inkey may write at most two bytes.
    char text[2];
    // The status is checked before text is used, so a failed call neither reads the buffer nor
    // changes the string result.
    if (int s = key_inkey(text)) return s;
    return set_ret_str(text);
}
int cmd_ScanCode(int32_t) { return key_scancode(&ret_int); }
// The key goes to the program through ret_int, and the return value stays free for an error
// status.
int cmd_WaitKey(int32_t) { return key_waitkey(&ret_int); }
// Unlike its neighbours, FastKey takes an argument and gives no result; ret_int is left alone.
int cmd_FastKey(int32_t) { return key_fastkey(arg_int[0]); }
int cmd_ScanKey(int32_t) { return key_scankey(&ret_int); }
int cmd_ClearKey(int32_t) {
    clear_key();
    return 0;
}
int cmd_SetTypeRate(int32_t) { return key_set_type_rate(arg_int[0], arg_int[1]); }
int cmd_KeyState(int32_t) { return key_state(&ret_int); }
int cmd_KeyPressed(int32_t) { return key_pressed(arg_int[0], &ret_int); }
int cmd_GetKeyPressed(int32_t) { return key_get_pressed(&ret_int); }
int cmd_ScanCodeToKeyPressed(int32_t) {
    // A plain conversion with no status of its own, so the result is assigned here and 0 returned.
    // KeyPressed, by contrast, can pass on an error.
    ret_int = scan_code_to_key_pressed(arg_int[0]);
    return 0;
}

int cmd_MouseAvail(int32_t) { return mouse_avail(&ret_int); }
// The answer lands in ret_int and the return value is only the status, so an answer of 0 and a
// failed call stay distinct.
int cmd_MouseIn(int32_t) { return mouse_in(arg_int[0], arg_int[1], arg_int[2], arg_int[3], &ret_int); }
int cmd_MouseShow(int32_t) { return mouse_show(); }
int cmd_MouseHide(int32_t) { return mouse_hide(); }
int cmd_MouseLocate(int32_t) { return mouse_locate(arg_int[0], arg_int[1]); }
int cmd_MouseX(int32_t) { return mouse_get_x(&ret_int); }
int cmd_MouseY(int32_t) { return mouse_get_y(&ret_int); }
int cmd_MouseKey(int32_t) { return mouse_key(&ret_int); }
int cmd_WaitMouse(int32_t) { return wait_mouse(&ret_int); }
int cmd_MouseMoved(int32_t) {
    // The runtime returns the answer itself here, not a status. Returning it directly from the
    // handler would turn a nonzero answer into an error.
    ret_int = mouse_moved();
    return 0;
}
int cmd_MouseVisible(int32_t) {
    // The state is copied from the runtime's mousevis variable without a call, so this query has
    // no way to fail.
    ret_int = mousevis;
    return 0;
}
int cmd_LimitMouse(int32_t) { return mouse_limit(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_SetMouseSpeed(int32_t) { return mouse_set_speed(arg_int[0], arg_int[1], arg_int[2]); }

int cmd_JoyDetect(int32_t) { return joy_detect(&ret_int); }
// The joystick queries from here to JoyFire take their selector from slot 0 and leave the reading
// in ret_int. JoyDetect is the exception, as it takes no argument.
int cmd_JoyX(int32_t) { return joy_x(arg_int[0], &ret_int); }
int cmd_JoyY(int32_t) { return joy_y(arg_int[0], &ret_int); }
int cmd_JLeft(int32_t) { return joy_left(arg_int[0], &ret_int); }
int cmd_JRight(int32_t) { return joy_right(arg_int[0], &ret_int); }
int cmd_JUp(int32_t) { return joy_up(arg_int[0], &ret_int); }
int cmd_JDown(int32_t) { return joy_down(arg_int[0], &ret_int); }
int cmd_JoyFire(int32_t) { return joy_fire(arg_int[0], &ret_int); }

}  // namespace

// Row order does not follow the order of the handlers, since each row carries its own command
// number. A new handler needs a row here, above the closing -1 and nullptr, or nothing can call
// it.
const SysprocBinding cmd_input_bindings[] = {
    {kCmdInkey, cmd_Inkey},
    {kCmdScanCode, cmd_ScanCode},
    {kCmdWaitKey, cmd_WaitKey},
    {kCmdBreak, cmd_Break},
    {kCmdMouseAvail, cmd_MouseAvail},
    {kCmdMouseIn, cmd_MouseIn},
    {kCmdMouseShow, cmd_MouseShow},
    {kCmdMouseHide, cmd_MouseHide},
    {kCmdMouseLocate, cmd_MouseLocate},
    {kCmdMouseX, cmd_MouseX},
    {kCmdMouseY, cmd_MouseY},
    {kCmdMouseKey, cmd_MouseKey},
    {kCmdWaitMouse, cmd_WaitMouse},
    {kCmdMouseMoved, cmd_MouseMoved},
    {kCmdMouseVisible, cmd_MouseVisible},
    {kCmdJoyX, cmd_JoyX},
    {kCmdJoyDetect, cmd_JoyDetect},
    {kCmdFastKey, cmd_FastKey},
    {kCmdScanKey, cmd_ScanKey},
    {kCmdClearKey, cmd_ClearKey},
    {kCmdJLeft, cmd_JLeft},
    {kCmdJRight, cmd_JRight},
    {kCmdJUp, cmd_JUp},
    {kCmdJDown, cmd_JDown},
    {kCmdLimitMouse, cmd_LimitMouse},
    {kCmdJoyY, cmd_JoyY},
    {kCmdJoyFire, cmd_JoyFire},
    {kCmdSetTypeRate, cmd_SetTypeRate},
    {kCmdKeyState, cmd_KeyState},
    {kCmdKeyPressed, cmd_KeyPressed},
    {kCmdSetMouseSpeed, cmd_SetMouseSpeed},
    {kCmdGetKeyPressed, cmd_GetKeyPressed},
    {kCmdScanCodeToKeyPressed, cmd_ScanCodeToKeyPressed},
    {-1, nullptr},
};
