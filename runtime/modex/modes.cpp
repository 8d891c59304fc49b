// The mode, page and palette half of the Mode-X library: BIOS mode 13h
// reprogrammed into the six unchained modes register by register, the page
// layout, page flips, the logical screen and the split screen, the retrace
// waits on input status 1, and the DAC loads with their fades and cycles.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/dpmi.h"
#include "platform/vpc.h"
#include "runtime/modex/modex.h"
#include "runtime/modex/vram.h"

using namespace modex;

// Sets up the unchained VGA modes and keeps the shared globals that the drawing functions take
// their row width, page offsets and clip limits from. x_set_mode comes first: it fills those
// globals from a table, and the logical size and split screen calls then derive new page offsets
// from them. x_show_page changes the display start address and swaps the visible and hidden
// offsets. Palette work scales a source palette into the scratch array Pal and sends it to the
// DAC, either in step with the vertical retrace or at once. XPaletteLevel carries the fade
// position from one step call to the next.
uint16_t core_select = 0;
int OldVideoMode = 0;
unsigned char InGraphics = 0;
int ScrnPhysicalPixelWidth = 0, ScrnPhysicalByteWidth = 0, ScrnPhysicalHeight = 0;
int ScrnLogicalByteWidth = 0, ScrnLogicalHeight = 0;
int Page0_Offs = 0, Page1_Offs = 0;
int VisiblePageOffs = 0, HiddenPageOffs = 0;
int NonVisibleOffs = 0;
int VisibleOffset = 0, Page0_Disp_Offs = 0, Page1_Disp_Offs = 0;
int SplitStartLine = 0, SplitStartOffset = 0, SplitLines = 0, NonSplitLines = 0;
int XClipMin = 0, XClipMax = 0, YClipMin = 0, YClipMax = 0;
int text_XClipMin = 0, text_XClipMax = 0, text_YClipMin = 0, text_YClipMax = 0;
// Fade position from 0 (black) to 32 (the palette unscaled). The step fades start from it, and
// whole and part fades share this one value.
int XPaletteLevel = 32;
int XPaletteStep = 1;
// Scratch for the scaled colours, three bytes an entry. Fades and x_black_palette overwrite it, so
// a palette passed to a fade has to live elsewhere.
unsigned char Pal[768];

namespace {

// What each library mode leaves behind, and the registers it writes over
// mode 13h (-1: not written).
struct ModeRow {
    // The width is in pixels and the byte width in addresses of four pixels each, one per plane.
    // The page offsets count those addresses too, so 80 x 200 puts page 1 at 16000 (0x3E80).
    int width, byte_width, height, page1, non_visible;
    int misc;
    // The position in the array is the CRTC register number.
    int crtc[0x18];
};

constexpr int N = -1;
// Indexed by mode - 1. The 480-line modes have 0 for page 1 because two pages would take 2 x 38400
// = 76800 addresses, more than the 65536 of a plane; there the hidden offset equals the visible
// one.
constexpr ModeRow kModes[6] = {
    {320, 80, 200, 0x3E80, 32000, N,
     {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, 0x00, N, N, 0xE3}},
    {320, 80, 240, 0x4B00, 38400, 0xE3,
     {N, N, N, N, N, N, 0x0D, 0x3E, N, 0x41, N, N, N, N, N, N, 0xEA, 0xAC, 0xDF, N, 0x00, 0xE7, 0x06, 0xE3}},
    {320, 80, 400, 0x7D00, 64000, N,
     {N, N, N, N, N, N, N, N, N, 0x40, N, N, N, N, N, N, N, N, N, N, 0x00, N, N, 0xE3}},
    {320, 80, 480, 0, 38400, 0xE3,
     {N, N, N, N, N, N, 0x0D, 0x3E, N, 0x40, N, N, N, N, N, N, 0xEA, 0xAC, 0xDF, N, 0x00, 0xE7, 0x06, 0xE3}},
    {360, 90, 240, 0x5460, 43200, 0xE7,
     {0x6B, 0x59, 0x5A, 0x8E, 0x5E, 0x8A, 0x0D, 0x3E, N, 0x41, N, N, N, N, N, N, 0xEA, 0xAC, 0xDF, 0x2D, 0x00, 0xE7,
      0x06, 0xE3}},
    {360, 90, 480, 0, 43200, 0xE7,
     {0x6B, 0x59, 0x5A, 0x8E, 0x5E, 0x8A, 0x0D, 0x3E, N, 0x40, N, N, N, N, N, N, 0xEA, 0xAC, 0xDF, 0x2D, 0x00, 0xE7,
      0x06, 0xE3}},
};

// A video BIOS call through the DPMI host.
DpmiRegs video_bios(uint16_t ax, uint16_t bx = 0) {
    // Zeroed first, so the registers not set here go to the BIOS as 0 and not as stack contents.
    DpmiRegs r{};
    r.set_ax(ax);
    r.set_bx(bx);
    dpmi_simulate_real_mode_interrupt(0x10, &r);
    return r;
}

// Input status 1.
uint8_t status() { return inportb(kStatus); }

// Read a CRTC register.
uint8_t crtc(uint8_t index) {
    // The index port selects the register that the data port after it then reads.
    outportb(kCrtc, index);
    return inportb(kCrtc + 1);
}

// Wait for the start of a vertical retrace (out of one first).
void wait_retrace_start() {
    // Leaving a retrace already under way gives the caller a whole one, not the unknown rest of
    // it.
    while (status() & kRetraceBit) {
    }
    while (!(status() & kRetraceBit)) {
    }
}

// Entries first .. first + count - 1 kept inside the 256 of the DAC.
bool clamp_entries(int* first, int* count) {
    // A start outside the DAC is refused, not moved. A count that is too long is cut: first 250
    // with count 10 leaves 6. Subtracting from 256 also avoids the overflow that first + count
    // could have.
    if (*first < 0 || *first > 255 || *count <= 0) return false;
    *count = std::min(*count, 256 - *first);
    return true;
}

// The DAC bytes of entries from `first` on.
void dac_burst(int first, const unsigned char* bytes, int n) {
    // The DAC moves to the next entry by itself after three data bytes, so the index is written
    // once. `bytes` begins with the colour of entry `first`, not with entry 0.
    outportb(kDacWriteIndex, static_cast<uint8_t>(first));
    for (int i = 0; i < n; ++i) outportb(kDacData, bytes[i]);
}

// Pal := `count` entries of `palette` from entry `first` on at fade level `level`.
void scale_into_pal(const unsigned char* palette, int first, int count, int level) {
    // Level 32 gives the value back unchanged, as x * 32 >> 5 is x; level 16 turns 63 into 31. The
    // source is indexed by entry number but the result starts at Pal[0], which is how the part
    // loaders expect it.
    for (int i = 0; i < count * 3; ++i) Pal[i] = static_cast<unsigned char>((palette[first * 3 + i] * level) >> 5);
}

// The fade step; a step below 1 would never end a fade.
int fade_step() { return XPaletteStep < 1 ? 1 : XPaletteStep; }

using WholeLoad = void (*)(const unsigned char*);
using PartLoad = void (*)(int, int, const unsigned char*);

// The fades: levels 0, step, ... up to 31 and then the palette itself, or
// 31 down to 0, each level loaded whole or as the part.
void fade_in_whole(const unsigned char* palette, WholeLoad load) {
    // With step 5 the levels are 0, 5, ... 30, and the load after the loop then brings the full
    // colours whatever the step was.
    for (int level = 0; level <= 31; level += fade_step()) {
        scale_into_pal(palette, 0, 256, level);
        load(Pal);
    }
    // The levels stop at 31; the last load is the palette itself.
    scale_into_pal(palette, 0, 256, 32);
    load(Pal);
    XPaletteLevel = 32;
}

// The first level is 31 and not 32, since full colours are taken to be on screen already. With
// step 1 this makes 32 loads.
void fade_out_whole(const unsigned char* palette, WholeLoad load) {
    for (int level = 31; level >= 0; level -= fade_step()) {
        scale_into_pal(palette, 0, 256, level);
        load(Pal);
    }
    XPaletteLevel = 0;
}

void fade_in_part(int first, int count, const unsigned char* palette, PartLoad load) {
    // Clamped here as well as in the loader, because scale_into_pal reads the palette and fills
    // Pal by these numbers before the loader sees them. A refused range leaves XPaletteLevel
    // alone.
    if (!clamp_entries(&first, &count)) return;
    for (int level = 0; level <= 31; level += fade_step()) {
        scale_into_pal(palette, first, count, level);
        load(first, count, Pal);
    }
    scale_into_pal(palette, first, count, 32);
    load(first, count, Pal);
    XPaletteLevel = 32;
}

void fade_out_part(int first, int count, const unsigned char* palette, PartLoad load) {
    if (!clamp_entries(&first, &count)) return;
    for (int level = 31; level >= 0; level -= fade_step()) {
        scale_into_pal(palette, first, count, level);
        load(first, count, Pal);
    }
    XPaletteLevel = 0;
}

// Rotate entries first .. first + count - 1 one place toward the start.
void rotate_left(int first, int count, unsigned char* palette) {
    // The first colour is kept aside because the move overwrites it. The count must be at least 1,
    // or count - 1 would wrap as a size; the callers clamp first. With count 1 nothing moves and
    // the colour goes back in place.
    unsigned char keep[3];
    std::memcpy(keep, palette + first * 3, 3);
    std::memmove(palette + first * 3, palette + (first + 1) * 3, size_t(count - 1) * 3);
    std::memcpy(palette + (first + count - 1) * 3, keep, 3);
}

// Rotate them one place toward the end.
void rotate_right(int first, int count, unsigned char* palette) {
    unsigned char keep[3];
    std::memcpy(keep, palette + (first + count - 1) * 3, 3);
    std::memmove(palette + (first + 1) * 3, palette + first * 3, size_t(count - 1) * 3);
    std::memcpy(palette + first * 3, keep, 3);
}

}  // namespace

// Resets only the variables and does not touch the hardware, so a mode in force stays on screen.
void modex_reset(void) {
    core_select = 0;
    OldVideoMode = 0;
    InGraphics = 0;
    ScrnPhysicalPixelWidth = ScrnPhysicalByteWidth = ScrnPhysicalHeight = 0;
    ScrnLogicalByteWidth = ScrnLogicalHeight = 0;
    Page0_Offs = Page1_Offs = VisiblePageOffs = HiddenPageOffs = NonVisibleOffs = 0;
    VisibleOffset = Page0_Disp_Offs = Page1_Disp_Offs = 0;
    SplitStartLine = SplitStartOffset = SplitLines = NonSplitLines = 0;
    XClipMin = XClipMax = YClipMin = YClipMax = 0;
    text_XClipMin = text_XClipMax = text_YClipMin = text_YClipMax = 0;
    XPaletteLevel = 32;
    XPaletteStep = 1;
    std::memset(Pal, 0, sizeof Pal);
}

// BX goes in as 0xFFFF and a BIOS that knows this DAC paging query replaces it; if it comes back
// unchanged, the call is not supported.
int x_detect_VGA(void) { return video_bios(0x101A, 0xFFFF).bx() != 0xFFFF ? 1 : 0; }

int x_set_mode(int mode) {
    // Set before the checks, so it holds the selector even when the call returns 0. The other
    // globals keep their values in that case.
    core_select = kLowMemSelector;
    if (mode < 1 || mode > 6 || !x_detect_VGA()) return 0;
    const ModeRow& m = kModes[mode - 1];
    // Asked before the switch, since afterwards the BIOS would report 13h.
    OldVideoMode = video_bios(0x0F00).al();
    video_bios(0x0013);
    InGraphics = 1;
    XClipMin = 0;
    YClipMin = 0;
    VisibleOffset = 0;
    // Turns off chain-4, so an address reaches the planes chosen by the map mask instead of one
    // plane picked by its low two bits.
    set_reg(kSequencer, 0x04, 0x06);
    // Modes 1 and 3 keep the timing of mode 13h and need only byte addressing. Mode 3 also writes
    // 0x40 to register 9, which ends the double scanning and turns 200 lines into 400.
    if (mode == 1 || mode == 3) {
        if (m.crtc[0x09] != N) set_reg(kCrtc, 0x09, static_cast<uint8_t>(m.crtc[0x09]));
        set_reg(kCrtc, 0x17, static_cast<uint8_t>(m.crtc[0x17]));
        set_reg(kCrtc, 0x14, static_cast<uint8_t>(m.crtc[0x14]));
    } else {
        // The sequencer is held in reset while the misc output register changes the clock and sync
        // settings, then released.
        set_reg(kSequencer, 0x00, 0x01);
        outportb(kMiscOutput, static_cast<uint8_t>(m.misc));
        set_reg(kSequencer, 0x00, 0x03);
        // Bit 7 of register 0x11 locks registers 0 to 7. It is cleared before the loop, and the
        // ascending order matters: the table's 0xAC for 0x11 sets the lock again after those
        // registers are written.
        set_reg(kCrtc, 0x11, static_cast<uint8_t>(crtc(0x11) & 0x7F));
        for (int index = 0; index < 0x18; ++index)
            if (m.crtc[index] != N) set_reg(kCrtc, static_cast<uint8_t>(index), static_cast<uint8_t>(m.crtc[index]));
    }
    x_clear_buffer();
    Page0_Offs = 0;
    Page1_Offs = m.page1;
    VisiblePageOffs = 0;
    HiddenPageOffs = Page1_Offs;
    NonVisibleOffs = m.non_visible;
    ScrnPhysicalPixelWidth = m.width;
    ScrnPhysicalByteWidth = m.byte_width;
    ScrnPhysicalHeight = m.height;
    ScrnLogicalByteWidth = m.byte_width;
    ScrnLogicalHeight = m.height;
    // Horizontal clip limits are byte columns, not pixels, and inclusive: 79 for a 320-pixel mode.
    XClipMax = m.byte_width - 1;
    YClipMax = m.height - 1;
    text_XClipMin = XClipMin;
    text_XClipMax = XClipMax;
    text_YClipMin = YClipMin;
    text_YClipMax = YClipMax;
    return 1;
}

void x_set_text_mode(void) {
    // Relies on x_set_mode having stored the mode; after modex_reset alone the value is 0 and the
    // BIOS would set mode 0.
    video_bios(static_cast<uint16_t>(OldVideoMode & 0xFF));
    InGraphics = 0;
}

void x_clear_buffer(void) {
    static const uint8_t zeros[4096] = {};
    // With all four planes enabled, 16 runs of 4096 bytes cover the full 64 KB of each plane,
    // including memory outside the pages.
    set_map_mask(0x0F);
    for (int i = 0; i < 16; ++i) write_run(i * 4096, zeros, sizeof zeros);
}

void x_show_page(int offset) {
    // The card takes over the start address at the retrace. Writing both halves while the display
    // is active keeps it from picking up one old and one new byte.
    while (status() & kDisplayDisabledBit) {
    }
    set_reg(kCrtc, 0x0D, static_cast<uint8_t>(offset & 0xFF));
    set_reg(kCrtc, 0x0C, static_cast<uint8_t>((offset >> 8) & 0xFF));
    // After this wait the new page is on screen, so the caller may draw on the old one. The swap
    // below does not look at `offset`; it fits a call that shows HiddenPageOffs.
    while (!(status() & kRetraceBit)) {
    }
    std::swap(VisiblePageOffs, HiddenPageOffs);
}

void x_set_logical_size(int extra_columns, int extra_lines) {
    int width = (ScrnPhysicalByteWidth + extra_columns) & 0xFF;
    // The register counts in units of two addresses. From mode 1 with 16 extra columns and 40
    // extra lines, the width is 96, the register 48, page 1 starts at 240 * 96 = 23040 and
    // Page0_Disp_Offs is 20 * 96 + 8 = 1928.
    set_reg(kCrtc, 0x13, static_cast<uint8_t>(width / 2));
    ScrnLogicalByteWidth = width;
    ScrnLogicalHeight = ScrnPhysicalHeight + extra_lines;
    VisibleOffset = extra_columns / 2;
    Page0_Offs = 0;
    Page1_Offs = ScrnLogicalHeight * width;
    Page0_Disp_Offs = (extra_lines >> 1) * width + VisibleOffset;
    Page1_Disp_Offs = Page1_Offs + (extra_lines >> 1) * width + VisibleOffset;
    x_show_page(Page0_Offs);
    // Set after x_show_page, whose swap would otherwise leave the two offsets exchanged.
    VisiblePageOffs = 0;
    HiddenPageOffs = ScrnLogicalHeight * ScrnLogicalByteWidth;
}

void x_set_split_screen(int line) {
    SplitStartLine = line;
    SplitStartOffset = 0;
    SplitLines = ScrnLogicalHeight - line;
    NonSplitLines = ScrnLogicalHeight - SplitLines;
    // The split area ignores the pixel panning: attribute mode control bit 5.
    inportb(kStatus);
    // The status read makes the attribute port expect an index. 0x30 is index 0x10 with bit 5 set,
    // which keeps the display on. Reading the data port does not flip the port's state, so the
    // next write is taken as data.
    outportb(kAttribute, 0x30);
    uint8_t mode_control = inportb(kAttribute + 1);
    outportb(kAttribute, static_cast<uint8_t>(mode_control | 0x20));
    // In the double-scanned modes the line compare counts scan lines.
    int n = ScrnPhysicalHeight < 400 ? 2 * line : line;
    int compare = n - 1;
    set_reg(kCrtc, 0x18, static_cast<uint8_t>(compare & 0xFF));
    uint8_t overflow = crtc(0x07);
    // The other bits belong to the mode's timing and are kept. The lock on registers 0 to 7 does
    // not cover this line compare bit.
    set_reg(kCrtc, 0x07, static_cast<uint8_t>((overflow & ~0x10) | (((compare >> 8) & 1) << 4)));
    uint8_t max_scan = crtc(0x09);
    set_reg(kCrtc, 0x09, static_cast<uint8_t>((max_scan & ~0x40) | (((compare >> 9) & 1) << 6)));
    // The split area is displayed from address 0, so the pages move behind its lines: with 50
    // split lines of 80 bytes, page 0 starts at 4000 and page 1 at 20000.
    Page0_Offs = SplitLines * ScrnLogicalByteWidth;
    Page1_Offs = Page0_Offs + ScrnLogicalHeight * ScrnLogicalByteWidth;
    x_show_page(Page0_Offs);
    VisiblePageOffs = Page0_Offs;
    HiddenPageOffs = Page1_Offs;
}

void x_wait_vertical_retrace_start(void) { wait_retrace_start(); }

void x_wait_vertical_retrace_end(void) {
    // Called during a retrace, this returns at the end of that one; otherwise it waits through the
    // next.
    while (!(status() & kRetraceBit)) {
    }
    while (status() & kRetraceBit) {
    }
}

void x_wait_display_mode(void) {
    // The bit is also set in the horizontal blanking, so this can return between two lines, not
    // only after a vertical retrace.
    while (status() & kDisplayDisabledBit) {
    }
}

void x_wait_retrace_mode(void) {
    // Returns at once when a retrace is already running, unlike x_wait_vertical_retrace_start.
    while (!(status() & kRetraceBit)) {
    }
}

int x_vertical_retrace_occuring(void) { return (status() & kRetraceBit) ? 1 : 0; }

void x_set_palette(const unsigned char* palette) {
    // Interrupts are off before the wait, so none can come between the start of the retrace and
    // the load.
    disable();
    wait_retrace_start();
    dac_burst(0, palette, 768);
    enable();
}

void x_set_palette_noVR(const unsigned char* palette) {
    disable();
    dac_burst(0, palette, 768);
    enable();
}

// `entries` begins with the colour for entry `first`, whereas the part fades take a whole palette
// indexed from entry 0.
void x_set_part_palette(int first, int count, const unsigned char* entries) {
    if (!clamp_entries(&first, &count)) return;
    wait_retrace_start();
    disable();
    dac_burst(first, entries, count * 3);
    enable();
}

void x_set_part_palette_noVR(int first, int count, const unsigned char* entries) {
    if (!clamp_entries(&first, &count)) return;
    disable();
    dac_burst(first, entries, count * 3);
    enable();
}

void x_black_palette(void) {
    std::memset(Pal, 0, sizeof Pal);
    x_set_palette(Pal);
    // Recorded so that x_fade_in_step starts from black.
    XPaletteLevel = 0;
}

// One level is loaded per retrace, so a fade in with step 1 takes 33 of them. The noVR forms do
// not wait and run as fast as the port writes allow.
void x_fade_in(const unsigned char* palette) { fade_in_whole(palette, &x_set_palette); }
void x_fade_out(const unsigned char* palette) { fade_out_whole(palette, &x_set_palette); }
void x_Fade_in_noVR(const unsigned char* palette) { fade_in_whole(palette, &x_set_palette_noVR); }
void x_fade_out_noVR(const unsigned char* palette) { fade_out_whole(palette, &x_set_palette_noVR); }

void x_part_fade_in(int first, int count, const unsigned char* palette) {
    fade_in_part(first, count, palette, &x_set_part_palette);
}
void x_part_fade_out(int first, int count, const unsigned char* palette) {
    fade_out_part(first, count, palette, &x_set_part_palette);
}
void x_part_fade_in_noVR(int first, int count, const unsigned char* palette) {
    fade_in_part(first, count, palette, &x_set_part_palette_noVR);
}
void x_part_fade_out_noVR(int first, int count, const unsigned char* palette) {
    fade_out_part(first, count, palette, &x_set_part_palette_noVR);
}

void x_fade_in_step(const unsigned char* palette) {
    // One step per call, with no wait, so the caller sets the pace. The level stops at 32, and
    // later calls load the full palette again.
    XPaletteLevel = std::min(32, XPaletteLevel + fade_step());
    scale_into_pal(palette, 0, 256, XPaletteLevel);
    x_set_palette_noVR(Pal);
}

void x_fade_out_step(const unsigned char* palette) {
    XPaletteLevel = std::max(0, XPaletteLevel - fade_step());
    scale_into_pal(palette, 0, 256, XPaletteLevel);
    x_set_palette_noVR(Pal);
}

void x_part_fade_in_step(int first, int count, const unsigned char* palette) {
    if (!clamp_entries(&first, &count)) return;
    // Moves the same level as the whole-palette steps, so stepping two ranges in turn advances it
    // twice.
    XPaletteLevel = std::min(32, XPaletteLevel + fade_step());
    scale_into_pal(palette, first, count, XPaletteLevel);
    x_set_part_palette_noVR(first, count, Pal);
}

void x_part_fade_out_step(int first, int count, const unsigned char* palette) {
    if (!clamp_entries(&first, &count)) return;
    XPaletteLevel = std::max(0, XPaletteLevel - fade_step());
    scale_into_pal(palette, first, count, XPaletteLevel);
    x_set_part_palette_noVR(first, count, Pal);
}

void x_part_cycleL(int first, int count, unsigned char* palette) {
    if (!clamp_entries(&first, &count)) return;
    rotate_left(first, count, palette);
    // The caller's palette has been rotated in place, so repeated calls keep cycling. The offset
    // is needed because the loader expects the first colour of the range.
    x_set_part_palette(first, count, palette + first * 3);
}

void x_part_cycleR(int first, int count, unsigned char* palette) {
    if (!clamp_entries(&first, &count)) return;
    rotate_right(first, count, palette);
    x_set_part_palette(first, count, palette + first * 3);
}

void x_part_cycleL_noVR(int first, int count, unsigned char* palette) {
    if (!clamp_entries(&first, &count)) return;
    rotate_left(first, count, palette);
    x_set_part_palette_noVR(first, count, palette + first * 3);
}

void x_part_cycleR_noVR(int first, int count, unsigned char* palette) {
    if (!clamp_entries(&first, &count)) return;
    rotate_right(first, count, palette);
    x_set_part_palette_noVR(first, count, palette + first * 3);
}
