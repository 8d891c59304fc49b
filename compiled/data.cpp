// The DATA items of translated programs, read in order from the area
// `data` that the translated file defines: a number as three bytes (sign,
// low and high byte of the magnitude), a text up to its 0 byte. The area's
// final 0 byte may be read; a read beyond it is "Out Of Data".
#include "compiled/entry.h"

using namespace compiled;

namespace {

// The next byte of the DATA area at `data_pointer`, which moves on; false
// (after error 15) when the pointer lies outside the area.
bool next_data_byte(unsigned char* byte) {
    if (data_pointer < 0 || data_pointer > data_length) {
        error(kOutOfData);
        return false;
    }
    *byte = data[data_pointer++];
    return true;
}

}  // namespace

extern "C" {

long read_int(void) {
    unsigned char b[3];
    for (unsigned char& byte : b)
        if (!next_data_byte(&byte)) return 0;
    const long magnitude = b[1] + 256L * b[2];
    return b[0] ? -magnitude : magnitude;
}

char* read_str(void) {
    char text[kTempTextMax + 1];
    size_t n = 0;
    unsigned char c;
    while (next_data_byte(&c) && c != 0)
        if (n < kTempTextMax) text[n++] = static_cast<char>(c);
    return give_bytes(text, n);
}

}  // extern "C"
