// Entry points of the memory-bank, memory-access and byte-helper commands
// for translated programs, over the runtime's bank functions. A failed
// check calls error(); after OnErrorContinue the entry returns 0 or "".
#include "compiled/entry.h"
#include "runtime/core/banks.h"

using namespace compiled;

namespace {

// True when a two-bank command names one bank twice. Translated programs
// have no message for that: the bank is checked as the command checks its
// first bank (12 out of range, 25 not reserved), and then nothing happens,
// since swapping or copying a bank with itself leaves it as it is, and
// joining it to itself must not empty it.
bool same_bank(long a, long b) {
    if (i32(a) != i32(b)) return false;
    failed(bank_check(i32(a)));
    return true;
}

}  // namespace

extern "C" {

long s_Peek(long address) {
    int32_t v = 0;
    return int_result(mem_peek(addr(address), &v), &v);
}
long s_Deek(long address) {
    int32_t v = 0;
    return int_result(mem_deek(addr(address), &v), &v);
}
long s_Leek(long address) {
    int32_t v = 0;
    return int_result(mem_leek(addr(address), &v), &v);
}
void s_Poke(long address, long value) { failed(mem_poke(addr(address), i32(value))); }
void s_Doke(long address, long value) { failed(mem_doke(addr(address), i32(value))); }
void s_Loke(long address, long value) { failed(mem_loke(addr(address), i32(value))); }

void s_Erase(long bank) { failed(bank_erase(i32(bank))); }
void s_EraseAll(void) { bank_erase_all(); }
void s_Bswap(long a, long b) {
    if (!same_bank(a, b)) failed(bank_swap(i32(a), i32(b)));
}
void s_Reserve(long bank, long length) { failed(bank_reserve(i32(bank), i32(length))); }
void s_Bclear(long bank) { failed(bank_clear(i32(bank))); }
void s_Bload(const char* file, long bank) { failed(bank_load(text(file), i32(bank), BankFileKind::any)); }
void s_Bsave(const char* file, long bank) { failed(bank_save(text(file), i32(bank), BankFileKind::any)); }
long s_Start(long bank) {
    int32_t a = 0;
    return int_result(bank_start(i32(bank), &a), &a);
}
long s_Length(long bank) {
    int32_t n = 0;
    return int_result(bank_length(i32(bank), &n), &n);
}
void s_Bresize(long bank, long length) { failed(bank_resize(i32(bank), i32(length))); }
char* s_Bank(long bank) {
    const char* name = nullptr;
    if (failed(bank_type_name(i32(bank), &name))) return no_str();
    return give_str(name);
}
void s_Brename(long bank, const char* name) { failed(bank_rename(i32(bank), text(name))); }
void s_Bjoin(long a, long b) {
    if (!same_bank(a, b)) failed(bank_join(i32(a), i32(b)));
}
void s_BCopy(long from, long to) {
    if (!same_bank(from, to)) failed(bank_copy(i32(from), i32(to)));
}

long s_ReadHiLoWord(long channel) {
    int32_t v = 0;
    return int_result(channel_read_hilo_word(i32(channel), &v), &v);
}
void s_WriteHiLoWord(long channel, long value) { failed(channel_write_hilo_word(i32(channel), i32(value))); }
void s_PokeHiLoWord(long address, long value) { failed(mem_poke_hilo_word(addr(address), i32(value))); }
long s_LoByte(long value) { return lo_byte(i32(value)); }
long s_HiByte(long value) { return hi_byte(i32(value)); }

}  // extern "C"
