// The 8237 DMA controller of the PC's 8-bit channels 0 to 3 (ports 00h to
// 0Fh) and the page registers (81h to 8Fh). A program programs a channel's
// address, count and mode through the byte flip-flop; a device on the
// channel (the sound card) then pulls bytes from memory below 1 MiB. The
// controller counts down, reports terminal count in its status register
// and, in auto-initialise mode, starts the channel over from its base
// address and count.
#pragma once

#include <cstddef>
#include <cstdint>

// Mode register bits of a channel (port 0Bh) that the transfer depends on.
constexpr uint8_t kDmaModeAutoInit = 0x10;   // reload address and count at terminal count
constexpr uint8_t kDmaModeDecrement = 0x20;  // the address counts down
constexpr uint8_t kDmaModeTypeMask = 0x0C;   // 04h write to memory, 08h read from memory
constexpr uint8_t kDmaModeRead = 0x08;

// The programmed state of one channel, for devices and tests.
struct DmaChannelState {
    uint16_t base_address, base_count;
    uint16_t current_address, current_count;
    uint8_t page;
    uint8_t mode;
    bool masked;
    bool terminal_count;  // reached since the status register was last read
};
DmaChannelState dma_channel_state(int channel);

// A device pulls up to n bytes from memory on an 8-bit channel (0 to 3), as
// read transfers do; returns how many it got. A masked channel, or one whose
// single-cycle transfer is over, delivers nothing.
size_t dma_read_bytes(int channel, uint8_t* dst, size_t n);
// True when the channel would deliver a byte now.
bool dma_channel_ready(int channel);

// Back to power-on state (every channel masked, nothing programmed), and
// onto the port bus.
void dma_reset();
void dma_attach();
