// The 32-bit arena: addresses fit in 32 bits, live blocks are found from any
// address inside them, and released blocks are no longer found.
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
