// The 32-bit linear address space that programs see. Every block a program
// may address (banks, strings, variable slots, the p-code, sprites, samples)
// comes from one arena mapped below 4 GiB, so a 32-bit address a program
// holds converts to a host pointer directly and can be checked before Peek
// or Poke touch it. A block is the interpreter's or the runtime's own until
// its owner shares it with programs, so that no address a program makes up
// reaches a table that holds host pointers or the engine's records.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocate n bytes (n may be 0) from the arena; nullptr when it is exhausted.
void* arena_alloc(size_t n);
// As arena_alloc, for a block that will hold a text programs may address
// (as arena_share_text says).
void* arena_alloc_text(size_t n);
// Resize a block, keeping its contents; nullptr (and the old block intact) on failure.
void* arena_realloc(void* p, size_t n);
// Return a block to the arena; nullptr is ignored.
void arena_free(void* p);
// True when resizing the live block at p to n bytes would keep it in place.
bool arena_resizes_in_place(const void* p, size_t n);
// The bytes a small block of n bytes takes in its slab (its class size);
// 0 for a block too large for a slab.
size_t arena_block_room(size_t n);
// Leave the arena as allocating n bytes and releasing them right away
// would: a small size's class that has no slab with room gets one.
void arena_keep_room(size_t n);

// Set n bytes at p to 0. Whole pages inside the arena are handed back to
// the system instead of written, so they read as 0 and cost nothing until
// touched again; other memory is written.
void arena_zero(void* p, size_t n);

// True when p points at the start of a live arena block.
bool arena_owns(const void* p);
// The requested size of the live block that starts at p (0 when none).
size_t arena_block_size(const void* p);

// Find the live block containing address [addr, addr+len): its start address
// and requested size. False when the range is not inside one live block.
bool arena_find_block(uint32_t addr, uint32_t len, uint32_t* base, uint32_t* size);

// Programs may address the first `length` bytes of the live block that
// starts at p (kArenaWholeBlock: all of it, whatever it is resized to). A
// block resized to another place keeps what programs may address in it.
inline constexpr uint32_t kArenaWholeBlock = UINT32_MAX;
void arena_share(void* p, uint32_t length);
// Programs may address the text that the live block at p holds: the
// characters before its first 0 byte (so no write of a program can remove
// the 0 byte that ends it).
void arena_share_text(void* p);
// Programs may no longer address the block at p.
void arena_unshare(void* p);
// Find the shared block containing [addr, addr+len) within the part programs
// may address: its start and the size of that part. False otherwise.
bool arena_find_shared(uint32_t addr, uint32_t len, uint32_t* base, uint32_t* size);

// The 32-bit address of a host pointer into the arena, and back.
inline uint32_t arena_addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline void* arena_ptr(uint32_t addr) { return reinterpret_cast<void*>(static_cast<uintptr_t>(addr)); }

// Bytes still available to allocations, and the bytes in live blocks.
size_t arena_free_bytes();
size_t arena_used_bytes();

// Cap the arena at `bytes` of live blocks (0 = the whole reservation); lets
// tests and the DPMI free-memory query see a machine of a given size.
void arena_set_limit(size_t bytes);
