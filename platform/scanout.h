// The scan-out: the picture a monitor shows of the virtual adapter, worked
// out from its registers alone: the start address latched at the last
// retrace, the offset, the line compare (the split screen restarts at
// address 0), the character height and line doubling, the display end and
// the pixel panning; 256-colour graphics from the planes (chained or not)
// or from the VESA frame buffer, text from text memory with our CP437 font.
// The result is RGB at the mode's own pixel size (320x200 for 320x200).
#pragma once

#include <cstdint>
#include <vector>

// One picture: width x height pixels of red, green, blue bytes, row by row.
struct Frame {
    int width = 0;
    int height = 0;
    bool graphics = false;     // a graphics mode (not text)
    std::vector<uint8_t> rgb;  // width * height * 3 bytes (one more kept spare)
};

// Scan out what the adapter shows now, as frame number `frame` (text blinks
// by it: 16 frames on, 16 off).
void scanout_frame(Frame* out, uint64_t frame);
// The 64-bit FNV-1a hash of the picture's bytes, row after row.
uint64_t frame_hash(const Frame& frame);
// A DAC component of 6 bits as the 8 bits of the picture (63 gives 255).
inline uint8_t dac_to_8bit(uint8_t v) { return static_cast<uint8_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); }
