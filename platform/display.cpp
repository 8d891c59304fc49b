// The display backends over the adapter's retraces: each batch of retraces
// is scanned out once (the picture cannot change between retraces that pass
// without the program touching the adapter), logged frame by frame, kept as
// the last frame and shown in the window when one is open. PNG files are
// written with libpng.
#include "display.h"

#include <png.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "vga.h"
#include "window.h"

namespace {

struct Display {
    VpcConfig config;
    FILE* log = nullptr;
    bool want_frames = false;   // the script takes shots
    Frame last;                 // the last frame scanned out
    bool have_last = false;
    uint64_t last_hash = 0;
    uint32_t last_generation = 0;
    uint16_t last_start = 0;
    uint64_t last_blink = 0;
    Frame last_graphics;        // the last frame of a graphics mode, for QEL_SHOT
    bool have_graphics = false;
    bool window_failed = false;
};

// The backends' state.
Display& disp() {
    static Display* d = new Display();
    return *d;
}

// Whether anyone looks at the frames.
bool frames_wanted() {
    Display& d = disp();
    return d.log || d.want_frames || window_is_open() || (!d.config.shot_file.empty() && vga_graphics());
}

// Scan out the picture of frame `n` unless it is the one already held.
void scan(uint64_t n) {
    Display& d = disp();
    const VgaState& s = vga_state();
    bool text = !s.svga && !(s.gc[6] & 1);
    uint64_t blink = text ? (n >> 4) & 1 : 0;
    bool same = d.have_last && !s.svga && s.generation == d.last_generation && s.start_latched == d.last_start &&
                blink == d.last_blink && !text;
    if (same) return;
    scanout_frame(&d.last, n);
    d.last_hash = frame_hash(d.last);
    d.last_generation = s.generation;
    d.last_start = s.start_latched;
    d.last_blink = blink;
    d.have_last = true;
}

// The adapter's retraces: log each, keep and show the last picture.
void on_retraces(uint64_t first, uint32_t count, uint64_t t_first, uint64_t frame_ns) {
    Display& d = disp();
    if (!frames_wanted() || count == 0) return;
    uint64_t done = 0;
    while (done < count) {
        uint64_t n = first + done;
        // Frames of one text blink phase look the same.
        uint64_t run = count - done;
        const VgaState& s = vga_state();
        if (!s.svga && !(s.gc[6] & 1)) run = std::min<uint64_t>(run, 16 - (n & 15));
        scan(n);
        if (d.log)
            for (uint64_t i = 0; i < run; ++i)
                std::fprintf(d.log, "%" PRIu64 " %" PRIu64 " %dx%d %016" PRIx64 "\n", n + i,
                             (t_first + (done + i) * frame_ns) / 1000, d.last.width, d.last.height, d.last_hash);
        done += run;
    }
    if (d.last.graphics) {
        d.last_graphics = d.last;
        d.have_graphics = true;
    }
    if (window_is_open()) window_present(d.last);
}

// Write QEL_SHOT from the last graphics frame.
void write_shot() {
    Display& d = disp();
    if (d.config.shot_file.empty() || !d.have_graphics) return;
    if (!write_png(d.config.shot_file, d.last_graphics))
        std::fprintf(stderr, "QELrt: cannot write %s\n", d.config.shot_file.c_str());
}

// A mode set between text and graphics: the first graphics mode opens the
// window; leaving graphics writes the shot of its last frame.
void on_mode_kind(bool graphics) {
    Display& d = disp();
    if (!graphics) {
        write_shot();
        return;
    }
    if (d.config.video == VideoOutput::Window && !window_is_open() && !d.window_failed) {
        if (window_open(d.config.video_scale)) vga_follow_retraces(true);
        else d.window_failed = true;
    }
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path.c_str(), 0, frame.rgb.data(), frame.width * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

void display_shot(const std::string& path) {
    Display& d = disp();
    vga_catch_up();
    if (!d.have_last) scan(vga_state().frames);
    if (!write_png(path, d.last)) std::fprintf(stderr, "QELrt: cannot write %s\n", path.c_str());
}

void display_want_frames() { disp().want_frames = true; }

bool display_window_open() { return window_is_open(); }

void display_idle() {
    if (window_is_open()) window_pump();
}

void display_reset(const VpcConfig& config) {
    Display& d = disp();
    if (d.log) std::fclose(d.log);
    d.log = nullptr;
    window_close();
    d.config = config;
    d.want_frames = false;
    d.have_last = false;
    d.have_graphics = false;
    d.window_failed = false;
    d.last = Frame{};
    d.last_graphics = Frame{};
    if (!config.frame_log.empty()) {
        d.log = std::fopen(config.frame_log.c_str(), "w");
        if (!d.log) std::fprintf(stderr, "QELrt: cannot write %s\n", config.frame_log.c_str());
    }
    VgaListener l;
    l.retraces = &on_retraces;
    l.mode_kind = &on_mode_kind;
    vga_set_listener(l);
}

void display_shutdown() {
    Display& d = disp();
    vga_catch_up();
    if (vga_graphics()) write_shot();
    if (d.log) {
        std::fclose(d.log);
        d.log = nullptr;
    }
    if (!d.config.vga_dump.empty()) {
        if (FILE* f = std::fopen(d.config.vga_dump.c_str(), "w")) {
            std::string text = vga_dump();
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    window_close();
    vga_follow_retraces(false);
}
