// The arena behind the 32-bit address space: one reservation below 4 GiB cut
// into 64 KiB chunks. Small blocks come from slabs of one size class; blocks
// over 32 KiB take whole runs of chunks. A side table maps every chunk to its
// slab or run, so finding the live block that holds an address is constant
// time, which keeps Peek and Poke fast while still checked.
#include "arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(QEL_SANITIZE)
#include <sanitizer/asan_interface.h>
#define QEL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
constexpr size_t kRedzone = 16;  // trailing bytes kept poisoned after each block
#else
#define QEL_POISON(p, n) ((void)(p), (void)(n))
#define QEL_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr size_t kRedzone = 0;
#endif

namespace {

// The end of the program on a broken arena: what it printed is written out first.
[[noreturn]] void fail(const char* message) {
    std::fflush(stdout);
    std::fputs(message, stderr);
    std::abort();
}

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kReserve = size_t(1) << 30;  // 1 GiB of address space
constexpr uint32_t kChunks = kReserve / kChunk;
constexpr size_t kMaxSmall = 32 * 1024;

constexpr uint32_t kClassSizes[] = {
    16,    32,    48,    64,    80,    96,    112,   128,   160,   192,
    224,   256,   320,   384,   448,   512,   640,   768,   896,   1024,
    1280,  1536,  1792,  2048,  2560,  3072,  3584,  4096,  5120,  6144,
    7168,  8192,  10240, 12288, 14336, 16384, 20480, 24576, 28672, 32768,
};
constexpr int kClasses = sizeof(kClassSizes) / sizeof(kClassSizes[0]);

// The class of every small size, by its count of 16-byte units rounded up:
// a lookup instead of a search.
struct ClassTable {
    uint8_t of_units[kMaxSmall / 16 + 1] = {};
    constexpr ClassTable() {
        int c = 0;
        for (size_t u = 0; u <= kMaxSmall / 16; ++u) {
            while (kClassSizes[c] < u * 16) ++c;
            of_units[u] = static_cast<uint8_t>(c);
        }
    }
};
constexpr ClassTable kClassTable;

// Offsets inside a slab (at most four chunks) are divided by a class size
// as a multiplication by its reciprocal, which is exact for every offset a
// slab holds: floor(2^40 / size) + 1 is off by less than size / 2^40 per
// unit, and offsets stay below 2^18.
constexpr int kRecipShift = 40;
struct RecipTable {
    uint64_t of_class[kClasses] = {};
    constexpr RecipTable() {
        for (int c = 0; c < kClasses; ++c) of_class[c] = (uint64_t(1) << kRecipShift) / kClassSizes[c] + 1;
    }
};
constexpr RecipTable kRecipTable;

// What a chunk is: free, part of a slab (its record says which), or part
// of a large run.
enum class ChunkKind : uint8_t { Free, Slab, Large };

// What programs may address in a block: nothing (the interpreter's and the
// runtime's own blocks), its first `limit` bytes, or its text, the
// characters before its first 0 byte.
enum class Access : uint32_t { Private, Bytes, Text };

// A block's access and, for Bytes, how many bytes from its start.
struct Share {
    Access access = Access::Private;
    uint32_t limit = 0;
};

struct ChunkInfo {
    ChunkKind kind = ChunkKind::Free;
    uint32_t owner = 0;  // the first chunk of its slab or large run
    uint32_t req = 0;    // on the first chunk of a large run: its requested size
    Share share;         // on the first chunk of a large run: what programs may address
};

// A slab: chunks cut into blocks of one class. Its free blocks are a stack
// of indexes (the last freed on top; a new slab's from its first block on),
// and the slabs of a class that have free blocks are a list whose last
// slab takes the next block: a slab that fills leaves it, one that gains a
// free block joins its end. The record lives at its first chunk's entry
// of the slab table, and every chunk of the slab points at it.
struct Slab {
    uint8_t* start;        // its first byte
    uint64_t recip;        // the reciprocal of its class size (block_of)
    uint32_t size;         // its class size
    uint32_t stay_low;     // the least bytes a block may need and stay (stays_in_class)
    uint32_t stay_span;    // size - stay_low
    int32_t cls;
    uint32_t nblocks;
    uint32_t nfree;        // entries on free_stack
    uint32_t first_chunk;
    uint32_t nchunks;
    // Per block: its requested size (UINT32_MAX while free; one more entry,
    // always UINT32_MAX, stands for the room behind the last block) and
    // what programs may address in it.
    uint32_t* req;
    Share* share;
    uint16_t* free_stack;  // room for nblocks entries
    Slab* prev;            // its neighbours on its class's list of slabs with room
    Slab* next;
};

// The block index of a slab's offset rel.
[[gnu::always_inline]] inline uint32_t block_of(const Slab& s, size_t rel) { return static_cast<uint32_t>((rel * s.recip) >> kRecipShift); }

// True when a block that needs `need` bytes stays in a block of the slab's
// class: it fits, and would not fit the class of half the size (any size
// of the smallest class stays).
[[gnu::always_inline]] inline bool stays_in_class(const Slab& s, size_t need) { return need - s.stay_low <= s.stay_span; }

struct LargeRun {
    uint32_t nchunks;
    uint32_t req;
};

// The free chunk runs and the large runs: used only when a slab comes or
// goes and for blocks over 32 KiB.
struct Runs {
    std::vector<ChunkInfo> chunks = std::vector<ChunkInfo>(kChunks);
    std::map<uint32_t, uint32_t> free_runs;    // first chunk -> length
    std::set<std::pair<uint32_t, uint32_t>> runs_by_len;  // (length, first chunk)
    std::map<uint32_t, LargeRun> large;        // first chunk -> run
    size_t committed_chunks = 0;
};

// The largest request a slab block takes (with its red zone, 32 KiB).
constexpr size_t kMaxSmallRequest = kMaxSmall - kRedzone;

// The arena's state. It lives in zero-initialised static storage (no
// constructor runs, so it is there before any static constructor that
// allocates); the reservation and the run tables are made on first use.
// The lists of slabs with room are kept per class as their ends and length;
// the last slab (`partial_tail`) takes the next block.
struct Arena {
    uint8_t* base;
    size_t used;     // bytes in live blocks (requested sizes)
    size_t limit;    // 0 = no cap beyond the reservation
    // Requests below this take the quick paths: kMaxSmallRequest + 1 once
    // the arena is reserved and while no cap is set, else 0.
    size_t quick_below;
    Runs* runs;
    Slab* partial_tail[kClasses];
    Slab* partial_head[kClasses];
    uint32_t partial_count[kClasses];
    Slab* chunk_slab[kChunks];  // the slab each chunk belongs to, or none
    Slab slabs[kChunks];        // a slab's record, at its first chunk
};
Arena g;

// Reserve the address space below 4 GiB and set up the run tables.
[[gnu::noinline, gnu::cold]] void start() {
    void* hint = reinterpret_cast<void*>(uintptr_t(0x10000000));
    void* p = mmap(hint, kReserve, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED || reinterpret_cast<uintptr_t>(p) + kReserve > (uintptr_t(1) << 32)) {
        if (p != MAP_FAILED) munmap(p, kReserve);
        p = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    }
    if (p == MAP_FAILED || reinterpret_cast<uintptr_t>(p) + kReserve > (uintptr_t(1) << 32)) {
        fail("QELrt: cannot reserve the 32-bit address space\n");
    }
    QEL_POISON(p, kReserve);
    g.runs = new Runs();  // never destroyed: blocks may outlive static destructors
    g.runs->free_runs[0] = kChunks;
    g.runs->runs_by_len.insert({kChunks, 0});
    g.base = static_cast<uint8_t*>(p);
    g.quick_below = g.limit == 0 ? kMaxSmallRequest + 1 : 0;
}

// The arena, reserved on first use.
inline Arena& arena() {
    if (__builtin_expect(g.base == nullptr, 0)) start();
    return g;
}

// Return chunks to the free runs, merged with the free neighbours on both sides.
void add_run(uint32_t first, uint32_t n) {
    Runs& r = *g.runs;
    auto next = r.free_runs.find(first + n);
    if (next != r.free_runs.end()) {
        r.runs_by_len.erase({next->second, next->first});
        n += next->second;
        r.free_runs.erase(next);
    }
    auto it = r.free_runs.lower_bound(first);
    if (it != r.free_runs.begin()) {
        auto prev = std::prev(it);
        if (prev->first + prev->second == first) {
            r.runs_by_len.erase({prev->second, prev->first});
            first = prev->first;
            n += prev->second;
            r.free_runs.erase(prev);
        }
    }
    r.free_runs[first] = n;
    r.runs_by_len.insert({n, first});
}

// Take n contiguous chunks (best fit); UINT32_MAX when none.
uint32_t take_run(uint32_t n) {
    Runs& r = *g.runs;
    auto it = r.runs_by_len.lower_bound({n, 0});
    if (it == r.runs_by_len.end()) return UINT32_MAX;
    uint32_t len = it->first, first = it->second;
    r.runs_by_len.erase(it);
    r.free_runs.erase(first);
    if (len > n) {
        r.free_runs[first + n] = len - n;
        r.runs_by_len.insert({len - n, first + n});
    }
    r.committed_chunks += n;
    return first;
}

// Give chunks back; their pages are dropped so they read as zero later.
void release_run(uint32_t first, uint32_t n) {
    for (uint32_t c = first; c < first + n; ++c) {
        g.runs->chunks[c] = ChunkInfo{};
        g.chunk_slab[c] = nullptr;
    }
    uint8_t* p = g.base + size_t(first) * kChunk;
    QEL_UNPOISON(p, size_t(n) * kChunk);
    madvise(p, size_t(n) * kChunk, MADV_DONTNEED);
    QEL_POISON(p, size_t(n) * kChunk);
    g.runs->committed_chunks -= n;
    add_run(first, n);
}

// True when live blocks may grow by n bytes.
[[gnu::always_inline]] inline bool within_limit(size_t n) { return g.limit == 0 || g.used + n <= g.limit; }

// The size class of a small request of n bytes (n <= kMaxSmallRequest; a
// request of 0 bytes takes the smallest class).
[[gnu::always_inline]] inline int class_of(size_t n) { return kClassTable.of_units[(n + kRedzone + 15) / 16]; }

// Put a slab at the end of its class's list of slabs with room.
[[gnu::always_inline]] inline void push_partial(Slab* s) {
    const int32_t c = s->cls;
    s->prev = g.partial_tail[c];
    s->next = nullptr;
    (s->prev ? s->prev->next : g.partial_head[c]) = s;
    g.partial_tail[c] = s;
    ++g.partial_count[c];
}

// Take a slab off its class's list of slabs with room.
[[gnu::always_inline]] inline void unlink_partial(Slab* s) {
    const int32_t c = s->cls;
    (s->prev ? s->prev->next : g.partial_head[c]) = s->next;
    (s->next ? s->next->prev : g.partial_tail[c]) = s->prev;
    s->prev = s->next = nullptr;
    --g.partial_count[c];
}

// A new slab of class cls at the end of its class's list; nullptr when no
// chunks are left.
[[gnu::noinline]] Slab* new_slab(int cls) {
    arena();
    const uint32_t size = kClassSizes[cls];
    const uint32_t nchunks = size <= 8192 ? 1 : 4;
    const uint32_t first = take_run(nchunks);
    if (first == UINT32_MAX) return nullptr;
    Slab* s = &g.slabs[first];
    s->start = g.base + size_t(first) * kChunk;
    s->recip = kRecipTable.of_class[cls];
    s->size = size;
    s->stay_low = cls == 0 ? 0 : size / 2 + 1;
    s->stay_span = size - s->stay_low;
    s->cls = cls;
    s->first_chunk = first;
    s->nchunks = nchunks;
    s->nblocks = static_cast<uint32_t>(nchunks * kChunk / size);
    const size_t records = s->nblocks + 1;
    void* room = std::malloc(records * (sizeof(Share) + sizeof(uint32_t)) + s->nblocks * sizeof(uint16_t));
    if (!room) fail("QELrt: out of memory for the arena's tables\n");
    s->share = static_cast<Share*>(room);
    s->req = reinterpret_cast<uint32_t*>(s->share + records);
    s->free_stack = reinterpret_cast<uint16_t*>(s->req + records);
    for (uint32_t b = 0; b < records; ++b) {
        s->req[b] = UINT32_MAX;
        s->share[b] = Share{};
    }
    for (uint32_t b = 0; b < s->nblocks; ++b) s->free_stack[b] = static_cast<uint16_t>(s->nblocks - 1 - b);
    s->nfree = s->nblocks;
    for (uint32_t c = first; c < first + nchunks; ++c) {
        g.runs->chunks[c] = {ChunkKind::Slab, first, 0, Share{}};
        g.chunk_slab[c] = s;
    }
    push_partial(s);
    return s;
}

// Hand a wholly free slab's chunks back.
[[gnu::noinline]] void release_slab(Slab* s) {
    unlink_partial(s);
    release_run(s->first_chunk, s->nchunks);
    std::free(s->share);
    *s = Slab{};
    s->cls = -1;
}

// Take the top free block of a slab (which has one) for n bytes.
[[gnu::always_inline]] inline void* take_block(Slab* s, size_t n, Share sh) {
    const uint32_t b = s->free_stack[--s->nfree];
    if (s->nfree == 0) unlink_partial(s);
    s->req[b] = static_cast<uint32_t>(n);
    s->share[b] = sh;
    g.used += n;
    uint8_t* p = s->start + size_t(b) * s->size;
    QEL_UNPOISON(p, n);
    return p;
}

// A new block of n bytes, shared as `sh` says: the whole rule, for the
// cases the quick path in arena_alloc leaves (a cap, no slab with room, a
// large block, a size too large).
[[gnu::noinline]] void* alloc_slow(size_t n, Share sh) {
    arena();
    if (n > 0xFFFFFFF0u || !within_limit(n)) return nullptr;
    if (n <= kMaxSmallRequest) {
        const int cls = class_of(n);
        Slab* s = g.partial_tail[cls];
        if (!s) s = new_slab(cls);
        return s ? take_block(s, n, sh) : nullptr;
    }
    const size_t need = n + kRedzone;
    uint32_t nchunks = static_cast<uint32_t>((need + kChunk - 1) / kChunk);
    uint32_t first = take_run(nchunks);
    if (first == UINT32_MAX) return nullptr;
    Runs& r = *g.runs;
    for (uint32_t c = first; c < first + nchunks; ++c) r.chunks[c] = {ChunkKind::Large, first, 0, Share{}};
    r.chunks[first].req = static_cast<uint32_t>(n);
    r.chunks[first].share = sh;
    r.large[first] = {nchunks, static_cast<uint32_t>(n)};
    g.used += n;
    uint8_t* p = g.base + size_t(first) * kChunk;
    QEL_UNPOISON(p, n);
    return p;
}

// A new block of n bytes, shared as `sh` says: a small one with no cap set
// comes straight from the last slab of its class with room.
[[gnu::always_inline]] inline void* alloc(size_t n, Share sh) {
    if (__builtin_expect(n < g.quick_below, 1)) {
        if (Slab* s = g.partial_tail[class_of(n)]) return take_block(s, n, sh);
    }
    return alloc_slow(n, sh);
}

// Where a live block that starts at p is: a slab's block, or a large run.
struct Where {
    Slab* slab = nullptr;   // nullptr for a large run
    uint32_t block = 0;     // in the slab
    uint32_t first = 0;     // of the large run
    size_t size = 0;        // its requested size
};

// The slab block that starts exactly at p and is live; nullptr (block
// untouched) when p is no such block.
[[gnu::always_inline]] inline Slab* slab_block_at(const void* p, uint32_t* block) {
    const uintptr_t off = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(g.base);
    if (off >= kReserve) return nullptr;
    Slab* s = g.chunk_slab[off / kChunk];  // none before the arena is reserved
    if (!s) return nullptr;
    const size_t rel = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(s->start);
    const uint32_t blk = block_of(*s, rel);
    // An offset behind the last block finds the extra entry, never live.
    if (size_t(blk) * s->size != rel || s->req[blk] == UINT32_MAX) return nullptr;
    *block = blk;
    return s;
}

// Locate the live block that starts exactly at p.
inline bool locate_start(const void* p, Where* w) {
    if (!g.base) return false;
    if (Slab* s = slab_block_at(p, &w->block)) {
        w->slab = s;
        w->size = s->req[w->block];
        return true;
    }
    const uintptr_t off = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(g.base);
    if (off >= kReserve) return false;
    const ChunkInfo& ci = g.runs->chunks[off / kChunk];
    if (ci.kind == ChunkKind::Large && off == size_t(ci.owner) * kChunk) {
        w->slab = nullptr;
        w->first = ci.owner;
        w->size = ci.req;
        return true;
    }
    return false;
}

// Return the live block `block` of slab s to it.
[[gnu::always_inline]] inline void free_slab_block(Slab* s, uint32_t block) {
    uint32_t& req = s->req[block];
    g.used -= req;
    QEL_POISON(s->start + size_t(block) * s->size, s->size);
    // What the block shared goes with it: a free block is never found,
    // and the next one made there says what it shares.
    req = UINT32_MAX;
    const uint32_t nfree = s->nfree;
    s->free_stack[nfree] = static_cast<uint16_t>(block);
    s->nfree = nfree + 1;
    // A slab is on its class's list exactly while it has a free block.
    if (nfree == 0) push_partial(s);
    // A wholly free slab goes back to the chunk pool, unless it is the last
    // one of its class with room (kept to avoid churn on alloc/free pairs).
    if (nfree + 1 == s->nblocks && g.partial_count[s->cls] > 1) release_slab(s);
}

// Return the block at p that is no live slab block: a large run, or a
// fault that ends the program. nullptr is ignored.
[[gnu::noinline]] void free_slow(void* p) {
    if (!p) return;
    Where w;
    if (!locate_start(p, &w)) fail("QELrt: release of a block the arena does not hold\n");
    g.used -= w.size;
    const uint32_t n = g.runs->large[w.first].nchunks;
    g.runs->large.erase(w.first);
    release_run(w.first, n);
}

// Return the live block at p to the arena.
[[gnu::always_inline]] inline void free_block(void* p) {
    uint32_t block;
    if (Slab* s = slab_block_at(p, &block))
        free_slab_block(s, block);
    else
        free_slow(p);
}

// What programs may address in the block found by locate_start.
inline Share share_of(const Where& w) {
    return w.slab ? w.slab->share[w.block] : g.runs->chunks[w.first].share;
}

// Resize a large run in place when its chunks allow; false when it must move.
bool resize_large_in_place(void* p, const Where& w, size_t n, size_t need) {
    Runs& rs = *g.runs;
    LargeRun& r = rs.large[w.first];
    uint32_t want = static_cast<uint32_t>((std::max<size_t>(need, kMaxSmall + 1) + kChunk - 1) / kChunk);
    if (need > kMaxSmall && want <= r.nchunks) {
        if (want < r.nchunks) {
            release_run(w.first + want, r.nchunks - want);
            r.nchunks = want;
        }
        g.used = g.used - w.size + n;
        r.req = static_cast<uint32_t>(n);
        rs.chunks[w.first].req = r.req;
        QEL_POISON(p, size_t(want) * kChunk);
        QEL_UNPOISON(p, n);
        return true;
    }
    if (need > kMaxSmall) {
        // Grow in place when the following chunks are free.
        auto next = rs.free_runs.find(w.first + r.nchunks);
        if (next != rs.free_runs.end() && r.nchunks + next->second >= want) {
            uint32_t extra = want - r.nchunks;
            uint32_t nf = next->first, nl = next->second;
            rs.runs_by_len.erase({nl, nf});
            rs.free_runs.erase(next);
            if (nl > extra) add_run(nf + extra, nl - extra);
            rs.committed_chunks += extra;
            for (uint32_t c = nf; c < nf + extra; ++c) rs.chunks[c] = {ChunkKind::Large, w.first, 0, Share{}};
            r.nchunks = want;
            g.used = g.used - w.size + n;
            r.req = static_cast<uint32_t>(n);
            rs.chunks[w.first].req = r.req;
            QEL_UNPOISON(p, n);
            return true;
        }
    }
    return false;
}

// Resize the slab block `block` at p to n bytes in its place.
[[gnu::always_inline]] inline void* resize_slab_block(Slab* s, uint32_t block, void* p, size_t n) {
    uint32_t& req = s->req[block];
    g.used = g.used - req + n;
    req = static_cast<uint32_t>(n);
    QEL_POISON(p, s->size);
    QEL_UNPOISON(p, n);
    return p;
}

// Resize the block at p to n bytes: the whole rule, for the cases the
// quick path in arena_realloc leaves. In place when its slab block or its
// run allows, else moved with its contents and what it shares.
[[gnu::noinline]] void* realloc_slow(void* p, size_t n) {
    if (!p) return alloc(n, Share{});
    Where w;
    if (!locate_start(p, &w)) fail("QELrt: resize of a block the arena does not hold\n");
    if (n > w.size && !within_limit(n - w.size)) return nullptr;
    if (n > 0xFFFFFFF0u) return nullptr;  // no block that large is made
    const size_t need = n + kRedzone;
    if (w.slab) {
        if (stays_in_class(*w.slab, need)) return resize_slab_block(w.slab, w.block, p, n);
    } else if (resize_large_in_place(p, w, n, need)) {
        return p;
    }
    void* q = alloc(n, share_of(w));
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(n, w.size));
    free_block(p);
    return q;
}

// The live block holding address addr: its start, its size and what
// programs may address in it; false when no live block holds it.
bool block_at(uint32_t addr, uint32_t* bstart, uint32_t* bsize, Share* bshare) {
    if (!g.base) return false;
    uintptr_t a = addr;
    uintptr_t lo = reinterpret_cast<uintptr_t>(g.base);
    if (a < lo || a >= lo + kReserve) return false;
    size_t off = a - lo;
    if (const Slab* s = g.chunk_slab[off / kChunk]) {
        size_t rel = off - size_t(s->first_chunk) * kChunk;
        uint32_t blk = block_of(*s, rel);
        if (s->req[blk] == UINT32_MAX) return false;  // a free block, or the room behind the last
        *bstart = static_cast<uint32_t>(lo + size_t(s->first_chunk) * kChunk + size_t(blk) * s->size);
        *bsize = s->req[blk];
        *bshare = s->share[blk];
        return true;
    }
    const ChunkInfo& ci = g.runs->chunks[off / kChunk];
    if (ci.kind == ChunkKind::Large) {
        const ChunkInfo& head = g.runs->chunks[ci.owner];
        *bstart = static_cast<uint32_t>(lo + size_t(ci.owner) * kChunk);
        *bsize = head.req;
        *bshare = head.share;
        return true;
    }
    return false;
}

// Set what programs may address in the live block that starts at p.
void set_share(const void* p, Share sh) {
    Where w;
    if (!locate_start(p, &w)) return;
    if (w.slab)
        w.slab->share[w.block] = sh;
    else
        g.runs->chunks[w.first].share = sh;
}

}  // namespace

void* arena_alloc(size_t n) { return alloc(n, Share{}); }
void* arena_alloc_text(size_t n) { return alloc(n, Share{Access::Text, 0}); }

void* arena_realloc(void* p, size_t n) {
    // A live slab block whose new size keeps its class, under no cap, stays.
    uint32_t block;
    if (Slab* s = slab_block_at(p, &block)) {
        if (n < g.quick_below) {
            if (stays_in_class(*s, n + kRedzone)) return resize_slab_block(s, block, p, n);
            // Another small class: a new block sharing what the old one
            // shared, the bytes kept, then the old one released, in the
            // order realloc_slow takes.
            const Share sh = s->share[block];
            const size_t keep = std::min<size_t>(n, s->req[block]);
            void* q = alloc(n, sh);
            if (!q) return nullptr;
            std::memcpy(q, p, keep);
            free_block(p);
            return q;
        }
    }
    return realloc_slow(p, n);
}

// What arena_realloc decides without doing it: true when the block stays in place.
bool arena_resizes_in_place(const void* p, size_t n) {
    uint32_t block;
    const Slab* s = slab_block_at(p, &block);
    if (!s) return false;  // a large run always moves
    if (n < g.quick_below) return stays_in_class(*s, n + kRedzone);
    if (n > 0xFFFFFFF0u) return false;  // no block that large is made
    const uint32_t req = s->req[block];
    if (n > req && !within_limit(n - req)) return false;
    return stays_in_class(*s, n + kRedzone);
}

size_t arena_block_room(size_t n) { return n <= kMaxSmallRequest ? kClassSizes[class_of(n)] : 0; }

// Make the slab that allocating n bytes would make, unless its class has one with room.
[[gnu::noinline]] static void keep_room_slow(size_t n) {
    arena();
    if (n > 0xFFFFFFF0u || !within_limit(n) || n > kMaxSmallRequest) return;
    const int cls = class_of(n);
    if (!g.partial_tail[cls]) new_slab(cls);
}

// An allocation of n bytes and its release: only a new slab of its class stays.
void arena_keep_room(size_t n) {
    if (__builtin_expect(n < g.quick_below && g.partial_tail[class_of(n)] != nullptr, 1)) return;
    keep_room_slow(n);
}

void arena_free(void* p) { free_block(p); }

void arena_zero(void* p, size_t n) {
    auto* b = static_cast<uint8_t*>(p);
    const uint8_t* base = arena().base;
    constexpr uintptr_t kPage = 4096;
    uintptr_t lo = (reinterpret_cast<uintptr_t>(b) + kPage - 1) & ~(kPage - 1);
    uintptr_t hi = (reinterpret_cast<uintptr_t>(b) + n) & ~(kPage - 1);
    bool inside = b >= base && n <= kReserve && b - base <= static_cast<ptrdiff_t>(kReserve - n);
    if (!inside || hi <= lo || madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED) != 0) {
        std::memset(b, 0, n);
        return;
    }
    std::memset(b, 0, lo - reinterpret_cast<uintptr_t>(b));
    std::memset(reinterpret_cast<uint8_t*>(hi), 0, reinterpret_cast<uintptr_t>(b) + n - hi);
}

bool arena_owns(const void* p) {
    Where w;
    return p && locate_start(p, &w);
}

size_t arena_block_size(const void* p) {
    Where w;
    return p && locate_start(p, &w) ? w.size : 0;
}

bool arena_find_block(uint32_t addr, uint32_t len, uint32_t* bstart, uint32_t* bsize) {
    uint32_t start, size;
    Share sh;
    if (!block_at(addr, &start, &size, &sh)) return false;
    if (uint64_t(addr) + len > uint64_t(start) + size) return false;
    if (bstart) *bstart = start;
    if (bsize) *bsize = size;
    return true;
}

void arena_share(void* p, uint32_t length) {
    if (p) set_share(p, Share{Access::Bytes, length});
}

void arena_share_text(void* p) {
    if (p) set_share(p, Share{Access::Text, 0});
}

void arena_unshare(void* p) {
    if (p) set_share(p, Share{});
}

// As arena_find_block, but only inside the part of a block that programs
// may address; a text's part ends at its first 0 byte, looked for within
// the block only.
bool arena_find_shared(uint32_t addr, uint32_t len, uint32_t* bstart, uint32_t* bsize) {
    uint32_t start, size;
    Share sh;
    if (!block_at(addr, &start, &size, &sh)) return false;
    uint32_t open = 0;
    if (sh.access == Access::Bytes) {
        open = std::min(size, sh.limit);
    } else if (sh.access == Access::Text) {
        open = static_cast<uint32_t>(strnlen(static_cast<const char*>(arena_ptr(start)), size));
    } else {
        return false;
    }
    if (uint64_t(addr) + len > uint64_t(start) + open) return false;
    if (bstart) *bstart = start;
    if (bsize) *bsize = open;
    return true;
}

size_t arena_used_bytes() { return arena().used; }

size_t arena_free_bytes() {
    const Arena& a = arena();
    size_t cap = a.limit ? a.limit : kReserve;
    return a.used >= cap ? 0 : cap - a.used;
}

void arena_set_limit(size_t bytes) {
    arena().limit = bytes;
    g.quick_below = bytes == 0 ? kMaxSmallRequest + 1 : 0;
}
