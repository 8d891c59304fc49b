// Video memory and the VGA registers as the Mode-X library reaches them:
// bytes and runs of bytes at a plane offset from A0000h through the
// first-megabyte selector (offsets wrap inside the 64 KB window, so no
// access leaves video memory), and the register writes it makes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/lowmem.h"
#include "platform/port_bus.h"
#include "runtime/modex/modex.h"

namespace modex {

constexpr uint16_t kSequencer = 0x3C4;
constexpr uint16_t kCrtc = 0x3D4;
constexpr uint16_t kGraphics = 0x3CE;
constexpr uint16_t kAttribute = 0x3C0;
constexpr uint16_t kStatus = 0x3DA;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kMiscOutput = 0x3C2;
constexpr uint8_t kMapMask = 0x02;
constexpr uint8_t kReadMap = 0x04;
constexpr uint8_t kBitMask = 0x08;
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint8_t kDisplayDisabledBit = 0x01;

// An offset of video memory inside the 64 KB window.
inline uint32_t wrap(int64_t offset) { return static_cast<uint32_t>(offset) & 0xFFFF; }

inline uint8_t read8(int64_t offset) { return far_peekb(core_select, 0xA0000 + wrap(offset)); }
inline void write8(int64_t offset, uint8_t v) { far_pokeb(core_select, 0xA0000 + wrap(offset), v); }

// A run of bytes, split where it would pass the end of the window.
void write_run(int64_t offset, const uint8_t* src, size_t n);
void read_run(int64_t offset, uint8_t* dst, size_t n);

// Register writes: index and value as one 16-bit output.
inline void set_reg(uint16_t port, uint8_t index, uint8_t value) {
    outportw(port, static_cast<uint16_t>(index | (value << 8)));
}
inline void set_map_mask(uint8_t mask) { set_reg(kSequencer, kMapMask, mask); }

}  // namespace modex
