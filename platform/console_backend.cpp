// The console backends: the transcript on standard output, the terminal
// drawn through escape sequences, or none; and the screen dump at the end
// of the program when one is asked for.
#include "console_backend.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "conio.h"
#include "port_bus.h"
#include "terminal.h"

namespace {

// Keeps one output state, filled by console_reset, that decides where text goes. Emitted text goes
// to the capture string if one is set, else to standard output with carriage returns removed; on a
// terminal it only marks the screen dirty, and the picture is read back from the text screen when
// console_show runs. console_shutdown draws what is still pending and then writes the port log and
// screen dump.
struct Backend {
    ConsoleOutput out = ConsoleOutput::None;
    std::string* capture = nullptr;
    std::string dump_path;
    bool dirty = false;
    uint64_t last_render_ms = 0;
    std::string port_log_path;
};

Backend& be() {
    static Backend* b = new Backend();
    return *b;
}

}  // namespace

void console_capture_transcript(std::string* sink) { be().capture = sink; }

void console_emit(const char* text, size_t len) {
    Backend& b = be();
    // A capture takes precedence over the configured output, so captured text reaches neither
    // standard output nor the terminal.
    if (b.capture) {
        for (size_t i = 0; i < len; ++i)
            if (text[i] != '\r') b.capture->push_back(text[i]);
        return;
    }
    if (b.out == ConsoleOutput::Transcript) {
        // Writes the runs between carriage returns: "a\r\nb" goes out as "a" and then "\nb".
        size_t start = 0;
        for (size_t i = 0; i < len; ++i)
            if (text[i] == '\r') {
                if (i > start) std::fwrite(text + start, 1, i - start, stdout);
                start = i + 1;
            }
        if (len > start) std::fwrite(text + start, 1, len - start, stdout);
    } else if (b.out == ConsoleOutput::Terminal) {
        b.dirty = true;
        // A program that prints without ever waiting still shows its output.
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t now = uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
        // Redraws at most once per 40 ms here; text arriving sooner stays dirty until a later
        // emit, console_show or console_shutdown.
        if (now - b.last_render_ms >= 40) console_show();
    }
}

void console_show() {
    Backend& b = be();
    if (b.out == ConsoleOutput::Transcript) {
        std::fflush(stdout);
    } else if (b.out == ConsoleOutput::Terminal) {
        std::string cells;
        int cols = text_screen_cols(), rows = text_screen_rows();
        // Two bytes per cell, character then attribute: 80x25 needs 4000 bytes.
        cells.resize(size_t(cols) * size_t(rows) * 2);
        gettext(1, 1, cols, rows, cells.data());
        terminal_render(reinterpret_cast<const uint8_t*>(cells.data()), cols, rows, text_screen_cursor_x() - 1,
                        text_screen_cursor_y() - 1, text_screen_cursor_type() != _NOCURSOR);
        b.dirty = false;
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        b.last_render_ms = uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
    }
}

bool console_on_terminal() { return be().out == ConsoleOutput::Terminal; }

void console_reset(const VpcConfig& config) {
    Backend& b = be();
    b.out = config.console;
    // Auto is resolved once here, since the other functions test only for Transcript and Terminal.
    if (b.out == ConsoleOutput::Auto) b.out = isatty(1) ? ConsoleOutput::Terminal : ConsoleOutput::Transcript;
    b.dump_path = config.screen_dump;
    b.port_log_path = config.port_log;
    if (!b.port_log_path.empty()) port_log_enable(true);
    b.dirty = false;
    terminal_invalidate();
}

void console_shutdown() {
    Backend& b = be();
    if (b.out == ConsoleOutput::Terminal) {
        if (b.dirty) console_show();
        terminal_finish();
    }
    std::fflush(stdout);
    if (!b.port_log_path.empty()) {
        if (FILE* f = std::fopen(b.port_log_path.c_str(), "wb")) {
            // The value is padded to two hex digits per byte: a 2-byte write of 0F02h to port 3C4h
            // gives "outw 03C4 0F02".
            for (const PortLogEntry& e : port_log())
                std::fprintf(f, "%s%c %04X %0*X\n", e.write ? "out" : "in", "bwxl"[e.width == 1 ? 0 : e.width == 2 ? 1 : 3],
                             e.port, e.width * 2, e.value);
            std::fclose(f);
        }
    }
    if (!b.dump_path.empty()) {
        if (FILE* f = std::fopen(b.dump_path.c_str(), "wb")) {
            std::string d = console_dump();
            std::fwrite(d.data(), 1, d.size(), f);
            std::fclose(f);
        }
    }
}
