// Raw I/O ports on a program's behalf: the OutPort and InPort commands over
// the virtual PC's port bus (they never reach the host's ports). The port
// is the argument's low 16 bits. None of them can fail.
#pragma once

#include <cstdint>

// OutPortByte, OutPortWord, OutPortLong: write the value's low 8, low 16 or
// all 32 bits to the port.
void port_out_byte(int32_t port, int32_t value);
void port_out_word(int32_t port, int32_t value);
void port_out_long(int32_t port, int32_t value);
// InPortByte, InPortWord, InPortLong: the byte (0 to 255), word (0 to
// 65535) or double word read from the port.
int32_t port_in_byte(int32_t port);
int32_t port_in_word(int32_t port);
int32_t port_in_long(int32_t port);
