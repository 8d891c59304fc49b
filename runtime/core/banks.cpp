// The bank table, the bank commands and the shared helpers. Every block and
// name is counted in `malfreecntr`; every change of a bank's block passes
// through bank_block_changed so that a bank selected as a screen never
// describes more pixels than its block holds.
#include "runtime/core/banks.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/arena.h"
#include "platform/dos_file.h"
#include "runtime/core/alloc.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/files.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"

#if defined(__SANITIZE_ADDRESS__) || defined(QEL_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

// Keeps a table of numbered memory blocks with their lengths and names, and gives programs checked
// access to memory by address. Bank numbers start at 1 and the arrays at 0, hence the `n - 1`
// throughout. The table must be created before any bank is used, and the banks freed before the
// table is destroyed. Commands check their numbers first, then install or free a block, which also
// updates a screen selected from that bank. Peeks and pokes test the whole span of an access
// against shared arena blocks and the allowed ranges.
uint8_t** mem_bank = nullptr;
int32_t* mem_bsize = nullptr;
char** mem_bank_name = nullptr;
int32_t mem_bank_count = 0;
void (*bank_block_hook)(int32_t n) = nullptr;

int bank_table_create(int32_t banks) {
    if (banks < 0) banks = 0;
    // The two extra entries also keep the allocations from being empty when there are no banks.
    size_t entries = static_cast<size_t>(banks) + 2;
    mem_bank = static_cast<uint8_t**>(qcalloc(entries, sizeof(uint8_t*)));
    mem_bsize = static_cast<int32_t*>(qcalloc(entries, sizeof(int32_t)));
    mem_bank_name = static_cast<char**>(qcalloc(entries, sizeof(char*)));
    // The arrays may be only partly allocated here; destroying the table copes, since qfree
    // ignores null.
    if (!mem_bank || !mem_bsize || !mem_bank_name) {
        bank_table_destroy();
        return 1;
    }
    mem_bank_count = banks;
    return 0;
}

void bank_table_free_banks() {
    if (!mem_bank) return;
    // Each slot is nulled as it is freed, so a second call releases nothing twice. The selected
    // screen and the hook are not informed.
    for (int32_t i = 0; i < mem_bank_count; ++i) {
        qfree(mem_bank_name[i]);
        mem_bank_name[i] = nullptr;
        qfree(mem_bank[i]);
        mem_bank[i] = nullptr;
        mem_bsize[i] = 0;
    }
}

// Frees only the three arrays. Blocks and names still in them would be lost and stay counted, so
// bank_table_free_banks has to run first.
void bank_table_destroy() {
    qfree(mem_bank);
    qfree(mem_bsize);
    qfree(mem_bank_name);
    mem_bank = nullptr;
    mem_bsize = nullptr;
    mem_bank_name = nullptr;
    mem_bank_count = 0;
}

int banks_run_start(int32_t banks) { return bank_table_create(banks) ? kOutOfMemory : kOk; }

void banks_run_end() {
    bank_table_free_banks();
    bank_table_destroy();
}

void bank_release_screen(int32_t n) {
    // Either selection that names bank `n` falls back to screen 0, and the current resolution
    // returns to that of the main window. Other selections are left alone.
    if (n == cur_vis_screen) cur_vis_screen = 0;
    if (n == cur_screen) {
        cur_winresx = g_winresx;
        cur_winresy = g_winresy;
        cur_screen = 0;
    }
}

bool bank_holds_screen(const uint8_t* block, int32_t length) {
    if (!block || length < 5 || block[0] != 23) return false;
    // Width and height are 16-bit values after the first byte, and w * h bytes follow the 5-byte
    // header: 320 by 200 needs 64005 bytes. The product is 64-bit because 65535 * 65535 does not
    // fit in 32 bits.
    int64_t w = load_le16(block + 1), h = load_le16(block + 3);
    return 5 + w * h <= length;
}

void bank_block_changed(int32_t n) {
    // A program may address the whole block of a bank, its spare bytes too,
    // so code that reads text from a bank bounds it by the bank's length.
    if (bank_reserved(n)) arena_share(mem_bank[n - 1], kArenaWholeBlock);
    // Screen 0 is no bank, so it is left out. A replaced block may hold a screen of another size,
    // so the resolution is read again even when the selection stays valid.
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
    // Called last, so the hook sees the new block with the screen selection already settled.
    if (bank_block_hook) bank_block_hook(n);
}

void bank_free(int32_t n) {
    if (!bank_exists(n)) return;
    qfree(mem_bank[n - 1]);
    mem_bank[n - 1] = nullptr;
    mem_bsize[n - 1] = 0;
    qfree(mem_bank_name[n - 1]);
    mem_bank_name[n - 1] = nullptr;
    // Runs after the slot is emptied, so a screen selected from this bank no longer finds a block
    // and is released.
    bank_block_changed(n);
}

// The table takes ownership of `block`. The old block is not freed here, so the caller must have
// released or resized it already, and `n` must be a valid bank number.
void bank_set_block(int32_t n, uint8_t* block, int32_t length) {
    mem_bank[n - 1] = block;
    mem_bsize[n - 1] = block ? length : 0;
    bank_block_changed(n);
}

bool mem_range_ok(uint32_t addr, uint32_t len) { return arena_find_shared(addr, len, nullptr, nullptr); }

namespace {

struct ProgramRange {
    uint32_t base, size;
    bool writable;
};
ProgramRange program_ranges[kProgramRanges];
int program_range_count = 0;

// True when [addr, addr+len) lies inside one allowed range (a writable one when asked).
bool in_program_range(uint32_t addr, uint32_t len, bool write) {
    for (int i = 0; i < program_range_count; ++i) {
        const ProgramRange& r = program_ranges[i];
        if (write && !r.writable) continue;
        // Written with subtractions because addr + len could wrap at 32 bits; the earlier tests
        // keep both differences from going below zero. For base 100 and size 10, a 4-byte access
        // fits at 106 (6 > 6 is false) but not at 107.
        if (addr < r.base || len > r.size || addr - r.base > r.size - len) continue;
#if defined(__SANITIZE_ADDRESS__) || defined(QEL_SANITIZE)
        // A range may be a stack: its redzones are not the program's bytes.
        if (__asan_region_is_poisoned(mem_ptr(addr), len)) continue;
#endif
        return true;
    }
    return false;
}

}  // namespace

void mem_allow_range(uint32_t base, uint32_t size, bool writable) {
    // An empty range, or one added when the table is full, is dropped without notice to the
    // caller.
    if (size == 0 || program_range_count == kProgramRanges) return;
    program_ranges[program_range_count++] = {base, size, writable};
}

void mem_forget_ranges() { program_range_count = 0; }

bool mem_read_ok(uint32_t addr, uint32_t len) { return mem_range_ok(addr, len) || in_program_range(addr, len, false); }

namespace {
uint32_t watch_base = 0, watch_size = 0;
}
uint32_t mem_watched_writes = 0;

void mem_watch_writes(uint32_t base, uint32_t size) {
    // Size 0 switches watching off. The count in mem_watched_writes is not reset here.
    watch_base = base;
    watch_size = size;
}

bool mem_write_ok(uint32_t addr, uint32_t len) {
    if (!mem_range_ok(addr, len) && !in_program_range(addr, len, true)) return false;
    // Counts a permitted write that overlaps the watched range even in part: with base 100 and
    // size 10, four bytes at 98 count and four at 96 do not. The 64-bit sums keep an end beyond
    // the address space from wrapping.
    if (watch_size && uint64_t(addr) < uint64_t(watch_base) + watch_size && uint64_t(addr) + len > watch_base)
        ++mem_watched_writes;
    return true;
}

uint16_t read_hilo_word(FILE* f) {
    int hi = std::fgetc(f);
    int lo = std::fgetc(f);
    // The high byte comes first and the stored word is half the value: bytes 1 and 2 give 258,
    // returned as 516. A byte missing at the end of the file counts as 0.
    uint32_t word = uint32_t(hi == EOF ? 0 : hi) * 256u + uint32_t(lo == EOF ? 0 : lo);
    return static_cast<uint16_t>(word * 2u);
}

bool write_hilo_word(FILE* f, uint16_t value) {
    // Halving drops the lowest bit, so 517 is stored as 258 and reads back as 516.
    uint16_t half = static_cast<uint16_t>(value >> 1);
    bool ok = std::fputc(half >> 8, f) != EOF;
    return std::fputc(half & 0xFF, f) != EOF && ok;
}

bool poke_hilo_word(uint16_t value, uint32_t address) {
    // Address 0 is accepted and writes nothing. Otherwise both bytes are checked before either is
    // stored, so a refused write leaves no half word.
    if (address == 0) return true;
    if (!mem_write_ok(address, 2)) return false;
    uint16_t half = static_cast<uint16_t>(value >> 1);
    uint8_t* p = mem_ptr(address);
    p[0] = static_cast<uint8_t>(half >> 8);
    p[1] = static_cast<uint8_t>(half & 0xFF);
    return true;
}

// ---- Bank commands ----------------------------------------------------------

namespace {

// The common check of most bank commands: 12 out of range, 25 not reserved.
int check_bank(int32_t n) {
    // The range test must come first, since the next line indexes the table with `n`.
    if (!bank_exists(n)) return kOutOfRange;
    if (!mem_bank[n - 1]) return kNotReserved;
    return kOk;
}

// The checks Bswap and Bjoin share: 12 for the first number out of range,
// 84 for the same bank, 12 for the second out of range, 25 when either bank
// is not reserved.
int check_two_banks(int32_t a, int32_t b) {
    if (!bank_exists(a)) return kOutOfRange;
    if (a == b) return kSameBanks;
    if (!bank_exists(b)) return kOutOfRange;
    if (!mem_bank[a - 1] || !mem_bank[b - 1]) return kNotReserved;
    return kOk;
}

// A counted block of `length` + `spare` bytes, the first `length` zeroed.
uint8_t* new_block(int32_t length, int32_t spare) {
    size_t n = static_cast<size_t>(length) + static_cast<size_t>(spare);
    auto* p = static_cast<uint8_t*>(qmalloc(n));
    if (p) std::memset(p, 0, static_cast<size_t>(length));
    return p;
}

// Replace bank n's name by a copy of `name` (none when `name` is null);
// 0, or 3 when the copy cannot be made (the bank is then left without one).
int set_bank_name(int32_t n, const char* name) {
    // The old name is freed before the new one is copied, so `name` must not point at this bank's
    // current name.
    qfree(mem_bank_name[n - 1]);
    mem_bank_name[n - 1] = nullptr;
    if (!name) return kOk;
    mem_bank_name[n - 1] = qstrdup(name);
    return mem_bank_name[n - 1] ? kOk : kOutOfMemory;
}

// Free bank n's block only (its name stays).
void drop_block(int32_t n) {
    qfree(mem_bank[n - 1]);
    mem_bank[n - 1] = nullptr;
    mem_bsize[n - 1] = 0;
}

// The length of an open file, read by seeking to its end; -1 when unknown
// or beyond what a bank can hold.
int64_t file_length(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    // Success leaves the file at its start, ready to be read. The limit leaves room for two extra
    // bytes within a 32-bit length.
    if (end < 0 || end > INT32_MAX - 2 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return end;
}

}  // namespace

bool font_fits(const uint8_t* b, int64_t length) {
    if (!b || length < 7) return false;
    // A font has a 7-byte header and then `height` bytes per glyph, plus one more per glyph when
    // byte 6 is 0. With 256 glyphs of height 16 and byte 6 at 0, that is 7 + 256 * 17 = 4359
    // bytes.
    int64_t glyphs = load_le16(b + 1), height = b[5], proportional = b[6] == 0 ? 1 : 0;
    return 7 + glyphs * (height + proportional) <= length;
}

int bank_check(int32_t n) { return check_bank(n); }

int bank_erase(int32_t n) {
    if (int s = check_bank(n)) return s;
    bank_release_screen(n);
    bank_free(n);
    return kOk;
}

void bank_erase_all() {
    cur_vis_screen = 0;
    if (cur_screen != 0) bank_release_screen(cur_screen);
    // Empty banks pass through bank_free too, so the block hook runs for each number up to the
    // first that does not exist.
    for (int32_t n = 1; bank_exists(n); ++n) bank_free(n);
}

int bank_swap(int32_t a, int32_t b) {
    if (int s = check_two_banks(a, b)) return s;
    std::swap(mem_bank[a - 1], mem_bank[b - 1]);
    std::swap(mem_bsize[a - 1], mem_bsize[b - 1]);
    std::swap(mem_bank_name[a - 1], mem_bank_name[b - 1]);
    // Both calls wait until blocks, lengths and names are all exchanged. A selected screen follows
    // the bank number, so it now describes the other block.
    bank_block_changed(a);
    bank_block_changed(b);
    return kOk;
}

int bank_reserve(int32_t n, int32_t length) {
    if (length < 0 || !bank_exists(n)) return kOutOfRange;
    // The old block goes before the new one is requested, so its memory can be used again; a
    // failed reserve therefore loses the old contents.
    drop_block(n);
    // The spare byte makes a bank of length 0 still own a block, so it counts as reserved.
    uint8_t* block = new_block(length, 1);
    if (!block) {
        bank_free(n);
        return kOutOfMemory;
    }
    bank_set_block(n, block, length);
    return set_bank_name(n, "Work");
}

int bank_clear(int32_t n) {
    if (int s = check_bank(n)) return s;
    std::memset(mem_bank[n - 1], 0, static_cast<size_t>(mem_bsize[n - 1]));
    // The name is emptied in place, which needs no allocation and cannot fail.
    if (mem_bank_name[n - 1]) mem_bank_name[n - 1][0] = '\0';
    // Zeroing also wipes the screen header, so a bank selected as a screen has to be released.
    bank_block_changed(n);
    return kOk;
}

int bank_start(int32_t n, int32_t* address) {
    if (int s = check_bank(n)) return s;
    *address = static_cast<int32_t>(arena_addr(mem_bank[n - 1]));
    return kOk;
}

int bank_length(int32_t n, int32_t* length) {
    // A bank that is not reserved is no error here; its length is reported as 0.
    if (!bank_exists(n)) return kOutOfRange;
    *length = mem_bank[n - 1] ? mem_bsize[n - 1] : 0;
    return kOk;
}

int bank_resize(int32_t n, int32_t length) {
    if (int s = check_bank(n)) return s;
    if (length < 0) return kOutOfRange;
    int32_t old = mem_bsize[n - 1];
    void* grown = qel_realloc(mem_bank[n - 1], static_cast<size_t>(length) + 1);
    if (!grown) {
        // A failed resize leaves the old block allocated, so it is freed here and the bank ends up
        // empty.
        bank_free(n);
        return kOutOfMemory;
    }
    auto* block = static_cast<uint8_t*>(grown);
    // Clears the new part and the spare byte: growing from 10 to 15 zeroes the six bytes 10 to 15.
    // Shrinking clears nothing.
    if (length > old) std::memset(block + old, 0, static_cast<size_t>(length - old) + 1);
    bank_set_block(n, block, length);
    return kOk;
}

// The text still belongs to the bank table and lasts only until the bank is renamed or freed.
int bank_type_name(int32_t n, const char** name) {
    if (int s = check_bank(n)) return s;
    *name = mem_bank_name[n - 1] ? mem_bank_name[n - 1] : "";
    return kOk;
}

int bank_rename(int32_t n, const char* name) {
    if (int s = check_bank(n)) return s;
    // A null name becomes an empty one, since set_bank_name would otherwise leave the bank without
    // a name.
    return set_bank_name(n, name ? name : "");
}

int bank_join(int32_t a, int32_t b) {
    if (int s = check_two_banks(a, b)) return s;
    int64_t la = mem_bsize[a - 1], lb = mem_bsize[b - 1];
    if (la + lb > INT32_MAX - 2) return kOutOfMemory;
    void* grown = qel_realloc(mem_bank[a - 1], static_cast<size_t>(la + lb + 2));
    // Unlike a failed resize, a failed join keeps both banks as they were.
    if (!grown) return kOutOfMemory;
    auto* block = static_cast<uint8_t*>(grown);
    // Bank b's bytes follow bank a's: lengths 100 and 50 fill bytes 100 to 149, with a 0 at 150.
    // Bank b is freed only after its bytes are copied.
    std::memcpy(block + la, mem_bank[b - 1], static_cast<size_t>(lb));
    block[la + lb] = 0;
    bank_set_block(a, block, static_cast<int32_t>(la + lb));
    bank_free(b);
    return kOk;
}

int bank_copy(int32_t from, int32_t to) {
    if (from == to) return kSameBanks;
    if (!bank_exists(from)) return kOutOfRange;
    if (!bank_exists(to)) return kOutOfRange;
    if (!mem_bank[from - 1]) return kNotReserved;
    // The checks come before the target is touched, and the two numbers differ, so dropping the
    // target cannot free the source.
    drop_block(to);
    int32_t length = mem_bsize[from - 1];
    uint8_t* block = new_block(length, 1);
    if (!block) {
        bank_free(to);
        return kOutOfMemory;
    }
    std::memcpy(block, mem_bank[from - 1], static_cast<size_t>(length));
    bank_set_block(to, block, length);
    return set_bank_name(to, mem_bank_name[from - 1]);
}

int bank_load(const char* file, int32_t n, BankFileKind kind) {
    bank_release_screen(n);
    if (!bank_exists(n)) return kOutOfRange;
    // The bank is emptied before the file is opened, so every failure below leaves it without a
    // block or a name.
    bank_free(n);
    // A directory is no file on DOS: it does not open, so it is "not found".
    FILE* f = open_dos_file(file, "rb");
    if (!f) return kFileNotFound;
    int first = std::fgetc(f);
    if (kind == BankFileKind::font && first != 'i') {
        std::fclose(f);
        return kNotFontFile;
    }
    if (kind == BankFileKind::screen && first != 23) {
        std::fclose(f);
        return kNotScreenFile;
    }
    int64_t length = file_length(f);
    if (length < 0) {
        std::fclose(f);
        return kFileError;
    }
    // The whole size is passed as spare because fread fills it, which avoids zeroing first. The
    // two bytes beyond the file's length are cleared by hand below.
    uint8_t* block = new_block(0, static_cast<int32_t>(length) + 2);
    if (!block) {
        std::fclose(f);
        return kOutOfMemory;
    }
    size_t got = std::fread(block, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    if (got != static_cast<size_t>(length)) {
        qfree(block);
        return kFileError;
    }
    block[length] = 0;
    block[length + 1] = 0;
    // A header that promises more than the file holds would let the font
    // or screen code read past the block.
    if (kind == BankFileKind::font && !font_fits(block, length)) {
        qfree(block);
        return kNotFontFile;
    }
    if (kind == BankFileKind::screen && !bank_holds_screen(block, static_cast<int32_t>(length))) {
        qfree(block);
        return kNotScreenFile;
    }
    // Only a fully read and checked block enters the table; until then it belongs to this
    // function, which frees it on failure.
    bank_set_block(n, block, static_cast<int32_t>(length));
    const char* name = kind == BankFileKind::font ? "Font" : kind == BankFileKind::screen ? "Screen" : file;
    return set_bank_name(n, name);
}

int bank_save(const char* file, int32_t n, BankFileKind kind) {
    if (int s = check_bank(n)) return s;
    if (kind == BankFileKind::screen && (mem_bsize[n - 1] < 1 || mem_bank[n - 1][0] != 23)) return kNotScreenBank;
    // A failed write is reported, not a truncated file passed off as saved.
    FILE* f = dos_fopen(file, "wb");
    if (!f) return kFileError;
    size_t length = static_cast<size_t>(mem_bsize[n - 1]);
    bool ok = std::fwrite(mem_bank[n - 1], 1, length, f) == length;
    // Buffered data may fail only when flushed or closed, so both results count. Each call stands
    // before `&& ok`, so the file is closed even after an earlier failure.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? kOk : kFileIoError;
}

// ---- Memory access ----------------------------------------------------------

int mem_peek(uint32_t address, int32_t* value) {
    if (!mem_read_ok(address, 1)) return kOutOfRange;
    *value = *mem_ptr(address);
    return kOk;
}

int mem_deek(uint32_t address, int32_t* value) {
    if (!mem_read_ok(address, 2)) return kOutOfRange;
    *value = load_le16(mem_ptr(address));
    return kOk;
}

int mem_leek(uint32_t address, int32_t* value) {
    // All four bytes must lie in one readable area; a read that runs past its end is refused
    // whole.
    if (!mem_read_ok(address, 4)) return kOutOfRange;
    *value = load_le32(mem_ptr(address));
    return kOk;
}

int mem_poke(uint32_t address, int32_t value) {
    // Only the low byte is stored: 257 pokes 1 and -1 pokes 255.
    if (!mem_write_ok(address, 1)) return kOutOfRange;
    *mem_ptr(address) = static_cast<uint8_t>(static_cast<uint32_t>(value));
    return kOk;
}

int mem_doke(uint32_t address, int32_t value) {
    if (!mem_write_ok(address, 2)) return kOutOfRange;
    store_le16(mem_ptr(address), value);
    return kOk;
}

int mem_loke(uint32_t address, int32_t value) {
    if (!mem_write_ok(address, 4)) return kOutOfRange;
    store_le32(mem_ptr(address), value);
    return kOk;
}

// ---- Byte helpers -----------------------------------------------------------

int channel_read_hilo_word(int32_t channel, int32_t* value) {
    // The lookup must succeed before cur_channel is used, as that is the channel the word is read
    // from.
    if (int s = find_open_channel(channel)) return s;
    *value = read_hilo_word(cur_channel->file);
    return kOk;
}

int channel_write_hilo_word(int32_t channel, int32_t value) {
    if (int s = find_open_channel(channel)) return s;
    // Only the low 16 bits count, so 65538 is written as 2, stored halved as 1.
    uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(value));
    return write_hilo_word(cur_channel->file, v) ? kOk : kFileIoError;
}

int mem_poke_hilo_word(uint32_t address, int32_t value) {
    uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(value));
    // A refused address is the only failure reported; address 0 returns kOk with nothing written.
    return poke_hilo_word(v, address) ? kOk : kOutOfRange;
}
