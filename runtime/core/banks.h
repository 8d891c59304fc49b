// The memory bank table that the whole runtime shares, and the helpers that
// the interpreter's bank commands and the compiled runtime both use: making
// and freeing the table, releasing a bank, keeping the drawing and visible
// screens consistent when a bank's block changes, checked access to the
// 32-bit addresses programs hold, and the big-endian word helpers.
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

// True when bank n exists in the table (1 to `mem_bank_count`).
inline bool bank_exists(int32_t n) { return mem_bank && n >= 1 && n <= mem_bank_count; }
// True when bank n exists and is reserved.
inline bool bank_reserved(int32_t n) { return bank_exists(n) && mem_bank[n - 1] != nullptr; }

// Return drawing to the main screen when bank n is the drawing screen, and
// show the main screen when it is the visible one (what erasing a bank does).
void bank_release_screen(int32_t n);
// Called after every change of bank n's block or length: when the bank is
// the drawing or visible screen and no longer holds a whole screen, that
// selection returns to the main screen; when it still does, the drawing size
// follows the bank's header. Then the display's hook, when one is set.
void bank_block_changed(int32_t n);
// The display code's hook on every bank block change (none by default).
extern void (*bank_block_hook)(int32_t n);
// True when a block of `length` bytes holds a whole screen: the kind byte 23,
// width and height (16-bit little-endian) and width x height pixels.
bool bank_holds_screen(const uint8_t* block, int32_t length);

// Free bank n's block and name: it becomes not reserved, length 0.
void bank_free(int32_t n);
// Install a new block of `length` bytes as bank n's (the old block must be
// gone); the name is not touched.
void bank_set_block(int32_t n, uint8_t* block, int32_t length);

// Checked access to the addresses programs see: true when [addr, addr+len)
// lies inside one live block of the arena.
bool mem_range_ok(uint32_t addr, uint32_t len);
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
