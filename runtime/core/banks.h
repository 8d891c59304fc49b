// The memory bank table that the whole runtime shares and the bank commands
// that the interpreter's adapters and the compiled entry points both call:
// making and freeing the table, the bank commands themselves, keeping the
// drawing and visible screens consistent when a bank's block changes,
// checked access to the 32-bit addresses programs hold, and the big-endian
// word helpers. Every command function checks in the order the language
// gives (12 for a bank number out of range, then 25 for a bank not
// reserved, ...) and returns 0 or the status of the first failing check,
// changing nothing then.
#pragma once

#include <cstdint>
#include <cstdio>

// Bank n (1 to the bank count) is entry n-1 of each array. A bank is
// reserved when its `mem_bank` entry is not null; its block is always at
// least one byte longer than its length.
extern uint8_t** mem_bank;
extern int32_t* mem_bsize;
extern char** mem_bank_name;
// Number of banks the table was made for (its arrays hold two entries more).
extern int32_t mem_bank_count;

// Allocate the table for `banks` banks, every entry empty; 0, or 1 when
// memory runs out (no table then).
int bank_table_create(int32_t banks);
// Free every bank's block and name; the table stays, every bank empty.
void bank_table_free_banks();
// Free the table's arrays (the banks must already be freed).
void bank_table_destroy();

// Run start: the table made for `banks` banks, all empty (0, or 3 when
// memory runs out). Run end: every bank freed, then the table.
int banks_run_start(int32_t banks);
void banks_run_end();

// True when bank n exists in the table (1 to `mem_bank_count`).
inline bool bank_exists(int32_t n) { return mem_bank && n >= 1 && n <= mem_bank_count; }
// True when bank n exists and is reserved.
inline bool bank_reserved(int32_t n) { return bank_exists(n) && mem_bank[n - 1] != nullptr; }

// Return drawing to the main screen when bank n is the drawing screen, and
// show the main screen when it is the visible one (what erasing a bank does).
void bank_release_screen(int32_t n);
// Called after every change of bank n's block or length: the block becomes
// one that programs may address (its spare bytes too, so whoever reads
// text from a bank stops at the bank's length); when the bank is
// the drawing or visible screen and no longer holds a whole screen, that
// selection returns to the main screen; when it still does, the drawing size
// follows the bank's header. Then the display's hook, when one is set.
void bank_block_changed(int32_t n);
// The display code's hook on every bank block change (none by default).
extern void (*bank_block_hook)(int32_t n);
// True when a block of `length` bytes holds a whole screen: the kind byte 23,
// width and height (16-bit little-endian) and width x height pixels.
bool bank_holds_screen(const uint8_t* block, int32_t length);

// True when a font's header (glyph count, height, fixed width) fits in its
// length: 7 header bytes, then per glyph the rows and, when proportional, a
// width byte. The kind byte is not looked at.
bool font_fits(const uint8_t* font, int64_t length);
// Free bank n's block and name: it becomes not reserved, length 0.
void bank_free(int32_t n);
// Install a new block of `length` bytes as bank n's (the old block must be
// gone); the name is not touched.
void bank_set_block(int32_t n, uint8_t* block, int32_t length);

// ---- Bank commands ----------------------------------------------------------

// What a bank file must hold: anything (Bload, Bsave), a font (LoadFont) or
// a screen (LoadScreen, SaveScreen).
enum class BankFileKind { any, font, screen };

// The check most bank commands begin with: 12 when bank n is out of range,
// 25 when it is not reserved, else 0.
int bank_check(int32_t n);
// Erase: free bank n; a bank shown or drawn on gives way to the main screen.
int bank_erase(int32_t n);
// EraseAll: free every bank and return to the main screen.
void bank_erase_all();
// Bswap: exchange two banks' blocks, lengths and names (84 for one bank twice).
int bank_swap(int32_t a, int32_t b);
// Reserve: a new zeroed bank of `length` bytes named "Work"; a failed
// allocation leaves the bank not reserved (3).
int bank_reserve(int32_t n, int32_t length);
// Bclear: zero a bank's bytes and empty its name.
int bank_clear(int32_t n);
// Start: the 32-bit address of a bank's first byte.
int bank_start(int32_t n, int32_t* address);
// Length: a bank's length, 0 when it is not reserved.
int bank_length(int32_t n, int32_t* length);
// Bresize: change a bank's length, zeroing what it gains; a failed
// reallocation leaves the bank not reserved (3).
int bank_resize(int32_t n, int32_t length);
// Bank: the bank's type name ("" when it has none), valid until the bank changes.
int bank_type_name(int32_t n, const char** name);
// Brename: give a bank a new type name.
int bank_rename(int32_t n, const char* name);
// Bjoin: append bank b's bytes to bank a (a 0 byte behind them), then free b.
int bank_join(int32_t a, int32_t b);
// BCopy: replace bank `to` by a copy of bank `from` (bytes and name).
int bank_copy(int32_t from, int32_t to);
// Bload, LoadFont and LoadScreen into bank n: the whole file becomes the
// bank's block, named after the file, "Font" or "Screen"; a font or screen
// whose header promises more than the file holds is refused (36, 57).
int bank_load(const char* file, int32_t n, BankFileKind kind);
// Bsave and SaveScreen from bank n (SaveScreen: the bank must hold a
// screen, 56): the bank's bytes become the file; 23 when it cannot be
// created, 14 when writing fails.
int bank_save(const char* file, int32_t n, BankFileKind kind);

// ---- Memory access ----------------------------------------------------------

// Peek, Deek, Leek: the unsigned byte, unsigned 16-bit or 32-bit
// little-endian value at an address; 12 outside what programs may address.
int mem_peek(uint32_t address, int32_t* value);
int mem_deek(uint32_t address, int32_t* value);
int mem_leek(uint32_t address, int32_t* value);
// Poke, Doke, Loke: store the value's low 8, low 16 or all 32 bits,
// little-endian (two's complement); 12 outside what programs may address.
int mem_poke(uint32_t address, int32_t value);
int mem_doke(uint32_t address, int32_t value);
int mem_loke(uint32_t address, int32_t value);

// ---- Byte helpers -----------------------------------------------------------

// LoByte and HiByte: bits 0 to 7 and 8 to 15 of a value.
inline int32_t lo_byte(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFu); }
inline int32_t hi_byte(int32_t v) { return static_cast<int32_t>((static_cast<uint32_t>(v) >> 8) & 0xFFu); }
// ReadHiLoWord: a big-endian word count from file channel `channel`,
// doubled into bytes (12 no such channel, 13 not open).
int channel_read_hilo_word(int32_t channel, int32_t* value);
// WriteHiLoWord: a byte count halved into a big-endian word count on the
// channel (12, 13; 14 when the write fails).
int channel_write_hilo_word(int32_t channel, int32_t value);
// PokeHiLoWord: store a halved byte count high byte first at an address
// (address 0 does nothing; 12 outside every live block).
int mem_poke_hilo_word(uint32_t address, int32_t value);

// ---- Address checks and little-endian values --------------------------------

// Checked access to the addresses programs see: true when [addr, addr+len)
// lies inside what one live block shares with programs (a bank's block,
// variable and array data, string text, the p-code), never in a table of
// the interpreter or the runtime.
bool mem_range_ok(uint32_t addr, uint32_t len);
// Address ranges outside the arena that the running program owns (a
// translated program's variables and the stack its code runs on), at most
// kProgramRanges of them: every one may be read, the writable ones written.
inline constexpr int kProgramRanges = 4;
void mem_allow_range(uint32_t base, uint32_t size, bool writable);
// Forget every allowed range.
void mem_forget_ranges();
// True when Peek, Deek and Leek may read [addr, addr+len): inside one live
// block of the arena or one allowed range.
bool mem_read_ok(uint32_t addr, uint32_t len);
// True when Poke, Doke, Loke and PokeHiLoWord may write [addr, addr+len):
// inside one live block of the arena or one writable allowed range.
bool mem_write_ok(uint32_t addr, uint32_t len);
// One range whose writes are counted: every write that mem_write_ok allows
// and that touches [base, base+size) adds one to `mem_watched_writes`. The
// interpreter watches its p-code this way, so that what it worked out from
// the bytes a program pokes is worked out again. A size of 0 watches nothing.
void mem_watch_writes(uint32_t base, uint32_t size);
extern uint32_t mem_watched_writes;
// The host pointer of a checked address.
inline uint8_t* mem_ptr(uint32_t addr) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(addr)); }

// Store and load little-endian values at a host pointer (the low 16 or all
// 32 bits of the value, in two's complement).
inline void store_le16(uint8_t* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
inline void store_le32(uint8_t* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}
inline int32_t load_le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline int32_t load_le32(const uint8_t* p) {
    uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(u);
}

// Big-endian word helpers for MOD data: a MOD stores sample lengths as word
// counts, high byte first. `read_hilo_word` reads two bytes (high first) and
// returns the count doubled into bytes, taken as 16 bits; a byte past the end
// of the file reads as 0.
uint16_t read_hilo_word(FILE* f);
// Halve a byte count and write it as a word count, high byte first; false
// when the file takes fewer than two bytes.
bool write_hilo_word(FILE* f, uint16_t value);
// Halve a byte count and store it high byte first at the address and the
// address + 1. Address 0 does nothing; false when the two bytes are not
// inside one live block (nothing is stored then).
bool poke_hilo_word(uint16_t value, uint32_t address);
