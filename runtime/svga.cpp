// The VESA driver: the controller and mode information read through the
// DOS transfer buffer, the frame buffer mapped through DPMI 0800h or reached
// through window A at A0000h, and the frame copy in one piece or window by
// window.
#include "runtime/svga.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/arena.h"
#include "platform/dpmi.h"
#include "platform/lowmem.h"

struct SvgaState svga;

namespace {

// Little-endian fields of the information blocks.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A VESA call with its buffer (`size` bytes) in DOS memory: the registers
// set by `ax`, `bx`, `cx`, the buffer's contents copied to `out`; false when
// the call does not answer 004Fh or no DOS memory is free.
bool vesa_call(uint16_t ax, uint16_t bx, uint16_t cx, unsigned char* out, size_t size) {
    uint16_t segment = 0, selector = 0;
    uint16_t paragraphs = static_cast<uint16_t>((size + 15) / 16);
    if (out && dpmi_allocate_dos_memory(paragraphs, &segment, &selector) != 0) return false;
    if (out) {
        std::memset(out, 0, size);
        far_put(selector, 0, out, size);
    }
    DpmiRegs r{};
    r.set_ax(ax);
    r.set_bx(bx);
    r.set_cx(cx);
    r.es = segment;
    r.edi = 0;
    dpmi_simulate_real_mode_interrupt(0x10, &r);
    if (out) {
        far_get(selector, 0, out, size);
        dpmi_free_dos_memory(selector);
    }
    return r.ax() == 0x004F;
}

// Position window A at `position` (granularity units).
void set_window(uint32_t position) {
    DpmiRegs r{};
    r.set_ax(0x4F05);
    r.set_bx(0x0000);
    r.set_dx(static_cast<uint16_t>(position));
    dpmi_simulate_real_mode_interrupt(0x10, &r);
}

// A frame whose rows are not packed in video memory: each row at its own
// line, through the linear frame buffer or window by window.
void flush_rows(const unsigned char* pixels) {
    const size_t width = size_t(svga.width), stride = svga.bytes_per_line;
    const uint32_t step = svga.linear ? 0 : 64 / svga.granularity_kb;
    uint32_t window = UINT32_MAX;
    for (size_t y = 0; y < size_t(svga.height); ++y) {
        const unsigned char* row = pixels + y * width;
        size_t offset = y * stride, done = 0;
        if (svga.linear) {
            std::memcpy(arena_ptr(svga.linear_address + uint32_t(offset)), row, width);
            continue;
        }
        while (done < width) {
            const uint32_t k = uint32_t((offset + done) / 65536);
            const size_t in_window = (offset + done) % 65536;
            const size_t n = std::min(width - done, size_t(65536) - in_window);
            if (k != window) {
                set_window(k * step);
                window = k;
            }
            far_put(kLowMemSelector, 0xA0000 + uint32_t(in_window), row + done, n);
            done += n;
        }
    }
}

}  // namespace

void svga_reset(void) {
    std::memset(&svga, 0, sizeof svga);
    svga.prefer_linear = 1;
}

int svga_set_mode(int mode) {
    svga.linear = svga.prefer_linear;
    svga.in_first_megabyte = 0;
    vesa_call(0x4F00, 0, 0, svga.controller_info, sizeof svga.controller_info);
    uint16_t version = le16(svga.controller_info + 4);
    if (version == 0 || std::memcmp(svga.controller_info, "VESA", 4) != 0) return 0;
    if (mode >= 256) {
        // A mode the BIOS does not describe is refused (its zeros would give no frame).
        if (!vesa_call(0x4F01, 0, static_cast<uint16_t>(mode), svga.mode_info, sizeof svga.mode_info)) return 0;
        svga.width = le16(svga.mode_info + 18);
        svga.height = le16(svga.mode_info + 20);
        svga.granularity_kb = le16(svga.mode_info + 4);
        svga.bytes_per_line = le16(svga.mode_info + 16);
        svga.frame_size = uint32_t(svga.width) * uint32_t(svga.height);
        if (svga.frame_size == 0) return 0;
        // A BIOS that reports no bytes per line packs the rows; rows
        // shorter than the mode is wide cannot hold it.
        if (svga.bytes_per_line == 0) svga.bytes_per_line = uint32_t(svga.width);
        if (svga.bytes_per_line < uint32_t(svga.width)) return 0;
        const uint32_t memory = svga.bytes_per_line * uint32_t(svga.height);
        const uint32_t physical = le32(svga.mode_info + 40);
        // The linear frame buffer only where the mode has one (attribute bit 7 and an address).
        if (version < 0x0200 || !(le16(svga.mode_info) & 0x80) || physical == 0) svga.linear = 0;
        if (svga.linear) {
            if (dpmi_physical_address_mapping(physical, memory, &svga.linear_address) != 0) return 0;
        } else {
            // Window steps come from the granularity: one that does not
            // divide 64 KB would never move the window.
            if (svga.granularity_kb == 0 || svga.granularity_kb > 64 || 64 % svga.granularity_kb != 0) return 0;
            svga.full_windows = memory / 65536;
            svga.last_window_bytes = memory % 65536;
        }
    } else {
        if (mode != 19) return 0;
        svga.width = 320;
        svga.height = 200;
        svga.bytes_per_line = 320;
        svga.frame_size = 64000;
        svga.linear = 1;
        svga.in_first_megabyte = 1;
        svga.linear_address = 0xA0000;
    }
    if (mode < 256) {
        DpmiRegs r{};
        r.set_ax(static_cast<uint16_t>(mode & 0xFF));
        dpmi_simulate_real_mode_interrupt(0x10, &r);
        return 1;
    }
    uint16_t bx = static_cast<uint16_t>(mode | (svga.linear ? 0x4000 : 0));
    // A mode set the BIOS refuses is a failure, not a mode.
    return vesa_call(0x4F02, bx, 0, nullptr, 0) ? 1 : 0;
}

void svga_flush(const unsigned char* pixels) {
    if (svga.frame_size == 0) return;
    const size_t width = size_t(svga.width);
    if (svga.bytes_per_line != width) {
        flush_rows(pixels);
        return;
    }
    if (svga.linear) {
        size_t bytes = size_t(svga.frame_size / 4) * 4;
        if (svga.in_first_megabyte) far_put(kLowMemSelector, svga.linear_address, pixels, bytes);
        else std::memcpy(arena_ptr(svga.linear_address), pixels, bytes);
        return;
    }
    uint32_t position = 0, step = 64 / svga.granularity_kb;
    for (uint32_t k = 0; k < svga.full_windows; ++k) {
        set_window(position);
        far_put(kLowMemSelector, 0xA0000, pixels + size_t(k) * 65536, 65536);
        position += step;
    }
    set_window(position);
    far_put(kLowMemSelector, 0xA0000, pixels + size_t(svga.full_windows) * 65536, size_t(svga.last_window_bytes / 4) * 4);
}
