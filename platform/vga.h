// The virtual VGA: sequencer, miscellaneous output, CRTC (with the write
// protection of registers 0-7), graphics controller, attribute controller,
// the DAC, four 64 KB planes with their latches behind the video window at
// A0000h, input status 1 with retrace and display-enable timing worked out
// from the CRTC values and the dot clock, and the video BIOS mode sets of
// modes 01h, 03h and 13h with their register defaults. The display itself
// (what a monitor shows) is read from this state by the scan-out; the
// backends only read it.
#pragma once

#include <cstdint>
#include <string>

// The register files, by their index ports.
enum class VgaRegs { Sequencer, Crtc, Graphics, Attribute };

// Everything the scan-out and the tests read. Changed only by the device.
struct VgaState {
    uint8_t misc = 0;                 // miscellaneous output (3C2h write, 3CCh read)
    uint8_t seq_index = 0, seq[8] = {};
    uint8_t crtc_index = 0, crtc[32] = {};
    uint8_t gc_index = 0, gc[16] = {};
    uint8_t ac_index = 0;             // with the palette-source bit (20h)
    bool ac_data_next = false;        // the flip-flop: the next 3C0h write is data
    uint8_t ac[32] = {};
    uint8_t dac[768] = {};            // 256 x red, green, blue, 6 bits each
    uint8_t dac_write = 0, dac_read = 0;
    uint8_t dac_write_step = 0, dac_read_step = 0;  // component 0..2 of the entry
    uint8_t dac_pending[3] = {};      // components written so far
    uint8_t dac_read_mode = 0;        // 3C7h read: 0 after a write index, 3 after a read index
    uint8_t pel_mask = 0xFF;
    uint8_t latch[4] = {};
    uint8_t* planes[4] = {};          // 64 KB each
    uint16_t start_latched = 0;       // start address as latched at the last retrace
    uint64_t frames = 0;              // vertical retraces since the reset
    uint32_t generation = 0;          // bumped by every change that can alter the picture
    // A VESA mode in force: the picture comes from the VESA frame buffer.
    bool svga = false;
    int svga_width = 0, svga_height = 0, svga_pitch = 0;
};

// The state, read-only.
const VgaState& vga_state();
// One register of a file (index as its index port takes it).
uint8_t vga_register(VgaRegs file, int index);
// A DAC entry as its three 6-bit components.
void vga_dac_entry(int index, uint8_t rgb[3]);
// All registers and the DAC as text, one register file per line (tests,
// QEL_VGA_DUMP).
std::string vga_dump();

// Display timing worked out from the registers.
struct VgaTiming {
    uint64_t frame_ns;      // one frame, retrace to retrace
    uint32_t total_lines;   // scan lines per frame
    uint32_t display_lines; // lines with the display enabled
    uint32_t retrace_start; // first line of the vertical retrace
    uint32_t retrace_lines; // its length in lines
    uint32_t line_dots;     // dots per scan line
    uint32_t display_dots;  // dots with the display enabled
};
VgaTiming vga_timing();

// Whether the display is in a graphics mode (a BIOS graphics mode or a
// VESA mode) rather than a text mode.
bool vga_graphics();

// What the rest of the machine hears from the display: every retrace (in
// batches, `count` retraces from frame number `first` at times `t_first`
// + i * `frame_ns`), and every mode set that changes between text and
// graphics.
struct VgaListener {
    void (*retraces)(uint64_t first, uint32_t count, uint64_t t_first, uint64_t frame_ns) = nullptr;
    void (*mode_kind)(bool graphics) = nullptr;
};
void vga_set_listener(const VgaListener& listener);
// Follow every retrace on the clock (a timed source), so the listener hears
// them while the program does not touch the VGA; off: retraces are counted
// only when the program next touches it.
void vga_follow_retraces(bool on);
// Bring the retrace count and the latched start address up to now.
void vga_catch_up();

// The VESA BIOS's hooks into the adapter: a VESA mode takes over the display
// (256 colours from its frame buffer), and a VGA mode set gives it back.
void vga_enter_svga(int width, int height, int pitch);
// The BIOS mode set: 01h, 03h (and 00h, 02h, 07h as those) and 13h load
// their registers and palette; bit 7 of `mode` keeps video memory.
void vga_bios_set_mode(int mode);

void vga_reset();
void vga_attach();
