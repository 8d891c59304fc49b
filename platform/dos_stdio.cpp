// Standard output of the DOS program: through DOS's console device onto the
// text screen at the cursor, and from there to the console backend.
#include "dos_stdio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "conio.h"

int dos_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char small[512];
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return n;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        dos_write_stdout(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, ap2);
        dos_write_stdout(big.data(), static_cast<size_t>(n));
    }
    va_end(ap2);
    return n;
}

void dos_write_stdout(const char* text, size_t len) { console_write_stdout(text, len); }

void dos_puts_stdout(const char* text) { dos_write_stdout(text, std::strlen(text)); }

void dos_flush_stdout() { console_flush(); }
