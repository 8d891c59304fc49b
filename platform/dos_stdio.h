// Standard output as a DOS program sees it. On DOS, text written to stdout
// lands on the text screen at the console cursor; these calls give the same
// behaviour here: the console library of the PC stand-in places the text on
// its text screen and its backend shows it (a plain transcript when standard
// output is not a terminal).
#pragma once

#include <cstddef>

int dos_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void dos_write_stdout(const char* text, size_t len);
void dos_puts_stdout(const char* text);  // no newline added
void dos_flush_stdout();
