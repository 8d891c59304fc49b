// Pack and UnPack: compress one bank's bytes into another with the "Qpak"
// coder and restore them. UnPack refuses data that is not packed or whose
// codes are cut short, leaving the destination as it was.
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "dispatch.h"
#include "driver.h"
#include "runtime/core/qpak.h"
#include "runtime/core/status.h"

namespace {


// True when n is a bank number of this run (1 to MaxBank).
bool bank_in_range(int32_t n) { return n >= 1 && n <= max_mem_bank && bank_exists(n); }

// The checks both commands share: 84 for the same bank, 12 for either
// number out of range, 25 when the source is not reserved.
int check_pack_banks(int32_t from, int32_t to) {
    if (from == to) return kSameBanks;
    if (!bank_in_range(from)) return kOutOfRange;
    if (!bank_in_range(to)) return kOutOfRange;
    if (!mem_bank[from - 1]) return kNotReserved;
    return kOk;
}

// Pack: the source's bytes packed into the destination, named "Packed".
int body_pack(int32_t) {
    int32_t from = arg_int[0], to = arg_int[1];
    if (int s = check_pack_banks(from, to)) return s;
    bank_free(to);
    uint8_t* block = nullptr;
    int32_t length = 0;
    if (pack_bank(mem_bank[from - 1], mem_bsize[from - 1], &block, &length) != kOk) return kOutOfMemory;
    bank_set_block(to, block, length);
    mem_bank_name[to - 1] = qstrdup("Packed");
    return mem_bank_name[to - 1] ? kOk : kOutOfMemory;
}

// UnPack: the source's codes decoded into the destination, whose name stays.
int body_unpack(int32_t) {
    int32_t from = arg_int[0], to = arg_int[1];
    if (int s = check_pack_banks(from, to)) return s;
    if (!pack_is_packed(mem_bank[from - 1], mem_bsize[from - 1])) return kNotPacked;
    uint8_t* block = nullptr;
    int32_t length = 0;
    int status = unpack_bank(mem_bank[from - 1], mem_bsize[from - 1], &block, &length);
    if (status == kNotPacked) return kNotPacked;
    qfree(mem_bank[to - 1]);
    mem_bank[to - 1] = nullptr;
    bank_set_block(to, block, length);
    return status;
}

}  // namespace

const SysprocBinding cmd_pack_bindings[] = {
    {kCmdPack, body_pack},
    {kCmdUnPack, body_unpack},
    {-1, nullptr},
};
