// Pack and UnPack: the adapters of the packing commands over the runtime's
// "Qpak" coder.
#include "interp/dispatch.h"
#include "runtime/core/qpak.h"

namespace {

int cmd_Pack(int32_t) { return bank_pack(arg_int[0], arg_int[1]); }
int cmd_UnPack(int32_t) { return bank_unpack(arg_int[0], arg_int[1]); }

}  // namespace

const SysprocBinding cmd_pack_bindings[] = {
    {kCmdPack, cmd_Pack},
    {kCmdUnPack, cmd_UnPack},
    {-1, nullptr},
};
