// Memory banks: the commands that make, copy, join, resize, name, load, save
// and free banks, the raw memory access commands (Peek to Loke, checked
// against the live blocks so a stray address is an error, never a crash),
// the byte helpers and the engine's run-start and run-end entry points.
#include <cstring>
#include <utility>

#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "dispatch.h"
#include "runtime/core/dos_services.h"
#include "driver.h"
#include "runtime/core/files.h"
#include "platform/arena.h"
#include "platform/dos_file.h"
#include "run_hooks.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/runtime_stubs.h"
#include "runtime/screen_io.h"
#include "runtime/core/screen_select.h"

namespace {

constexpr int kNotFontFile = 36;
constexpr int kNotScreenBank = 56;

constexpr int32_t kLoadFont = 147;
constexpr int32_t kLoadScreen = 205;
constexpr int32_t kSaveScreen = 206;

// The address in integer slot k, as the 32-bit address programs hold.
uint32_t arg_addr(int k) { return static_cast<uint32_t>(arg_int[k]); }

// True when n is a bank number of this run (1 to MaxBank).
bool bank_in_range(int32_t n) { return n >= 1 && n <= max_mem_bank && bank_exists(n); }

// The common check of most bank commands: 12 out of range, 25 not reserved.
int check_bank(int32_t n) {
    if (!bank_in_range(n)) return kOutOfRange;
    if (!mem_bank[n - 1]) return kNotReserved;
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
    qfree(mem_bank_name[n - 1]);
    mem_bank_name[n - 1] = nullptr;
    if (!name) return kOk;
    mem_bank_name[n - 1] = qstrdup(name);
    return mem_bank_name[n - 1] ? kOk : kOutOfMemory;
}

// Peek: the byte at an address.
int body_peek(int32_t) {
    uint32_t a = arg_addr(0);
    if (!mem_range_ok(a, 1)) return kOutOfRange;
    ret_int = *mem_ptr(a);
    return kOk;
}

// Deek: the unsigned 16-bit little-endian value at an address.
int body_deek(int32_t) {
    uint32_t a = arg_addr(0);
    if (!mem_range_ok(a, 2)) return kOutOfRange;
    ret_int = load_le16(mem_ptr(a));
    return kOk;
}

// Leek: the 32-bit little-endian value at an address.
int body_leek(int32_t) {
    uint32_t a = arg_addr(0);
    if (!mem_range_ok(a, 4)) return kOutOfRange;
    ret_int = load_le32(mem_ptr(a));
    return kOk;
}

// Poke: store the value's low byte.
int body_poke(int32_t) {
    uint32_t a = arg_addr(0);
    if (!mem_range_ok(a, 1)) return kOutOfRange;
    *mem_ptr(a) = static_cast<uint8_t>(static_cast<uint32_t>(arg_int[1]));
    return kOk;
}

// Doke: store the value's low 16 bits, low byte first (two's complement, so
// -1 stores FF FF).
int body_doke(int32_t) {
    uint32_t a = arg_addr(0);
    if (!mem_range_ok(a, 2)) return kOutOfRange;
    store_le16(mem_ptr(a), arg_int[1]);
    return kOk;
}

// Loke: store all 32 bits, low byte first (two's complement).
int body_loke(int32_t) {
    uint32_t a = arg_addr(0);
    if (!mem_range_ok(a, 4)) return kOutOfRange;
    store_le32(mem_ptr(a), arg_int[1]);
    return kOk;
}

// Erase: free a bank; a bank shown or drawn on gives way to the main screen.
int body_erase(int32_t) {
    int32_t n = arg_int[0];
    if (int s = check_bank(n)) return s;
    bank_release_screen(n);
    bank_free(n);
    return kOk;
}

// EraseAll: free every bank and return to the main screen.
int body_eraseall(int32_t) {
    cur_vis_screen = 0;
    if (cur_screen != 0) bank_release_screen(cur_screen);
    for (int32_t n = 1; bank_exists(n); ++n) bank_free(n);
    return kOk;
}

// The checks Bswap and Bjoin share: 12 for the first number out of range,
// 84 for the same bank, 12 for the second out of range, 25 when either bank
// is not reserved.
int check_two_banks(int32_t a, int32_t b) {
    if (!bank_in_range(a)) return kOutOfRange;
    if (a == b) return kSameBanks;
    if (!bank_in_range(b)) return kOutOfRange;
    if (!mem_bank[a - 1] || !mem_bank[b - 1]) return kNotReserved;
    return kOk;
}

// Bswap: exchange two banks' blocks, lengths and names.
int body_bswap(int32_t) {
    int32_t a = arg_int[0], b = arg_int[1];
    if (int s = check_two_banks(a, b)) return s;
    std::swap(mem_bank[a - 1], mem_bank[b - 1]);
    std::swap(mem_bsize[a - 1], mem_bsize[b - 1]);
    std::swap(mem_bank_name[a - 1], mem_bank_name[b - 1]);
    bank_block_changed(a);
    bank_block_changed(b);
    return kOk;
}

// Reserve: a new zeroed bank of a length, named "Work"; a failed allocation
// leaves the bank not reserved.
int body_reserve(int32_t) {
    int32_t n = arg_int[0], length = arg_int[1];
    if (length < 0 || !bank_in_range(n)) return kOutOfRange;
    qfree(mem_bank[n - 1]);
    mem_bank[n - 1] = nullptr;
    mem_bsize[n - 1] = 0;
    uint8_t* block = new_block(length, 1);
    if (!block) {
        bank_free(n);
        return kOutOfMemory;
    }
    bank_set_block(n, block, length);
    return set_bank_name(n, "Work");
}

// Bclear: zero a bank's bytes and empty its name.
int body_bclear(int32_t) {
    int32_t n = arg_int[0];
    if (int s = check_bank(n)) return s;
    std::memset(mem_bank[n - 1], 0, static_cast<size_t>(mem_bsize[n - 1]));
    if (mem_bank_name[n - 1]) mem_bank_name[n - 1][0] = '\0';
    bank_block_changed(n);
    return kOk;
}

// Start: the address of a bank's first byte.
int body_start(int32_t) {
    int32_t n = arg_int[0];
    if (int s = check_bank(n)) return s;
    ret_int = static_cast<int32_t>(arena_addr(mem_bank[n - 1]));
    return kOk;
}

// Length: a bank's length, 0 when it is not reserved.
int body_length(int32_t) {
    int32_t n = arg_int[0];
    if (!bank_in_range(n)) return kOutOfRange;
    ret_int = mem_bank[n - 1] ? mem_bsize[n - 1] : 0;
    return kOk;
}

// Bresize: change a bank's length, zeroing what it gains; a negative length
// is refused; a failed reallocation leaves the bank not reserved.
int body_bresize(int32_t) {
    int32_t n = arg_int[0], length = arg_int[1];
    if (int s = check_bank(n)) return s;
    if (length < 0) return kOutOfRange;
    int32_t old = mem_bsize[n - 1];
    void* grown = qel_realloc(mem_bank[n - 1], static_cast<size_t>(length) + 1);
    if (!grown) {
        bank_free(n);
        return kOutOfMemory;
    }
    auto* block = static_cast<uint8_t*>(grown);
    if (length > old) std::memset(block + old, 0, static_cast<size_t>(length - old) + 1);
    bank_set_block(n, block, length);
    return kOk;
}

// Bank: a copy of a bank's type name ("" for a bank without one).
int body_bank(int32_t) {
    int32_t n = arg_int[0];
    if (int s = check_bank(n)) return s;
    return set_ret_str(mem_bank_name[n - 1] ? mem_bank_name[n - 1] : "");
}

// Brename: give a bank a new type name.
int body_brename(int32_t) {
    int32_t n = arg_int[0];
    if (int s = check_bank(n)) return s;
    return set_bank_name(n, arg_text(1));
}

// Bjoin: append bank b's bytes to bank a (a 0 byte behind them), then free b.
int body_bjoin(int32_t) {
    int32_t a = arg_int[0], b = arg_int[1];
    if (int s = check_two_banks(a, b)) return s;
    int64_t la = mem_bsize[a - 1], lb = mem_bsize[b - 1];
    if (la + lb > INT32_MAX - 2) return kOutOfMemory;
    void* grown = qel_realloc(mem_bank[a - 1], static_cast<size_t>(la + lb + 2));
    if (!grown) return kOutOfMemory;
    auto* block = static_cast<uint8_t*>(grown);
    std::memcpy(block + la, mem_bank[b - 1], static_cast<size_t>(lb));
    block[la + lb] = 0;
    bank_set_block(a, block, static_cast<int32_t>(la + lb));
    bank_free(b);
    return kOk;
}

// BCopy: replace the destination by a copy of the source (bytes and name).
int body_bcopy(int32_t) {
    int32_t from = arg_int[0], to = arg_int[1];
    if (from == to) return kSameBanks;
    if (!bank_in_range(from)) return kOutOfRange;
    if (!bank_in_range(to)) return kOutOfRange;
    if (!mem_bank[from - 1]) return kNotReserved;
    qfree(mem_bank[to - 1]);
    mem_bank[to - 1] = nullptr;
    mem_bsize[to - 1] = 0;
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

// Show the screen at once in a graphics mode with automatic update on.
void update_if_auto() {
    if (curmode >= 3 && autoupdate) updatescreen();
}

// The length of an open file, read by seeking to its end; -1 when unknown
// or beyond what a bank can hold.
int64_t file_length(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    if (end < 0 || end > INT32_MAX - 2 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return end;
}

// True when a font file's header (glyph count, height, fixed width) fits in
// its length: 7 header bytes, then per glyph the rows and, when proportional,
// a width byte.
bool font_fits(const uint8_t* b, int64_t length) {
    if (length < 7) return false;
    int64_t glyphs = load_le16(b + 1), height = b[5], proportional = b[6] == 0 ? 1 : 0;
    return 7 + glyphs * (height + proportional) <= length;
}

// Bload, LoadFont and LoadScreen into a bank: the whole file becomes the
// bank's block (two spare bytes), named after the file, "Font" or "Screen".
int body_bload(int32_t number) {
    const char* file = arg_text(0);
    // LoadScreen's bank is optional; the other two always have one.
    int32_t n = number == kLoadScreen && arg_count < 2 ? 0 : arg_int[1];
    if (number == kLoadScreen && n == 0) {
        // Straight onto the main screen.
        int s = load_straight_screen(file);
        if (s > 0) return s;
        update_if_auto();
        return kOk;
    }
    bank_release_screen(n);
    if (!bank_in_range(n)) return kOutOfRange;
    bank_free(n);
    // A directory is no file on DOS: it does not open, so it is "not found".
    FILE* f = open_dos_file(file, "rb");
    if (!f) return kFileNotFound;
    int kind = std::fgetc(f);
    if (number == kLoadFont && kind != 'i') {
        std::fclose(f);
        return kNotFontFile;
    }
    if (number == kLoadScreen && kind != 23) {
        std::fclose(f);
        return kNotScreenFile;
    }
    int64_t length = file_length(f);
    if (length < 0) {
        std::fclose(f);
        return kFileError;
    }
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
    if (number == kLoadFont && !font_fits(block, length)) {
        qfree(block);
        return kNotFontFile;
    }
    if (number == kLoadScreen && !bank_holds_screen(block, static_cast<int32_t>(length))) {
        qfree(block);
        return kNotScreenFile;
    }
    bank_set_block(n, block, static_cast<int32_t>(length));
    const char* name = number == kLoadFont ? "Font" : number == kLoadScreen ? "Screen" : file;
    if (int s = set_bank_name(n, name)) return s;
    if (number == kLoadScreen) update_if_auto();
    return kOk;
}

// Bsave and SaveScreen from a bank: the bank's bytes become the file; a
// failed write is reported, not a truncated file passed off as saved.
int body_bsave(int32_t number) {
    const char* file = arg_text(0);
    int32_t n = number == kSaveScreen && arg_count < 2 ? 0 : arg_int[1];
    if (number == kSaveScreen && n == 0) {
        int s = save_straight_screen(file);
        return s > 0 ? s : kOk;
    }
    if (int s = check_bank(n)) return s;
    if (number == kSaveScreen && (mem_bsize[n - 1] < 1 || mem_bank[n - 1][0] != 23)) return kNotScreenBank;
    FILE* f = dos_fopen(file, "wb");
    if (!f) return kFileError;
    size_t length = static_cast<size_t>(mem_bsize[n - 1]);
    bool ok = std::fwrite(mem_bank[n - 1], 1, length, f) == length;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? kOk : kFileIoError;
}

// The file channel in integer slot 0: 12 when no channel has that number,
// 13 when it is not open; the channel becomes the current one.
int check_channel() {
    if (!file_file(arg_int[0])) return kOutOfRange;
    if (!cur_channel->file) return kFileNotOpen;
    return kOk;
}

// ReadHiLoWord: a big-endian word count from a file, doubled into bytes.
int body_readhiloword(int32_t) {
    if (int s = check_channel()) return s;
    ret_int = read_hilo_word(cur_channel->file);
    return kOk;
}

// WriteHiLoWord: a byte count halved into a big-endian word count; a failed
// write is reported.
int body_writehiloword(int32_t) {
    if (int s = check_channel()) return s;
    uint16_t value = static_cast<uint16_t>(static_cast<uint32_t>(arg_int[1]));
    return write_hilo_word(cur_channel->file, value) ? kOk : kFileIoError;
}

// LoByte: the value's low byte.
int body_lobyte(int32_t) {
    ret_int = static_cast<int32_t>(static_cast<uint32_t>(arg_int[0]) & 0xFFu);
    return kOk;
}

// HiByte: bits 8 to 15 of the value.
int body_hibyte(int32_t) {
    ret_int = static_cast<int32_t>((static_cast<uint32_t>(arg_int[0]) >> 8) & 0xFFu);
    return kOk;
}

// PokeHiLoWord: store a halved byte count high byte first (address 0: nothing).
int body_pokehiloword(int32_t) {
    uint16_t value = static_cast<uint16_t>(static_cast<uint32_t>(arg_int[1]));
    return poke_hilo_word(value, arg_addr(0)) ? kOk : kOutOfRange;
}

}  // namespace

const SysprocBinding cmd_banks_bindings[] = {
    {58, body_peek},
    {59, body_deek},
    {60, body_leek},
    {61, body_poke},
    {62, body_doke},
    {63, body_loke},
    {67, body_erase},
    {68, body_eraseall},
    {69, body_bswap},
    {70, body_reserve},
    {71, body_bclear},
    {72, body_bload},
    {73, body_bsave},
    {74, body_start},
    {75, body_length},
    {76, body_bresize},
    {77, body_bank},
    {78, body_brename},
    {115, body_bjoin},
    {147, body_bload},
    {205, body_bload},
    {206, body_bsave},
    {256, body_bcopy},
    {370, body_readhiloword},
    {371, body_writehiloword},
    {372, body_lobyte},
    {373, body_hibyte},
    {405, body_pokehiloword},
    {-1, nullptr},
};

int alloc_bank_table() { return bank_table_create(max_mem_bank); }
void free_banks() { bank_table_free_banks(); }
void free_bank_table() { bank_table_destroy(); }
