// The VESA BIOS of the virtual adapter: the information blocks it writes
// into the caller's buffer, its three 256-colour modes, the mode set that
// hands the display to the frame buffer, and the bank window at A0000h.
// Version 2.0 with a linear frame buffer, or version 1.2 with banked access
// only, as QEL_VESA configures it.
#include "vesa.h"

#include <algorithm>
#include <cstring>

#include "arena.h"
#include "lowmem.h"
#include "vga.h"

namespace {

struct VesaMode {
    uint16_t number;
    uint16_t width, height;
};
constexpr VesaMode kModes[] = {{0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}};

// Where the BIOS keeps its strings and its mode list, in the video BIOS's
// ROM area (segment C000h).
constexpr uint16_t kRomSegment = 0xC000;
constexpr uint16_t kModeListOffset = 0x0100;
constexpr uint16_t kOemOffset = 0x0120;
constexpr uint16_t kVendorOffset = 0x0140;
constexpr uint16_t kProductOffset = 0x0150;
constexpr uint16_t kRevisionOffset = 0x0160;

struct Vesa {
    VesaKind kind = VesaKind::Linear;
    uint8_t* memory = nullptr;  // the frame buffer, in the 32-bit arena
    const VesaMode* mode = nullptr;
    uint32_t window = 0;        // window A position in granularity units
    uint32_t window_sets = 0;

    Vesa() {
        memory = static_cast<uint8_t*>(arena_alloc(kVesaMemorySize));
        if (memory) arena_zero(memory, kVesaMemorySize);
    }

    uint32_t granularity_kb() const { return kind == VesaKind::Banked4k ? 4 : 64; }
    uint16_t version() const { return kind == VesaKind::Linear ? 0x0200 : 0x0102; }
};

// The BIOS's state.
Vesa& vesa() {
    static Vesa* v = new Vesa();
    return *v;
}

// Little-endian stores into an information block.
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// A real-mode far pointer into the ROM area.
void put_far(uint8_t* p, uint16_t offset) {
    put16(p, offset);
    put16(p + 2, kRomSegment);
}

// The caller's buffer at ES:DI, as a linear address.
uint32_t caller_buffer(const DpmiRegs& r) { return uint32_t(r.es) * 16 + (r.edi & 0xFFFF); }

// The mode of a number, or nullptr.
const VesaMode* find_mode(uint16_t number) {
    for (const VesaMode& m : kModes)
        if (m.number == number) return &m;
    return nullptr;
}

// The answer of a call that failed.
void fail(DpmiRegs& r) { r.set_ax(0x014F); }

// 4F00h: the controller information block.
void controller_info(DpmiRegs& r) {
    const Vesa& v = vesa();
    uint8_t block[512] = {};
    std::memcpy(block, "VESA", 4);
    put16(block + 4, v.version());
    put_far(block + 6, kOemOffset);
    put32(block + 10, 0);  // capabilities: a 6-bit DAC
    put_far(block + 14, kModeListOffset);
    put16(block + 18, static_cast<uint16_t>(kVesaMemorySize / 65536));
    size_t size = 256;
    if (v.version() >= 0x0200) {
        put16(block + 20, 0x0100);
        put_far(block + 22, kVendorOffset);
        put_far(block + 26, kProductOffset);
        put_far(block + 30, kRevisionOffset);
        size = 512;
    }
    lowmem_put(caller_buffer(r), block, size);
    r.set_ax(0x004F);
}

// 4F01h: the mode information block of mode CX.
void mode_info(DpmiRegs& r) {
    const Vesa& v = vesa();
    const VesaMode* m = find_mode(static_cast<uint16_t>(r.cx() & 0x1FF));
    if (!m) return fail(r);
    bool linear = v.kind == VesaKind::Linear;
    uint8_t block[256] = {};
    put16(block + 0, static_cast<uint16_t>(0x1B | (linear ? 0x80 : 0)));
    block[2] = 0x07;  // window A: present, readable, writable
    block[3] = 0x00;  // no window B
    put16(block + 4, static_cast<uint16_t>(v.granularity_kb()));
    put16(block + 6, 64);
    put16(block + 8, 0xA000);
    put16(block + 10, 0x0000);
    put32(block + 12, 0);  // no window function
    put16(block + 16, m->width);
    put16(block + 18, m->width);
    put16(block + 20, m->height);
    block[22] = 8;   // character cell
    block[23] = 16;
    block[24] = 1;   // planes
    block[25] = 8;   // bits per pixel
    block[26] = 1;   // banks
    block[27] = 4;   // packed pixels
    block[28] = 0;
    block[29] = static_cast<uint8_t>(kVesaMemorySize / (uint32_t(m->width) * m->height) - 1);
    block[30] = 1;
    if (linear) put32(block + 40, kVesaPhysicalBase);
    lowmem_put(caller_buffer(r), block, sizeof block);
    r.set_ax(0x004F);
}

// 4F02h: set mode BX (bit 14 the linear frame buffer, bit 15 keep memory).
void set_mode(DpmiRegs& r) {
    Vesa& v = vesa();
    uint16_t bx = r.bx();
    uint16_t number = bx & 0x1FF;
    if (number < 0x100) {
        DpmiRegs bios{};
        bios.set_ax(number);
        dpmi_simulate_real_mode_interrupt(0x10, &bios);
        v.mode = nullptr;
        r.set_ax(0x004F);
        return;
    }
    const VesaMode* m = find_mode(number);
    if (!m || ((bx & 0x4000) && v.kind != VesaKind::Linear)) return fail(r);
    v.mode = m;
    v.window = 0;
    if (!(bx & 0x8000) && v.memory) arena_zero(v.memory, kVesaMemorySize);
    vga_enter_svga(m->width, m->height, m->width);
    r.set_ax(0x004F);
}

// 4F05h: set (BH = 0) or get (BH = 1) the position of window BL in DX.
void window_control(DpmiRegs& r) {
    Vesa& v = vesa();
    if (r.bl() != 0) return fail(r);
    if (r.bh() == 1) {
        r.set_dx(static_cast<uint16_t>(v.window));
        r.set_ax(0x004F);
        return;
    }
    if (r.bh() != 0) return fail(r);
    uint32_t pos = r.dx();
    if (pos * v.granularity_kb() * 1024u >= kVesaMemorySize) return fail(r);
    v.window = pos;
    ++v.window_sets;
    r.set_ax(0x004F);
}

// The frame buffer byte that window offset `off` shows, or nullptr beyond the memory.
uint8_t* window_byte(uint32_t off) {
    Vesa& v = vesa();
    uint32_t at = v.window * v.granularity_kb() * 1024u + (off & 0xFFFF);
    return v.memory && at < kVesaMemorySize ? v.memory + at : nullptr;
}

// Write the ROM strings and the mode list.
void write_rom() {
    uint32_t base = uint32_t(kRomSegment) * 16;
    uint8_t list[8];
    for (int i = 0; i < 3; ++i) put16(list + 2 * i, kModes[i].number);
    put16(list + 6, 0xFFFF);
    lowmem_put(base + kModeListOffset, list, sizeof list);
    auto text = [&](uint16_t off, const char* s) { lowmem_put(base + off, s, std::strlen(s) + 1); };
    text(kOemOffset, "Qel Basic virtual VGA");
    text(kVendorOffset, "Qel Basic");
    text(kProductOffset, "Virtual VGA");
    text(kRevisionOffset, "1.0");
}

}  // namespace

bool vesa_service(DpmiRegs& r) {
    if (vesa().kind == VesaKind::None) return false;
    switch (r.al()) {
        case 0x00: controller_info(r); return true;
        case 0x01: mode_info(r); return true;
        case 0x02: set_mode(r); return true;
        case 0x05: window_control(r); return true;
        default: return false;
    }
}

uint8_t vesa_window_read(uint32_t offset) {
    uint8_t* p = window_byte(offset);
    return p ? *p : 0xFF;
}

void vesa_window_write(uint32_t offset, uint8_t value) {
    if (uint8_t* p = window_byte(offset)) *p = value;
}

void vesa_window_write_block(uint32_t offset, const uint8_t* src, size_t n) {
    Vesa& v = vesa();
    if (!v.memory) return;
    uint64_t at = uint64_t(v.window) * v.granularity_kb() * 1024u + offset;
    if (at >= kVesaMemorySize) return;
    std::memcpy(v.memory + at, src, std::min<uint64_t>(n, kVesaMemorySize - at));
}

const uint8_t* vesa_frame_buffer() { return vesa().memory; }

uint32_t vesa_window_position() { return vesa().window; }

uint32_t vesa_window_sets() { return vesa().window_sets; }

int vesa_current_mode() { return vesa().mode ? vesa().mode->number : 0; }

void vesa_reset(VesaKind kind) {
    Vesa& v = vesa();
    v.kind = kind;
    v.mode = nullptr;
    v.window = 0;
    v.window_sets = 0;
    if (v.memory) arena_zero(v.memory, kVesaMemorySize);
    if (kind == VesaKind::None) return;
    write_rom();
    if (kind == VesaKind::Linear && v.memory) dpmi_declare_physical(kVesaPhysicalBase, kVesaMemorySize, v.memory);
}
