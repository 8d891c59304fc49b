// The first megabyte and its selectors: one arena block of 1 MiB, the table
// of selectors with base and limit, and the first-fit allocator of DOS
// memory blocks behind DPMI functions 0100h and 0101h.
#include "lowmem.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "arena.h"

namespace {

constexpr uint16_t kFirstBlockSeg = 0x1000;
// Blocks may fill segments 1000h up to but not including A000h, which is linear 10000h to 9FFFFh.
// The end matches the 640 KiB that lowmem_reset reports.
constexpr uint16_t kEndBlockSeg = 0xA000;
// Selectors go up in steps of 8, so their low three bits stay set, as in a ring 3 selector of the
// local descriptor table.
constexpr uint16_t kFirstBlockSelector = 0x00C7;

struct DosBlock {
    uint16_t selector;
    uint16_t segment;
    uint16_t paragraphs;
};

// The allocator finds free space from the gaps between blocks, so `blocks` must stay sorted and
// free of overlaps. `mem` stays null if the arena has no room.
struct LowMem {
    uint8_t* mem = nullptr;
    VideoMemory* video = nullptr;  // answers for A0000h-AFFFFh when set
    std::vector<DosBlock> blocks;  // sorted by segment
    uint16_t next_selector = kFirstBlockSelector;

    LowMem() {
        mem = static_cast<uint8_t*>(arena_alloc(kLowMemSize));
        if (mem) arena_zero(mem, kLowMemSize);
    }
};

LowMem& lm() {
    static LowMem* m = new LowMem();
    return *m;
}

// Whether [linear, linear + n) lies inside the megabyte.
bool inside(uint32_t linear, size_t n) { return n <= kLowMemSize && linear <= kLowMemSize - n; }

// The device of the video window when `linear` lies in it, else nullptr.
VideoMemory* video_at(uint32_t linear) {
    VideoMemory* v = lm().video;
    // The subtraction is unsigned: an address below the window wraps to a huge value, so one
    // comparison checks both ends.
    return v && linear - kVideoMemBase < kVideoWindowSize ? v : nullptr;
}

// Whether any byte of [linear, linear + n) lies in a device's video window.
bool touches_video(uint32_t linear, size_t n) {
    // Callers check the range with inside() first, so linear + n cannot wrap.
    return lm().video && n > 0 && linear < kVideoMemBase + kVideoWindowSize && linear + n > kVideoMemBase;
}

// A byte of the megabyte, through the video device where it answers.
uint8_t read_byte(uint32_t a) {
    if (VideoMemory* v = video_at(a)) return v->read8(a - kVideoMemBase);
    return lm().mem[a];
}

void write_byte(uint32_t a, uint8_t value) {
    if (VideoMemory* v = video_at(a)) v->write8(a - kVideoMemBase, value);
    else lm().mem[a] = value;
}

// Copy a range that touches the video window in up to three pieces: plain
// memory below it, the window in bulk, plain memory above it.
void get_split(uint32_t a, uint8_t* dst, size_t n) {
    // Each turn copies up to the next window edge. With the window at A0000h, 20h bytes from
    // 9FFF0h become 10h bytes of plain memory and then 10h bytes from the device at offset 0.
    while (n > 0) {
        size_t piece;
        if (VideoMemory* v = video_at(a)) {
            uint32_t off = a - kVideoMemBase;
            piece = std::min<size_t>(n, kVideoWindowSize - off);
            v->read_block(off, dst, piece);
        } else {
            piece = a < kVideoMemBase ? std::min<size_t>(n, kVideoMemBase - a) : n;
            std::memcpy(dst, lm().mem + a, piece);
        }
        a += static_cast<uint32_t>(piece);
        dst += piece;
        n -= piece;
    }
}

// The mirror of get_split; the device has to see every byte written to its window, as the array
// behind it is not what reads there return.
void put_split(uint32_t a, const uint8_t* src, size_t n) {
    while (n > 0) {
        size_t piece;
        if (VideoMemory* v = video_at(a)) {
            uint32_t off = a - kVideoMemBase;
            piece = std::min<size_t>(n, kVideoWindowSize - off);
            v->write_block(off, src, piece);
        } else {
            piece = a < kVideoMemBase ? std::min<size_t>(n, kVideoMemBase - a) : n;
            std::memcpy(lm().mem + a, src, piece);
        }
        a += static_cast<uint32_t>(piece);
        src += piece;
        n -= piece;
    }
}

// The linear address of selector:offset for an access of n bytes, or false.
bool far_linear(uint16_t sel, uint32_t off, uint32_t n, uint32_t* linear) {
    uint32_t base, limit;
    if (!selector_info(sel, &base, &limit)) return false;
    // The limit is the last valid offset, not the size. With limit 0Fh, two bytes at 0Eh pass and
    // two at 0Fh fail. n must be at least 1, or n - 1 wraps; far_get and far_put return early for
    // 0.
    if (off > limit || limit - off < n - 1) return false;
    *linear = base + off;
    return inside(*linear, n);
}

}  // namespace

// Access through this pointer bypasses the video device, so it does not see what the device holds
// for the window.
uint8_t* lowmem() { return lm().mem; }

uint8_t lowmem_read8(uint32_t a) { return inside(a, 1) ? read_byte(a) : 0xFF; }

uint16_t lowmem_read16(uint32_t a) {
    // An access that runs past the end is refused whole: a word at FFFFFh reads FFFFh, although
    // its first byte exists.
    if (!inside(a, 2)) return 0xFFFF;
    return static_cast<uint16_t>(read_byte(a) | (read_byte(a + 1) << 8));
}

uint32_t lowmem_read32(uint32_t a) {
    if (!inside(a, 4)) return 0xFFFFFFFFu;
    uint32_t v = 0;
    // Goes from the highest byte down, so the byte at `a` ends up lowest (little-endian).
    for (int i = 3; i >= 0; --i) v = (v << 8) | read_byte(a + static_cast<uint32_t>(i));
    return v;
}

void lowmem_write8(uint32_t a, uint8_t v) {
    if (inside(a, 1)) write_byte(a, v);
}

void lowmem_write16(uint32_t a, uint16_t v) {
    if (!inside(a, 2)) return;
    write_byte(a, static_cast<uint8_t>(v & 0xFF));
    write_byte(a + 1, static_cast<uint8_t>(v >> 8));
}

void lowmem_write32(uint32_t a, uint32_t v) {
    if (!inside(a, 4)) return;
    for (uint32_t i = 0; i < 4; ++i) write_byte(a + i, static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

bool lowmem_get(uint32_t a, void* dst, size_t n) {
    // Checked before anything is copied, so a failed call leaves the destination untouched.
    if (!inside(a, n)) return false;
    if (touches_video(a, n)) get_split(a, static_cast<uint8_t*>(dst), n);
    else std::memcpy(dst, lm().mem + a, n);
    return true;
}

bool lowmem_put(uint32_t a, const void* src, size_t n) {
    if (!inside(a, n)) return false;
    if (touches_video(a, n)) put_split(a, static_cast<const uint8_t*>(src), n);
    else std::memcpy(lm().mem + a, src, n);
    return true;
}

void VideoMemory::read_block(uint32_t offset, uint8_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = read8(offset + static_cast<uint32_t>(i));
}

void VideoMemory::write_block(uint32_t offset, const uint8_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i) write8(offset + static_cast<uint32_t>(i), src[i]);
}

// Passing null gives the window back to plain memory. The pointer is kept without ownership and
// survives lowmem_reset, so the device must outlive its mapping.
void lowmem_map_video(VideoMemory* device) { lm().video = device; }

bool selector_info(uint16_t sel, uint32_t* base, uint32_t* limit) {
    if (sel == kLowMemSelector) {
        *base = 0;
        *limit = kLowMemSize - 1;
        return true;
    }
    // A block of 2 paragraphs at segment 1000h has base 10000h and limit 1Fh. Freed selectors are
    // no longer found, so far accesses through them fail.
    for (const DosBlock& b : lm().blocks)
        if (b.selector == sel) {
            *base = uint32_t(b.segment) * 16;
            *limit = uint32_t(b.paragraphs) * 16 - 1;
            return true;
        }
    return false;
}

uint8_t far_peekb(uint16_t s, uint32_t o) {
    uint32_t a;
    return far_linear(s, o, 1, &a) ? lowmem_read8(a) : 0xFF;
}
uint16_t far_peekw(uint16_t s, uint32_t o) {
    uint32_t a;
    return far_linear(s, o, 2, &a) ? lowmem_read16(a) : 0xFFFF;
}
uint32_t far_peekl(uint16_t s, uint32_t o) {
    uint32_t a;
    return far_linear(s, o, 4, &a) ? lowmem_read32(a) : 0xFFFFFFFFu;
}
void far_pokeb(uint16_t s, uint32_t o, uint8_t v) {
    uint32_t a;
    if (far_linear(s, o, 1, &a)) lowmem_write8(a, v);
}
void far_pokew(uint16_t s, uint32_t o, uint16_t v) {
    uint32_t a;
    if (far_linear(s, o, 2, &a)) lowmem_write16(a, v);
}
void far_pokel(uint16_t s, uint32_t o, uint32_t v) {
    uint32_t a;
    if (far_linear(s, o, 4, &a)) lowmem_write32(a, v);
}

bool far_get(uint16_t s, uint32_t o, void* dst, size_t n) {
    uint32_t a;
    // Zero bytes succeed even with an unknown selector.
    if (n == 0) return true;
    // The size is tested before the cast, which could otherwise cut a large n down to a small one.
    if (n > kLowMemSize || !far_linear(s, o, static_cast<uint32_t>(n), &a)) return false;
    return lowmem_get(a, dst, n);
}

bool far_put(uint16_t s, uint32_t o, const void* src, size_t n) {
    uint32_t a;
    if (n == 0) return true;
    if (n > kLowMemSize || !far_linear(s, o, static_cast<uint32_t>(n), &a)) return false;
    return lowmem_put(a, src, n);
}

bool dos_block_alloc(uint16_t paras, uint16_t* segment, uint16_t* selector, uint16_t* largest) {
    LowMem& m = lm();
    uint32_t pos = kFirstBlockSeg;
    uint32_t best_gap = 0;
    size_t i = 0;
    // Turn i looks at the gap in front of block i, and the last turn at the gap up to
    // kEndBlockSeg. With blocks at 1000h (10h paragraphs) and 1020h, a request for 10h lands at
    // 1010h.
    for (;; ++i) {
        uint32_t end = i < m.blocks.size() ? m.blocks[i].segment : kEndBlockSeg;
        uint32_t gap = end - pos;
        // A request for 0 paragraphs never fits, so it walks all gaps and fails with the largest
        // one in *largest.
        if (paras > 0 && gap >= paras) break;
        if (gap > best_gap) best_gap = gap;
        if (i >= m.blocks.size()) {
            if (largest) *largest = static_cast<uint16_t>(best_gap);
            return false;
        }
        pos = uint32_t(m.blocks[i].segment) + m.blocks[i].paragraphs;
    }
    uint16_t sel = m.next_selector;
    m.next_selector = static_cast<uint16_t>(m.next_selector + 8);
    if (m.next_selector < kFirstBlockSelector) m.next_selector = kFirstBlockSelector;
    // Inserting at i keeps the list sorted by segment, which the gap arithmetic depends on.
    m.blocks.insert(m.blocks.begin() + static_cast<long>(i), DosBlock{sel, static_cast<uint16_t>(pos), paras});
    *segment = static_cast<uint16_t>(pos);
    *selector = sel;
    return true;
}

bool dos_block_free(uint16_t sel) {
    auto& v = lm().blocks;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].selector == sel) {
            // Nothing needs merging: the next allocation measures gaps between the remaining
            // blocks, so neighbouring holes count as one. The bytes stay as they were.
            v.erase(v.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

// All DOS blocks are dropped and selector numbers start over, so selectors from before a reset
// must not be used afterwards.
void lowmem_reset() {
    LowMem& m = lm();
    if (m.mem) arena_zero(m.mem, kLowMemSize);
    m.blocks.clear();
    m.next_selector = kFirstBlockSelector;
    // BIOS data area: 640 KiB of base memory, the 80-column colour text mode.
    lowmem_write16(0x413, 640);
    lowmem_write8(0x449, 3);
    lowmem_write16(0x44A, 80);
    // This byte holds the number of rows less one, so 24 means 25 rows.
    lowmem_write8(0x484, 24);
}
