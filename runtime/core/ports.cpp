// The port commands over the virtual PC's bus.
#include "runtime/core/ports.h"

#include "platform/port_bus.h"

namespace {

// The conversion wraps modulo 65536, so 0x103F8 addresses port 0x3F8 and -1 addresses 0xFFFF.
uint16_t port16(int32_t port) { return static_cast<uint16_t>(port); }

}  // namespace

void port_out_byte(int32_t port, int32_t value) { outportb(port16(port), static_cast<uint8_t>(value)); }
void port_out_word(int32_t port, int32_t value) { outportw(port16(port), static_cast<uint16_t>(value)); }
void port_out_long(int32_t port, int32_t value) { outportl(port16(port), static_cast<uint32_t>(value)); }
int32_t port_in_byte(int32_t port) { return inportb(port16(port)); }
int32_t port_in_word(int32_t port) { return inportw(port16(port)); }
// A double word with its top bit set comes back negative: 0xFFFFFFFF reads as -1, with all 32 bits
// kept.
int32_t port_in_long(int32_t port) { return static_cast<int32_t>(inportl(port16(port))); }
