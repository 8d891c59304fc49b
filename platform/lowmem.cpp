// The first megabyte and its selectors: one arena block of 1 MiB, the table
// of selectors with base and limit, and the first-fit allocator of DOS
// memory blocks behind DPMI functions 0100h and 0101h.
#include "lowmem.h"

#include <cstring>
#include <vector>

#include "arena.h"

namespace {

constexpr uint16_t kFirstBlockSeg = 0x1000;
constexpr uint16_t kEndBlockSeg = 0xA000;
constexpr uint16_t kFirstBlockSelector = 0x00C7;

struct DosBlock {
    uint16_t selector;
    uint16_t segment;
    uint16_t paragraphs;
};

struct LowMem {
    uint8_t* mem = nullptr;
    std::vector<DosBlock> blocks;  // sorted by segment
    uint16_t next_selector = kFirstBlockSelector;

    LowMem() {
        mem = static_cast<uint8_t*>(arena_alloc(kLowMemSize));
        if (mem) std::memset(mem, 0, kLowMemSize);
    }
};

LowMem& lm() {
    static LowMem* m = new LowMem();
    return *m;
}

// Whether [linear, linear + n) lies inside the megabyte.
bool inside(uint32_t linear, size_t n) { return n <= kLowMemSize && linear <= kLowMemSize - n; }

// The linear address of selector:offset for an access of n bytes, or false.
bool far_linear(uint16_t sel, uint32_t off, uint32_t n, uint32_t* linear) {
    uint32_t base, limit;
    if (!selector_info(sel, &base, &limit)) return false;
    if (off > limit || limit - off < n - 1) return false;
    *linear = base + off;
    return inside(*linear, n);
}

}  // namespace

uint8_t* lowmem() { return lm().mem; }

uint8_t lowmem_read8(uint32_t a) { return inside(a, 1) ? lm().mem[a] : 0xFF; }

uint16_t lowmem_read16(uint32_t a) {
    if (!inside(a, 2)) return 0xFFFF;
    const uint8_t* p = lm().mem + a;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t lowmem_read32(uint32_t a) {
    if (!inside(a, 4)) return 0xFFFFFFFFu;
    const uint8_t* p = lm().mem + a;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void lowmem_write8(uint32_t a, uint8_t v) {
    if (inside(a, 1)) lm().mem[a] = v;
}

void lowmem_write16(uint32_t a, uint16_t v) {
    if (!inside(a, 2)) return;
    uint8_t* p = lm().mem + a;
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void lowmem_write32(uint32_t a, uint32_t v) {
    if (!inside(a, 4)) return;
    uint8_t* p = lm().mem + a;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

bool lowmem_get(uint32_t a, void* dst, size_t n) {
    if (!inside(a, n)) return false;
    std::memcpy(dst, lm().mem + a, n);
    return true;
}

bool lowmem_put(uint32_t a, const void* src, size_t n) {
    if (!inside(a, n)) return false;
    std::memcpy(lm().mem + a, src, n);
    return true;
}

bool selector_info(uint16_t sel, uint32_t* base, uint32_t* limit) {
    if (sel == kLowMemSelector) {
        *base = 0;
        *limit = kLowMemSize - 1;
        return true;
    }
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

bool dos_block_alloc(uint16_t paras, uint16_t* segment, uint16_t* selector, uint16_t* largest) {
    LowMem& m = lm();
    uint32_t pos = kFirstBlockSeg;
    uint32_t best_gap = 0;
    size_t i = 0;
    for (;; ++i) {
        uint32_t end = i < m.blocks.size() ? m.blocks[i].segment : kEndBlockSeg;
        uint32_t gap = end - pos;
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
    m.blocks.insert(m.blocks.begin() + static_cast<long>(i), DosBlock{sel, static_cast<uint16_t>(pos), paras});
    *segment = static_cast<uint16_t>(pos);
    *selector = sel;
    return true;
}

bool dos_block_free(uint16_t sel) {
    auto& v = lm().blocks;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].selector == sel) {
            v.erase(v.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

void lowmem_reset() {
    LowMem& m = lm();
    if (m.mem) std::memset(m.mem, 0, kLowMemSize);
    m.blocks.clear();
    m.next_selector = kFirstBlockSelector;
    // BIOS data area: 640 KiB of base memory, the 80-column colour text mode.
    lowmem_write16(0x413, 640);
    lowmem_write8(0x449, 3);
    lowmem_write16(0x44A, 80);
    lowmem_write8(0x484, 24);
}
