// Runs of video memory bytes for the Mode-X library, split where they pass
// the end of the 64 KB window so that they wrap inside it.
#include "runtime/modex/vram.h"

#include <algorithm>

namespace modex {

void write_run(int64_t offset, const uint8_t* src, size_t n) {
    uint32_t at = wrap(offset);
    while (n > 0) {
        size_t piece = std::min<size_t>(n, 0x10000 - at);
        far_put(core_select, 0xA0000 + at, src, piece);
        src += piece;
        n -= piece;
        at = 0;
    }
}

void read_run(int64_t offset, uint8_t* dst, size_t n) {
    uint32_t at = wrap(offset);
    while (n > 0) {
        size_t piece = std::min<size_t>(n, 0x10000 - at);
        far_get(core_select, 0xA0000 + at, dst, piece);
        dst += piece;
        n -= piece;
        at = 0;
    }
}

}  // namespace modex
