// Entry points of the keyboard, mouse and joystick commands for translated
// programs, over the runtime's input functions. Where translated programs
// differ it is here: KeyPressed gives -1 for a held key, GetKeyPressed
// never gives left Shift, MouseLocate leaves the pointer alone in graphics
// modes, the pointer commands show the screen at once, and the waits poll
// Ctrl+Break through check_break.
#include "compiled/entry.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/core/break_state.h"
#include "runtime/input_commands.h"
#include "runtime/keyboard.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "runtime/poll.h"

using namespace compiled;

extern "C" {

// Every value but 0 switches the checking on, so both 1 and -1 do.
void s_Break(long on) { set_break_checking(on != 0); }

// Both bytes start as 0, so c is a terminated, empty string until key_inkey stores a character in
// it.
char* s_Inkey(void) {
    char c[2] = {0, 0};
    if (failed(key_inkey(c))) return no_str();
    return give_str(c);
}
long s_ScanCode(void) { return int_of(key_scancode); }
// Waits for a scan code other than 0. A failed read has to leave the loop, since after
// OnErrorContinue the program goes on and the wait could otherwise repeat the error without end.
// check_break comes in each empty round, so Ctrl+Break can end the wait, and vpc_idle follows it
// before the next poll.
long s_WaitKey(void) {
    for (;;) {
        int32_t v = 0;
        if (failed(key_scancode(&v))) return 0;
        if (v) return v;
        check_break();
        vpc_idle();
    }
}
void s_FastKey(long on) { failed(key_fastkey(i32(on))); }
long s_ScanKey(void) { return int_of(key_scankey); }
void s_ClearKey(void) { clear_key(); }
void s_SetTypeRate(long delay, long rate) { failed(key_set_type_rate(i32(delay), i32(rate))); }
long s_KeyState(void) { return int_of(key_state); }
// Every result other than 0 becomes -1; a failed check gives 0, the same as a key that is not
// held.
long s_KeyPressed(long scan) { return int_of(key_pressed, i32(scan)) ? -1 : 0; }
long s_GetKeyPressed(void) {
    int32_t scan = 0;
    // The address of scan is passed, not its value: C++ does not fix the order in which arguments
    // are evaluated, so a plain scan could be read before key_get_pressed fills it.
    return int_result(key_get_pressed(&scan, false), &scan);
}
long s_ScanCodeToKeyPressed(long character) { return scan_code_to_key_pressed(i32(character)); }

long s_MouseAvail(void) { return int_of(mouse_avail); }
long s_MouseIn(long x1, long y1, long x2, long y2) { return int_of(mouse_in, i32(x1), i32(y1), i32(x2), i32(y2)); }
void s_MouseShow(void) { updated(mouse_show()); }
void s_MouseHide(void) { updated(mouse_hide()); }
// In a graphics mode x and y are ignored, but the mouse check still runs, so its failure is
// reported in both kinds of mode.
void s_MouseLocate(long x, long y) {
    if (in_graphics_mode()) failed(mouse_check());
    else failed(mouse_locate(i32(x), i32(y)));
}
long s_MouseX(void) { return int_of(mouse_get_x); }
long s_MouseY(void) { return int_of(mouse_get_y); }
long s_MouseKey(void) { return int_of(mouse_key); }
// Returns the button value once it is not 0. Both failure exits give 0 and end the wait.
long s_WaitMouse(void) {
    if (failed(mouse_check())) return 0;
    for (;;) {
        int32_t buttons = 0;
        if (failed(mouse_key(&buttons))) return 0;
        if (buttons) return buttons;
        check_break();
        // The wait may last long, so pointer movement is shown from inside the loop. mouse_moved
        // is only asked when automatic update is on.
        if (autoupdate && mouse_moved()) updatescreen_if_auto();
        vpc_idle();
    }
}
long s_MouseMoved(void) { return mouse_moved(); }
long s_MouseVisible(void) { return mousevis; }
void s_LimitMouse(long x1, long y1, long x2, long y2) { failed(mouse_limit(i32(x1), i32(y1), i32(x2), i32(y2))); }
void s_SetMouseSpeed(long x, long y, long threshold) { failed(mouse_set_speed(i32(x), i32(y), i32(threshold))); }

long s_JoyDetect(void) { return int_of(joy_detect); }
long s_JoyX(long stick) { return int_of(joy_x, i32(stick)); }
long s_JoyY(long stick) { return int_of(joy_y, i32(stick)); }
long s_JoyFire(long stick) { return int_of(joy_fire, i32(stick)); }
long s_JLeft(long stick) { return int_of(joy_left, i32(stick)); }
long s_JRight(long stick) { return int_of(joy_right, i32(stick)); }
long s_JUp(long stick) { return int_of(joy_up, i32(stick)); }
long s_JDown(long stick) { return int_of(joy_down, i32(stick)); }

}  // extern "C"
