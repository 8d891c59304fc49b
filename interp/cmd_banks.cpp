// Memory banks: the adapters of the bank commands, the raw memory access
// commands (Peek to Loke, checked against the live blocks so a stray
// address is an error, never a crash) and the byte helpers. Each reads the
// argument slots, calls the runtime's bank function and leaves its result.
#include "interp/dispatch.h"
#include "runtime/core/banks.h"

namespace {

// The address in integer slot k, as the 32-bit address programs hold.
uint32_t arg_addr(int k) { return static_cast<uint32_t>(arg_int[k]); }

int cmd_Peek(int32_t) { return mem_peek(arg_addr(0), &ret_int); }
int cmd_Deek(int32_t) { return mem_deek(arg_addr(0), &ret_int); }
int cmd_Leek(int32_t) { return mem_leek(arg_addr(0), &ret_int); }
int cmd_Poke(int32_t) { return mem_poke(arg_addr(0), arg_int[1]); }
int cmd_Doke(int32_t) { return mem_doke(arg_addr(0), arg_int[1]); }
int cmd_Loke(int32_t) { return mem_loke(arg_addr(0), arg_int[1]); }
int cmd_Erase(int32_t) { return bank_erase(arg_int[0]); }
int cmd_EraseAll(int32_t) {
    bank_erase_all();
    return 0;
}
int cmd_Bswap(int32_t) { return bank_swap(arg_int[0], arg_int[1]); }
int cmd_Reserve(int32_t) { return bank_reserve(arg_int[0], arg_int[1]); }
int cmd_Bclear(int32_t) { return bank_clear(arg_int[0]); }
int cmd_Bload(int32_t) { return bank_load(arg_text(0), arg_int[1], BankFileKind::any); }
int cmd_Bsave(int32_t) { return bank_save(arg_text(0), arg_int[1], BankFileKind::any); }
int cmd_Start(int32_t) { return bank_start(arg_int[0], &ret_int); }
int cmd_Length(int32_t) { return bank_length(arg_int[0], &ret_int); }
int cmd_Bresize(int32_t) { return bank_resize(arg_int[0], arg_int[1]); }
int cmd_Bank(int32_t) {
    const char* name = nullptr;
    if (int s = bank_type_name(arg_int[0], &name)) return s;
    return set_ret_str(name);
}
int cmd_Brename(int32_t) { return bank_rename(arg_int[0], arg_text(1)); }
int cmd_Bjoin(int32_t) { return bank_join(arg_int[0], arg_int[1]); }
int cmd_BCopy(int32_t) { return bank_copy(arg_int[0], arg_int[1]); }
int cmd_ReadHiLoWord(int32_t) { return channel_read_hilo_word(arg_int[0], &ret_int); }
int cmd_WriteHiLoWord(int32_t) { return channel_write_hilo_word(arg_int[0], arg_int[1]); }
int cmd_LoByte(int32_t) {
    ret_int = lo_byte(arg_int[0]);
    return 0;
}
int cmd_HiByte(int32_t) {
    ret_int = hi_byte(arg_int[0]);
    return 0;
}
int cmd_PokeHiLoWord(int32_t) { return mem_poke_hilo_word(arg_addr(0), arg_int[1]); }

}  // namespace

const SysprocBinding cmd_banks_bindings[] = {
    {kCmdPeek, cmd_Peek},
    {kCmdDeek, cmd_Deek},
    {kCmdLeek, cmd_Leek},
    {kCmdPoke, cmd_Poke},
    {kCmdDoke, cmd_Doke},
    {kCmdLoke, cmd_Loke},
    {kCmdErase, cmd_Erase},
    {kCmdEraseAll, cmd_EraseAll},
    {kCmdBswap, cmd_Bswap},
    {kCmdReserve, cmd_Reserve},
    {kCmdBclear, cmd_Bclear},
    {kCmdBload, cmd_Bload},
    {kCmdBsave, cmd_Bsave},
    {kCmdStart, cmd_Start},
    {kCmdLength, cmd_Length},
    {kCmdBresize, cmd_Bresize},
    {kCmdBank, cmd_Bank},
    {kCmdBrename, cmd_Brename},
    {kCmdBjoin, cmd_Bjoin},
    {kCmdBCopy, cmd_BCopy},
    {kCmdReadHiLoWord, cmd_ReadHiLoWord},
    {kCmdWriteHiLoWord, cmd_WriteHiLoWord},
    {kCmdLoByte, cmd_LoByte},
    {kCmdHiByte, cmd_HiByte},
    {kCmdPokeHiLoWord, cmd_PokeHiLoWord},
    {-1, nullptr},
};
