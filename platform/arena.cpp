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

// An offset inside a slab divided by its class size.
inline uint32_t slab_index(size_t rel, int cls) {
    return static_cast<uint32_t>((rel * kRecipTable.of_class[cls]) >> kRecipShift);
}

enum class ChunkKind : uint8_t { Free, Slab, Large };

// What programs may address in a block: nothing (the interpreter's and the
// runtime's own blocks), its first `limit` bytes, or its text, the
// characters before its first 0 byte.
enum class Access : uint8_t { Private, Bytes, Text };

// A block's access and, for Bytes, how many bytes from its start.
struct Share {
    Access access = Access::Private;
    uint32_t limit = 0;
};

struct ChunkInfo {
    ChunkKind kind = ChunkKind::Free;
    uint32_t owner = 0;  // slab index, or the first chunk of a large run
    uint32_t req = 0;    // on the first chunk of a large run: its requested size
    Share share;         // on the first chunk of a large run: what programs may address
};

// A block of a slab: its requested size (UINT32_MAX while free) and what
// programs may address in it.
struct SlabBlock {
    uint32_t req;
    Share share;
};

struct Slab {
    int cls = -1;              // -1: slot unused
    uint32_t first_chunk = 0;
    uint32_t nchunks = 0;
    uint32_t nblocks = 0;
    std::vector<uint32_t> free_idx;   // stack of free block indexes
    std::vector<SlabBlock> blocks;
    bool on_partial = false;
};

struct LargeRun {
    uint32_t nchunks;
    uint32_t req;
};

struct Arena {
    uint8_t* base = nullptr;
    std::vector<ChunkInfo> chunks;
    std::vector<Slab> slabs;
    std::vector<uint32_t> free_slab_slots;
    std::vector<uint32_t> partial[kClasses];   // slabs of each class with free blocks
    std::map<uint32_t, uint32_t> free_runs;    // first chunk -> length
    std::set<std::pair<uint32_t, uint32_t>> runs_by_len;  // (length, first chunk)
    std::map<uint32_t, LargeRun> large;        // first chunk -> run
    size_t used = 0;     // bytes in live blocks (requested sizes)
    size_t limit = 0;    // 0 = no cap beyond the reservation
    size_t committed_chunks = 0;

    Arena() {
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
        base = static_cast<uint8_t*>(p);
        QEL_POISON(base, kReserve);
        chunks.resize(kChunks);
        add_run(0, kChunks);
    }

    void add_run(uint32_t first, uint32_t n) {
        // Merge with the free neighbours on both sides.
        auto next = free_runs.find(first + n);
        if (next != free_runs.end()) {
            runs_by_len.erase({next->second, next->first});
            n += next->second;
            free_runs.erase(next);
        }
        auto it = free_runs.lower_bound(first);
        if (it != free_runs.begin()) {
            auto prev = std::prev(it);
            if (prev->first + prev->second == first) {
                runs_by_len.erase({prev->second, prev->first});
                first = prev->first;
                n += prev->second;
                free_runs.erase(prev);
            }
        }
        free_runs[first] = n;
        runs_by_len.insert({n, first});
    }

    // Take n contiguous chunks (best fit); UINT32_MAX when none.
    uint32_t take_run(uint32_t n) {
        auto it = runs_by_len.lower_bound({n, 0});
        if (it == runs_by_len.end()) return UINT32_MAX;
        uint32_t len = it->first, first = it->second;
        runs_by_len.erase(it);
        free_runs.erase(first);
        if (len > n) {
            free_runs[first + n] = len - n;
            runs_by_len.insert({len - n, first + n});
        }
        committed_chunks += n;
        return first;
    }

    // Give chunks back; their pages are dropped so they read as zero later.
    void release_run(uint32_t first, uint32_t n) {
        for (uint32_t c = first; c < first + n; ++c) chunks[c] = ChunkInfo{};
        uint8_t* p = base + size_t(first) * kChunk;
        QEL_UNPOISON(p, size_t(n) * kChunk);
        madvise(p, size_t(n) * kChunk, MADV_DONTNEED);
        QEL_POISON(p, size_t(n) * kChunk);
        committed_chunks -= n;
        add_run(first, n);
    }

    bool within_limit(size_t n) const { return limit == 0 || used + n <= limit; }

    uint32_t new_slab(int cls) {
        uint32_t size = kClassSizes[cls];
        uint32_t nchunks = size <= 8192 ? 1 : 4;
        uint32_t first = take_run(nchunks);
        if (first == UINT32_MAX) return UINT32_MAX;
        uint32_t idx;
        if (!free_slab_slots.empty()) {
            idx = free_slab_slots.back();
            free_slab_slots.pop_back();
        } else {
            idx = static_cast<uint32_t>(slabs.size());
            slabs.emplace_back();
        }
        Slab& s = slabs[idx];
        s.cls = cls;
        s.first_chunk = first;
        s.nchunks = nchunks;
        s.nblocks = static_cast<uint32_t>(nchunks * kChunk / size);
        s.blocks.assign(s.nblocks, SlabBlock{UINT32_MAX, Share{}});
        s.free_idx.clear();
        for (uint32_t b = s.nblocks; b-- > 0;) s.free_idx.push_back(b);
        for (uint32_t c = first; c < first + nchunks; ++c) chunks[c] = {ChunkKind::Slab, idx, 0, Share{}};
        partial[cls].push_back(idx);
        s.on_partial = true;
        return idx;
    }

    // A new block of n bytes, shared as `sh` says.
    void* alloc(size_t n, Share sh = Share{}) {
        if (n > 0xFFFFFFF0u || !within_limit(n)) return nullptr;
        size_t need = n + kRedzone;
        if (need == 0) need = 1;
        if (need <= kMaxSmall) {
            int cls = kClassTable.of_units[(need + 15) / 16];
            auto& plist = partial[cls];
            uint32_t si = plist.empty() ? new_slab(cls) : plist.back();
            if (si == UINT32_MAX) return nullptr;
            Slab& s = slabs[si];
            uint32_t b = s.free_idx.back();
            s.free_idx.pop_back();
            if (s.free_idx.empty()) {
                plist.pop_back();
                s.on_partial = false;
            }
            s.blocks[b] = SlabBlock{static_cast<uint32_t>(n), sh};
            used += n;
            uint8_t* p = base + size_t(s.first_chunk) * kChunk + size_t(b) * kClassSizes[cls];
            QEL_UNPOISON(p, n);
            return p;
        }
        uint32_t nchunks = static_cast<uint32_t>((need + kChunk - 1) / kChunk);
        uint32_t first = take_run(nchunks);
        if (first == UINT32_MAX) return nullptr;
        for (uint32_t c = first; c < first + nchunks; ++c) chunks[c] = {ChunkKind::Large, first, 0, Share{}};
        chunks[first].req = static_cast<uint32_t>(n);
        chunks[first].share = sh;
        large[first] = {nchunks, static_cast<uint32_t>(n)};
        used += n;
        uint8_t* p = base + size_t(first) * kChunk;
        QEL_UNPOISON(p, n);
        return p;
    }

    // Locate the live block that starts exactly at p.
    struct Where {
        bool large = false;
        uint32_t slab = 0, block = 0, first = 0;
        size_t size = 0;
    };
    bool locate_start(const void* p, Where* w) const {
        auto* b = static_cast<const uint8_t*>(p);
        if (b < base || b >= base + kReserve) return false;
        size_t off = size_t(b - base);
        const ChunkInfo& ci = chunks[off / kChunk];
        if (ci.kind == ChunkKind::Slab) {
            const Slab& s = slabs[ci.owner];
            size_t rel = off - size_t(s.first_chunk) * kChunk;
            uint32_t blk = slab_index(rel, s.cls);
            if (size_t(blk) * kClassSizes[s.cls] != rel) return false;
            if (blk >= s.nblocks || s.blocks[blk].req == UINT32_MAX) return false;
            *w = {false, ci.owner, blk, 0, s.blocks[blk].req};
            return true;
        }
        if (ci.kind == ChunkKind::Large && off == size_t(ci.owner) * kChunk) {
            *w = {true, 0, 0, ci.owner, ci.req};
            return true;
        }
        return false;
    }

    void free_block(void* p) {
        Where w;
        if (!locate_start(p, &w)) {
            fail("QELrt: release of a block the arena does not hold\n");
        }
        used -= w.size;
        if (w.large) {
            uint32_t n = large[w.first].nchunks;
            large.erase(w.first);
            release_run(w.first, n);
            return;
        }
        Slab& s = slabs[w.slab];
        uint8_t* bp = base + size_t(s.first_chunk) * kChunk + size_t(w.block) * kClassSizes[s.cls];
        QEL_POISON(bp, kClassSizes[s.cls]);
        // What the block shared goes with it: a free block is never found,
        // and the next one made there says what it shares.
        s.blocks[w.block].req = UINT32_MAX;
        s.free_idx.push_back(w.block);
        if (!s.on_partial) {
            partial[s.cls].push_back(w.slab);
            s.on_partial = true;
        }
        if (s.free_idx.size() == s.nblocks && partial[s.cls].size() > 1) {
            // A wholly free slab goes back to the chunk pool, unless it is the
            // last one of its class (kept to avoid churn on alloc/free pairs).
            auto& pl = partial[s.cls];
            pl.erase(std::find(pl.begin(), pl.end(), w.slab));
            release_run(s.first_chunk, s.nchunks);
            s.cls = -1;
            s.blocks.clear();
            s.blocks.shrink_to_fit();
            s.free_idx.clear();
            s.free_idx.shrink_to_fit();
            s.on_partial = false;
            free_slab_slots.push_back(w.slab);
        }
    }

    // What realloc_block decides without doing it: true when the block stays in place.
    bool resizes_in_place(const void* p, size_t n) const {
        Where w;
        if (!locate_start(p, &w)) return false;
        if (n > w.size && !within_limit(n - w.size)) return false;
        const size_t need = n + kRedzone;
        if (w.large) return false;
        const Slab& s = slabs[w.slab];
        return need <= kClassSizes[s.cls] && (s.cls == 0 || need * 2 > kClassSizes[s.cls]);
    }

    // An allocation of n bytes and its release: only a new slab of its class stays.
    void keep_room(size_t n) {
        size_t need = n + kRedzone;
        if (need == 0) need = 1;
        if (n > 0xFFFFFFF0u || !within_limit(n) || need > kMaxSmall) return;
        const int cls = kClassTable.of_units[(need + 15) / 16];
        if (partial[cls].empty()) new_slab(cls);
    }

    void* realloc_block(void* p, size_t n) {
        if (!p) return alloc(n);
        Where w;
        if (!locate_start(p, &w)) {
            fail("QELrt: resize of a block the arena does not hold\n");
        }
        if (n > w.size && !within_limit(n - w.size)) return nullptr;
        size_t need = n + kRedzone;
        if (!w.large) {
            Slab& s = slabs[w.slab];
            if (need <= kClassSizes[s.cls] && (s.cls == 0 || need * 2 > kClassSizes[s.cls])) {
                used = used - w.size + n;
                s.blocks[w.block].req = static_cast<uint32_t>(n);
                QEL_POISON(p, kClassSizes[s.cls]);
                QEL_UNPOISON(p, n);
                return p;
            }
        } else {
            LargeRun& r = large[w.first];
            uint32_t want = static_cast<uint32_t>((std::max<size_t>(need, kMaxSmall + 1) + kChunk - 1) / kChunk);
            if (need > kMaxSmall && want <= r.nchunks) {
                if (want < r.nchunks) {
                    release_run(w.first + want, r.nchunks - want);
                    r.nchunks = want;
                }
                used = used - w.size + n;
                r.req = static_cast<uint32_t>(n);
                chunks[w.first].req = r.req;
                QEL_POISON(p, size_t(want) * kChunk);
                QEL_UNPOISON(p, n);
                return p;
            }
            if (need > kMaxSmall) {
                // Grow in place when the following chunks are free.
                auto next = free_runs.find(w.first + r.nchunks);
                if (next != free_runs.end() && r.nchunks + next->second >= want) {
                    uint32_t extra = want - r.nchunks;
                    uint32_t nf = next->first, nl = next->second;
                    runs_by_len.erase({nl, nf});
                    free_runs.erase(next);
                    if (nl > extra) add_run(nf + extra, nl - extra);
                    committed_chunks += extra;
                    for (uint32_t c = nf; c < nf + extra; ++c) chunks[c] = {ChunkKind::Large, w.first, 0, Share{}};
                    r.nchunks = want;
                    used = used - w.size + n;
                    r.req = static_cast<uint32_t>(n);
                    chunks[w.first].req = r.req;
                    QEL_UNPOISON(p, n);
                    return p;
                }
            }
        }
        void* q = alloc(n, share_of(w));
        if (!q) return nullptr;
        std::memcpy(q, p, std::min(n, w.size));
        free_block(p);
        return q;
    }

    // The live block holding address addr: its start, its size and what
    // programs may address in it; false when no live block holds it.
    bool block_at(uint32_t addr, uint32_t* bstart, uint32_t* bsize, Share* bshare) const {
        uintptr_t a = addr;
        uintptr_t lo = reinterpret_cast<uintptr_t>(base);
        if (a < lo || a >= lo + kReserve) return false;
        size_t off = a - lo;
        const ChunkInfo& ci = chunks[off / kChunk];
        if (ci.kind == ChunkKind::Slab) {
            const Slab& s = slabs[ci.owner];
            size_t rel = off - size_t(s.first_chunk) * kChunk;
            uint32_t blk = slab_index(rel, s.cls);
            if (blk >= s.nblocks || s.blocks[blk].req == UINT32_MAX) return false;
            *bstart = static_cast<uint32_t>(lo + size_t(s.first_chunk) * kChunk + size_t(blk) * kClassSizes[s.cls]);
            *bsize = s.blocks[blk].req;
            *bshare = s.blocks[blk].share;
            return true;
        }
        if (ci.kind == ChunkKind::Large) {
            *bstart = static_cast<uint32_t>(lo + size_t(ci.owner) * kChunk);
            *bsize = chunks[ci.owner].req;
            *bshare = chunks[ci.owner].share;
            return true;
        }
        return false;
    }

    bool find_block(uint32_t addr, uint32_t len, uint32_t* bstart, uint32_t* bsize) const {
        uint32_t start, size;
        Share sh;
        if (!block_at(addr, &start, &size, &sh)) return false;
        if (uint64_t(addr) + len > uint64_t(start) + size) return false;
        if (bstart) *bstart = start;
        if (bsize) *bsize = size;
        return true;
    }

    // As find_block, but only inside the part of a block that programs may
    // address; a text's part ends at its first 0 byte, looked for within
    // the block only.
    bool find_shared(uint32_t addr, uint32_t len, uint32_t* bstart, uint32_t* bsize) const {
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

    // What programs may address in the block found by locate_start.
    Share share_of(const Where& w) const { return w.large ? chunks[w.first].share : slabs[w.slab].blocks[w.block].share; }

    // Set what programs may address in the live block that starts at p.
    void set_share(const void* p, Share sh) {
        Where w;
        if (!locate_start(p, &w)) return;
        if (w.large)
            chunks[w.first].share = sh;
        else
            slabs[w.slab].blocks[w.block].share = sh;
    }
};

Arena& arena() {
    static Arena* a = new Arena();  // never destroyed: blocks may outlive static destructors
    return *a;
}

}  // namespace

void* arena_alloc(size_t n) { return arena().alloc(n); }
void* arena_alloc_text(size_t n) { return arena().alloc(n, Share{Access::Text, 0}); }
void* arena_realloc(void* p, size_t n) { return arena().realloc_block(p, n); }
bool arena_resizes_in_place(const void* p, size_t n) { return arena().resizes_in_place(p, n); }
size_t arena_block_room(size_t n) {
    size_t need = n + kRedzone;
    if (need == 0) need = 1;
    return need <= kMaxSmall ? kClassSizes[kClassTable.of_units[(need + 15) / 16]] : 0;
}
void arena_keep_room(size_t n) { arena().keep_room(n); }

void arena_free(void* p) {
    if (p) arena().free_block(p);
}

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
    Arena::Where w;
    return p && arena().locate_start(p, &w);
}

size_t arena_block_size(const void* p) {
    Arena::Where w;
    return p && arena().locate_start(p, &w) ? w.size : 0;
}

bool arena_find_block(uint32_t addr, uint32_t len, uint32_t* base, uint32_t* size) {
    return arena().find_block(addr, len, base, size);
}

void arena_share(void* p, uint32_t length) {
    if (p) arena().set_share(p, Share{Access::Bytes, length});
}

void arena_share_text(void* p) {
    if (p) arena().set_share(p, Share{Access::Text, 0});
}

void arena_unshare(void* p) {
    if (p) arena().set_share(p, Share{});
}

bool arena_find_shared(uint32_t addr, uint32_t len, uint32_t* base, uint32_t* size) {
    return arena().find_shared(addr, len, base, size);
}

size_t arena_used_bytes() { return arena().used; }

size_t arena_free_bytes() {
    const Arena& a = arena();
    size_t cap = a.limit ? a.limit : kReserve;
    return a.used >= cap ? 0 : cap - a.used;
}

void arena_set_limit(size_t bytes) { arena().limit = bytes; }
