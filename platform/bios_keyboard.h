// The BIOS keyboard: the interrupt 9 handler that turns scan bytes from the
// controller into key codes in the BIOS buffer (scan code x 256 + character,
// 15 codes in the data area at 41Eh) and keeps the shift-state byte at 417h;
// and interrupt 16h: read (00h/10h), test (01h/11h), shift state (02h/12h),
// typematic delay and rate (0305h, recorded and sent to the keyboard).
// Ctrl+Break sets the extender's Ctrl+Break record; the Pause key's
// sequence is passed over. When a program hooks vector 9 itself, the BIOS
// buffer receives nothing.
#pragma once

#include <cstdint>

// Take the next key code from the BIOS buffer (0 when empty), or look at it.
uint16_t bios_key_take();
bool bios_key_peek(uint16_t* code);
// Put a key code into the buffer as the handler does; false when full.
bool bios_key_store(uint16_t code);
// The shift-state byte (417h).
uint8_t bios_shift_state();
// The typematic delay (0-3) and rate (0-31) last set through 0305h.
int bios_typematic_delay();
int bios_typematic_rate();

void bios_keyboard_reset();
void bios_keyboard_attach();
