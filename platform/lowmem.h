// The first megabyte of the virtual PC: conventional memory (the BIOS data
// area, DOS memory blocks, DMA buffers), video memory at A0000h and text
// memory at B8000h. Programs reach it through the extender's selector for
// the first megabyte; every access is checked against the selector's limit.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kLowMemSize = 0x100000;
constexpr uint32_t kVideoMemBase = 0xA0000;
constexpr uint32_t kTextMemBase = 0xB8000;

// The selectors the extender gives a program: its code, its data and the
// first megabyte (base 0, limit 1 MiB - 1).
constexpr uint16_t kCodeSelector = 0x00A7;
constexpr uint16_t kDataSelector = 0x00AF;
constexpr uint16_t kLowMemSelector = 0x00B7;

// The host bytes of the first megabyte (kLowMemSize of them). The block lies
// in the 32-bit arena, so its host address is also a 32-bit address.
uint8_t* lowmem();

// Byte, word and double-word access at a linear address below 1 MiB;
// reads outside give all ones, writes outside are ignored.
uint8_t lowmem_read8(uint32_t linear);
uint16_t lowmem_read16(uint32_t linear);
uint32_t lowmem_read32(uint32_t linear);
void lowmem_write8(uint32_t linear, uint8_t v);
void lowmem_write16(uint32_t linear, uint16_t v);
void lowmem_write32(uint32_t linear, uint32_t v);
// Copy between the host and linear memory below 1 MiB; false (nothing
// copied) when the range does not lie inside it.
bool lowmem_get(uint32_t linear, void* dst, size_t n);
bool lowmem_put(uint32_t linear, const void* src, size_t n);

// Far access through a selector: the first-megabyte selector or a DOS block's
// selector. Accesses beyond the selector's limit (or with an unknown
// selector) read all ones and write nothing.
uint8_t far_peekb(uint16_t selector, uint32_t offset);
uint16_t far_peekw(uint16_t selector, uint32_t offset);
uint32_t far_peekl(uint16_t selector, uint32_t offset);
void far_pokeb(uint16_t selector, uint32_t offset, uint8_t v);
void far_pokew(uint16_t selector, uint32_t offset, uint16_t v);
void far_pokel(uint16_t selector, uint32_t offset, uint32_t v);

// A selector's base and limit; false for an unknown selector.
bool selector_info(uint16_t selector, uint32_t* base, uint32_t* limit);

// DOS memory blocks in conventional memory (paragraphs 1000h to 9FFFh).
// Allocate: the segment and a selector for the block, or false with the
// largest block available (in paragraphs) in *largest.
bool dos_block_alloc(uint16_t paragraphs, uint16_t* segment, uint16_t* selector, uint16_t* largest);
// Free the block of a selector; false when the selector names no block.
bool dos_block_free(uint16_t selector);

// Zero the megabyte, forget every DOS block, fill the BIOS data area.
void lowmem_reset();

// The graphics window of video memory, A0000h-AFFFFh: the display adapter
// answers for it (planes, latches and the VESA window live there), so every
// access above goes to the adapter instead of plain memory. Host code that
// takes lowmem() directly bypasses it.
constexpr uint32_t kVideoWindowSize = 0x10000;
struct VideoMemory {
    virtual ~VideoMemory() = default;
    // One byte at an offset 0..FFFFh of the window.
    virtual uint8_t read8(uint32_t offset) = 0;
    virtual void write8(uint32_t offset, uint8_t v) = 0;
    // A run of bytes inside the window, as byte accesses one after another
    // would give (devices serve it in bulk).
    virtual void read_block(uint32_t offset, uint8_t* dst, size_t n);
    virtual void write_block(uint32_t offset, const uint8_t* src, size_t n);
};
// Put a device on the window (nullptr: plain memory again).
void lowmem_map_video(VideoMemory* device);
// Bulk access through a selector, as far_peekb/far_pokeb byte after byte;
// false (nothing copied) when the range is beyond the selector's limit.
bool far_get(uint16_t selector, uint32_t offset, void* dst, size_t n);
bool far_put(uint16_t selector, uint32_t offset, const void* src, size_t n);
