// Fuzz the VOC reader: any bytes as a VOC sample file.
#include "tests/fuzz/sample_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_sample_file(data, size, kSampleVoc);
}
