// The 32-bit arena: addresses fit in 32 bits, live blocks are found from any
// address inside them, released blocks are no longer found, and programs
// find only the parts of blocks that their owners share with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/arena.h"

namespace {

TEST(Arena, BlocksLieBelowFourGigabytes) {
    for (size_t n : {size_t(0), size_t(1), size_t(100), size_t(40000), size_t(3000000)}) {
        void* p = arena_alloc(n);
        ASSERT_NE(p, nullptr);
        EXPECT_LT(reinterpret_cast<uintptr_t>(p), uintptr_t(1) << 32);
        EXPECT_EQ(arena_ptr(arena_addr(p)), p);
        EXPECT_EQ(arena_block_size(p), n);
        arena_free(p);
    }
}

TEST(Arena, FindsTheBlockHoldingARange) {
    auto* small = static_cast<uint8_t*>(arena_alloc(10));
    auto* big = static_cast<uint8_t*>(arena_alloc(100000));
    uint32_t base = 0, size = 0;
    EXPECT_TRUE(arena_find_block(arena_addr(small + 9), 1, &base, &size));
    EXPECT_EQ(base, arena_addr(small));
    EXPECT_EQ(size, 10u);
    EXPECT_FALSE(arena_find_block(arena_addr(small + 9), 2, nullptr, nullptr));
    EXPECT_FALSE(arena_find_block(arena_addr(small + 10), 1, nullptr, nullptr));
    EXPECT_TRUE(arena_find_block(arena_addr(big + 99996), 4, &base, &size));
    EXPECT_EQ(base, arena_addr(big));
    EXPECT_FALSE(arena_find_block(arena_addr(big + 99997), 4, nullptr, nullptr));
    EXPECT_FALSE(arena_find_block(0, 1, nullptr, nullptr));
    EXPECT_FALSE(arena_find_block(0xFFFFFFF0u, 4, nullptr, nullptr));
    arena_free(small);
    arena_free(big);
    EXPECT_FALSE(arena_find_block(arena_addr(big), 1, nullptr, nullptr));
}

// Blocks of every small size class, side by side in their slabs: each is
// found from its first and its last byte, and a released one from neither.
TEST(Arena, EveryClassFindsItsBlocksFromTheirFirstAndLastByte) {
    for (size_t n = 1; n <= 32 * 1024; n = n < 256 ? n + 15 : n + n / 5) {
        std::vector<uint8_t*> blocks;
        for (int k = 0; k < 5; ++k) blocks.push_back(static_cast<uint8_t*>(arena_alloc(n)));
        for (uint8_t* p : blocks) {
            uint32_t base = 0, size = 0;
            ASSERT_TRUE(arena_find_block(arena_addr(p), 1, &base, &size)) << n;
            EXPECT_EQ(base, arena_addr(p)) << n;
            EXPECT_EQ(size, n);
            ASSERT_TRUE(arena_find_block(arena_addr(p + n - 1), 1, &base, nullptr)) << n;
            EXPECT_EQ(base, arena_addr(p)) << n;
            EXPECT_EQ(arena_block_size(p), n);
            EXPECT_EQ(arena_block_size(p + 1), 0u) << n;
        }
        arena_free(blocks[2]);
        EXPECT_FALSE(arena_find_block(arena_addr(blocks[2]), 1, nullptr, nullptr)) << n;
        EXPECT_FALSE(arena_find_block(arena_addr(blocks[2] + n - 1), 1, nullptr, nullptr)) << n;
        blocks.erase(blocks.begin() + 2);
        for (uint8_t* p : blocks) arena_free(p);
    }
}

TEST(Arena, ProgramsFindOnlyWhatABlockShares) {
    auto* small = static_cast<uint8_t*>(arena_alloc(10));
    auto* big = static_cast<uint8_t*>(arena_alloc(100000));
    uint32_t base = 0, size = 0;
    // A new block is its owner's alone.
    EXPECT_FALSE(arena_find_shared(arena_addr(small), 1, nullptr, nullptr));
    EXPECT_FALSE(arena_find_shared(arena_addr(big), 1, nullptr, nullptr));
    arena_share(small, 6);
    EXPECT_TRUE(arena_find_shared(arena_addr(small + 5), 1, &base, &size));
    EXPECT_EQ(base, arena_addr(small));
    EXPECT_EQ(size, 6u);
    EXPECT_FALSE(arena_find_shared(arena_addr(small + 5), 2, nullptr, nullptr));
    EXPECT_FALSE(arena_find_shared(arena_addr(small + 6), 1, nullptr, nullptr));
    arena_share(small, kArenaWholeBlock);
    EXPECT_TRUE(arena_find_shared(arena_addr(small + 9), 1, nullptr, &size));
    EXPECT_EQ(size, 10u);
    EXPECT_FALSE(arena_find_shared(arena_addr(small + 9), 2, nullptr, nullptr));
    arena_share(big, kArenaWholeBlock);
    EXPECT_TRUE(arena_find_shared(arena_addr(big + 99996), 4, nullptr, nullptr));
    EXPECT_FALSE(arena_find_shared(arena_addr(big + 99997), 4, nullptr, nullptr));
    arena_unshare(small);
    EXPECT_FALSE(arena_find_shared(arena_addr(small), 1, nullptr, nullptr));
    // A released block shares nothing with the block that takes its place.
    arena_free(big);
    EXPECT_FALSE(arena_find_shared(arena_addr(big), 1, nullptr, nullptr));
    auto* again = static_cast<uint8_t*>(arena_alloc(100000));
    EXPECT_FALSE(arena_find_shared(arena_addr(again), 1, nullptr, nullptr));
    arena_free(again);
    arena_free(small);
}

TEST(Arena, ATextIsSharedUpToItsFirstZeroByteWithinItsBlock) {
    auto* t = static_cast<char*>(arena_alloc(8));
    std::memcpy(t, "abc\0xyz", 8);
    arena_share_text(t);
    uint32_t size = 0;
    EXPECT_TRUE(arena_find_shared(arena_addr(t), 3, nullptr, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(arena_find_shared(arena_addr(t + 3), 1, nullptr, nullptr));  // the ending 0
    EXPECT_FALSE(arena_find_shared(arena_addr(t + 4), 1, nullptr, nullptr));  // behind it
    EXPECT_FALSE(arena_find_shared(arena_addr(t + 1), 4, nullptr, nullptr));
    t[1] = 0;  // the text ends earlier now, and so does what is shared
    EXPECT_FALSE(arena_find_shared(arena_addr(t + 1), 1, nullptr, nullptr));
    EXPECT_TRUE(arena_find_shared(arena_addr(t), 1, nullptr, nullptr));
    // A block without a 0 byte is shared up to its end, never beyond.
    std::memset(t, 'x', 8);
    EXPECT_TRUE(arena_find_shared(arena_addr(t + 7), 1, nullptr, &size));
    EXPECT_EQ(size, 8u);
    EXPECT_FALSE(arena_find_shared(arena_addr(t + 8), 1, nullptr, nullptr));
    arena_free(t);
}

TEST(Arena, ABlockKeepsWhatItSharesWhenResized) {
    auto* p = static_cast<char*>(arena_alloc(6));
    std::memcpy(p, "hello", 6);
    arena_share_text(p);
    for (size_t n : {size_t(7), size_t(300), size_t(70000), size_t(40), size_t(6)}) {
        p = static_cast<char*>(arena_realloc(p, n));
        ASSERT_NE(p, nullptr);
        uint32_t size = 0;
        EXPECT_TRUE(arena_find_shared(arena_addr(p + 4), 1, nullptr, &size)) << n;
        EXPECT_EQ(size, 5u) << n;
        EXPECT_FALSE(arena_find_shared(arena_addr(p + 5), 1, nullptr, nullptr)) << n;
    }
    arena_free(p);
    auto* q = static_cast<uint8_t*>(arena_alloc(20));
    arena_share(q, kArenaWholeBlock);
    q = static_cast<uint8_t*>(arena_realloc(q, 90000));
    EXPECT_TRUE(arena_find_shared(arena_addr(q + 89999), 1, nullptr, nullptr));
    arena_free(q);
}

TEST(Arena, ReallocKeepsContentsAcrossSizeClassesAndRuns) {
    auto* p = static_cast<uint8_t*>(arena_alloc(5));
    std::memcpy(p, "hello", 5);
    for (size_t n : {size_t(17), size_t(300), size_t(5000), size_t(70000), size_t(200000), size_t(64), size_t(5)}) {
        p = static_cast<uint8_t*>(arena_realloc(p, n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::memcmp(p, "hello", 5), 0) << n;
        EXPECT_EQ(arena_block_size(p), n);
        std::memset(p + 5, 0xAB, n - 5);
    }
    arena_free(p);
}

TEST(Arena, RandomWorkloadKeepsBlocksApartAndIntact) {
    std::mt19937 rng(7);
    struct Live {
        uint8_t* p;
        size_t n;
        uint8_t tag;
    };
    std::vector<Live> live;
    size_t used0 = arena_used_bytes();
    for (int step = 0; step < 4000; ++step) {
        if (live.empty() || rng() % 3 != 0) {
            size_t n = rng() % 4 == 0 ? rng() % 150000 : rng() % 600;
            auto* p = static_cast<uint8_t*>(arena_alloc(n));
            ASSERT_NE(p, nullptr);
            uint8_t tag = static_cast<uint8_t>(rng());
            std::memset(p, tag, n);
            live.push_back({p, n, tag});
        } else {
            size_t i = rng() % live.size();
            Live l = live[i];
            for (size_t k = 0; k < l.n; k += 97) ASSERT_EQ(l.p[k], l.tag);
            arena_free(l.p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Live& l : live) {
        for (size_t k = 0; k < l.n; k += 61) ASSERT_EQ(l.p[k], l.tag);
        arena_free(l.p);
    }
    EXPECT_EQ(arena_used_bytes(), used0);
}

// A resize to a size no allocation makes fails and leaves the block as it
// was, whatever the size wraps round to with a red zone added.
TEST(Arena, AResizeBeyondAnyBlockFailsAndKeepsTheBlock) {
    for (size_t n : {size_t(10), size_t(100000)}) {
        auto* p = static_cast<uint8_t*>(arena_alloc(n));
        ASSERT_NE(p, nullptr);
        p[0] = 0x5A;
        for (size_t huge : {SIZE_MAX, SIZE_MAX - 5, size_t(0xFFFFFFF1u)}) {
            EXPECT_FALSE(arena_resizes_in_place(p, huge)) << n << " to " << huge;
            EXPECT_EQ(arena_realloc(p, huge), nullptr) << n << " to " << huge;
            EXPECT_EQ(arena_block_size(p), n);
            EXPECT_EQ(arena_block_room(huge), 0u) << huge;
        }
        EXPECT_EQ(p[0], 0x5A);
        arena_free(p);
    }
}

TEST(Arena, LimitMakesAllocationsFail) {
    arena_set_limit(arena_used_bytes() + 1000);
    void* a = arena_alloc(900);
    void* b = arena_alloc(200);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_LE(arena_free_bytes(), 100u);
    arena_free(a);
    arena_set_limit(0);
}

}  // namespace

// Zeroing a range clears exactly its bytes, whether it lies in the arena
// (ragged ends around whole pages handed back, small ranges inside one page,
// memory written again afterwards) or outside it.
TEST(Arena, ZeroingClearsExactlyTheRange) {
    struct Case { size_t block, from, count; };
    const Case cases[] = {{300000, 3, 300000 - 10}, {300000, 0, 300000}, {70000, 4095, 2},
                          {70000, 100, 0}, {1 << 20, 4096, 8192}};
    for (const Case& c : cases) {
        auto* p = static_cast<uint8_t*>(arena_alloc(c.block));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xAB, c.block);
        arena_zero(p + c.from, c.count);
        for (size_t i = 0; i < c.block; ++i) {
            uint8_t want = i >= c.from && i < c.from + c.count ? 0 : 0xAB;
            ASSERT_EQ(p[i], want) << "block " << c.block << " from " << c.from << " at " << i;
        }
        std::memset(p, 0x5C, c.block);
        EXPECT_EQ(p[c.block / 2], 0x5C);
        arena_free(p);
    }
    std::vector<uint8_t> heap(20000, 0xAB);
    arena_zero(heap.data() + 1, 19000);
    EXPECT_EQ(heap[0], 0xAB);
    EXPECT_EQ(heap[1], 0);
    EXPECT_EQ(heap[19000], 0);
    EXPECT_EQ(heap[19001], 0xAB);
}

namespace {

// The arena's placement rules written out plainly, to check that the arena
// hands out every block where these rules put it: size classes of 16 to
// 32768 bytes in slabs of one chunk (classes up to 8192) or four; a slab's
// free blocks reused last freed first, a fresh slab's from its start; the
// last slab of a class with room takes the next block, and a slab that
// fills leaves that list while one that gains room joins its end; a wholly
// free slab goes back unless it is the last of its class with room; larger
// blocks take whole chunks; chunks come from the smallest free run that
// holds them (the lowest of equal ones).
class ArenaModel {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kChunk = 64 * 1024;
    static constexpr uint32_t kChunks = 16384;
    static constexpr uint32_t kMaxSmall = 32 * 1024;

    // What programs may address in a block: 0 nothing, 1 its first bytes, 2 its text.
    struct Block {
        uint32_t req;
        int share;
        uint32_t limit;
    };

    explicit ArenaModel(size_t redzone) : rz_(redzone), busy_(kChunks, false), chunk_slab_(kChunks, -1) {}

    // The offset of a new block of n bytes; kNone when it fails.
    uint32_t alloc(size_t n, int share = 0, uint32_t limit = 0) {
        if (n > 0xFFFFFFF0u || !within_limit(n)) return kNone;
        size_t need = std::max<size_t>(n + rz_, 1);
        uint32_t off;
        if (need <= kMaxSmall) {
            const int cls = class_of(need);
            int si = partial_[cls].empty() ? new_slab(cls) : partial_[cls].back();
            if (si < 0) return kNone;
            Slab& s = slabs_[si];
            const uint32_t b = s.free.back();
            s.free.pop_back();
            if (s.free.empty()) {
                partial_[cls].pop_back();
                s.on_partial = false;
            }
            off = s.first * kChunk + b * kSizes[cls];
        } else {
            const uint32_t nch = static_cast<uint32_t>((need + kChunk - 1) / kChunk);
            const uint32_t first = take_run(nch);
            if (first == kNone) return kNone;
            large_[first] = nch;
            off = first * kChunk;
        }
        live_[off] = {static_cast<uint32_t>(n), share, limit};
        used_ += n;
        return off;
    }

    // Release the live block at off.
    void free(uint32_t off) {
        const Block blk = live_.at(off);
        live_.erase(off);
        used_ -= blk.req;
        const int si = chunk_slab_[off / kChunk];
        if (si < 0) {
            release_run(off / kChunk, large_.at(off / kChunk));
            large_.erase(off / kChunk);
            return;
        }
        Slab& s = slabs_[si];
        s.free.push_back((off - s.first * kChunk) / kSizes[s.cls]);
        auto& pl = partial_[s.cls];
        if (!s.on_partial) {
            pl.push_back(si);
            s.on_partial = true;
        }
        if (s.free.size() == s.nblocks && pl.size() > 1) {
            pl.erase(std::find(pl.begin(), pl.end(), si));
            release_run(s.first, s.nchunks);
        }
    }

    // True when resizing the block at off to n bytes keeps it where it is.
    bool resizes_in_place(uint32_t off, size_t n) const {
        const Block& blk = live_.at(off);
        if (n > blk.req && !within_limit(n - blk.req)) return false;
        const int si = chunk_slab_[off / kChunk];
        if (si < 0) return false;
        return fits_class(slabs_[si].cls, n + rz_);
    }

    // The offset of the block at off resized to n bytes; kNone (the block
    // intact) when it fails.
    uint32_t realloc(uint32_t off, size_t n) {
        Block& blk = live_.at(off);
        if (n > blk.req && !within_limit(n - blk.req)) return kNone;
        const size_t need = n + rz_;
        const int si = chunk_slab_[off / kChunk];
        if (si >= 0 && fits_class(slabs_[si].cls, need)) {
            used_ = used_ - blk.req + n;
            blk.req = static_cast<uint32_t>(n);
            return off;
        }
        if (si < 0 && need > kMaxSmall) {
            const uint32_t first = off / kChunk;
            uint32_t& nch = large_.at(first);
            const uint32_t want = static_cast<uint32_t>((need + kChunk - 1) / kChunk);
            uint32_t after = 0;
            while (first + nch + after < kChunks && !busy_[first + nch + after]) ++after;
            if (want <= nch || nch + after >= want) {
                if (want < nch) release_run(first + want, nch - want);
                for (uint32_t c = first + nch; c < first + want; ++c) busy_[c] = true;
                nch = want;
                used_ = used_ - blk.req + n;
                blk.req = static_cast<uint32_t>(n);
                return off;
            }
        }
        const Block old = blk;
        const uint32_t moved = alloc(n, old.share, old.limit);
        if (moved == kNone) return kNone;
        free(off);
        return moved;
    }

    // What allocating n bytes and releasing them at once leaves behind.
    void keep_room(size_t n) {
        const size_t need = std::max<size_t>(n + rz_, 1);
        if (n > 0xFFFFFFF0u || !within_limit(n) || need > kMaxSmall) return;
        const int cls = class_of(need);
        if (partial_[cls].empty()) new_slab(cls);
    }

    // The class size of a small block of n bytes; 0 for a large one.
    size_t block_room(size_t n) const {
        const size_t need = std::max<size_t>(n + rz_, 1);
        return need <= kMaxSmall ? kSizes[class_of(need)] : 0;
    }

    void set_limit(size_t bytes) { limit_ = bytes; }
    size_t used() const { return used_; }
    const std::map<uint32_t, Block>& live() const { return live_; }
    Block& block(uint32_t off) { return live_.at(off); }

private:
    struct Slab {
        int cls;
        uint32_t first, nchunks, nblocks;
        std::vector<uint32_t> free;
        bool on_partial;
    };
    static constexpr uint32_t kSizes[] = {
        16,   32,   48,   64,   80,   96,   112,  128,  160,   192,   224,   256,   320,   384,
        448,  512,  640,  768,  896,  1024, 1280, 1536, 1792,  2048,  2560,  3072,  3584,  4096,
        5120, 6144, 7168, 8192, 10240, 12288, 14336, 16384, 20480, 24576, 28672, 32768,
    };
    static constexpr int kClasses = 40;

    static int class_of(size_t need) {
        int c = 0;
        while (kSizes[c] < need) ++c;
        return c;
    }
    // A block of `need` bytes (with its red zone) stays in a block of class cls:
    // it fits, and it would not fit a class of half the size.
    static bool fits_class(int cls, size_t need) {
        return need <= kSizes[cls] && (cls == 0 || need * 2 > kSizes[cls]);
    }
    bool within_limit(size_t n) const { return limit_ == 0 || used_ + n <= limit_; }

    // The first of n free chunks taken from the smallest free run that holds them.
    uint32_t take_run(uint32_t n) {
        uint32_t best = kNone, best_len = kNone;
        for (uint32_t c = 0; c < kChunks;) {
            if (busy_[c]) {
                ++c;
                continue;
            }
            uint32_t len = 0;
            while (c + len < kChunks && !busy_[c + len]) ++len;
            if (len >= n && len < best_len) {
                best = c;
                best_len = len;
            }
            c += len;
        }
        if (best == kNone) return kNone;
        for (uint32_t c = best; c < best + n; ++c) busy_[c] = true;
        return best;
    }
    void release_run(uint32_t first, uint32_t n) {
        for (uint32_t c = first; c < first + n; ++c) {
            busy_[c] = false;
            chunk_slab_[c] = -1;
        }
    }
    int new_slab(int cls) {
        const uint32_t nchunks = kSizes[cls] <= 8192 ? 1 : 4;
        const uint32_t first = take_run(nchunks);
        if (first == kNone) return -1;
        Slab s{cls, first, nchunks, nchunks * kChunk / kSizes[cls], {}, true};
        for (uint32_t b = s.nblocks; b-- > 0;) s.free.push_back(b);
        const int si = static_cast<int>(slabs_.size());
        slabs_.push_back(std::move(s));
        for (uint32_t c = first; c < first + nchunks; ++c) chunk_slab_[c] = si;
        partial_[cls].push_back(si);
        return si;
    }

    size_t rz_;
    std::vector<bool> busy_;
    std::vector<int> chunk_slab_;
    std::vector<Slab> slabs_;
    std::vector<int> partial_[kClasses];
    std::map<uint32_t, uint32_t> large_;  // first chunk -> chunks
    std::map<uint32_t, Block> live_;      // offset -> block
    size_t used_ = 0;
    size_t limit_ = 0;
};

// A size for a new block or a resize: mostly short texts, at times one near
// a class boundary, a whole-slab size, a large run or (rarely) one the
// address space cannot hold.
size_t random_size(std::mt19937& rng) {
    static const size_t kEdges[] = {0, 1, 15, 16, 17, 8176, 8192, 8193, 32752, 32768, 32769, 65536, 65537};
    switch (rng() % 20) {
    case 0: return kEdges[rng() % (sizeof(kEdges) / sizeof(kEdges[0]))] + rng() % 3;
    case 1: return 32768 + rng() % 400000;
    case 2: return rng() % 100 == 0 ? 200u * 1024 * 1024 + rng() % 1000 : rng() % 32768;
    case 3: case 4: return rng() % 4096;
    default: return rng() % 300;
    }
}

// A long fixed-seed run of allocations, resizes, releases and room checks,
// each result compared with the model; "" when every one agrees, else what
// differed first. Needs an arena that nothing has used yet.
std::string run_against_model(uint32_t seed, int steps) {
    const size_t redzone = arena_block_room(16) - 16;
    ArenaModel model(redzone);
    std::mt19937 rng(seed);
    std::vector<uint8_t*> live;  // the blocks by the order they were made
    uint8_t* base = nullptr;
    char what[200];
    auto offset = [&](const void* p) { return p ? static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base) : ArenaModel::kNone; };
    auto differs = [&](int step, const char* op, uint64_t got, uint64_t want) {
        std::snprintf(what, sizeof what, "step %d, %s: arena %llu, model %llu", step, op, (unsigned long long)got,
                      (unsigned long long)want);
        return std::string(what);
    };
    for (int step = 0; step < steps; ++step) {
        const uint32_t op = live.empty() ? 0 : rng() % 16;
        const bool trim = live.size() > 1500 && rng() % 2;  // keep the live set within bounds
        const size_t n = random_size(rng);
        const size_t pick = live.empty() ? 0 : (rng() % 2 ? live.size() - 1 - rng() % std::min<size_t>(live.size(), 4)
                                                         : rng() % live.size());
        if (step % 5000 == 1000) {
            const size_t cap = arena_used_bytes() + rng() % 70000;
            arena_set_limit(cap);
            model.set_limit(cap);
        } else if (step % 5000 == 1500) {
            arena_set_limit(0);
            model.set_limit(0);
        }
        if (step % 3000 == 2000) {  // a burst: many blocks of one size, or of the largest, then all released
            const size_t m = step % 9000 == 2000 ? 300u * 1024 * 1024 : rng() % 9000;
            std::vector<uint8_t*> burst;
            for (int k = 0; k < 6000; ++k) {
                void* p = arena_alloc(m);
                const uint32_t want = model.alloc(m);
                if (offset(p) != want) return differs(step, "burst alloc", offset(p), want);
                if (!p) break;
                burst.push_back(static_cast<uint8_t*>(p));
            }
            std::shuffle(burst.begin(), burst.end(), rng);
            for (uint8_t* p : burst) {
                model.free(offset(p));
                arena_free(p);
            }
        } else if (trim) {
            model.free(offset(live[pick]));
            arena_free(live[pick]);
            live.erase(live.begin() + static_cast<ptrdiff_t>(pick));
        } else if (op <= 5) {  // a new block, text or not
            const bool text = op % 2 == 1;
            void* p = text ? arena_alloc_text(n) : arena_alloc(n);
            if (!base && p) base = static_cast<uint8_t*>(p);
            const uint32_t want = model.alloc(n, text ? 2 : 0);
            if (offset(p) != want) return differs(step, text ? "alloc_text" : "alloc", offset(p), want);
            if (p) {
                live.push_back(static_cast<uint8_t*>(p));
                if (n) static_cast<uint8_t*>(p)[0] = static_cast<uint8_t>(want >> 4);
            }
        } else if (op <= 8) {  // a resize
            uint8_t* p = live[pick];
            const uint32_t off = offset(p);
            const uint32_t old = model.block(off).req;
            const size_t m = rng() % 3 ? old + rng() % 40 - std::min<uint32_t>(old, 20) : n;
            void* q = arena_realloc(p, m);
            const uint32_t want = model.realloc(off, m);
            if (offset(q) != want) return differs(step, "realloc", offset(q), want);
            if (q) {
                if (old && m && static_cast<uint8_t*>(q)[0] != static_cast<uint8_t>(off >> 4))
                    return differs(step, "contents kept", static_cast<uint8_t*>(q)[0], uint8_t(off >> 4));
                if (m) static_cast<uint8_t*>(q)[0] = static_cast<uint8_t>(want >> 4);
                live[pick] = static_cast<uint8_t*>(q);
            }
        } else if (op <= 12) {  // a release
            model.free(offset(live[pick]));
            arena_free(live[pick]);
            live.erase(live.begin() + static_cast<ptrdiff_t>(pick));
        } else if (op == 13) {
            arena_keep_room(n);
            model.keep_room(n);
        } else if (op == 14) {
            const bool got = arena_resizes_in_place(live[pick], n);
            if (got != model.resizes_in_place(offset(live[pick]), n)) return differs(step, "resizes_in_place", got, !got);
            if (arena_block_room(n) != model.block_room(n)) return differs(step, "block_room", arena_block_room(n), model.block_room(n));
        } else {  // what programs may address
            const uint32_t off = offset(live[pick]);
            ArenaModel::Block& b = model.block(off);
            switch (rng() % 3) {
            case 0: arena_unshare(live[pick]); b.share = 0; break;
            case 1: b.limit = rng() % 2 ? kArenaWholeBlock : rng() % 600; arena_share(live[pick], b.limit); b.share = 1; break;
            default: arena_share_text(live[pick]); b.share = 2; break;
            }
        }
        if (arena_used_bytes() != model.used()) return differs(step, "used bytes", arena_used_bytes(), model.used());
        if (step % 97 == 0 && base) {  // every live block is found where the model has it, sharing what it shares
            for (const auto& [off, b] : model.live()) {
                const uint32_t a = arena_addr(base + off);
                uint32_t start = 0, size = 0;
                if (!arena_find_block(a, 0, &start, &size) || start != a || size != b.req)
                    return differs(step, "block found", size, b.req);
                const bool shared = arena_find_shared(a, 0, nullptr, nullptr);
                if (shared != (b.share != 0)) return differs(step, "shared", shared, b.share);
                if (b.share == 1 && !arena_find_shared(a, 0, nullptr, &size)) return differs(step, "shared part", 0, 1);
                if (b.share == 1 && size != std::min(b.req, b.limit)) return differs(step, "shared part", size, std::min(b.req, b.limit));
            }
        }
    }
    for (uint8_t* p : live) {
        model.free(offset(p));
        arena_free(p);
    }
    if (arena_used_bytes() != 0) return differs(steps, "used bytes at the end", arena_used_bytes(), 0);
    return "";
}

// The model's run in a process of its own (the arena is the process's, so
// the run needs one no other test has used).
TEST(Arena, PlacesEveryBlockWhereItsRulesSay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string first = run_against_model(27, 60000);
            std::fprintf(stderr, "%s\n", first.empty() ? "agreed" : first.c_str());
            std::fflush(stderr);
            std::_Exit(first.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "agreed");
}

}  // namespace
