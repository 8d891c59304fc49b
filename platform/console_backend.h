// Where the console's output goes: a plain transcript of the characters
// written (standard output not a terminal), the screen drawn on a terminal,
// or nowhere (tests). Backends only read the text screen's state.
#pragma once

#include <cstddef>

#include "config.h"

// Characters written through the console or standard output, in order
// (the transcript drops carriage returns: lines end in "\n").
void console_emit(const char* text, size_t len);
// Let the backend show the screen (terminal) or flush (transcript).
void console_show();
// Whether the terminal backend is in use.
bool console_on_terminal();

void console_reset(const VpcConfig& config);
void console_shutdown();
