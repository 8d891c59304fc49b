// Fuzz the MOD loaders and the player: any bytes, as a module image in
// memory (the way BankLoadMod hands a bank to the loader) and as a module
// file, must load alike or be refused alike with a message; a loaded
// module must hold only values the player relies on and play for a while
// without leaving its memory; nothing may be left behind.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/mod_image_check.h"

namespace {

// The file the file loader reads, one per fuzzing process.
const std::string& image_path() {
    static const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                    "/qel-fuzz-mod-" + std::to_string(getpid()) + ".mod";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    // The lowest output rate gives the most ticks a block; 1,500 blocks are
    // some 7 seconds of play (about 12 rows at speed 6, a pattern at speed 1).
    std::string fault = modcheck::image_fault(data, size, image_path(), 5000, 1500);
    if (!fault.empty()) {
        std::fprintf(stderr, "MOD image rule broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
