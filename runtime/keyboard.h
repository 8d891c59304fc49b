// The own keyboard driver: an interrupt handler on vector 9 that keeps a
// key-down table of all 128 scan codes and a ring buffer of key codes (scan
// code x 256 + character from a US-layout table), raises the Ctrl+Break
// flag and never passes keys on to the BIOS; the reading side of the ring;
// and the thin BIOS keyboard calls the commands share.
#pragma once

#include <cstdint>

#include "runtime/core/break_state.h"

inline constexpr int kKeyBufferSize = 256;

// 0xFF while the key of that scan code is held, 0 after its release.
extern volatile uint8_t key[128];
// The ring of key codes with its read and write positions (equal: empty).
extern volatile int32_t key_buffer[kKeyBufferSize];
extern volatile int32_t key_buffer_start;
extern volatile int32_t key_buffer_end;
// The character of each scan code without modifier, with Shift, with Ctrl.
extern const uint8_t key_ascii_table[128];
extern const uint8_t key_shift_table[128];
extern const uint8_t key_control_table[128];
// Ctrl+Alt+Del and Ctrl+Alt+End raise the extender's Control-C exception.
extern int32_t three_finger_flag;

// The interrupt handler: one scan byte from the controller; returns 0
// (the interrupt is not passed on).
int my_keyint();

// Install the handler on vector 9 with the ring and table cleared: 0, or
// -1 when it is installed already or cannot be installed.
int install_keyboard();
// Take the handler off vector 9, clear the ring and the table.
void remove_keyboard();
// Empty the ring and release every key of the table.
void clear_keybuf();
// -1 when the ring holds a code, else 0.
int32_t keypressed();
// The next code of the ring, waiting for one; 0 at once while the handler
// is not installed.
int32_t readkey();
// Put a code into the ring as if its key had been pressed.
void simulate_keypress(int32_t code);
// Append a code to the ring; a full ring drops its oldest code.
void add_key(int32_t code);

// Empty the keyboard: the ring while the handler is installed, else every
// key waiting at the console.
void clear_key();
// The BIOS typematic delay and rate.
void setkeyboarddelay(int32_t delay, int32_t rate);
// The BIOS shift-state byte.
uint8_t getkeystate();
