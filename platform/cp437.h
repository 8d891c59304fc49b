// Code page 437, the PC's character set, to and from Unicode: the terminal
// shows text-screen characters with it and turns typed UTF-8 back into it.
#pragma once

#include <cstdint>
#include <string>

// The UTF-8 text of a CP437 character (control codes as their glyphs).
const char* cp437_to_utf8(uint8_t ch);
// The CP437 character of a Unicode code point; false when it has none.
bool cp437_from_unicode(uint32_t cp, uint8_t* out);
