// The 32-bit arena: addresses fit in 32 bits, live blocks are found from any
// address inside them, released blocks are no longer found, and programs
// find only the parts of blocks that their owners share with them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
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
