// The keyboard, mouse and joystick commands over the drivers. Every loop
// that waits for a key or a button runs the wait tick (the display's
// graphics-mode work) and the virtual PC's idle hook on each turn, so a
// waiting program never spins the host and input keeps arriving.
#include "runtime/input_commands.h"

#include <cctype>
#include <utility>

#include "platform/conio.h"
#include "platform/extender.h"
#include "platform/vpc.h"
#include "runtime/core/break_state.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/core/wait_loop.h"
#include "runtime/joystick.h"
#include "runtime/keyboard.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "runtime/poll.h"
#include "runtime/runtime_stubs.h"

JoystickState joystick;

namespace {

constexpr uint8_t kLeftShift = 42;
// How far a stick must be from its centre to count as pushed.
constexpr int32_t kJoyDeadZone = 30;

// One turn of a waiting loop: the wait tick, then the idle hook.
void wait_turn() {
    if (wait_tick_hook) wait_tick_hook();
    vpc_idle();
}

// A key code of the ring as ScanCode gives it.
int32_t fast_key_value(int32_t code) {
    const int32_t ch = static_cast<int8_t>(code & 0xFF);
    return ch ? ch : 256 + ((code >> 8) & 0xFF);
}

// A console key as ScanCode gives it (the character, or 256 + the scan
// code for a key without one): a first value of 0 is followed by a second
// one, given as 200 more.
int32_t console_key_value() {
    const int32_t v = getkey();
    return v ? v : 200 + getkey();
}

// The text screen's columns and rows in the current text mode.
int32_t text_columns() { return curmode == 0 ? 40 : 80; }
int32_t text_rows() { return curmode == 2 ? 50 : 25; }
// Driver units per text column.
int32_t column_units() { return curmode == 0 ? 16 : 8; }

// The joystick preamble: the stick number, then a first detection that
// takes the centres, then a fresh reading of both sticks.
int joy_preamble(int32_t stick) {
    if (stick != 0 && stick != 1) return kOutOfRange;
    JoystickState& j = joystick;
    if (!j.joy_stick_here) {
        if (!detect_joystick()) return kNoJoystick;
        j.joy_stick_here = 1;
        GetJoyPos(&j.pos[0], &j.pos[1], &j.pos[2], &j.pos[3]);
        // The whole count: kept as one byte, a count of 300 would become
        // 44 and the stick would read as pushed while at rest.
        for (int s = 0; s < 2; ++s) {
            j.jorg_x[s] = j.pos[s * 2];
            j.jorg_y[s] = j.pos[s * 2 + 1];
        }
    }
    GetJoyPos(&j.pos[0], &j.pos[1], &j.pos[2], &j.pos[3]);
    return kOk;
}

// A mouse found in a graphics mode starts at (100, 100) with the ranges of
// the screen, the horizontal one in half pixels.
void set_graphics_mouse() {
    mouse(7, 100, 100);
    mouse(8, 0, 2 * g_winresx);
    mouse(9, 0, g_winresy);
}

}  // namespace

void input_run_start() {
    mouseavail = 0;
    joystick = JoystickState{};
}

// ---- Keyboard ----------------------------------------------------------------

int key_inkey(char out[2]) {
    out[0] = out[1] = 0;
    if (keyboard_installed) {
        if (!keypressed()) return kOk;
        const int32_t code = readkey();
        const int32_t ch = code & 0xFF;
        out[0] = static_cast<char>(ch ? ch : (code >> 8) & 0xFF);
        return kOk;
    }
    if (!kbhit()) return kOk;
    int32_t v = getkey();
    if (v == 0) v = getkey();
    out[0] = static_cast<char>(v & 0xFF);
    return kOk;
}

int key_scancode(int32_t* out) {
    *out = 0;
    if (keyboard_installed) {
        if (keypressed()) *out = fast_key_value(readkey());
    } else if (kbhit()) {
        *out = console_key_value();
    }
    return kOk;
}

int key_waitkey(int32_t* out) {
    *out = 0;
    for (;;) {
        if (keyboard_installed) {
            if (ctrl_break || extender_termination_requested()) {
                ctrl_break = 0;
                hadctrlbreak = 1;
                return kOk;
            }
            if (keypressed()) {
                *out = fast_key_value(readkey());
                return kOk;
            }
        } else {
            if (take_ctrl_break()) return kOk;
            if (kbhit()) {
                *out = console_key_value();
                return kOk;
            }
        }
        wait_turn();
    }
}

int key_fastkey(int32_t on) {
    clear_key();
    if (on) {
        if (!keyboard_installed && install_keyboard() != 0) return kOutOfMemory;
    } else if (keyboard_installed) {
        remove_keyboard();
    }
    return kOk;
}

int key_scankey(int32_t* out) {
    *out = 0;
    if (!keyboard_installed) return kFastKeyNotOn;
    if (keypressed()) *out = (readkey() >> 8) & 0xFF;
    return kOk;
}

int key_set_type_rate(int32_t delay, int32_t rate) {
    if (keyboard_installed) return kFastKeyOn;
    if (delay < 0 || rate < 0) return kOutOfRange;
    if (delay > 255 || rate > 255) return kOutOfRange;
    setkeyboarddelay(delay, rate);
    return kOk;
}

int key_state(int32_t* out) {
    *out = 0;
    if (keyboard_installed) return kFastKeyOn;
    *out = getkeystate();
    return kOk;
}

int key_pressed(int32_t scan, int32_t* out) {
    *out = 0;
    if (!keyboard_installed) return kFastKeyNotOn;
    // The table holds scan codes 0 to 127 only.
    if (scan < 0 || scan > 127) return kOutOfRange;
    *out = key[scan] ? 1 : 0;
    return kOk;
}

int key_get_pressed(int32_t* out, bool shift_alone) {
    *out = 0;
    if (!keyboard_installed) return kFastKeyNotOn;
    for (int32_t sc = 0; sc < 128; ++sc)
        if (key[sc] && sc != kLeftShift) {
            *out = sc;
            return kOk;
        }
    if (shift_alone && key[kLeftShift]) *out = kLeftShift;
    return kOk;
}

int32_t scan_code_to_key_pressed(int32_t character) {
    const uint8_t ch = static_cast<uint8_t>(std::tolower(character & 0xFF));
    for (int32_t sc = 0; sc < 128; ++sc)
        if (key_ascii_table[sc] == ch) return sc;
    return 0;
}


// ---- Mouse -------------------------------------------------------------------

int mouse_check() {
    if (mouseavail) return kOk;
    if (mouse(4, 0, 0) == 0) return kNoMouse;
    mouseavail = 1;
    if (in_graphics_mode()) set_graphics_mouse();
    return kOk;
}

int mouse_avail(int32_t* out) {
    mouseavail = 0;
    *out = mouse(4, 0, 0) != 0 ? 1 : 0;
    mouseavail = static_cast<uint8_t>(*out);
    if (in_graphics_mode()) set_graphics_mouse();
    return kOk;
}

void mouse_position_in_mode(int32_t* x, int32_t* y) {
    const int32_t dx = mouse(1, 0, 0), dy = mouse(2, 0, 0);
    if (in_graphics_mode()) {
        *x = dx >> 1;
        *y = dy;
    } else {
        *x = dx / column_units() + 1;
        *y = dy / 8 + 1;
    }
}

int mouse_in(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* out) {
    *out = 0;
    if (int s = mouse_check()) return s;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int32_t x, y;
    mouse_position_in_mode(&x, &y);
    *out = ms_box(x1, y1, x2, y2, x, y);
    return kOk;
}

int mouse_show() {
    if (int s = mouse_check()) return s;
    mousevis = 1;
    if (in_graphics_mode()) {
        if (sprite_on) sprite_on[0] = 1;
        if (autoupdate) screen_dirty = 1;
    } else {
        mouse(5, 0, 0);
    }
    return kOk;
}

int mouse_hide() {
    if (int s = mouse_check()) return s;
    mousevis = 0;
    if (in_graphics_mode()) {
        if (sprite_on) sprite_on[0] = 0;
        screen_dirty = 1;
    } else {
        mouse(6, 0, 0);
    }
    return kOk;
}

int mouse_locate(int32_t x, int32_t y) {
    if (int s = mouse_check()) return s;
    if (in_graphics_mode()) mouse(7, x, y);
    else mouse(7, (x - 1) * column_units(), (y - 1) * 8);
    return kOk;
}

int mouse_get_x(int32_t* out) {
    *out = 0;
    if (int s = mouse_check()) return s;
    const int32_t dx = mouse(1, 0, 0);
    *out = in_graphics_mode() ? dx >> 1 : dx / column_units() + 1;
    return kOk;
}

int mouse_get_y(int32_t* out) {
    *out = 0;
    if (int s = mouse_check()) return s;
    const int32_t dy = mouse(2, 0, 0);
    *out = in_graphics_mode() ? dy : dy / 8 + 1;
    return kOk;
}

int mouse_key(int32_t* out) {
    *out = 0;
    if (int s = mouse_check()) return s;
    *out = mouse(3, 0, 0);
    return kOk;
}

int wait_mouse(int32_t* out) {
    *out = 0;
    if (int s = mouse_check()) return s;
    for (;;) {
        if (take_ctrl_break()) return kOk;
        if (const int32_t b = mouse(3, 0, 0)) {
            *out = b;
            return kOk;
        }
        wait_turn();
    }
}

int mouse_limit(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (int s = mouse_check()) return s;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (in_graphics_mode()) {
        mouse(8, 2 * x1, 2 * x2);
        mouse(9, y1, y2);
        return kOk;
    }
    if (x1 < 1 || x2 > text_columns() || y1 < 1 || y2 > text_rows()) return kBadWindowParameter;
    mouse(8, (x1 - 1) * column_units(), (x2 - 1) * column_units());
    mouse(9, (y1 - 1) * 8, (y2 - 1) * 8);
    return kOk;
}

int mouse_set_speed(int32_t h, int32_t v, int32_t threshold) {
    if (int s = mouse_check()) return s;
    set_mouse_speed(h, v, threshold);
    return kOk;
}

// ---- Joystick ----------------------------------------------------------------

int joy_detect(int32_t* out) {
    JoystickState& j = joystick;
    j.joy_stick_here = static_cast<uint8_t>(detect_joystick());
    if (j.joy_stick_here) {
        GetJoyPos(&j.pos[0], &j.pos[1], &j.pos[2], &j.pos[3]);
        for (int s = 0; s < 2; ++s) {
            j.jorg_x[s] = j.pos[s * 2];
            j.jorg_y[s] = j.pos[s * 2 + 1];
        }
    }
    *out = j.joy_stick_here;
    return kOk;
}

int joy_x(int32_t stick, int32_t* out) {
    *out = 0;
    if (int s = joy_preamble(stick)) return s;
    *out = joystick.pos[stick * 2];
    return kOk;
}

int joy_y(int32_t stick, int32_t* out) {
    *out = 0;
    if (int s = joy_preamble(stick)) return s;
    *out = joystick.pos[stick * 2 + 1];
    return kOk;
}

int joy_left(int32_t stick, int32_t* out) {
    *out = 0;
    if (int s = joy_preamble(stick)) return s;
    *out = joystick.pos[stick * 2] < joystick.jorg_x[stick] - kJoyDeadZone ? 1 : 0;
    return kOk;
}

int joy_right(int32_t stick, int32_t* out) {
    *out = 0;
    if (int s = joy_preamble(stick)) return s;
    *out = joystick.pos[stick * 2] > joystick.jorg_x[stick] + kJoyDeadZone ? 1 : 0;
    return kOk;
}

int joy_up(int32_t stick, int32_t* out) {
    *out = 0;
    if (int s = joy_preamble(stick)) return s;
    *out = joystick.pos[stick * 2 + 1] < joystick.jorg_y[stick] - kJoyDeadZone ? 1 : 0;
    return kOk;
}

int joy_down(int32_t stick, int32_t* out) {
    *out = 0;
    if (int s = joy_preamble(stick)) return s;
    *out = joystick.pos[stick * 2 + 1] > joystick.jorg_y[stick] + kJoyDeadZone ? 1 : 0;
    return kOk;
}

int joy_fire(int32_t stick, int32_t* out) {
    *out = 0;
    if (int s = joy_preamble(stick)) return s;
    int32_t a1, a2, b1, b2;
    GetJoyButton(&a1, &a2, &b1, &b2);
    joystick.j1but = static_cast<uint8_t>(a1 | (a2 << 1));
    joystick.j2but = static_cast<uint8_t>(b1 | (b2 << 1));
    *out = stick == 0 ? joystick.j1but : joystick.j2but;
    return kOk;
}
