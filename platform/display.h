// The display backends: what becomes of the pictures the adapter scans out
// at its retraces. Headless they are captured for tests (QEL_SHOT, the last
// graphics frame as PNG; QEL_FRAME_LOG, one line per frame with its hash;
// the input script's shot); with QEL_VIDEO=window they are shown in an SDL2
// window that opens when the program first sets a graphics mode. Only reads
// the adapter's state.
#pragma once

#include <string>

#include "config.h"
#include "scanout.h"

// Write the last frame scanned out as a PNG file (the input script's `shot`).
void display_shot(const std::string& path);
// The input script takes shots: keep the last frame of every retrace.
void display_want_frames();
// Whether the window is open (input can come from it).
bool display_window_open();
// Pump the window's events (the idle hook).
void display_idle();
// Write a frame as an RGB PNG file; false when it cannot be written.
bool write_png(const std::string& path, const Frame& frame);

void display_reset(const VpcConfig& config);
// The end of the program: the last shot and the frame log written, the window closed.
void display_shutdown();
