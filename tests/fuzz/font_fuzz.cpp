// Fuzz the font-bank reader: any bytes as a font file loaded by LoadFont,
// and as a bank's bytes changed behind SetFont's back, then drawn with.
#include "tests/fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_image_file(data, size, ImageFuzzKind::font);
}
