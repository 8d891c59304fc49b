// Fuzz UnPack: any bytes, as the contents of a bank, must be refused or
// decoded without reading outside the bank and without leaking a block.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/core/alloc.h"
#include "runtime/core/qpak.h"

// One input: the bank's bytes, with "Qpak" put in front half of the time so
// the decoder itself is reached most of the time. The bank is copied into a
// block of exactly its length from the instrumented heap, so a read past its
// end is caught at once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    bool add_magic = size > 0 && (data[0] & 1);
    size_t length = size + (add_magic ? 4 : 0);
    auto* bank = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (!bank) return 0;
    if (add_magic) std::memcpy(bank, "Qpak", 4);
    if (size) std::memcpy(bank + (add_magic ? 4 : 0), data, size);
    uint8_t* out = nullptr;
    int32_t out_length = 0;
    int status = unpack_bank(bank, static_cast<int32_t>(length), &out, &out_length);
    if (status != 0 && status != 83 && status != 3) std::abort();
    if (status != 0 && out) std::abort();
    if (length >= 4 && static_cast<uint64_t>(out_length) > (length - 4) * 8) std::abort();
    qfree(out);
    std::free(bank);
    if (malfreecntr != 0) std::abort();
    return 0;
}
