// The WAV capture backend: what the virtual PC plays, as 8-bit unsigned PCM
// at the stream's rate with one or two channels. The header is rewritten
// after every few kilobytes and at the end, so the file always reads as a
// whole WAV however the program ends.
#pragma once

#include <memory>
#include <string>

#include "audio_out.h"

// A backend writing to `path` (created when the stream starts, or at the end
// as an empty capture when nothing ever sounded).
std::unique_ptr<AudioBackend> audio_wav_backend(const std::string& path);
