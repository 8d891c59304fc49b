// Fuzz the PCX file reader: any bytes as a PCX file, loaded onto the
// main screen and into a bank, and what loads then used.
#include "tests/fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_image_file(data, size, ImageFuzzKind::pcx);
}
