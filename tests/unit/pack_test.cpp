// Pack and UnPack: the packed bank format and its bit order, round trips,
// the commands' checks, and a fixed-seed batch of random and damaged packed
// data that UnPack must refuse or decode without reading past the bank.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/banks.h"
#include "runtime/core/qpak.h"
#include "tests/unit/cmd_fixture.h"

namespace {

using PackTest = RunFixture;

// Reserve bank n holding `data`.
void fill_bank(int32_t n, const std::vector<uint8_t>& data) {
    ASSERT_EQ(call(kCmdReserve, {n, static_cast<int32_t>(data.size())}), 0);
    if (!data.empty()) std::memcpy(mem_bank[n - 1], data.data(), data.size());
}

// The depth of symbol s's leaf in the code tree.
int depth_of(const PackTree& t, int s) {
    int d = 0;
    for (int n = s + kPackInternal; n != 0; n = t.up[n]) ++d;
    return d;
}

// Mixed data: runs, text, noise and every byte value.
std::vector<uint8_t> mixed_data(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    const char* text = "The quick brown fox jumps over the lazy dog. ";
    while (v.size() < n) {
        switch (rng() % 4) {
            case 0: v.insert(v.end(), rng() % 300, static_cast<uint8_t>(rng())); break;
            case 1: v.insert(v.end(), text, text + std::strlen(text)); break;
            case 2:
                for (int i = rng() % 500; i > 0; --i) v.push_back(static_cast<uint8_t>(rng()));
                break;
            default:
                for (int b = 0; b < 256; ++b) v.push_back(static_cast<uint8_t>(b));
        }
    }
    v.resize(n);
    return v;
}

TEST_F(PackTest, AnEmptyBankPacksToTheMagicAndTheEndMarker) {
    fill_bank(1, {});
    ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
    EXPECT_EQ(bytes_of(2), (std::vector<uint8_t>{'Q', 'p', 'a', 'k', 0x00, 0x01}));
    ASSERT_EQ(call(kCmdBank, {2}), 0);
    EXPECT_STREQ(ret_str, "Packed");
    ASSERT_EQ(call(kCmdUnPack, {2, 3}), 0);
    EXPECT_EQ(mem_bank[2], nullptr);
    EXPECT_EQ(mem_bsize[2], 0);
}

// Codes go out root first, and the first bit of a byte is its bit 0.
TEST_F(PackTest, TheFirstCodesFollowTheCompleteTree) {
    fill_bank(1, {0x00});
    ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
    ASSERT_GE(mem_bsize[1], 6);
    EXPECT_EQ(mem_bank[1][4], 0x80);  // symbol 0: seven left steps then one right
    fill_bank(1, {0x01});
    ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
    EXPECT_EQ(mem_bank[1][4], 0x40);  // symbol 1: left x6, right, left
}

// A text whose repeats splay the tree many times packs to exactly these
// bytes, worked out from the format's rules apart from this coder (the
// first code, 'a', is left, right, right, left, left, left, right, left:
// 46h), so a packer
// whose splaying strays from the format is caught even when it still
// round-trips with its own unpacker.
TEST_F(PackTest, RepeatedTextPacksToTheFormatsExactBytes) {
    const char* text = "abracadabra abracadabra";
    fill_bank(1, std::vector<uint8_t>(text, text + std::strlen(text)));
    ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
    EXPECT_EQ(bytes_of(2), (std::vector<uint8_t>{0x51, 0x70, 0x61, 0x6b, 0x46, 0xbd, 0xf9, 0x3f, 0x80, 0xd8,
                                                  0x48, 0x29, 0x14, 0x25, 0x55, 0x58, 0x64, 0xe4, 0x02, 0x01}));
    ASSERT_EQ(call(kCmdUnPack, {2, 3}), 0);
    EXPECT_EQ(bytes_of(3), bytes_of(1));
}

TEST(PackTree, EightBitCodesAtFirstAndRepeatsShortenTheirCode) {
    PackTree t;
    pack_init_tree(t);
    for (int s = 0; s < 255; ++s) EXPECT_EQ(depth_of(t, s), 8) << s;
    EXPECT_EQ(depth_of(t, 255), 9);
    EXPECT_EQ(depth_of(t, 256), 9);
    // Each semi-splay about halves the depth of the symbol's leaf.
    int expected[] = {4, 2, 1, 1};
    for (int d : expected) {
        pack_splay(t, 'e');
        EXPECT_EQ(depth_of(t, 'e'), d);
    }
}

TEST_F(PackTest, FortyThousandMixedBytesRoundTripExactly) {
    std::vector<uint8_t> data = mixed_data(40000, 1);
    fill_bank(1, data);
    ASSERT_EQ(call(kCmdBrename, {3, "Kept"}), 25);
    ASSERT_EQ(call(kCmdReserve, {3, 1}), 0);
    ASSERT_EQ(call(kCmdBrename, {3, "Kept"}), 0);
    ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
    EXPECT_LT(mem_bsize[1], 40000);
    ASSERT_EQ(call(kCmdUnPack, {2, 3}), 0);
    EXPECT_EQ(bytes_of(3), data);
    ASSERT_EQ(call(kCmdBank, {3}), 0);
    EXPECT_STREQ(ret_str, "Kept");
}

TEST_F(PackTest, RoundTripsAcrossSizesAndKinds) {
    std::vector<std::vector<uint8_t>> inputs = {
        {0}, {255}, std::vector<uint8_t>(16384, 'a'), std::vector<uint8_t>(16385, 0),
        mixed_data(100000, 2),
    };
    std::vector<uint8_t> noise(70000);
    std::mt19937 rng(3);
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    inputs.push_back(noise);
    for (const auto& data : inputs) {
        fill_bank(1, data);
        ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
        ASSERT_EQ(call(kCmdUnPack, {2, 4}), 0);
        EXPECT_EQ(bytes_of(4), data) << data.size() << " bytes";
    }
}

TEST_F(PackTest, ChecksOfBothCommands) {
    for (int32_t number : {kCmdPack, kCmdUnPack}) {
        EXPECT_EQ(call(number, {3, 3}), 84) << number;
        EXPECT_EQ(call(number, {30, 30}), 84) << number;
        EXPECT_EQ(call(number, {0, 3}), 12) << number;
        EXPECT_EQ(call(number, {3, 25}), 12) << number;
        EXPECT_EQ(call(number, {3, 4}), 25) << number;
    }
}

TEST_F(PackTest, UnPackRefusesBanksThatAreNotPacked) {
    fill_bank(1, {'Q', 'p', 'a'});
    fill_bank(2, {5, 6, 7});
    EXPECT_EQ(call(kCmdUnPack, {1, 2}), 83);
    fill_bank(1, {'Q', 'p', 'a', 'x', 0, 1});
    EXPECT_EQ(call(kCmdUnPack, {1, 2}), 83);
    EXPECT_EQ(bytes_of(2), (std::vector<uint8_t>{5, 6, 7}));
}

TEST_F(PackTest, ACutShortStreamIsRefusedAndChangesNothing) {
    fill_bank(1, mixed_data(5000, 4));
    ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
    fill_bank(3, {9, 9});
    for (int32_t cut : {1, 10, mem_bsize[1] / 2}) {
        ASSERT_EQ(call(kCmdBresize, {2, mem_bsize[1] - cut}), 0);
        EXPECT_EQ(call(kCmdUnPack, {2, 3}), 83) << cut;
        EXPECT_EQ(bytes_of(3), (std::vector<uint8_t>{9, 9}));
    }
    fill_bank(2, {'Q', 'p', 'a', 'k'});
    EXPECT_EQ(call(kCmdUnPack, {2, 3}), 83);
}

TEST_F(PackTest, RunningOutOfMemoryLeavesTheDestinationEmpty) {
    fill_bank(1, mixed_data(60000, 5));
    fill_bank(2, {1});
    qel_alloc_fail_after(2);
    EXPECT_EQ(call(kCmdPack, {1, 2}), 3);
    qel_alloc_fail_after(0);
    EXPECT_EQ(mem_bank[1], nullptr);
    ASSERT_EQ(call(kCmdPack, {1, 2}), 0);
    fill_bank(3, {1});
    qel_alloc_fail_after(2);  // the output's first growth
    EXPECT_EQ(call(kCmdUnPack, {2, 3}), 3);
    qel_alloc_fail_after(0);
    EXPECT_EQ(mem_bank[2], nullptr);
}

// Unpack `bytes` from a counted block of exactly their length, so that the
// sanitizer build catches any read past the end.
int unpack_exact(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out) {
    auto* src = static_cast<uint8_t*>(qmalloc(bytes.size()));
    if (!bytes.empty()) std::memcpy(src, bytes.data(), bytes.size());
    uint8_t* block = nullptr;
    int32_t length = 0;
    int status = unpack_bank(src, static_cast<int32_t>(bytes.size()), &block, &length);
    qfree(src);
    if (out) out->assign(block, block + length);
    qfree(block);
    return status;
}

TEST(UnpackDamagedData, RandomAndMutatedStreamsNeverOverrun) {
    int32_t before = malfreecntr;
    std::mt19937 rng(12345);
    // Valid packed streams to mutate.
    std::vector<std::vector<uint8_t>> packed;
    for (uint32_t seed = 0; seed < 8; ++seed) {
        std::vector<uint8_t> data = mixed_data(200 + seed * 700, seed + 10);
        uint8_t* block = nullptr;
        int32_t length = 0;
        ASSERT_EQ(pack_bank(data.data(), static_cast<int32_t>(data.size()), &block, &length), 0);
        packed.emplace_back(block, block + length);
        qfree(block);
        std::vector<uint8_t> back;
        ASSERT_EQ(unpack_exact(packed.back(), &back), 0);
        ASSERT_EQ(back, data);
    }
    int decoded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> v;
        switch (round % 4) {
            case 0: {  // random bytes behind the magic
                v = {'Q', 'p', 'a', 'k'};
                for (int i = rng() % 64; i > 0; --i) v.push_back(static_cast<uint8_t>(rng()));
                break;
            }
            case 1: {  // bit flips
                v = packed[rng() % packed.size()];
                for (int i = 1 + rng() % 8; i > 0; --i) v[4 + rng() % (v.size() - 4)] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            }
            case 2: {  // truncation
                v = packed[rng() % packed.size()];
                v.resize(4 + rng() % (v.size() - 4));
                break;
            }
            default: {  // a spliced tail
                v = packed[rng() % packed.size()];
                const auto& other = packed[rng() % packed.size()];
                size_t cut = 4 + rng() % (v.size() - 4), from = 4 + rng() % (other.size() - 4);
                v.resize(cut);
                v.insert(v.end(), other.begin() + static_cast<long>(from), other.end());
            }
        }
        std::vector<uint8_t> out;
        int status = unpack_exact(v, &out);
        ASSERT_TRUE(status == 0 || status == 83) << "round " << round << " status " << status;
        // Every symbol takes at least one bit.
        ASSERT_LE(out.size(), (v.size() - 4) * 8) << "round " << round;
        (status == 0 ? decoded : refused)++;
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(malfreecntr, before);
}

}  // namespace
