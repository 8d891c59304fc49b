// The keyboard interrupt handler and its ring buffer. While FastKey is on
// the handler sits on vector 9 behind an interrupt wrapper: every scan byte
// the controller delivers updates the key-down table, and every press of a
// key that is not a modifier or lock key appends its key code to the ring,
// which the commands read. The BIOS never sees these keys.
#include "runtime/keyboard.h"

#include "platform/conio.h"
#include "platform/dpmi.h"
#include "platform/extender.h"
#include "platform/port_bus.h"
#include "platform/vpc.h"
#include "runtime/irqwrap.h"

namespace {

// Scan codes the handler treats specially.
constexpr uint8_t kCtrl = 0x1D, kLeftShift = 0x2A, kRightShift = 0x36, kAlt = 0x38;
constexpr uint8_t kCapsLock = 0x3A, kNumLock = 0x45, kScrollLock = 0x46, kDel = 0x53, kEnd = 0x4F;

// A linear address as the DPMI host takes it.
uint32_t linear(const volatile void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(const_cast<const void*>(p)));
}

// The next ring position.
int32_t next_pos(int32_t p) { return (p + 1) & (kKeyBufferSize - 1); }

}  // namespace

volatile uint8_t key[128];
volatile int32_t key_buffer[kKeyBufferSize];
volatile int32_t key_buffer_start = 0;
volatile int32_t key_buffer_end = 0;
int32_t three_finger_flag = -1;

// The US layout in scan-code order (hexadecimal scan code at each row's start).
const uint8_t key_ascii_table[128] =
    "\0\x1b" "1234567890-=\b\t"              // 00
    "qwertyuiop[]\r\0as"                      // 10
    "dfghjkl;'`\0\\zxcv"                      // 20
    "bnm,./\0*\0 \0\0\0\0\0\0"                // 30
    "\0\0\0\0\0\0\0\0\0\0-\0\0\0+\0"            // 40
    "\0\0\0\x7f" "\0\0\\\0\0\0\0\0\0\0\0\0"       // 50
    "\r\0/\0\0\0\0\0\0\0\0\0\0\0\0\x7f";          // 60
const uint8_t key_shift_table[128] =
    "\0\x1b" "!@#$%^&*()_+\b\t"              // 00
    "QWERTYUIOP{}\r\0AS"                      // 10
    "DFGHJKL:\"~\0|ZXCV"                       // 20
    "BNM<>?\0*\0 \0\0\0\0\0\0"                // 30
    "\0\0\0\0\0\0\0\0\0\0-\0\0\0+\0"            // 40
    "\0\0\0\x7f" "\0\0\0\0\0\0\0\0\0\0\0\0"        // 50
    "\r\0/\0\0\0\0\0\0\0\0\0\0\0\0\x7f";          // 60
// Ctrl gives the control codes of the letters only.
const uint8_t key_control_table[128] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 00
    17, 23, 5,  18, 20, 25, 21, 9,  15, 16, 0,  0,  0,  0,  1,  19,  // 10
    4,  6,  7,  8,  10, 11, 12, 0,  0,  0,  0,  0,  26, 24, 3,  22,  // 20
    2,  14, 13,                                                      // 30
};

int my_keyint() {
    const uint8_t byte = inportb(0x60);
    if (byte & 0x80) {
        // A release (a prefix byte reads as the release of 60h or 61h).
        key[byte & 0x7F] = 0;
    } else {
        const uint8_t sc = byte;
        key[sc] = 0xFF;
        if (key[kCtrl] && sc == kScrollLock) ctrl_break = 1;
        const bool modifier = sc == kLeftShift || sc == kRightShift || sc == kCtrl || sc == kAlt ||
                              sc == kCapsLock || sc == kNumLock || sc == kScrollLock;
        if (!modifier) {
            // Alt: no character; else the table of Ctrl, Shift or none.
            const uint8_t* table = key[kCtrl]                           ? key_control_table
                                   : key[kLeftShift] || key[kRightShift] ? key_shift_table
                                                                         : key_ascii_table;
            const int32_t ch = key[kAlt] ? 0 : static_cast<int8_t>(table[sc]);
            add_key(sc * 256 + ch);
            if (three_finger_flag && key[kCtrl] && key[kAlt] && (sc == kDel || sc == kEnd))
                extender_raise_control_c();
        }
    }
    outportb(0x20, 0x20);
    return 0;
}

namespace {
// The end marker of the handler's code, for the lock.
void my_keyint_end() {}
}  // namespace

void add_key(int32_t code) {
    key_buffer[key_buffer_end] = code;
    key_buffer_end = next_pos(key_buffer_end);
    if (key_buffer_end == key_buffer_start) key_buffer_start = next_pos(key_buffer_start);
}

void clear_keybuf() {
    disable();
    key_buffer_start = 0;
    key_buffer_end = 0;
    for (volatile uint8_t& k : key) k = 0;
    enable();
}

int install_keyboard() {
    if (keyboard_installed) return -1;
    dpmi_lock_linear_region(linear(key), sizeof key);
    dpmi_lock_linear_region(linear(key_ascii_table), sizeof key_ascii_table);
    dpmi_lock_linear_region(linear(key_shift_table), sizeof key_shift_table);
    dpmi_lock_linear_region(linear(key_control_table), sizeof key_control_table);
    dpmi_lock_linear_region(linear(key_buffer), sizeof key_buffer);
    dpmi_lock_linear_region(linear(&key_buffer_start), sizeof key_buffer_start);
    dpmi_lock_linear_region(linear(&key_buffer_end), sizeof key_buffer_end);
    dpmi_lock_linear_region(linear(&three_finger_flag), sizeof three_finger_flag);
    const uintptr_t code = reinterpret_cast<uintptr_t>(&my_keyint);
    const uintptr_t code_end = reinterpret_cast<uintptr_t>(&my_keyint_end);
    dpmi_lock_linear_region(static_cast<uint32_t>(code), static_cast<uint32_t>(code_end > code ? code_end - code : 0));
    dpmi_lock_linear_region(linear(reinterpret_cast<const void*>(&add_key)), 256);
    dpmi_lock_linear_region(linear(&ctrl_break), sizeof ctrl_break);
    clear_keybuf();
    // A handler that cannot be installed would leave FastKey on with no
    // key ever arriving: report the failure instead.
    if (_install_irq(9, &my_keyint) != 0) return -1;
    keyboard_installed = 0xFF;
    return 0;
}

void remove_keyboard() {
    if (!keyboard_installed) return;
    _remove_irq(9);
    clear_keybuf();
    keyboard_installed = 0;
}

int32_t keypressed() { return key_buffer_start != key_buffer_end ? -1 : 0; }

int32_t readkey() {
    if (!keyboard_installed) return 0;
    while (key_buffer_start == key_buffer_end) vpc_idle();
    disable();
    const int32_t code = key_buffer[key_buffer_start];
    key_buffer_start = next_pos(key_buffer_start);
    enable();
    return code;
}

void simulate_keypress(int32_t code) {
    disable();
    add_key(code);
    enable();
}

void clear_key() {
    if (keyboard_installed) {
        while (keypressed()) readkey();
        return;
    }
    while (kbhit()) {
        if (getch() == 0) getch();
    }
}

void setkeyboarddelay(int32_t delay, int32_t rate) {
    DpmiRegs r{};
    r.set_ax(0x0305);
    r.set_bh(static_cast<uint8_t>(delay));
    r.set_bl(static_cast<uint8_t>(rate));
    dpmi_simulate_real_mode_interrupt(0x16, &r);
}

uint8_t getkeystate() {
    DpmiRegs r{};
    r.set_ah(0x02);
    dpmi_simulate_real_mode_interrupt(0x16, &r);
    return r.al();
}
