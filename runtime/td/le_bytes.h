// Little-endian fields of the system's file formats: readers of 16- and
// 32-bit values from a byte image and writers that append them, with the
// fixed-width, zero-padded name fields the formats use. Shared by the Td
// engine's readers and the 3D-data tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A signed or unsigned 16-bit, or a signed 32-bit, value at p.
inline int32_t le_s16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }
inline int32_t le_u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline int32_t le_s32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Append the low 16 or all 32 bits of v.
inline void le_put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void le_put32(std::vector<uint8_t>& b, int32_t v) {
    le_put16(b, v);
    le_put16(b, v >> 16);
}

// Append a name in a zero-padded field of `width` bytes, cut to fit (so a
// name as long as the field has no NUL).
inline void le_put_name(std::vector<uint8_t>& b, const std::string& name, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}
