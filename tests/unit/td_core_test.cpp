// The Td engine's floor: the fixed-point maths, the record tables and their
// chunks, the counted allocations, the start-up tables and the screen
// configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "runtime/td/core.h"
#include "runtime/td/hooks.h"
#include "runtime/td/latch.h"
#include "runtime/td/maths.h"
#include "runtime/td/view.h"
#include "tests/unit/td_fixtures.h"

using tdtest::TdRun;

namespace {

// The expected roots follow neither truncation nor rounding up: 5 gives 3 although its root is
// 2.24, while 10 still gives 3 with a root of 3.16, and 11 gives 4. A negative argument comes back
// unchanged.
TEST(TdMaths, IntegerSquareRootRoundsAsTheEngineDoes) {
    const struct {
        int32_t n, root;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {10, 3}, {11, 4}, {16, 4}, {-7, -7}, {2147483647, 46341}};
    for (auto c : cases) {
        EXPECT_EQ(td_isqrt(c.n), c.root) << c.n;
        EXPECT_EQ(td_isqrt64(c.n), c.root) << c.n;
    }
    // Beyond 32 bits: 65,535 squared twice over.
    EXPECT_EQ(td_isqrt64(int64_t{65535} * 65535 * 2), 92680);
}

// The results fit the sum of both sides less half the smaller, halved with truncation: 3 + 4 - 1 =
// 6 and 4 + 4 - 2 = 6. It is an approximation, as the true distance for sides of 3 and 4 is 5.
TEST(TdMaths, QuickDistance) {
    EXPECT_EQ(td_distance(0, 0, 3, 4), 6);
    EXPECT_EQ(td_distance(0, 0, 4, 4), 6);
    EXPECT_EQ(td_distance(3, 4, 0, 0), 6);
    EXPECT_EQ(td_distance(-10, 0, 10, 0), 20);
}

// The shift is the smallest s from 1 to 10 for which 1 << s reaches n: 64 gives 6, 65 already
// needs 7. Sides of 0 and 1 are held at 1, and 70000 is held at 10 although 1 << 10 is just 1024.
TEST(TdMaths, SizeShiftOfAPictureSide) {
    const struct {
        int32_t n, shift;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {64, 6}, {65, 7}, {512, 9}, {513, 10}, {70000, 10}};
    for (auto c : cases) EXPECT_EQ(td_size_shift(c.n), c.shift) << c.n;
}

TEST(TdMaths, TrigTablesAreTruncated16Point16) {
    // This is a plain TEST without a fixture to start the runtime, so it builds the tables itself.
    // A full turn is 2048 units, which makes 512 a quarter turn and 1024 a half.
    td_build_trig_tables();
    EXPECT_EQ(td_sin(0), 0);
    EXPECT_EQ(td_cos(0), 65536);
    EXPECT_EQ(td_sin(512), 65536);
    EXPECT_EQ(td_cos(1024), -65536);
    EXPECT_EQ(td_sin(2048 + 512), 65536) << "angles wrap at a full turn";
    // sin(45 degrees) x 65,536 = 46,340.95: truncated toward zero.
    EXPECT_EQ(td_sin(256), 46340);
    EXPECT_EQ(td_sin(1024 + 256), -46340);
    // The arctangent table runs from -256 units to just under +256.
    EXPECT_EQ(td_atan_table[512], 0);
    // Entry i stands for the slope (i - 512) / 512, so entry 0 is a slope of -1, an eighth of a
    // turn below zero. Half a turn is 1024 units, hence the division by pi and the factor 1024 in
    // the next check.
    EXPECT_EQ(td_atan_table[0], -256 * 65536);
    EXPECT_EQ(td_atan_table[1023], static_cast<int32_t>(std::atan(511.0 / 512.0) / M_PI * 1024.0 * 65536.0));
}

TEST(TdMaths, AngleOfAVector) {
    // The tables have to exist before the case list is initialised, because the diagonal's
    // expected value is read out of td_atan_table there.
    td_build_trig_tables();
    const struct {
        int32_t x, y;
        int32_t angle;  // 16.16 units
    } cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {0, 1, 512 * 65536},
        {-1, 0, 1024 * 65536},
        {0, -1, 1536 * 65536},
        // The diagonal uses the clamped index 1,023: the table's last entry.
        {1, 1, td_atan_table[1023]},
        {-5, 0, 1024 * 65536},
    };
    for (auto c : cases) EXPECT_EQ(td_atan2(c.x, c.y), c.angle) << c.x << "," << c.y;
    // Just below the +x axis: y/x = -0.01 is index 512 - 5.12 + 0.5, cut to
    // 507, a negative angle that comes out a little under a full turn.
    EXPECT_EQ(td_atan2(100, -1), 2048 * 65536 + td_atan_table[507]);
    EXPECT_LT(td_atan_table[507], 0);
    // Every quadrant lands in its quarter.
    EXPECT_GT(td_atan2(-100, 60), 512 * 65536);
    EXPECT_LT(td_atan2(-100, 60), 1024 * 65536);
    EXPECT_GT(td_atan2(-60, -100), 1024 * 65536);
    EXPECT_LT(td_atan2(-60, -100), 1536 * 65536);
}

using TdTables = TdRun;

// Other records refer to a point by its address, as an object does to the point it stands on, so
// growth must add a chunk and leave the earlier records where they are.
TEST_F(TdTables, TheThirtyThirdRecordComesFromASecondChunkAndTheFirstStayPut) {
    std::vector<void*> first;
    for (int i = 0; i < 32; ++i) first.push_back(AddEntry(&td_points));
    EXPECT_EQ(td_points.capacity, 32);
    const int32_t blocks = td_mem_count;
    void* next = AddEntry(&td_points);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(td_points.capacity, 64);
    EXPECT_EQ(td_mem_count, blocks + 1) << "one chunk for the next 32 records";
    for (int i = 0; i < 32; ++i) EXPECT_EQ(td_points.records[i], first[i]);
    EXPECT_EQ(td_points.used, 33);
}

TEST_F(TdTables, ANewChunkIsZeroFilledAndRemovalExchangesWithTheLast) {
    auto* a = static_cast<TdPoint*>(AddEntry(&td_points));
    auto* b = static_cast<TdPoint*>(AddEntry(&td_points));
    auto* c = static_cast<TdPoint*>(AddEntry(&td_points));
    EXPECT_EQ(b->x, 0);
    EXPECT_EQ(b->stamp, 0);
    b->x = 77;
    // Removing b: c takes its index, b becomes the first spare.
    EXPECT_EQ(td_remove_at(&td_points, 1), c);
    EXPECT_EQ(td_points.used, 2);
    EXPECT_EQ(td_points.records[1], c);
    EXPECT_EQ(td_points.records[2], b);
    // A record handed out again keeps what its last user left.
    EXPECT_EQ(AddEntry(&td_points), b);
    EXPECT_EQ(b->x, 77);
    // The live order is now a, c, b, so removing a moves b to index 0 and leaves b, c. The record
    // a then sits among the spares, which is why a second removal of it finds nothing.
    EXPECT_EQ(td_remove_record(&td_points, a), b) << "the last live record takes the freed index";
    EXPECT_EQ(td_remove_record(&td_points, a), nullptr) << "a record that is not live";
    td_remove_point(c);
    td_remove_point(b);
    EXPECT_EQ(td_points.used, 0);
}

TEST_F(TdTables, AChunkThatCannotBeAllocatedHandsOutNothing) {
    // The argument picks which coming allocation fails, counted from 1, and 0 turns the failure
    // off. td_areas is still empty, so its first record needs a chunk and meets the failure.
    qel_alloc_fail_after(1);
    EXPECT_EQ(AddEntry(&td_areas), nullptr);
    qel_alloc_fail_after(0);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-2, "Td"}));
    EXPECT_EQ(td_areas.used, 0);
    EXPECT_EQ(td_areas.capacity, 0);
    EXPECT_NE(AddEntry(&td_areas), nullptr) << "the table was left as it was";
}

TEST_F(TdTables, TheRecordAfterTheLastTableEntryIsRefused) {
    for (int i = 0; i < kTdTableSlots; ++i) ASSERT_NE(AddEntry(&td_walls), nullptr) << i;
    EXPECT_FALSE(td_error.set);
    EXPECT_EQ(AddEntry(&td_walls), nullptr);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-2, "TdMemBlock"}));
    EXPECT_EQ(td_walls.used, kTdTableSlots);
    EXPECT_EQ(td_walls.capacity, kTdTableSlots);
    // The records are all distinct and none is written past the table.
    std::set<void*> seen(td_walls.records, td_walls.records + kTdTableSlots);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kTdTableSlots));
}

TEST_F(TdTables, TaggedAllocationsRefuseEmptySizesAndReportNoMemory) {
    EXPECT_EQ(td_tagged_alloc(0), nullptr);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-3, ""}));
    EXPECT_EQ(td_tagged_alloc(-5), nullptr);
    EXPECT_EQ(take_error().first, -3);
    qel_alloc_fail_after(1);
    EXPECT_EQ(td_tagged_alloc(16), nullptr);
    qel_alloc_fail_after(0);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-2, "Td"}));
    auto* block = static_cast<uint8_t*>(td_tagged_alloc(16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0);
    td_free(block);
}

TEST_F(TdTables, StartUpGivesSlotsAnimationsHooksAndDefaults) {
    ASSERT_NE(td_slots, nullptr);
    // The bound is inclusive: the slot table holds td_max_objects + 1 records, and the animation
    // table below likewise has one beyond its maximum. Tagged blocks start as zeros, so these
    // values show that start-up wrote the records.
    for (int32_t i = 0; i <= td_max_objects; ++i) {
        EXPECT_EQ(td_slots[i].height, 60);
        EXPECT_EQ(td_slots[i].width, 16);
        EXPECT_EQ(td_slots[i].flags, 48u);
        EXPECT_EQ(td_slots[i].object, nullptr);
    }
    ASSERT_NE(td_anims, nullptr);
    for (int32_t i = 0; i <= td_max_anims; ++i) {
        EXPECT_EQ(td_anims[i].type, 255);
        EXPECT_EQ(td_anims[i].frames[31], -1);
        EXPECT_EQ(td_anims[i].delays[0], -1);
    }
    EXPECT_EQ(td_gravity, 10);
    EXPECT_EQ(td_min_wall_height, 32 * 65536);
    EXPECT_EQ(td_frame_counter, 0);
    EXPECT_EQ(td_first_column, -10000);
    EXPECT_EQ(td_last_column, 10000);
    EXPECT_FALSE(td_screen_size.set);
    const char* names[] = {"OPLAY", "WALI", "WRLI", "RALI", "RRLI", "RWALI",
                           "RWRLI", "RCTXV", "VDEF", "VROT", "VINS", "VSTEREO"};
    ASSERT_EQ(td_hooks.used, 12);
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(td_rec<TdHook>(td_hooks, i)->name, names[i]);
    // The lookup ignores case, as the hook is registered as "VDEF". The comparison by index above
    // also fixes the order in which start-up registers the hooks.
    EXPECT_EQ(td_find_proc("vdef")->mask, 32u);
    EXPECT_NE(td_pending, nullptr);
    EXPECT_NE(td_slice_nodes, nullptr);
    EXPECT_NE(td_see_through, nullptr);
}

TEST_F(TdTables, ConfigSizesTheLineTablesAndTheAspect) {
    Config(320, 200);
    // The values fit height / width x 4/3 in 16.16, cut to an integer: 200 / 320 x 4/3 = 0.8333,
    // times 65536 is 54613.3. At 320 x 240 and 640 x 480 the same sum is exactly 1.0.
    EXPECT_EQ(td_screen.aspect, 54613);
    EXPECT_EQ(td_screen.width, 320);
    EXPECT_EQ(td_screen.height, 200);
    // The passes share one clip block, with two entries per screen column for each pass: 640 at a
    // width of 320, and 1280 at 640.
    for (int k = 0; k < kTdPasses; ++k) ASSERT_EQ(td_screen.passes[k].clip, td_screen.clips + 640 * k);
    for (int i = 0; i < 640 * kTdPasses; ++i) ASSERT_EQ(td_screen.clips[i], 0);
    const int32_t blocks = td_mem_count;
    Config(320, 240);
    EXPECT_EQ(td_screen.aspect, 65536);
    EXPECT_EQ(td_mem_count, blocks) << "the old tables are replaced, not kept";
    Config(640, 480);
    EXPECT_EQ(td_screen.aspect, 65536);
    EXPECT_EQ(td_screen.passes[63].clip, td_screen.clips + 1280 * 63);
}

TEST_F(TdTables, ConfigFailuresNameTheTableThatFailed) {
    qel_alloc_fail_after(1);
    Config(320, 200);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-2, "TdConfigA"}));
    // Config makes table A before table B, so failing allocation 1 or 2 selects the name. The last
    // call shows that a failed configuration can be repeated once the latch is cleared.
    qel_alloc_fail_after(2);
    Config(320, 200);
    qel_alloc_fail_after(0);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-2, "TdConfigB"}));
    Config(320, 200);
    EXPECT_FALSE(td_error.set);
}

TEST_F(TdTables, HooksBindByNameAndFrameHooksWaitOnThePendingStack) {
    int owner_a = 0, owner_b = 0;
    EXPECT_EQ(td_bind_proc("null", &owner_a), nullptr);
    EXPECT_FALSE(td_error.set) << "binding \"null\" binds nothing and reports nothing";
    EXPECT_EQ(td_bind_proc("NOSUCH", &owner_a), nullptr);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-6, "NOSUCH"}));
    TdHook* play = td_bind_proc("oplay", &owner_a);
    ASSERT_NE(play, nullptr);
    EXPECT_STREQ(play->name, "OPLAY");
    EXPECT_EQ(td_pending_count, 1);
    EXPECT_NE(td_bind_proc("VDEF", &owner_b), nullptr);
    EXPECT_EQ(td_pending_count, 1) << "only frame hooks are pushed";
    // Binding again replaces the owner's entry.
    td_bind_proc("VSTEREO", &owner_a);
    EXPECT_EQ(td_pending_count, 1);
    EXPECT_EQ(td_pending[0].hook, td_find_proc("VSTEREO"));
    td_unbind_proc(&owner_a);
    EXPECT_EQ(td_pending_count, 0);
    // An owner has at most one pending entry, so filling the stack takes a different owner each
    // time. The addresses of the stack's own elements serve here as distinct keys.
    for (int i = 0; i < kTdPendingHooks; ++i) td_bind_proc("OPLAY", &td_pending[0] + i);
    EXPECT_FALSE(td_error.set);
    td_bind_proc("OPLAY", &owner_b);
    EXPECT_EQ(take_error(), (std::pair<int32_t, std::string>{-7, ""}));
    EXPECT_EQ(td_pending_count, kTdPendingHooks);
}

TEST_F(TdTables, ViewsKeepTheirBufferForTheSameSizeAndClampThePitch) {
    auto* v = static_cast<TdView*>(AddEntry(&td_views));
    SetViewSize(v, 320, 200, nullptr, 0);
    ASSERT_NE(v->buffer, nullptr);
    uint8_t* buffer = v->buffer;
    SetViewSize(v, 320, 200, nullptr, 0);
    EXPECT_EQ(v->buffer, buffer);
    EXPECT_EQ(v->half_tan, 47614) << "0.7265, the tangent of 36 degrees";
    // The vertical focal length is the horizontal one, half the width x 90203 (1.3764 in 16.16),
    // scaled by the aspect. The product passes 32 bits, so it is formed in 64 before the shift.
    EXPECT_EQ(v->vfocal, static_cast<int32_t>((int64_t{160 * 90203} * 54613) >> 16));
    td_set_view_direction(v, 10, 300);
    EXPECT_EQ(v->pitch, 256);
    td_set_view_direction(v, 10, -300);
    EXPECT_EQ(v->pitch, -255);
    td_set_view_direction(v, 10, 0);
    EXPECT_EQ(v->horizon, 99);
    // A supplied buffer is used as it is, with its stride.
    static uint8_t own[100 * 10];
    SetViewSize(v, 50, 10, own, 100);
    EXPECT_EQ(v->buffer, own);
    // The stride of 100 is wider than the 50-column view, so row 9 starts at 9 x 100. The owned
    // size of 0 records that this memory does not belong to the view.
    EXPECT_EQ(v->rows[9], own + 900);
    EXPECT_EQ(v->owned_size, 0);
    // A view one column wide has no focal length and no field to divide.
    SetViewSize(v, 1, 10, nullptr, 0);
    EXPECT_EQ(v->focal, 0);
    EXPECT_EQ(v->half_tan, 0);
    SetViewSize(v, 0, 10, nullptr, 0);
    EXPECT_EQ(take_error().first, -3);
    td_free_view(v);
}

// Start-up failures: the object tables give way to the interpreter's
// "TdInitMem", the work buffers carry InitMem's own names, in their order;
// every block made before the failure is released by the shut-down.
TEST(TdStartUp, EachFailedTableIsReportedAndNothingIsLeft) {
    // The counter is global, so the zero checks below mean something only when it starts at zero.
    ASSERT_EQ(td_mem_count, 0);
    for (int n = 1; n <= 2; ++n) {
        qel_alloc_fail_after(n);
        EXPECT_EQ(td_alloc_tables(), 1) << n;
        qel_alloc_fail_after(0);
        td_shutdown();
        EXPECT_EQ(td_mem_count, 0) << n;
    }
    const char* names[] = {"TdinitA", "TdinitB", "TdinitC"};
    for (int n = 1; n <= 3; ++n) {
        // The latch keeps its first error, so it is cleared before each round; otherwise round 2
        // would still show "TdinitA".
        td_clear_error();
        qel_alloc_fail_after(n);
        td_init();
        qel_alloc_fail_after(0);
        EXPECT_TRUE(td_error.set);
        EXPECT_EQ(td_error.code, -2);
        EXPECT_STREQ(td_error.name, names[n - 1]);
        td_shutdown();
        EXPECT_EQ(td_mem_count, 0) << n;
    }
    td_clear_error();
}

}  // namespace
