// Fuzz the TdP image reader: any bytes, as the contents of a bank, must be
// refused (the current set kept) or loaded as a set whose tables the image
// holds, without reading outside the bank; a loaded set must store back as
// the same image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/core/alloc.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/shade.h"

// One input: the bank's bytes (with "TdP" put in front half of the time so
// the counts are reached), loaded over a small set, then stored back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const bool add_magic = size > 0 && (data[0] & 1);
    const size_t length = size + (add_magic ? 3 : 0);
    auto* bank = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (!bank) return 0;
    if (add_magic) std::memcpy(bank, "TdP", 3);
    if (size) std::memcpy(bank + (add_magic ? 3 : 0), data, size);
    // The set the input replaces: one table of one level, built once.
    static std::vector<uint8_t> small;
    if (small.empty()) {
        MakePal(1, 1, 0, 255);
        small.resize(static_cast<size_t>(td_palette_size()));
        td_store_palette(small.data(), nullptr);
    }
    LoadPalette(static_cast<int32_t>(small.size()), small.data(), nullptr);
    td_clear_error();
    uint8_t palette[768];
    LoadPalette(static_cast<int32_t>(length), bank, palette);
    if (td_error.set) {
        if (td_error.code != -5 && td_error.code != -2) std::abort();
        if (td_error.code == -5 && (td_shades.tables != 1 || td_shades.levels != 1)) std::abort();
    } else {
        const int32_t image = td_palette_size();
        if (image < 0 || static_cast<size_t>(image) > length) std::abort();
        std::vector<uint8_t> again(static_cast<size_t>(image));
        td_store_palette(again.data(), nullptr);
        if (std::memcmp(again.data() + 4, bank + 4, again.size() - 4) != 0) std::abort();
        if (std::memcmp(palette, bank + 8, 768) != 0) std::abort();
    }
    td_clear_error();
    td_free_shade_tables();
    std::free(bank);
    if (td_mem_count != 0) std::abort();
    return 0;
}
