// The compositor over the virtual VGA: the frame built from the visible
// screen (scrolled or not), the sprite slots in slot order and in y order
// with the pointer on top, mirrored, rotated and zoomed sprites, the pixel
// collision test, and the deferred update's counting.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/config.h"
#include "platform/mouse.h"
#include "platform/scanout.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/console_output.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/modex/modex.h"
#include "runtime/poll.h"
#include "runtime/run.h"
#include "runtime/runtime_stubs.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

namespace {

struct CompositorTest : testing::Test {
    int32_t count_before = 0;
    void SetUp() override {
        vpc_reset(vpc_test_config());
        count_before = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
        for (int i = 0; i < 256; ++i) {
            our_pal[3 * i] = static_cast<uint8_t>(i & 63);
            our_pal[3 * i + 1] = static_cast<uint8_t>(i >> 6);
            our_pal[3 * i + 2] = 0;
        }
        ASSERT_EQ(set_screen_mode(3), kOk);
        autoupdate = 0;
        mousevis = 0;
    }
    void TearDown() override {
        qel_alloc_fail_after(0);
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
    }
    // Append an image of w x h pixels, pixel (row i, column j) = f(i, j).
    static void add_image(int w, int h, const std::function<uint8_t(int, int)>& f) {
        ASSERT_EQ(ins_sprite(top_sprite_no + 1), 0);
        auto* image = static_cast<uint8_t*>(qmalloc(size_t(w) * size_t(h) + 4));
        store_le16(image, w);
        store_le16(image + 2, h);
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) image[4 + i * w + j] = f(i, j);
        tmp_sprite->image = image;
        tmp_sprite->width = w;
        tmp_sprite->height = h;
        ASSERT_EQ(built_sprite_table(), 0);
    }
    static void add_solid(int w, int h, uint8_t colour) {
        add_image(w, h, [colour](int, int) { return colour; });
    }
    static void place(int slot, int x, int y, int image, int code = 0) {
        sprite_xpos[slot] = x;
        sprite_ypos[slot] = y;
        sprite_imageno[slot] = image;
        sprite_rotate[slot] = code;
        sprite_on[slot] = 1;
    }
    // The picture on the monitor, as colour indices, row by row (320 wide).
    static std::vector<int> shown() {
        Frame f;
        scanout_frame(&f, 0);
        std::vector<int> px(size_t(f.width) * size_t(f.height));
        for (size_t i = 0; i < px.size(); ++i) px[i] = (f.rgb[i * 3] >> 2) + 64 * (f.rgb[i * 3 + 1] >> 2);
        return px;
    }
    static int at(const std::vector<int>& px, int x, int y) { return px[size_t(y) * 320 + size_t(x)]; }
    // One frame built and shown, then its picture.
    static std::vector<int> frame() {
        updatescreen();
        return shown();
    }
    // Show the pointer (slot 0, the arrow) at screen position (x, y).
    static void pointer_at(int x, int y) {
        mousevis = 1;
        sprite_on[0] = 1;
        mouse_host_move(2 * x, y);
    }
};

TEST_F(CompositorTest, TheFrameIsTheMainScreenOnTheMonitor) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) vdu_scr[4 + y * 320 + x] = static_cast<uint8_t>((x + 3 * y) & 0xFF);
    std::vector<int> px = frame();
    for (int y : {0, 1, 99, 199})
        for (int x : {0, 1, 2, 3, 4, 157, 318, 319}) EXPECT_EQ(at(px, x, y), (x + 3 * y) & 0xFF) << x << "," << y;
}

TEST_F(CompositorTest, ThePointerIsDrawnLastWhenActiveAndSlotZeroFirstWhenHidden) {
    add_solid(8, 12, 50);  // image 1
    add_solid(8, 12, 60);  // image 2
    place(1, 10, 10, 1);
    pointer_at(10, 10);
    std::vector<int> px = frame();
    EXPECT_EQ(at(px, 10, 10), 15);   // the arrow's outline over slot 1
    EXPECT_EQ(at(px, 11, 11), 207);  // its fill
    EXPECT_EQ(at(px, 17, 10), 50);   // slot 1 where the arrow is clear
    // Slot 0 with an image of its own, the pointer active: still on top.
    sprite_imageno[0] = 2;
    EXPECT_EQ(at(frame(), 12, 12), 60);
    // The pointer hidden: slot 0 is an ordinary slot drawn first, slot 1 covers it.
    mousevis = 0;
    sprite_xpos[0] = 10;
    sprite_ypos[0] = 10;
    EXPECT_EQ(at(frame(), 12, 12), 50);
}

TEST_F(CompositorTest, TheArrowFollowsTheDriverWithItsXHalved) {
    pointer_at(100, 50);
    std::vector<int> px = frame();
    EXPECT_EQ(sprite_xpos[0], 100);
    EXPECT_EQ(sprite_ypos[0], 50);
    EXPECT_EQ(at(px, 100, 50), 15);
    EXPECT_EQ(at(px, 101, 51), 207);
    EXPECT_EQ(at(px, 102, 50), 0);  // clear pixels are transparent
}

TEST_F(CompositorTest, InYOrderTheLowestYComesFirstAndEqualYByLowestSlot) {
    add_solid(10, 10, 50);
    add_solid(10, 10, 60);
    add_solid(10, 10, 70);
    place(1, 0, 20, 1);  // lower on the screen, drawn last in y order
    place(2, 0, 15, 2);
    EXPECT_EQ(at(frame(), 2, 22), 60);  // slot order: slot 2 over slot 1
    priority_on = 1;
    EXPECT_EQ(at(frame(), 2, 22), 50);  // y order: slot 1 (y 20) over slot 2 (y 15)
    // Equal y: the lower slot first, the higher on top.
    place(3, 40, 30, 3);
    place(4, 40, 30, 1);
    EXPECT_EQ(at(frame(), 45, 35), 50);
    // A slot at y 10000 or beyond is never drawn in this order.
    place(5, 0, 10000, 3);
    place(6, 0, 20000, 3);
    frame();
    EXPECT_EQ(sprite_drawen[5], 0);
    EXPECT_EQ(sprite_drawen[6], 0);
    EXPECT_EQ(sprite_drawen[1], 1);
    EXPECT_EQ(sprite_drawen[7], 1);  // an unused slot takes its turn too
}

TEST_F(CompositorTest, MirroredNumbersShowTheImageReversed) {
    // Image 1: 3 x 2, pixel (i, j) = 10 * (i + 1) + j + 1.
    add_image(3, 2, [](int i, int j) { return static_cast<uint8_t>(10 * (i + 1) + j + 1); });
    struct Case {
        int number;
        std::vector<int> rows;  // the six pixels as shown, row by row
    };
    const Case cases[] = {
        {1, {11, 12, 13, 21, 22, 23}},
        {10001, {13, 12, 11, 23, 22, 21}},
        {20001, {21, 22, 23, 11, 12, 13}},
        {30001, {23, 22, 21, 13, 12, 11}},
    };
    for (const Case& c : cases) {
        place(1, 50, 60, c.number);
        std::vector<int> px = frame();
        std::vector<int> got;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) got.push_back(at(px, 50 + j, 60 + i));
        EXPECT_EQ(got, c.rows) << c.number;
    }
    // A number whose image is not in the store draws nothing.
    place(1, 50, 60, 40001);
    EXPECT_EQ(at(frame(), 50, 60), 0);
}

TEST_F(CompositorTest, TheLastSlotIsAcceptedButNeverDrawn) {
    add_solid(4, 4, 50);
    ASSERT_EQ(sprite_slot_total, 64);
    place(64, 0, 0, 1);
    EXPECT_EQ(at(frame(), 1, 1), 0);
    place(63, 0, 0, 1);
    EXPECT_EQ(at(frame(), 1, 1), 50);
}

TEST_F(CompositorTest, SpritesKeepToTheGraphicsWindow) {
    add_solid(20, 20, 50);
    g_winx = 100, g_winy = 100, g_winx2 = 110, g_winy2 = 105;
    place(1, 95, 95, 1);
    std::vector<int> px = frame();
    EXPECT_EQ(at(px, 100, 100), 50);
    EXPECT_EQ(at(px, 109, 104), 50);
    EXPECT_EQ(at(px, 99, 100), 0);
    EXPECT_EQ(at(px, 110, 100), 0);
    EXPECT_EQ(at(px, 100, 105), 0);
    // Partly off the screen: only what is on it.
    g_winx = 0, g_winy = 0, g_winx2 = 320, g_winy2 = 200;
    place(1, 310, -10, 1);
    px = frame();
    EXPECT_EQ(at(px, 319, 0), 50);
    EXPECT_EQ(at(px, 310, 9), 50);
    EXPECT_EQ(at(px, 309, 0), 0);
}

TEST_F(CompositorTest, RotationNinetyTurnsAHorizontalBarUpright) {
    // A 9 x 9 image: the middle row is colour 40, the rest transparent.
    add_image(9, 9, [](int i, int) { return static_cast<uint8_t>(i == 4 ? 40 : 0); });
    place(1, 100, 100, 1, 1000);  // through the rotation path, unturned
    std::vector<int> px = frame();
    for (int j = 1; j < 8; ++j) EXPECT_EQ(at(px, 100 + j, 104), 40) << j;
    EXPECT_EQ(at(px, 104, 101), 0);
    // Turned: a column through the centre (the tables' one-degree steps fall
    // a little short of 90 and 270 degrees, so truncation puts part of it one
    // column left of the centre).
    place(1, 100, 100, 1, 1090);
    px = frame();
    for (int i = 1; i < 8; ++i) EXPECT_TRUE(at(px, 103, 100 + i) == 40 || at(px, 104, 100 + i) == 40) << i;
    for (int j : {101, 102, 106, 107}) EXPECT_EQ(at(px, j, 104), 0) << j;
}

TEST_F(CompositorTest, ZoomScalingWritesTheSpecifiedColumns) {
    std::vector<int32_t> counts(10);
    EXPECT_EQ(psprite_zoom_x(10, 20, counts.data()), 20);
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(psprite_zoom_x(10, 15, counts.data()), 13);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 1, 2, 1, 1, 2, 1, 1, 2, 1}));
    EXPECT_EQ(psprite_zoom_x(10, 5, counts.data()), 5);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(psprite_zoom_x(10, 0, counts.data()), 0);
    EXPECT_EQ(psprite_zoom_x(10, 10, counts.data()), 10);
}

TEST_F(CompositorTest, AZoomedSlotCoversItsZoomSize) {
    // A 10 x 10 image whose column j has colour 20 + j.
    add_image(10, 10, [](int, int j) { return static_cast<uint8_t>(20 + j); });
    place(1, 30, 40, 1, kZoomCode);
    sprite_zoom_x[1] = 20;
    sprite_zoom_y[1] = 15;
    std::vector<int> px = frame();
    EXPECT_EQ(at(px, 30, 40), 20);
    EXPECT_EQ(at(px, 31, 40), 20);
    EXPECT_EQ(at(px, 32, 40), 21);
    EXPECT_EQ(at(px, 49, 52), 29);  // 20 columns, 13 rows
    EXPECT_EQ(at(px, 50, 40), 0);
    EXPECT_EQ(at(px, 30, 53), 0);
    sprite_zoom_x[1] = 0;
    EXPECT_EQ(at(frame(), 30, 40), 0);
    // A huge zoom is drawn only where the screen is, quickly.
    sprite_zoom_x[1] = 2000000000;
    sprite_zoom_y[1] = 2000000000;
    px = frame();
    EXPECT_EQ(at(px, 319, 199), 20);
}

TEST_F(CompositorTest, AnOffsetPastTheBanksRightEdgeShowsColourZero) {
    ASSERT_EQ(reserve_as_screen(1, 320, 200), kOk);
    std::memset(mem_bank[0] + 5, 9, 64000);
    ASSERT_EQ(screen_to_front(1), kOk);
    EXPECT_EQ(at(frame(), 319, 199), 9);
    screen_offx = 300;
    screen_offy = -10;
    std::vector<int> px = frame();
    EXPECT_EQ(at(px, 19, 10), 9);
    EXPECT_EQ(at(px, 20, 10), 0);
    EXPECT_EQ(at(px, 5, 9), 0);
    // A smaller bank shown without an offset: the rest is colour 0.
    ASSERT_EQ(reserve_as_screen(2, 10, 10), kOk);
    std::memset(mem_bank[1] + 5, 7, 100);
    screen_offx = screen_offy = 0;
    ASSERT_EQ(screen_to_front(2), kOk);
    px = frame();
    EXPECT_EQ(at(px, 9, 9), 7);
    EXPECT_EQ(at(px, 10, 9), 0);
}

TEST_F(CompositorTest, AVisibleBankThatIsNoLongerAScreenKeepsTheOldPicture) {
    ASSERT_EQ(reserve_as_screen(1, 320, 200), kOk);
    std::memset(mem_bank[0] + 5, 7, 64000);
    ASSERT_EQ(screen_to_front(1), kOk);
    EXPECT_EQ(at(frame(), 0, 0), 7);
    std::memset(mem_bank[0] + 5, 8, 64000);
    store_le16(mem_bank[0] + 3, 60000);  // a Poke of its height
    EXPECT_EQ(at(frame(), 0, 0), 7);
}

TEST_F(CompositorTest, AScrollWithoutMemoryIsReportedAndNotShown) {
    ASSERT_EQ(reserve_as_screen(1, 320, 200), kOk);
    std::memset(mem_bank[0] + 5, 7, 64000);
    ASSERT_EQ(screen_to_front(1), kOk);
    screen_offx = 1;
    qel_alloc_fail_after(1);
    updatescreen();
    qel_alloc_fail_after(0);
    EXPECT_EQ(update_out_mem, 1);
    EXPECT_EQ(at(shown(), 0, 0), 0);
}

TEST_F(CompositorTest, AFrameWithDoubleBufferingGoesToTheHiddenPage) {
    vdu_scr[4] = 33;
    our_doublebuff = 1;
    updatescreen();
    EXPECT_EQ(at(shown(), 0, 0), 0);  // page 0 is still shown
    x_show_page(HiddenPageOffs);
    EXPECT_EQ(at(shown(), 0, 0), 33);
}

TEST_F(CompositorTest, ALargeSpriteDoesNotCollideWithASmallOneInsideIt) {
    add_solid(20, 20, 50);
    add_solid(4, 4, 60);
    place(1, 0, 0, 1);
    place(2, 5, 5, 2);
    EXPECT_EQ(check_sprite_col(1, -1), -1);  // no corner of the large one lies in the small one
    EXPECT_EQ(check_sprite_col(2, -1), 1);
    EXPECT_EQ(check_sprite_col(2, 1), 1);
    EXPECT_EQ(check_sprite_col(2, 3), -1);
    // Overlapping boxes whose overlap is all mask colour do not collide.
    add_image(4, 4, [](int i, int j) { return static_cast<uint8_t>(i < 2 && j < 2 ? 60 : 0); });
    place(3, 18, 18, 3);  // its opaque corner lies at 18..19, over sprite 1
    EXPECT_EQ(check_sprite_col(3, 1), 1);
    place(3, 19, 19, 20003);  // mirrored top-bottom: the opaque part at rows 21..22
    EXPECT_EQ(check_sprite_col(3, 1), -1);
    // A slot that is off is no candidate; an empty store collides with nothing.
    sprite_on[1] = 0;
    EXPECT_EQ(check_sprite_col(2, -1), -1);
}

TEST_F(CompositorTest, WithUpdateEveryZeroAMarkedScreenIsShownAtTheNextTick) {
    autoupdate = 1;
    ASSERT_EQ(screen_update_every(-5), kOk);
    EXPECT_EQ(update_every, 0);
    vdu_scr[4] = 44;
    mark_screen_changed();
    check_auto_update();
    EXPECT_EQ(screen_dirty, 0);
    EXPECT_EQ(at(shown(), 0, 0), 44);
}

TEST_F(CompositorTest, TheDefaultIntervalIs2500TicksAndPrintingRaisesTheCountTo2400) {
    autoupdate = 1;
    EXPECT_EQ(update_every, 2500);
    vdu_scr[4] = 44;
    mark_screen_changed();
    for (int i = 0; i < 2500; ++i) check_auto_update();
    EXPECT_EQ(at(shown(), 0, 0), 0);
    check_auto_update();
    EXPECT_EQ(at(shown(), 0, 0), 44);
    // Printing marks the screen and raises the count: 101 ticks later it shows.
    vdu_scr[4] = 45;
    g_printstr("x");
    EXPECT_EQ(update_count, 2400);
    for (int i = 0; i < 100; ++i) check_auto_update();
    EXPECT_EQ(at(shown(), 0, 0), 44);
    check_auto_update();
    EXPECT_EQ(at(shown(), 0, 0), 45);
    // So does a mouse move seen by the poll.
    mousevis = 1;
    mouse_moved();
    mouse_host_move(60, 60);
    update_count = 7;
    EXPECT_EQ(mouse_moved(), 1);
    EXPECT_EQ(update_count, 2400);
    EXPECT_EQ(screen_dirty, 1);
}

TEST_F(CompositorTest, AVesaFrameCarriesTheSpritesToo) {
    ASSERT_EQ(set_screen_mode(10), kOk);
    autoupdate = 0;
    add_solid(8, 8, 50);
    place(1, 630, 470, 1);
    std::memset(vdu_scr + 4, 3, 640 * 480);
    updatescreen();
    Frame f;
    scanout_frame(&f, 0);
    ASSERT_EQ(f.width, 640);
    auto px = [&](int x, int y) { size_t i = (size_t(y) * 640 + size_t(x)) * 3; return (f.rgb[i] >> 2) + 64 * (f.rgb[i + 1] >> 2); };
    EXPECT_EQ(px(0, 0), 3);
    EXPECT_EQ(px(632, 472), 50);
    EXPECT_EQ(px(637, 477), 50);
    EXPECT_EQ(px(638, 477), 3);
    EXPECT_EQ(px(629, 472), 3);
}

}  // namespace
