// The keyboard controller (8042) and the keyboard behind it: set-1 scan
// bytes from the keyboard wait in a queue; the next one is loaded into the
// output buffer at port 60h and raises IRQ 1. Status at port 64h (bit 0:
// output buffer full). The host's input sources push make and break codes
// here; the key-down state of every key is kept for the BIOS's shift byte
// and for tests. The last key pressed repeats its make code at the
// typematic delay and rate while it is held and the BIOS serves the
// keyboard interrupt; a program's own handler on vector 9 sees a held key
// as one press.
#pragma once

#include <cstdint>

// Queue one byte from the keyboard.
void kbc_push_byte(uint8_t b);
// Press or release a key (with the E0h prefix for the grey keys).
void kbc_key_down(uint8_t scan, bool extended = false);
void kbc_key_up(uint8_t scan, bool extended = false);
// Press and release a key.
void kbc_tap(uint8_t scan, bool extended = false);
// The keys whose codes are sequences: Pause (E1 1D 45 E1 9D C5, all at the
// press), with Ctrl the Break key (E0 46 E0 C6); Print Screen (E0 2A E0 37
// and E0 B7 E0 AA), with Alt the SysRq key (54, D4).
void kbc_pause_key(bool ctrl);
void kbc_print_screen(bool down, bool alt);
// The typematic delay (0-3: 250 ms to 1 s) and rate (0-31: 30 to 2 repeats
// a second), as the BIOS sets them.
void kbc_set_typematic(int delay, int rate);
// The time from a press to the first repeat and between repeats, in ns.
uint64_t kbc_typematic_delay_ns();
uint64_t kbc_typematic_period_ns();
// Bytes still queued (not yet read from port 60h).
int kbc_pending();
// True while a key is held, by scan code (as sent, without prefix).
bool kbc_key_held(uint8_t scan);

void kbc_reset();
void kbc_attach();
