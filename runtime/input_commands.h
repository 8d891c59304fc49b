// The keyboard, mouse and joystick commands: each checks its arguments in
// order and returns 0 or a status, with its result through an out
// parameter. Keys come from the own keyboard handler while FastKey is on,
// else from the console keyboard; the mouse from the mouse driver; the
// joysticks from the BIOS joystick service.
#pragma once

#include <cstdint>

// The joystick state of a run: detected or not, the centres taken when it
// was detected, the last positions and buttons read.
struct JoystickState {
    uint8_t joy_stick_here;
    int32_t pos[4];         // x and y of stick 0, then of stick 1
    int32_t jorg_x[2];      // the centres, as whole BIOS counts
    int32_t jorg_y[2];
    uint8_t j1but, j2but;   // the buttons of the last JoyFire
};
extern JoystickState joystick;

// Run start: no mouse known, no joystick detected.
void input_run_start();

// Keyboard.
int key_inkey(char out[2]);                            // Inkey: one character, or "" when none
int key_scancode(int32_t* out);                        // ScanCode
int key_waitkey(int32_t* out);                         // WaitKey
int key_fastkey(int32_t on);                           // FastKey
int key_scankey(int32_t* out);                         // ScanKey
int key_set_type_rate(int32_t delay, int32_t rate);    // SetTypeRate
int key_state(int32_t* out);                           // KeyState
int key_pressed(int32_t scan, int32_t* out);           // KeyPressed
// GetKeyPressed: left Shift (42) counts only when no other key is down, and
// never when `shift_alone` is false (translated programs).
int key_get_pressed(int32_t* out, bool shift_alone = true);
int32_t scan_code_to_key_pressed(int32_t character);   
// Mouse.
int mouse_check();
int mouse_avail(int32_t* out);                                              // MouseAvail
int mouse_in(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* out);  // MouseIn
int mouse_show();                                                           // MouseShow
int mouse_hide();                                                           // MouseHide
int mouse_locate(int32_t x, int32_t y);                                     // MouseLocate
int mouse_get_x(int32_t* out);                                              // MouseX
int mouse_get_y(int32_t* out);                                              // MouseY
int mouse_key(int32_t* out);                                                // MouseKey
int wait_mouse(int32_t* out);                                               // WaitMouse
int mouse_limit(int32_t x1, int32_t y1, int32_t x2, int32_t y2);            // LimitMouse
int mouse_set_speed(int32_t h, int32_t v, int32_t threshold);               // SetMouseSpeed
// The pointer position in the mode's units: graphics (driver x / 2, y);
// text (column, row).
void mouse_position_in_mode(int32_t* x, int32_t* y);

// Joystick.
int joy_detect(int32_t* out);                // JoyDetect
int joy_x(int32_t stick, int32_t* out);      // JoyX
int joy_y(int32_t stick, int32_t* out);      // JoyY
int joy_left(int32_t stick, int32_t* out);   // JLeft
int joy_right(int32_t stick, int32_t* out);  // JRight
int joy_up(int32_t stick, int32_t* out);     // JUp
int joy_down(int32_t stick, int32_t* out);   // JDown
int joy_fire(int32_t stick, int32_t* out);   // JoyFire
