// The sample mixer: what a byte adds at each volume, the playing list with
// its 16 places, the queue that plays samples back to back, stopping a
// sample, and resampling.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/sound/sb_digi.h"
#include "tests/unit/sound_fixture.h"

namespace {

using soundtest::make_sample;

// Drives the mixer directly, one 24-frame block at a time, and compares the raw sums with values
// worked out by hand. A test starts or queues samples, the block helpers refill the mixing buffer
// with 128 and run a mixer once, and the sums come back as plain ints. A play can leave the list
// in two ways, and each has its own record: a sample that runs to its end bumps `callbacks`, and
// one pushed out or stopped is noted in `dropped`. The playing list and the queue are globals, so
// the fixture empties them between tests.
int callbacks = 0;
void count_callback() { ++callbacks; }

// In the order the hook reported them; a sample with two plays dropped stands here twice.
std::vector<sb_sample*> dropped;
void note_drop(sb_sample* s) { dropped.push_back(s); }

struct MixerTest : testing::Test {
    std::vector<sb_sample*> made;
    void (*old_hook)(sb_sample*) = nullptr;

    void SetUp() override {
        ASSERT_EQ(sb_digi_initialize(), 0);
        callbacks = 0;
        dropped.clear();
        old_hook = sb_drop_hook;
        sb_drop_hook = note_drop;
    }
    void TearDown() override {
        // The counts go to 0 before the samples are freed, since both lists hold pointers to them.
        // Setting them directly runs neither the callbacks nor the drop hook.
        sb_numInMix = 0;
        sb_numInQueue = 0;
        sb_drop_hook = old_hook;
        for (sb_sample* s : made) sb_free_sample(s);
        sb_digi_free_buffer();
    }
    // A sample of file bytes, freed at the end of the test.
    sb_sample* sample(const std::vector<uint8_t>& bytes, int left = 32, int right = 32) {
        sb_sample* s = make_sample(bytes);
        s->left_volume = left;
        s->right_volume = right;
        // Every sample counts its own end, so `callbacks` is the number of plays that finished.
        s->callback = count_callback;
        // The fixture owns the sample from here on; a test must not free it itself.
        made.push_back(s);
        return s;
    }
    // One block through the mono mixer: the 24 sums over silence.
    static std::vector<int> mono_block() {
        // Refilled before each call, so that a block starts from silence and not from the sums of
        // the one before.
        for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
        sb_mix_mono_samples();
        return std::vector<int>(sb_mixing_buffer, sb_mixing_buffer + 24);
    }
    // One block through the stereo mixer: left and right sums interleaved.
    static std::vector<int> stereo_block() {
        for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
        sb_mix_stereo_samples();
        std::vector<int> v;
        for (int i = 0; i < 24; ++i) {
            // Frame i ends up at v[2 * i] on the left and v[2 * i + 1] on the right.
            v.push_back(sb_left_buffer[i]);
            v.push_back(sb_right_buffer[i]);
        }
        return v;
    }
    // Mono blocks until `frames` frames are out.
    static std::vector<int> mono_frames(size_t frames) {
        std::vector<int> all;
        while (all.size() < frames) {
            std::vector<int> b = mono_block();
            all.insert(all.end(), b.begin(), b.end());
        }
        // Whole blocks are mixed, so asking for 50 frames runs three blocks and throws 22 frames
        // away. The mixer has moved past those too.
        all.resize(frames);
        return all;
    }
};

// ---- Levels --------------------------------------------------------------------------------

struct LevelCase {
    uint8_t byte;
    int left, right;
    int mono, l, r;  // the sums over silence (128)
};

// A file byte less 128, times the volume, shifted right by 5, is added to 128. Mono uses the mean
// of the two volumes: for 0xFF at (0, 63) that is 31, and 127 * 31 >> 5 = 123, while the right
// side alone gets 127 * 63 >> 5 = 250.
TEST_F(MixerTest, ByteContributesItsSignedValueTimesVolumeOver32) {
    const LevelCase cases[] = {
        {0xFF, 32, 32, 255, 255, 255},  // 127 at unity
        {0xFF, 16, 16, 191, 191, 191},  // 127 * 16 >> 5 = 63
        {0xFF, 64, 64, 382, 382, 382},  // doubled
        {0x80, 64, 64, 128, 128, 128},  // silence adds nothing at any volume
        {0x00, 32, 32, 0, 0, 0},        // -128 at unity
        {0x7F, 32, 32, 127, 127, 127},  // -1
        {0x7F, 1, 1, 127, 127, 127},    // -1 * 1 >> 5 is -1 (arithmetic shift)
        {0xFF, 0, 63, 128 + 123, 128, 128 + 250},  // mono at (0 + 63) >> 1 = 31
        {0xFF, 0, 1, 128, 128, 128 + 3},          // mono volume 0: silent
    };
    for (const LevelCase& c : cases) {
        sb_sample* s = sample(std::vector<uint8_t>(48, c.byte), c.left, c.right);
        sb_mix_sample(s);
        std::vector<int> m = mono_block();
        EXPECT_EQ(m[0], c.mono) << int(c.byte) << " " << c.left << "," << c.right;
        // The 48 bytes outlast one block, so the mono play is still listed; left there, it would
        // add to the stereo sums too.
        sb_numInMix = 0;
        sb_mix_sample(s);
        std::vector<int> st = stereo_block();
        EXPECT_EQ(st[0], c.l) << int(c.byte) << " " << c.left;
        EXPECT_EQ(st[1], c.r) << int(c.byte) << " " << c.right;
        sb_numInMix = 0;
    }
}

// 0xC0 is 64 above silence, so two of them give 256, one more than a byte holds. The mixer must
// keep the full sum.
TEST_F(MixerTest, PlayingSamplesAddUp) {
    sb_mix_sample(sample(std::vector<uint8_t>(24, 0xC0)));
    sb_mix_sample(sample(std::vector<uint8_t>(24, 0xC0)));
    EXPECT_EQ(mono_block()[5], 128 + 64 + 64);  // the driver clamps it to 255
}

// ---- The playing list ---------------------------------------------------------------------

TEST_F(MixerTest, ShortSampleAlonePlaysAtTheStartOfOneBlockAndEndsThere) {
    std::vector<uint8_t> ten = {130, 131, 132, 133, 134, 135, 136, 137, 138, 139};
    sb_mix_sample(sample(ten));
    std::vector<int> b = mono_block();
    for (int i = 0; i < 24; ++i) EXPECT_EQ(b[i], i < 10 ? ten[i] : 128) << i;
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(sb_numInMix, 0);
    // One more block shows that the entry is gone: silence again, and no second callback.
    EXPECT_EQ(mono_block()[0], 128);
    EXPECT_EQ(callbacks, 1);
}

// The 50 bytes go out as 24, 24 and 2, so the third block carries the last two and then 22 frames
// of silence.
TEST_F(MixerTest, LongSampleAdvances24BytesABlockAndEndsInTheBlockWithItsLastByte) {
    std::vector<uint8_t> bytes(50);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(140 + i);
    sb_mix_sample(sample(bytes));
    std::vector<int> f = mono_frames(72);
    for (size_t i = 0; i < 72; ++i) EXPECT_EQ(f[i], i < 50 ? bytes[i] : 128) << i;
    EXPECT_EQ(callbacks, 1);
}

TEST_F(MixerTest, SeventeenthSampleDropsTheOldestWithoutItsCallback) {
    std::vector<sb_sample*> s;
    for (int i = 0; i < 17; ++i) s.push_back(sample(std::vector<uint8_t>(100, 129)));
    for (sb_sample* x : s) sb_mix_sample(x);
    EXPECT_EQ(sb_numInMix, 16);
    // The others move down one place, so the list stays in order of age with the oldest at index
    // 0.
    EXPECT_EQ(sb_mix[0].sample, s[1]);
    EXPECT_EQ(sb_mix[15].sample, s[16]);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], s[0]);
    EXPECT_EQ(callbacks, 0);
    // Each byte of 129 adds 1, so the sum counts the plays: 144 for 16, where 17 would give 145.
    EXPECT_EQ(mono_block()[0], 128 + 16);
}

TEST_F(MixerTest, NullSampleStartsNothing) {
    sb_mix_sample(nullptr);
    EXPECT_EQ(sb_numInMix, 0);
    // 8 is the answer for a null sample, apart from 7 for a full queue and 0 for success.
    EXPECT_EQ(sb_queue_sample(nullptr), 8);
}

// ---- The queue ------------------------------------------------------------------------------------

// Bytes 1 + start, 2 + start, ... as file bytes above silence.
std::vector<uint8_t> ramp(size_t n, int start) {
    std::vector<uint8_t> v(n);
    // Values stay within 129 to 248, never 128, so a missing frame can't pass for a sample byte.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(129 + (start + i) % 120);
    return v;
}

// The 300 bytes end halfway through the 13th block, and 14 blocks leave 36 silent frames to check.
// The joins at 100 and 200 fall inside blocks, 4 and 8 frames in.
TEST_F(MixerTest, QueuedSamplesFollowEachOtherWithoutAGap) {
    std::vector<uint8_t> all;
    for (int k = 0; k < 3; ++k) {
        std::vector<uint8_t> b = ramp(100, k * 100);
        all.insert(all.end(), b.begin(), b.end());
        EXPECT_EQ(sb_queue_sample(sample(b)), 0);
    }
    EXPECT_EQ(sb_numInMix, 1);  // only the first plays until it ends
    std::vector<int> f = mono_frames(24 * 14);
    for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i], i < 300 ? all[i] : 128) << i;
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(sb_numInQueue, 0);
    EXPECT_EQ(sb_numInMix, 0);
}

TEST_F(MixerTest, QueueHandoffInStereoKeepsEachSamplesVolumes) {
    sb_queue_sample(sample(std::vector<uint8_t>(30, 0xFF), 32, 0));
    sb_queue_sample(sample(std::vector<uint8_t>(30, 0xFF), 0, 32));
    stereo_block();
    std::vector<int> b = stereo_block();
    for (int i = 0; i < 24; ++i) {
        // The first sample has 30 - 24 = 6 frames left for the second block; from frame 6 on the
        // sound must change sides.
        bool first = i < 6;
        EXPECT_EQ(b[2 * i], first ? 255 : 128) << i;
        EXPECT_EQ(b[2 * i + 1], first ? 128 : 255) << i;
    }
}

// The second block covers frames 24 to 47 and holds parts of all four samples: the last 6 of a,
// all 5 of b, all 3 of c, and d from frame 38.
TEST_F(MixerTest, ShortQueuedSamplesNeverReadPastTheirEndAndHandOnInsideTheBlock) {
    std::vector<uint8_t> a = ramp(30, 0), b = ramp(5, 40), c = ramp(3, 60), d = ramp(100, 70);
    for (auto* x : {&a, &b, &c, &d}) sb_queue_sample(sample(*x));
    std::vector<uint8_t> all;
    for (auto* x : {&a, &b, &c, &d}) all.insert(all.end(), x->begin(), x->end());
    std::vector<int> f = mono_frames(24 * 7);
    for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i], i < all.size() ? all[i] : 128) << i;
    EXPECT_EQ(callbacks, 4);
}

TEST_F(MixerTest, EntryStartedByTheHandoffIsMixedOnceInItsFirstBlock) {
    // The handoff appends the next entry behind the others; the pass that
    // appended it must not reach it again.
    std::vector<uint8_t> a = ramp(10, 0), b = ramp(100, 10);
    sb_queue_sample(sample(a));
    sb_queue_sample(sample(b));
    // All silence, so it changes no sum and only takes the place between a and the appended b.
    // Mixing b twice would show from frame 10.
    sb_mix_sample(sample(std::vector<uint8_t>(200, 128)));  // something playing behind them
    std::vector<int> f = mono_frames(48);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(f[i], i < 10 ? a[i] : b[i - 10]) << i;
}

// The first sample is already playing but still counts as one of the 16 entries.
TEST_F(MixerTest, SeventeenthQueueEntryIsRefused) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sb_queue_sample(sample(ramp(10, i))), 0);
    EXPECT_EQ(sb_queue_sample(sample(ramp(10, 0))), 7);
    EXPECT_EQ(sb_numInQueue, 16);
}

TEST_F(MixerTest, DroppingTheQueuesPlayingSampleMovesTheQueueOn) {
    sb_sample* q1 = sample(std::vector<uint8_t>(500, 129));
    sb_sample* q2 = sample(std::vector<uint8_t>(500, 130));
    sb_queue_sample(q1);
    sb_queue_sample(q2);
    for (int i = 0; i < 16; ++i) sb_mix_sample(sample(std::vector<uint8_t>(500, 128)));
    // q1 was the oldest: it went, and q2, next in the queue, plays.
    EXPECT_EQ(dropped.front(), q1);
    EXPECT_EQ(sb_numInQueue, 1);
    EXPECT_EQ(sb_queue[0], q2);
    // The 16 silent samples and q2 make 17 plays for 16 places, so q2 is searched for rather than
    // expected at a fixed index.
    bool q2_playing = false;
    for (int i = 0; i < sb_numInMix; ++i) q2_playing = q2_playing || (sb_mix[i].sample == q2 && sb_mix[i].queued);
    EXPECT_TRUE(q2_playing);
    EXPECT_EQ(sb_numInMix, 16);
}

// ---- Stopping ------------------------------------------------------------------------------

TEST_F(MixerTest, StoppedSampleLeavesTheListAndTheQueueAndTheNextQueuedStarts) {
    sb_sample* a = sample(ramp(100, 0));
    sb_sample* b = sample(ramp(100, 50));
    sb_queue_sample(a);
    sb_queue_sample(b);
    sb_queue_sample(a);
    sb_mix_sample(a);
    sb_stop_sample(a);
    // The second queue entry of a had not begun to play, so it is removed without a drop: two
    // drops, not three.
    EXPECT_EQ(dropped.size(), 2u);  // its queue play and its own play
    EXPECT_EQ(sb_numInQueue, 1);
    EXPECT_EQ(sb_queue[0], b);
    ASSERT_EQ(sb_numInMix, 1);
    EXPECT_EQ(sb_mix[0].sample, b);
    EXPECT_EQ(mono_block()[0], ramp(100, 50)[0]);
}

// ---- Resampling ----------------------------------------------------------------------------------

TEST_F(MixerTest, ConvertFrequencyHalvesOrDoublesTakingOrRepeatingBytes) {
    std::vector<uint8_t> bytes(1000);
    // Neighbouring bytes differ by 7 modulo 256, so taking the wrong one of a pair shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    sb_sample* s = sample(bytes, 20, 40);
    s->spare[0] = 5;
    sb_sample* half = sb_convert_frequency(s, 22000, 11000);
    ASSERT_NE(half, nullptr);
    // The conversion returns a new sample, which the fixture must free as well as the old one.
    made.push_back(half);
    ASSERT_EQ(half->length, 500);
    for (int k = 0; k < 500; ++k) ASSERT_EQ(half->data[k], s->data[2 * k]) << k;
    EXPECT_EQ(half->left_volume, 20);
    EXPECT_EQ(half->right_volume, 40);
    EXPECT_EQ(half->callback, &count_callback);
    EXPECT_EQ(half->spare[0], 5);
    sb_sample* twice = sb_convert_frequency(s, 11000, 22000);
    ASSERT_NE(twice, nullptr);
    made.push_back(twice);
    ASSERT_EQ(twice->length, 2000);
    for (int k = 0; k < 2000; ++k) ASSERT_EQ(twice->data[k], s->data[k / 2]) << k;
    EXPECT_EQ(s->length, 1000);  // the old one is unchanged
    // A rate of zero or below gives no sample at all.
    EXPECT_EQ(sb_convert_frequency(s, 0, 11000), nullptr);
    EXPECT_EQ(sb_convert_frequency(s, 11000, -1), nullptr);
}

}  // namespace
