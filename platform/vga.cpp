// The virtual VGA adapter: its register files on the port bus, the four
// planes behind the video window with the graphics controller's write modes
// and latches, the DAC, and input status 1 whose retrace and display-enable
// bits follow the timing the CRTC and the dot clock give. It counts the
// vertical retraces on the clock, latching the start address at each, and
// tells the display backends about them. A program that polls the status in
// a tight loop has the clock moved on to the next change of the status, so
// a retrace wait costs a few reads instead of thousands.
#include "vga.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bios_video.h"
#include "clock.h"
#include "conio.h"
#include "dpmi.h"
#include "lowmem.h"
#include "port_bus.h"
#include "vesa.h"

namespace {

// ---- Register defaults of the BIOS modes -----------------------------------

struct ModeRegs {
    uint8_t misc;
    uint8_t seq[5];
    uint8_t crtc[25];
    uint8_t gc[9];
    uint8_t ac[21];
};

constexpr ModeRegs kMode03 = {
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
     0x0C, 0x00, 0x0F, 0x08, 0x00},
};

constexpr ModeRegs kMode01 = {
    0x67,
    {0x03, 0x08, 0x03, 0x00, 0x02},
    {0x2D, 0x27, 0x28, 0x90, 0x2B, 0xA0, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
     0x0C, 0x00, 0x0F, 0x08, 0x00},
};

constexpr ModeRegs kMode13 = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
     0x41, 0x00, 0x0F, 0x00, 0x00},
};

// The text modes' DAC: the 64 colours of the EGA, two bits per component
// (rgbRGB: the upper-case bits two thirds, the lower-case one third).
void fill_text_dac(uint8_t* dac) {
    std::memset(dac, 0, 768);
    for (int i = 0; i < 64; ++i) {
        dac[i * 3 + 0] = static_cast<uint8_t>(((i >> 2) & 1) * 0x2A + ((i >> 5) & 1) * 0x15);
        dac[i * 3 + 1] = static_cast<uint8_t>(((i >> 1) & 1) * 0x2A + ((i >> 4) & 1) * 0x15);
        dac[i * 3 + 2] = static_cast<uint8_t>((i & 1) * 0x2A + ((i >> 3) & 1) * 0x15);
    }
}

// The 256-colour default DAC: the 16 EGA colours, a grey ramp, then nine
// rings of 24 hues (three intensities times three saturations), then black.
void fill_graphics_dac(uint8_t* dac) {
    static const uint8_t kEga[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
        {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
        {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
        {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
    };
    static const uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                      0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    // Each ring: the low and high level and the three steps between them.
    static const uint8_t kRings[9][5] = {
        {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
        {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
    };
    std::memset(dac, 0, 768);
    for (int i = 0; i < 16; ++i) std::memcpy(dac + i * 3, kEga[i], 3);
    for (int i = 0; i < 16; ++i) dac[(16 + i) * 3] = dac[(16 + i) * 3 + 1] = dac[(16 + i) * 3 + 2] = kGrey[i];
    for (int ring = 0; ring < 9; ++ring) {
        const uint8_t* l = kRings[ring];
        // The hue circle from blue through magenta, red, yellow, green and
        // cyan back to blue: one component rises while the others stay.
        for (int h = 0; h < 24; ++h) {
            int seg = h / 4, step = h % 4;
            uint8_t up = l[step], down = l[4 - step], lo = l[0], hi = l[4];
            uint8_t r = 0, g = 0, b = 0;
            switch (seg) {
                case 0: r = up; g = lo; b = hi; break;    // blue -> magenta
                case 1: r = hi; g = lo; b = down; break;  // magenta -> red
                case 2: r = hi; g = up; b = lo; break;    // red -> yellow
                case 3: r = down; g = hi; b = lo; break;  // yellow -> green
                case 4: r = lo; g = hi; b = up; break;    // green -> cyan
                default: r = lo; g = down; b = hi; break; // cyan -> blue
            }
            uint8_t* e = dac + (32 + ring * 24 + h) * 3;
            e[0] = r;
            e[1] = g;
            e[2] = b;
        }
    }
}

// ---- Timing ----------------------------------------------------------------

// Standard VESA timings: total dots and lines, the dot clock, where the
// vertical retrace starts and how long it lasts.
struct SvgaTiming {
    int width, height;
    uint32_t line_dots, lines, clock_hz, retrace_start, retrace_lines;
};
constexpr SvgaTiming kSvgaTimings[] = {
    {640, 400, 800, 449, 25175000, 412, 2},
    {640, 480, 800, 525, 25175000, 490, 2},
    {800, 600, 1056, 628, 40000000, 601, 4},
};

constexpr uint64_t kNsPerSecond = 1000000000ull;
// A read of input status 1 within this time of the last one, with nothing
// else of the adapter touched between, is a polling loop.
constexpr uint64_t kSpinGapNs = 64 * kNsPerUs;

struct Vga : PortDevice, VideoMemory, TimedSource {
    VgaState s;
    VgaTiming timing{};
    uint64_t epoch = 0;          // time of line 0 of frame 0 of this timing
    uint64_t counted = 0;        // retraces of this timing already counted
    uint64_t retrace_off = 0;    // time from a frame's start to its retrace
    bool follow = false;
    bool graphics = false;
    VgaListener listener;
    // Polling of input status 1: the last read, how many reads in a row
    // found it unchanged, and whether the poll went on through both edges
    // of the display-enable bit (then it does not wait for that bit).
    uint64_t last_status_read = kNever;
    uint8_t last_status = 0;
    bool touched_since_status = true;
    int unchanged_reads = 0;
    bool saw_enable_rise = false, saw_enable_fall = false;

    Vga() {
        for (auto& p : s.planes) p = new uint8_t[65536]();
    }

    // ---- Timing --------------------------------------------------------------

    // Work out the timing from the registers (or the VESA mode's table).
    VgaTiming compute_timing() const {
        VgaTiming t{};
        uint64_t clock;
        if (s.svga) {
            const SvgaTiming* st = &kSvgaTimings[1];
            for (const SvgaTiming& c : kSvgaTimings)
                if (c.width == s.svga_width && c.height == s.svga_height) st = &c;
            t.total_lines = st->lines;
            t.display_lines = std::min<uint32_t>(static_cast<uint32_t>(s.svga_height), st->lines);
            t.retrace_start = st->retrace_start;
            t.retrace_lines = st->retrace_lines;
            t.line_dots = st->line_dots;
            t.display_dots = std::min<uint32_t>(static_cast<uint32_t>(s.svga_width), st->line_dots);
            clock = st->clock_hz;
        } else {
            const uint8_t* c = s.crtc;
            uint32_t char_dots = (s.seq[1] & 1) ? 8 : 9;
            clock = ((s.misc >> 2) & 3) == 1 ? 28322000u : 25175000u;
            if (s.seq[1] & 0x08) clock /= 2;
            uint32_t vt = c[6] | ((c[7] & 0x01) << 8) | ((c[7] & 0x20) << 4);
            uint32_t vde = c[0x12] | ((c[7] & 0x02) << 7) | ((c[7] & 0x40) << 3);
            uint32_t vrs = c[0x10] | ((c[7] & 0x04) << 6) | ((c[7] & 0x80) << 2);
            t.total_lines = std::max(vt + 2, vde + 1);
            t.display_lines = vde + 1;
            t.retrace_start = vrs;
            uint32_t len = ((c[0x11] & 0x0F) - (vrs & 0x0F)) & 0x0F;
            t.retrace_lines = len ? len : 16;
            t.line_dots = (c[0] + 5u) * char_dots;
            t.display_dots = std::min(t.line_dots, (c[1] + 1u) * char_dots);
        }
        uint64_t dots = uint64_t(t.total_lines) * t.line_dots;
        t.frame_ns = std::max<uint64_t>(1, dots * kNsPerSecond / clock);
        return t;
    }

    // Dots of one frame.
    uint64_t frame_dots() const { return uint64_t(timing.total_lines) * timing.line_dots; }

    // The dot of the frame that is being sent at time `t_in_frame`.
    uint64_t dot_at(uint64_t t_in_frame) const { return t_in_frame * frame_dots() / timing.frame_ns; }

    // The first time (from the frame's start) at which dot `d` is sent.
    uint64_t time_of_dot(uint64_t d) const {
        return (d * timing.frame_ns + frame_dots() - 1) / frame_dots();
    }

    // Input status 1 while dot `d` of a frame is sent: bit 0 display
    // disabled (blanking), bit 3 vertical retrace.
    uint8_t status_of_dot(uint64_t d) const {
        uint32_t line = static_cast<uint32_t>(d / timing.line_dots);
        uint32_t col = static_cast<uint32_t>(d % timing.line_dots);
        bool display = line < timing.display_lines && col < timing.display_dots;
        uint32_t into = (line + timing.total_lines - timing.retrace_start % timing.total_lines) % timing.total_lines;
        bool retrace = into < timing.retrace_lines;
        return static_cast<uint8_t>((display ? 0 : 1) | (retrace ? 8 : 0));
    }

    // Input status 1 at time `now`.
    uint8_t status_at(uint64_t now) const {
        if (now < epoch) return 0;
        return status_of_dot(dot_at((now - epoch) % timing.frame_ns));
    }

    // Whether a dot of the frame lies in the lines of the display area.
    bool display_line(uint64_t d) const { return d / timing.line_dots < timing.display_lines; }

    // The next time after `now` at which the status bits in `care` differ
    // from what they are at `now`: the candidates are the line starts and
    // the display ends. Without the display-enable bit in `care`, the start
    // and the end of the display area stop the search too, so that a wait
    // for the display that follows finds its first line.
    uint64_t next_status_change(uint64_t now, uint8_t care) const {
        if (now < epoch) return epoch;
        uint64_t rel = now - epoch;
        uint64_t frame_start = rel - rel % timing.frame_ns;
        uint64_t d = dot_at(rel % timing.frame_ns);
        uint8_t here = status_of_dot(d) & care;
        bool in_display = display_line(d);
        uint64_t line = d / timing.line_dots;
        // Two frames of candidates are always enough to find a change.
        for (uint64_t step = 0; step < 4u * timing.total_lines + 4; ++step) {
            uint64_t l = line + step / 2;
            uint64_t cand = l * timing.line_dots + (step % 2 ? timing.line_dots : timing.display_dots);
            if (cand <= d) continue;
            uint64_t in_frame = cand % frame_dots();
            uint64_t frames = cand / frame_dots();
            bool changed = (status_of_dot(in_frame) & care) != here;
            if (!(care & 1) && display_line(in_frame) != in_display) changed = true;
            if (changed) return epoch + frame_start + frames * timing.frame_ns + time_of_dot(in_frame);
        }
        return now + timing.frame_ns;
    }

    // Take a new timing from `now` on.
    void start_timing(const VgaTiming& t, uint64_t now) {
        timing = t;
        epoch = now;
        counted = 0;
        retrace_off = time_of_dot(uint64_t(timing.retrace_start % timing.total_lines) * timing.line_dots);
    }

    // The first retrace not counted yet.
    uint64_t next_uncounted() const { return epoch + retrace_off + counted * timing.frame_ns; }

    // Count the retraces up to now, latch the start address, tell the listener.
    void catch_up(uint64_t now) {
        uint64_t off = retrace_off;
        if (now < epoch + off) return;
        uint64_t n = (now - epoch - off) / timing.frame_ns + 1;
        if (n <= counted) return;
        uint64_t fresh = n - counted;
        uint64_t first_time = epoch + off + counted * timing.frame_ns;
        counted = n;
        s.start_latched = static_cast<uint16_t>((s.crtc[0x0C] << 8) | s.crtc[0x0D]);
        uint64_t first = s.frames;
        s.frames += fresh;
        // A very long jump is reported from its last retraces: nothing changed between them.
        constexpr uint64_t kMaxBatch = 1u << 20;
        if (fresh > kMaxBatch) {
            first += fresh - kMaxBatch;
            first_time += (fresh - kMaxBatch) * timing.frame_ns;
            fresh = kMaxBatch;
        }
        if (listener.retraces)
            listener.retraces(first, static_cast<uint32_t>(fresh), first_time, timing.frame_ns);
    }

    // The timing registers changed: count what passed, then start afresh now.
    void retime() {
        VgaTiming t = compute_timing();
        if (t.frame_ns == timing.frame_ns && t.total_lines == timing.total_lines &&
            t.display_lines == timing.display_lines && t.retrace_start == timing.retrace_start &&
            t.retrace_lines == timing.retrace_lines && t.line_dots == timing.line_dots &&
            t.display_dots == timing.display_dots)
            return;
        uint64_t now = vclock_ns();
        catch_up(now);
        start_timing(t, now);
    }

    // Something of the adapter other than the status was touched.
    void touch() {
        touched_since_status = true;
        catch_up(vclock_ns());
    }

    // ---- Port I/O ------------------------------------------------------------

    // Whether the CRTC and input status 1 answer at 3Dxh (else at 3Bxh).
    bool colour_io() const { return (s.misc & 1) != 0; }

    // Note a status read in a poll: the edges of the display-enable bit it saw.
    void note_edge(uint8_t st) {
        if ((st ^ last_status) & 1) (st & 1 ? saw_enable_rise : saw_enable_fall) = true;
    }

    // Input status 1. A program that reads it in a tight loop and has found
    // it unchanged twice in a row has the clock moved to the next change it
    // can be waiting for, or to the next timed event. Once the loop has gone
    // on through both edges of the display-enable bit it is not waiting for
    // that bit's edges along the lines, and only the retrace and the edges
    // of the display area count (a loop that counted lines by that bit
    // would see fewer of them).
    uint8_t read_status() {
        uint64_t now = vclock_ns();
        catch_up(now);
        s.ac_data_next = false;
        uint8_t st = status_at(now);
        bool polling = !touched_since_status && last_status_read != kNever && now - last_status_read <= kSpinGapNs;
        if (!polling) {
            unchanged_reads = 0;
            saw_enable_rise = saw_enable_fall = false;
        } else if (st == last_status) {
            ++unchanged_reads;
        } else {
            note_edge(st);
            unchanged_reads = 0;
        }
        if (polling && unchanged_reads >= 2) {
            uint8_t care = saw_enable_rise && saw_enable_fall ? 0x08 : 0x09;
            uint64_t change = next_status_change(now, care);
            uint64_t next_event = vclock_next_event();
            if (next_event < change) change = std::max(next_event, now);
            if (vclock_mode() == ClockMode::Virtual || change - now > 100 * kNsPerUs) {
                vclock_wait_until(change);
                now = vclock_ns();
                catch_up(now);
                st = status_at(now);
                if (st != last_status) {
                    note_edge(st);
                    unchanged_reads = 0;
                }
            }
        }
        touched_since_status = false;
        last_status = st;
        last_status_read = now;
        return st;
    }

    // A register read; every read but input status 1 ends a poll.
    uint8_t in8(uint16_t port) override {
        if (port == 0x3DA || port == 0x3BA) {
            if ((port == 0x3DA) != colour_io()) return 0xFF;
            return read_status();
        }
        touch();
        switch (port) {
            case 0x3B4: case 0x3D4:
                return (port == 0x3D4) == colour_io() ? s.crtc_index : 0xFF;
            case 0x3B5: case 0x3D5:
                if ((port == 0x3D5) != colour_io()) return 0xFF;
                return s.crtc_index < 0x19 ? s.crtc[s.crtc_index] : 0x00;
            case 0x3C0: return s.ac_index;
            case 0x3C1: return (s.ac_index & 0x1F) < 0x15 ? s.ac[s.ac_index & 0x1F] : 0x00;
            case 0x3C2: return 0x00;  // input status 0
            case 0x3C4: return s.seq_index;
            case 0x3C5: return s.seq_index < 5 ? s.seq[s.seq_index] : 0x00;
            case 0x3C6: return s.pel_mask;
            case 0x3C7: return s.dac_read_mode;
            case 0x3C8: return s.dac_write;
            case 0x3C9: {
                uint8_t v = s.dac[s.dac_read * 3 + s.dac_read_step];
                if (++s.dac_read_step == 3) {
                    s.dac_read_step = 0;
                    ++s.dac_read;
                }
                return v;
            }
            case 0x3CC: return s.misc;
            case 0x3CE: return s.gc_index;
            case 0x3CF: return s.gc_index < 9 ? s.gc[s.gc_index] : 0x00;
            default: return 0xFF;
        }
    }

    // A register write.
    void out8(uint16_t port, uint8_t v) override {
        touch();
        switch (port) {
            case 0x3B4: case 0x3D4:
                if ((port == 0x3D4) == colour_io()) s.crtc_index = v & 0x1F;
                return;
            case 0x3B5: case 0x3D5:
                if ((port == 0x3D5) == colour_io()) write_crtc(s.crtc_index, v);
                return;
            case 0x3C0:
                if (!s.ac_data_next) {
                    s.ac_index = v & 0x3F;
                } else {
                    write_ac(s.ac_index & 0x1F, v);
                }
                s.ac_data_next = !s.ac_data_next;
                ++s.generation;
                return;
            case 0x3C2:
                s.misc = v;
                ++s.generation;
                retime();
                return;
            case 0x3C4: s.seq_index = v & 0x07; return;
            case 0x3C5:
                if (s.seq_index < 5) {
                    s.seq[s.seq_index] = v;
                    ++s.generation;
                    if (s.seq_index == 1) retime();
                }
                return;
            case 0x3C6: s.pel_mask = v; ++s.generation; return;
            case 0x3C7:
                s.dac_read = v;
                s.dac_read_step = 0;
                s.dac_read_mode = 3;
                return;
            case 0x3C8:
                s.dac_write = v;
                s.dac_write_step = 0;
                s.dac_read_mode = 0;
                return;
            case 0x3C9:
                s.dac_pending[s.dac_write_step] = v & 0x3F;
                if (++s.dac_write_step == 3) {
                    std::memcpy(s.dac + s.dac_write * 3, s.dac_pending, 3);
                    s.dac_write_step = 0;
                    ++s.dac_write;
                    ++s.generation;
                }
                return;
            case 0x3CE: s.gc_index = v & 0x0F; return;
            case 0x3CF:
                if (s.gc_index < 9) {
                    s.gc[s.gc_index] = v;
                    ++s.generation;
                }
                return;
            default: return;
        }
    }

    // A CRTC register write, under the lock of registers 0-7.
    void write_crtc(uint8_t index, uint8_t v) {
        if (index > 0x18) return;
        // Registers 0-7 are locked while bit 7 of 11h is set, all but the
        // line compare's bit 8 in register 7.
        if (index <= 7 && (s.crtc[0x11] & 0x80)) {
            if (index != 7) return;
            v = static_cast<uint8_t>((s.crtc[7] & ~0x10) | (v & 0x10));
        }
        s.crtc[index] = v;
        ++s.generation;
        if (index <= 7 || index == 0x10 || index == 0x11 || index == 0x12) retime();
    }

    // An attribute controller register write.
    void write_ac(uint8_t index, uint8_t v) {
        if (index >= 0x15) return;
        // The palette registers take writes only while the palette source
        // bit is clear (the display is blanked then).
        if (index < 0x10 && (s.ac_index & 0x20)) return;
        s.ac[index] = index < 0x10 ? (v & 0x3F) : v;
    }

    // ---- Video memory --------------------------------------------------------

    // Whether the graphics window A0000h-AFFFFh is decoded (memory map 0 or 1).
    bool window_decoded() const { return ((s.gc[6] >> 2) & 3) < 2; }

    // Every read of video memory loads the four latches.
    void load_latches(uint32_t addr) {
        for (int p = 0; p < 4; ++p) s.latch[p] = s.planes[p][addr];
    }

    // The data rotate: `v` rotated right by `n`.
    static uint8_t rotate(uint8_t v, int n) {
        return n ? static_cast<uint8_t>((v >> n) | (v << (8 - n))) : v;
    }

    // The function select: the data replaces, or is ANDed, ORed or XORed with, the latch.
    uint8_t alu(uint8_t d, uint8_t latch) const {
        switch ((s.gc[3] >> 3) & 3) {
            case 1: return d & latch;
            case 2: return d | latch;
            case 3: return d ^ latch;
            default: return d;
        }
    }

    // The graphics controller's write of one CPU byte to the planes enabled in `planes`.
    void write_planes(uint32_t addr, uint8_t v, uint8_t planes) {
        int mode = s.gc[5] & 3;
        uint8_t bitmask = s.gc[8];
        for (int p = 0; p < 4; ++p) {
            if (!(planes & (1 << p))) continue;
            uint8_t latch = s.latch[p], out;
            switch (mode) {
                case 0: {
                    uint8_t d = rotate(v, s.gc[3] & 7);
                    if (s.gc[1] & (1 << p)) d = (s.gc[0] & (1 << p)) ? 0xFF : 0x00;
                    d = alu(d, latch);
                    out = static_cast<uint8_t>((d & bitmask) | (latch & ~bitmask));
                    break;
                }
                case 1: out = latch; break;
                case 2: {
                    uint8_t d = alu((v & (1 << p)) ? 0xFF : 0x00, latch);
                    out = static_cast<uint8_t>((d & bitmask) | (latch & ~bitmask));
                    break;
                }
                default: {
                    uint8_t m = static_cast<uint8_t>(bitmask & rotate(v, s.gc[3] & 7));
                    uint8_t d = alu((s.gc[0] & (1 << p)) ? 0xFF : 0x00, latch);
                    out = static_cast<uint8_t>((d & m) | (latch & ~m));
                    break;
                }
            }
            s.planes[p][addr] = out;
        }
        ++s.generation;
    }

    // A CPU read of the window: chained, odd/even or planar, read mode 0 or 1.
    uint8_t read8(uint32_t off) override {
        touch();
        if (s.svga) return vesa_window_read(off);
        if (!window_decoded()) return 0xFF;
        uint32_t addr = off;
        int plane = s.gc[4] & 3;
        if (s.seq[4] & 0x08) {
            plane = static_cast<int>(off & 3);
            addr = off & ~3u;
        } else if (!(s.seq[4] & 0x04)) {
            plane = (s.gc[4] & 2) | static_cast<int>(off & 1);
            addr = off & ~1u;
        }
        load_latches(addr);
        if (!(s.gc[5] & 0x08)) return s.planes[plane][addr];
        // Read mode 1: the pixels that match the colour compare in the planes that count.
        uint8_t result = 0xFF;
        for (int p = 0; p < 4; ++p) {
            if (!(s.gc[7] & (1 << p))) continue;
            uint8_t want = (s.gc[2] & (1 << p)) ? 0xFF : 0x00;
            result &= static_cast<uint8_t>(~(s.planes[p][addr] ^ want));
        }
        return result;
    }

    // A CPU write to the window: chained, odd/even or planar.
    void write8(uint32_t off, uint8_t v) override {
        touch();
        if (s.svga) {
            vesa_window_write(off, v);
            ++s.generation;
            return;
        }
        if (!window_decoded()) return;
        uint8_t mask = s.seq[2] & 0x0F;
        if (s.seq[4] & 0x08) {
            write_planes(off & ~3u, v, static_cast<uint8_t>(mask & (1u << (off & 3))));
        } else if (!(s.seq[4] & 0x04)) {
            write_planes(off & ~1u, v, static_cast<uint8_t>(mask & (1u << (off & 1))));
        } else {
            write_planes(off, v, mask);
        }
    }

    // Whether plain writes store the CPU byte unchanged in every enabled plane.
    bool plain_writes() const {
        return (s.seq[4] & 0x0C) == 0x04 && (s.gc[5] & 3) == 0 && (s.gc[3] & 0x1F) == 0 && (s.gc[1] & 0x0F) == 0 &&
               s.gc[8] == 0xFF;
    }

    // A run of CPU writes: whole rows into the enabled planes when writes are plain.
    void write_block(uint32_t off, const uint8_t* src, size_t n) override {
        touch();
        if (s.svga) {
            vesa_window_write_block(off, src, n);
            ++s.generation;
            return;
        }
        if (!window_decoded() || !plain_writes()) {
            for (size_t i = 0; i < n; ++i) write8(off + static_cast<uint32_t>(i), src[i]);
            return;
        }
        // The bulk row: one copy per enabled plane.
        uint8_t mask = s.seq[2] & 0x0F;
        for (int p = 0; p < 4; ++p)
            if (mask & (1 << p)) std::memcpy(s.planes[p] + off, src, n);
        ++s.generation;
    }

    // A run of CPU reads: one copy from the read map's plane in plain planar reads.
    void read_block(uint32_t off, uint8_t* dst, size_t n) override {
        touch();
        if (s.svga || !window_decoded() || (s.seq[4] & 0x0C) != 0x04 || (s.gc[5] & 0x08)) {
            for (size_t i = 0; i < n; ++i) dst[i] = read8(off + static_cast<uint32_t>(i));
            return;
        }
        std::memcpy(dst, s.planes[s.gc[4] & 3] + off, n);
        if (n) load_latches(off + static_cast<uint32_t>(n) - 1);
    }

    // ---- Retraces on the clock -----------------------------------------------

    // Followed on the clock: the next retrace is an event, and counting it is all it does.
    uint64_t next_event_ns() override { return follow ? next_uncounted() : kNever; }
    void run_due(uint64_t now) override { catch_up(now); }

    // ---- Mode sets -------------------------------------------------------------

    // Load a BIOS mode's registers (the display back from any VESA mode).
    void load_regs(const ModeRegs& m) {
        s.misc = m.misc;
        std::memcpy(s.seq, m.seq, sizeof m.seq);
        std::memset(s.crtc, 0, sizeof s.crtc);
        std::memcpy(s.crtc, m.crtc, sizeof m.crtc);
        std::memset(s.gc, 0, sizeof s.gc);
        std::memcpy(s.gc, m.gc, sizeof m.gc);
        std::memset(s.ac, 0, sizeof s.ac);
        std::memcpy(s.ac, m.ac, sizeof m.ac);
        s.ac_index = 0x20;
        s.ac_data_next = false;
        s.pel_mask = 0xFF;
        s.svga = false;
        s.start_latched = 0;
        ++s.generation;
    }

    // Tell the listener when the display changed between text and graphics.
    void note_kind() {
        bool g = s.svga || (s.gc[6] & 1);
        if (g == graphics) return;
        graphics = g;
        if (listener.mode_kind) listener.mode_kind(g);
    }

    // A text mode: 40 or 80 columns, 25 or 50 lines, the text palette.
    void set_text_mode(int bios_mode, int rows) {
        catch_up(vclock_ns());
        load_regs(bios_mode <= 1 ? kMode01 : kMode03);
        if (rows == 50) set_8x8_font();
        fill_text_dac(s.dac);
        retime();
        note_kind();
    }

    // Character height 8: 50 lines on the 400 scan lines.
    void set_8x8_font() {
        s.crtc[9] = static_cast<uint8_t>((s.crtc[9] & 0xE0) | 0x07);
        s.crtc[0x0A] = 0x06;
        s.crtc[0x0B] = 0x07;
        ++s.generation;
    }
};

// The adapter.
Vga& vga() {
    static Vga* v = new Vga();
    return *v;
}

// Interrupt 10h: VESA calls to the VESA BIOS, mode 13h and the font loads
// here, everything else (the text modes included) to the text-mode BIOS,
// whose mode set reaches the adapter through the text screen.
bool int10(DpmiRegs& r) {
    if (r.ah() == 0x4F) return vesa_service(r);
    if (r.ah() == 0x00 && (r.al() & 0x7F) == 0x13) {
        vga_bios_set_mode(r.al());
        bios_video_service(r);
        return true;
    }
    return bios_video_service(r);
}

// The text screen changed its mode (BIOS mode set or the console library).
void on_text_mode(int bios_mode, int rows) { vga().set_text_mode(bios_mode, rows); }

}  // namespace

const VgaState& vga_state() { return vga().s; }

uint8_t vga_register(VgaRegs file, int index) {
    const VgaState& s = vga().s;
    if (index < 0) return 0;
    switch (file) {
        case VgaRegs::Sequencer: return index < 8 ? s.seq[index] : 0;
        case VgaRegs::Crtc: return index < 32 ? s.crtc[index] : 0;
        case VgaRegs::Graphics: return index < 16 ? s.gc[index] : 0;
        case VgaRegs::Attribute: return index < 32 ? s.ac[index] : 0;
    }
    return 0;
}

void vga_dac_entry(int index, uint8_t rgb[3]) { std::memcpy(rgb, vga().s.dac + (index & 0xFF) * 3, 3); }

std::string vga_dump() {
    const VgaState& s = vga().s;
    std::string out;
    char buf[8];
    auto line = [&](const char* name, const uint8_t* regs, int n) {
        out += name;
        for (int i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, " %02X", regs[i]);
            out += buf;
        }
        out += '\n';
    };
    line("misc", &s.misc, 1);
    line("seq", s.seq, 5);
    line("crtc", s.crtc, 25);
    line("gc", s.gc, 9);
    line("ac", s.ac, 21);
    out += "dac";
    for (int i = 0; i < 256; ++i) {
        std::snprintf(buf, sizeof buf, " %02X%02X%02X", s.dac[i * 3], s.dac[i * 3 + 1], s.dac[i * 3 + 2]);
        out += buf;
    }
    out += '\n';
    return out;
}

VgaTiming vga_timing() { return vga().timing; }

bool vga_graphics() { return vga().graphics; }

void vga_set_listener(const VgaListener& listener) { vga().listener = listener; }

void vga_follow_retraces(bool on) {
    Vga& v = vga();
    v.catch_up(vclock_ns());
    v.follow = on;
}

void vga_catch_up() { vga().catch_up(vclock_ns()); }

void vga_enter_svga(int width, int height, int pitch) {
    Vga& v = vga();
    v.catch_up(vclock_ns());
    v.load_regs(kMode13);
    v.s.svga = true;
    v.s.svga_width = width;
    v.s.svga_height = height;
    v.s.svga_pitch = pitch;
    fill_graphics_dac(v.s.dac);
    v.retime();
    v.note_kind();
}

void vga_bios_set_mode(int mode) {
    Vga& v = vga();
    int m = mode & 0x7F;
    if (m != 0x13) {
        v.set_text_mode(m, 25);
        return;
    }
    v.catch_up(vclock_ns());
    v.load_regs(kMode13);
    if (!(mode & 0x80))
        for (auto* p : v.s.planes) std::memset(p, 0, 65536);
    fill_graphics_dac(v.s.dac);
    v.retime();
    v.note_kind();
}

void vga_reset() {
    Vga& v = vga();
    vclock_remove_source(&v);
    VgaListener keep = v.listener;
    uint8_t* planes[4];
    std::memcpy(planes, v.s.planes, sizeof planes);
    v.s = VgaState{};
    std::memcpy(v.s.planes, planes, sizeof planes);
    for (auto* p : v.s.planes) std::memset(p, 0, 65536);
    v.listener = keep;
    v.follow = false;
    v.graphics = false;
    v.last_status_read = kNever;
    v.touched_since_status = true;
    v.load_regs(kMode03);
    fill_text_dac(v.s.dac);
    v.start_timing(v.compute_timing(), vclock_ns());
}

void vga_attach() {
    Vga& v = vga();
    port_register(0x3B4, 0x3B5, &v);
    port_register(0x3BA, 0x3BA, &v);
    port_register(0x3C0, 0x3CF, &v);
    port_register(0x3D4, 0x3D5, &v);
    port_register(0x3DA, 0x3DA, &v);
    lowmem_map_video(&v);
    realmode_set_service(0x10, &int10);
    text_screen_set_mode_hook(&on_text_mode);
    vclock_add_source(&v);
}
