// The bank table and its shared helpers. Every block and name is counted in
// `malfreecntr`; every change of a bank's block passes through
// bank_block_changed so that a bank selected as a screen never describes
// more pixels than its block holds.
#include "runtime/core/banks.h"

#include <cstring>

#include "runtime/core/alloc.h"
#include "platform/arena.h"
#include "runtime/core/screen_select.h"

uint8_t** mem_bank = nullptr;
int32_t* mem_bsize = nullptr;
char** mem_bank_name = nullptr;
int32_t mem_bank_count = 0;
void (*bank_block_hook)(int32_t n) = nullptr;

int bank_table_create(int32_t banks) {
    if (banks < 0) banks = 0;
    size_t entries = static_cast<size_t>(banks) + 2;
    mem_bank = static_cast<uint8_t**>(qcalloc(entries, sizeof(uint8_t*)));
    mem_bsize = static_cast<int32_t*>(qcalloc(entries, sizeof(int32_t)));
    mem_bank_name = static_cast<char**>(qcalloc(entries, sizeof(char*)));
    if (!mem_bank || !mem_bsize || !mem_bank_name) {
        bank_table_destroy();
        return 1;
    }
    mem_bank_count = banks;
    return 0;
}

void bank_table_free_banks() {
    if (!mem_bank) return;
    for (int32_t i = 0; i < mem_bank_count; ++i) {
        qfree(mem_bank_name[i]);
        mem_bank_name[i] = nullptr;
        qfree(mem_bank[i]);
        mem_bank[i] = nullptr;
        mem_bsize[i] = 0;
    }
}

void bank_table_destroy() {
    qfree(mem_bank);
    qfree(mem_bsize);
    qfree(mem_bank_name);
    mem_bank = nullptr;
    mem_bsize = nullptr;
    mem_bank_name = nullptr;
    mem_bank_count = 0;
}

void bank_release_screen(int32_t n) {
    if (n == cur_vis_screen) cur_vis_screen = 0;
    if (n == cur_screen) {
        cur_winresx = g_winresx;
        cur_winresy = g_winresy;
        cur_screen = 0;
    }
}

bool bank_holds_screen(const uint8_t* block, int32_t length) {
    if (!block || length < 5 || block[0] != 23) return false;
    int64_t w = load_le16(block + 1), h = load_le16(block + 3);
    return 5 + w * h <= length;
}

void bank_block_changed(int32_t n) {
    if (n != 0 && (n == cur_screen || n == cur_vis_screen)) {
        const uint8_t* block = bank_reserved(n) ? mem_bank[n - 1] : nullptr;
        int32_t length = block ? mem_bsize[n - 1] : 0;
        if (!bank_holds_screen(block, length)) {
            bank_release_screen(n);
        } else if (n == cur_screen) {
            cur_winresx = load_le16(block + 1);
            cur_winresy = load_le16(block + 3);
        }
    }
    if (bank_block_hook) bank_block_hook(n);
}

void bank_free(int32_t n) {
    if (!bank_exists(n)) return;
    qfree(mem_bank[n - 1]);
    mem_bank[n - 1] = nullptr;
    mem_bsize[n - 1] = 0;
    qfree(mem_bank_name[n - 1]);
    mem_bank_name[n - 1] = nullptr;
    bank_block_changed(n);
}

void bank_set_block(int32_t n, uint8_t* block, int32_t length) {
    mem_bank[n - 1] = block;
    mem_bsize[n - 1] = block ? length : 0;
    bank_block_changed(n);
}

bool mem_range_ok(uint32_t addr, uint32_t len) { return arena_find_block(addr, len, nullptr, nullptr); }

uint16_t read_hilo_word(FILE* f) {
    int hi = std::fgetc(f);
    int lo = std::fgetc(f);
    uint32_t word = uint32_t(hi == EOF ? 0 : hi) * 256u + uint32_t(lo == EOF ? 0 : lo);
    return static_cast<uint16_t>(word * 2u);
}

bool write_hilo_word(FILE* f, uint16_t value) {
    uint16_t half = static_cast<uint16_t>(value >> 1);
    bool ok = std::fputc(half >> 8, f) != EOF;
    return std::fputc(half & 0xFF, f) != EOF && ok;
}

bool poke_hilo_word(uint16_t value, uint32_t address) {
    if (address == 0) return true;
    if (!mem_range_ok(address, 2)) return false;
    uint16_t half = static_cast<uint16_t>(value >> 1);
    uint8_t* p = mem_ptr(address);
    p[0] = static_cast<uint8_t>(half >> 8);
    p[1] = static_cast<uint8_t>(half & 0xFF);
    return true;
}
