// The VESA BIOS Extension of the virtual adapter (interrupt 10h, AX =
// 4Fxxh): the controller information (4F00h), the mode information of the
// 640x400, 640x480 and 800x600 modes with 256 colours (4F01h), the mode set
// with or without the linear frame buffer (4F02h) and the window position
// (4F05h). The frame buffer is 1 MB of memory that DPMI 0800h maps at its
// physical address, and that the 64 KB window at A0000h shows in banks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config.h"
#include "dpmi.h"

// Where the frame buffer lies in the physical address space, and its size.
constexpr uint32_t kVesaPhysicalBase = 0xE0000000u;
constexpr uint32_t kVesaMemorySize = 0x100000u;

// Interrupt 10h with AH = 4Fh; false (not served) when no VESA BIOS is configured.
bool vesa_service(DpmiRegs& r);
// The window at A0000h in a VESA mode: a byte of the bank now positioned.
uint8_t vesa_window_read(uint32_t offset);
void vesa_window_write(uint32_t offset, uint8_t v);
// A run of bytes from window offset `offset` on (inside the 64 KB window).
void vesa_window_write_block(uint32_t offset, const uint8_t* src, size_t n);
// The frame buffer (kVesaMemorySize bytes), for the scan-out and tests.
const uint8_t* vesa_frame_buffer();
// Window A's position in granularity units, and how many times it was set
// since the reset (tests follow the banked copies with them).
uint32_t vesa_window_position();
uint32_t vesa_window_sets();
// The VESA mode in force (0 when none).
int vesa_current_mode();

void vesa_reset(VesaKind kind);
