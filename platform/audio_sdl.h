// The SDL2 audio backend: the stream, resampled by the output sink to the
// rate SDL's device obtained, goes as signed 16-bit stereo frames into a
// lock-free ring that SDL's audio callback drains on its own thread. The
// program's thread never waits on the device: a full ring drops its oldest
// block, an empty one plays silence; both are counted.
#pragma once

#include <memory>

#include "audio_out.h"

// The backend over SDL's audio device, opened now; nullptr when no device
// opens (with SDL's reason on standard error when `loud`).
std::unique_ptr<AudioBackend> audio_sdl_backend(bool loud);
