// The keyboard controller (8042): set-1 scan bytes from the keyboard wait
// in a queue; the next one is loaded into the output buffer at port 60h and
// raises IRQ 1. Status at port 64h (bit 0: output buffer full). The host's
// input sources push make and break codes here; the key-down state of every
// key is kept for the BIOS's shift byte and for tests.
#pragma once

#include <cstdint>

// Queue one byte from the keyboard.
void kbc_push_byte(uint8_t b);
// Press or release a key (with the E0h prefix for the grey keys).
void kbc_key_down(uint8_t scan, bool extended = false);
void kbc_key_up(uint8_t scan, bool extended = false);
// Press and release a key.
void kbc_tap(uint8_t scan, bool extended = false);
// Bytes still queued (not yet read from port 60h).
int kbc_pending();
// True while a key is held, by scan code (as sent, without prefix).
bool kbc_key_held(uint8_t scan);

void kbc_reset();
void kbc_attach();
