// Pasting, grabbing and the image tools: plain and masked pastes clipped to
// the window and the screen (a window larger than the screen or left of 0
// included), mirrored, turned and zoomed pastes, the paste commands'
// checks and modifiers, grabs partly off the screen and beyond an image
// header's sizes, and the outline, erosion and remap tools.
#include <set>

#include "runtime/modes.h"
#include "runtime/screen_commands.h"
#include "runtime/sprite_commands.h"
#include "runtime/sprite_slots.h"
#include "sprite_fixture.h"

using namespace spritetest;

namespace {

// Runs the image commands on a real store and screen and reads the pixels back. A test adds images
// built from a formula, calls the command, and compares the main screen or the stored image with
// what the formula predicts. The screen starts as colour 0, so any other colour there was drawn by
// the test. Rotation and zoom are armed by a request and held in globals until a paste of an image
// with pixels uses them up, so the order of request and paste matters.
struct PasteTest : SpriteRun {
    void SetUp() override {
        SpriteRun::SetUp();
        fill_main(0);
        maskcol = 0;
    }
    // The main screen's rows y0 .. y0 + h - 1, columns x0 .. x0 + w - 1.
    static Image area(int32_t x0, int32_t y0, int32_t w, int32_t h) {
        // The formula gets row then column, while at() takes x then y. Nothing is checked against
        // the screen's size, so the rectangle must lie inside it.
        return image_of(w, h, [=](int i, int j) { return at(x0 + j, y0 + i); });
    }
    // How many pixels of the main screen are not colour 0.
    static int painted() {
        // A pixel drawn in colour 0 is not counted, which is why the images whose pixels are
        // counted here use other colours.
        int n = 0;
        for (int32_t y = 0; y < g_winresy; ++y)
            for (int32_t x = 0; x < g_winresx; ++x) n += at(x, y) != 0;
        return n;
    }
};

// A 4 x 3 image of distinct colours 1 to 12, pixel (i, j) = 1 + 4i + j.
Image numbered() { return image_of(4, 3, [](int i, int j) { return uint8_t(1 + 4 * i + j); }); }

// The image number carries the mirror code in its ten-thousands: 10001 is image 1 with code 1. Bit
// 0 swaps left and right, bit 1 top and bottom. Code 1 puts colour 4 in the top left corner, code
// 3 puts 12 there. With no pixel of colour 0, masked and plain pastes must agree.
TEST_F(PasteTest, MirrorCodesPickTheSourcePixelAsTheRulesSay) {
    add(numbered());
    for (int32_t m = 0; m < 4; ++m)
        for (bool masked : {false, true}) {
            fill_main(0);
            ASSERT_EQ(sprites_paste(10, 20, 1 + 10000 * m, masked), kOk);
            const Image got = area(10, 20, 4, 3);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 4; ++j) {
                    const int r = (m & 2) ? 2 - i : i, c = (m & 1) ? 3 - j : j;
                    EXPECT_EQ(got.px[size_t(4 * i + j)], 1 + 4 * r + c) << "mirror " << m << " at " << i << "," << j;
                }
            EXPECT_EQ(painted(), 12);
        }
}

TEST_F(PasteTest, AnIconLeftOfTheScreenCopiesTheRightHalfOfEachRow) {
    // Odd rows are 16 higher than even ones, so a clipped row that starts reading at the wrong
    // offset gives wrong colours. At x = -8, screen column 0 must show source column 8.
    add(image_of(16, 16, [](int i, int j) { return uint8_t(1 + j + 16 * (i % 2)); }));
    ASSERT_EQ(sprites_paste(-8, 5, 1, false), kOk);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 8; ++j) ASSERT_EQ(at(j, 5 + i), 1 + 8 + j + 16 * (i % 2));
    EXPECT_EQ(painted(), 8 * 16);
}

TEST_F(PasteTest, AMaskedPasteHalfOutsideTheWindowDrawsOnlyItsOpaqueInsidePixels) {
    g_winx = 100;
    g_winy = 50;
    g_winx2 = 200;
    g_winy2 = 150;
    // A ring: opaque border, mask-colour centre.
    add(image_of(10, 10, [](int i, int j) { return uint8_t(i == 0 || j == 0 || i == 9 || j == 9 ? 5 : 0); }));
    fill_main(3);
    ASSERT_EQ(sprites_paste(195, 145, 1, true), kOk);
    for (int32_t y = 140; y < 160; ++y)
        for (int32_t x = 190; x < 210; ++x) {
            // g_winx2 and g_winy2 are one past the last column and row of the window, so 199 and
            // 149 are still inside.
            const bool inside = x < 200 && y < 150;
            // Of the 10 x 10 ring only the top left 5 x 5 falls in the window: its top row and
            // left column, 9 pixels. The centre keeps the background's 3.
            const bool ring = x >= 195 && y >= 145 && (x == 195 || y == 145);
            EXPECT_EQ(at(x, y), inside && ring ? 5 : 3) << x << "," << y;
        }
}

// A window wider than the screen or reaching left of 0 must not carry a
// row's run past the screen's right edge or before its first column.
TEST_F(PasteTest, AWindowLargerThanTheScreenStillClipsEveryRowToTheScreen) {
    g_winx = -50;
    g_winy = -50;
    g_winx2 = 1000;
    g_winy2 = 1000;
    add(solid(16, 4, 9));
    // Plain, upside down and left to right. The image is one solid colour, so the mirroring can't
    // alter the picture and only the clipping is tested.
    for (int32_t m : {0, 2, 1}) {
        for (bool masked : {false, true}) {
            fill_main(0);
            // Columns 310 to 319 take 10 of the 16, over 4 rows: 40 pixels.
            ASSERT_EQ(sprites_paste(310, 10, 1 + 10000 * m, masked), kOk);
            EXPECT_EQ(area(310, 10, 10, 4).px, solid(10, 4, 9).px);
            // In memory this pixel comes straight after (319, 10), so a run not cut at the edge
            // would land here first.
            EXPECT_EQ(at(0, 11), 0) << "the run went on into the next row";
            EXPECT_EQ(painted(), 40);
            fill_main(0);
            // The other two edges: 6 columns are lost on the left, and rows 196 to 199 are the
            // last on the screen.
            ASSERT_EQ(sprites_paste(-6, 196, 1 + 10000 * m, masked), kOk);
            EXPECT_EQ(area(0, 196, 10, 4).px, solid(10, 4, 9).px);
            EXPECT_EQ(painted(), 40);
        }
    }
}

TEST_F(PasteTest, PositionsFarOffTheScreenDrawNothing) {
    add(solid(16, 16, 9));
    // Near the ends of the range, position plus image size no longer fits in 32 bits: INT32_MAX -
    // 8 + 16 would wrap and could look like a place on the screen. -100 and 400 are ordinary
    // misses.
    const int32_t far[] = {INT32_MIN, INT32_MIN + 8, -100, 400, INT32_MAX - 8, INT32_MAX};
    for (int32_t x : far)
        for (int32_t m : {0, 1, 2, 3})
            for (bool masked : {false, true}) {
                ASSERT_EQ(sprites_paste(x, 10, 1 + 10000 * m, masked), kOk);
                ASSERT_EQ(sprites_paste(10, x, 1 + 10000 * m, masked), kOk);
                int32_t image = 0;
                // Turned and zoomed pastes have to meet the same extremes, so each gets its own
                // request before its paste.
                ASSERT_EQ(sprite_rotate_request(33, 1, &image), kOk);
                ASSERT_EQ(sprites_paste(x, x, 1, masked), kOk);
                ASSERT_EQ(sprite_zoom_request(40, 40, 1, &image), kOk);
                ASSERT_EQ(sprites_paste(x, x, 1, masked), kOk);
            }
    EXPECT_EQ(painted(), 0);
}

TEST_F(PasteTest, APasteIntoASmallBankKeepsToTheBank) {
    ASSERT_EQ(reserve_as_screen(2, 20, 10), kOk);
    ASSERT_EQ(screen_select(2), kOk);
    add(solid(8, 8, 6));
    ASSERT_EQ(sprites_paste(16, 6, 1, false), kOk);
    // Bank 2 is at index 1, and its pixels start at byte 5.
    const uint8_t* bank = mem_bank[1] + 5;
    int n = 0;
    for (int i = 0; i < 20 * 10; ++i) n += bank[i] == 6;
    // At (16, 6) in a 20 x 10 bank, 4 columns and 4 rows of the 8 x 8 image fit. The two checks
    // after this one are the first and last pixel of that corner.
    EXPECT_EQ(n, 4 * 4);
    EXPECT_EQ(bank[6 * 20 + 16], 6);
    EXPECT_EQ(bank[9 * 20 + 19], 6);
    EXPECT_EQ(painted(), 0);  // the main screen untouched
}

TEST_F(PasteTest, ARotationOfNinetyTurnsAVerticalBarIntoAHorizontalOneThroughItsCentre) {
    add(solid(1, 10, 7));
    int32_t image = 0;
    ASSERT_EQ(sprite_rotate_request(90, 1, &image), kOk);
    ASSERT_EQ(sprites_paste(100, 50, image, true), kOk);
    // The bar's centre is (100 + 1 div 2, 50 + 10 div 2); turned, it lies along a row.
    std::set<int32_t> rows, cols;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
            if (at(x, y)) {
                rows.insert(y);
                cols.insert(x);
            }
    // Rounding may put the bar on either side of the centre line, so row 54 or 55 will do. The
    // columns are exact: ten of them, 96 to 105, for the bar's length of 10.
    EXPECT_LE(rows.size(), 2u);
    EXPECT_TRUE(rows.count(54) || rows.count(55));
    EXPECT_EQ(cols.size(), 10u);
    EXPECT_EQ(*cols.begin(), 96);
    EXPECT_EQ(*cols.rbegin(), 105);
    // The paste used the rotation up; the next one would be upright.
    EXPECT_EQ(want_to_rot, 0);
}

// The code is 1000 plus the angle brought into 0 to 359, so -90 becomes 270 and is stored as 1270.
// Adding 1000 keeps an armed angle of 0 apart from a want_to_rot of 0, which means that nothing is
// armed.
TEST_F(PasteTest, RotateArmsTheAngleAsACodeAndReturnsTheImage) {
    struct Case {
        int32_t angle, code;
    } cases[] = {{-90, 1270}, {90, 1090}, {-360, 1000}, {360, 1000}, {0, 1000}, {359, 1359}, {-1, 1359}};
    for (const Case& c : cases) {
        int32_t image = 0;
        // Several cases in a row expect 1000, so a code left by the case before could hide a
        // request that did nothing.
        clear_sprite_requests();
        ASSERT_EQ(sprite_rotate_request(c.angle, 3, &image), kOk);
        EXPECT_EQ(image, 3);
        EXPECT_EQ(want_to_rot, c.code) << c.angle;
    }
    clear_sprite_requests();
    int32_t image = 0;
    EXPECT_EQ(sprite_rotate_request(361, 3, &image), kOutOfRange);
    EXPECT_EQ(sprite_rotate_request(-361, 3, &image), kOutOfRange);
    EXPECT_EQ(want_to_rot, 0);
}

TEST_F(PasteTest, RotationZeroDrawsEveryPixelItReachesInItsOwnPlace) {
    add(image_of(9, 7, [](int i, int j) { return uint8_t(1 + 9 * i + j); }));
    int32_t image = 0;
    ASSERT_EQ(sprite_rotate_request(360, 1, &image), kOk);  // 360 counts as 0
    EXPECT_EQ(want_to_rot, 1000);
    ASSERT_EQ(sprites_paste(40, 30, image, false), kOk);
    int reached = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
            if (uint8_t p = at(x, y)) {
                ASSERT_TRUE(x >= 40 && x < 49 && y >= 30 && y < 37) << x << "," << y;
                EXPECT_EQ(p, 1 + 9 * (y - 30) + (x - 40));
                ++reached;
            }
    // Not every pixel has to be reached: at least 32 of the 63 must be, and each one drawn must be
    // in its own place.
    EXPECT_GT(reached, 9 * 7 / 2);
}

// The result need not be as wide as asked: 10 columns zoomed to 15 give 13, with source columns 2,
// 5 and 8 doubled. A width of 0 or less draws nothing but still uses up the request.
TEST_F(PasteTest, AZoomedRowHasTheColumnsTheScalingGives) {
    struct Case {
        int32_t zoom;
        std::vector<int> cols;  // the source column of each destination column
    } cases[] = {
        {20, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
        {15, {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9}},
        {5, {0, 2, 4, 6, 8}},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, {}},
        {-4, {}},
    };
    add(image_of(10, 1, [](int, int j) { return uint8_t(1 + j); }));
    for (const Case& c : cases) {
        fill_main(0);
        int32_t image = 0;
        ASSERT_EQ(sprite_zoom_request(c.zoom, 1, 1, &image), kOk);
        ASSERT_EQ(sprites_paste(0, 0, image, false), kOk);
        std::vector<int> got;
        // The image's colours are the source column plus 1, so that column 0 can be told from the
        // empty screen. Looking at 40 columns catches a row that runs past the widest case, 20.
        for (int32_t x = 0; x < 40; ++x)
            if (at(x, 0)) got.push_back(at(x, 0) - 1);
        EXPECT_EQ(got, c.cols) << "zoom to " << c.zoom;
        EXPECT_EQ(painted(), int(c.cols.size()));
        EXPECT_EQ(want_to_zoom, 0);
    }
}

TEST_F(PasteTest, AZoomedPasteEnlargesRowsTooAndSkipsTheMaskWhenMasked) {
    add(image_of(2, 2, [](int i, int j) { return uint8_t(i == j ? 4 : 0); }));
    fill_main(1);
    int32_t image = 0;
    ASSERT_EQ(sprite_zoom_request(6, 4, 1, &image), kOk);
    ASSERT_EQ(sprites_paste(10, 10, image, true), kOk);
    // One column and one row more than the 6 x 4 result, to catch drawing past its edge. Each
    // source pixel becomes a block 3 wide and 2 high; where the source has the mask colour, the
    // background's 1 stays.
    const Image got = area(10, 10, 7, 5);
    const Image expect = image_of(7, 5, [](int i, int j) {
        if (i >= 4 || j >= 6) return uint8_t(1);
        return uint8_t((i / 2) == (j / 3) ? 4 : 1);
    });
    EXPECT_EQ(got.px, expect.px);
}

TEST_F(PasteTest, ThePasteCommandsCheckModeStoreAndImageInOrder) {
    EXPECT_EQ(sprites_paste(0, 0, 1, false), kNoSprites);
    add(solid(2, 2, 3));
    EXPECT_EQ(sprites_paste(0, 0, 2, false), kSpriteNotDefined);
    EXPECT_EQ(sprites_paste(0, 0, 0, true), kSpriteNotDefined);
    // This would be mirror code 4, and codes end at 3; 30001, the highest code with image 1, is
    // accepted.
    EXPECT_EQ(sprites_paste(0, 0, 40001, true), kSpriteNotDefined);
    EXPECT_EQ(sprites_paste(0, 0, 30001, true), kOk);
    // Image 1 exists, so from here the mode alone is the reason for the refusals.
    ASSERT_EQ(set_screen_mode(1), kOk);
    EXPECT_EQ(sprites_paste(0, 0, 1, false), kNotInGfxMode);
    EXPECT_EQ(sprites_remap(1), kNotInGfxMode);
    EXPECT_EQ(sprites_get_palette(), kNotInGfxMode);
    EXPECT_EQ(sprite_grab(1, 0, 0, 1, 1), kNotInGfxMode);
    // The image tools and the store's sizes need no graphics mode.
    EXPECT_EQ(sprites_trim(1), kOk);
    // Refused for its number, as the store has just one image, and not for the mode.
    EXPECT_EQ(sprites_edge(2), kOutOfRange);
}

// An inserted image has a record but no pixels. Pasting it succeeds without drawing, and the 45
// degrees stay armed as 1045 until image 2, which has pixels, uses them up.
TEST_F(PasteTest, AnImageWithoutPixelsIsSkippedAndLeavesTheModifiersArmed) {
    ASSERT_EQ(sprites_insert(1), kOk);
    int32_t image = 0;
    ASSERT_EQ(sprite_rotate_request(45, 1, &image), kOk);
    EXPECT_EQ(sprites_paste(0, 0, 1, true), kOk);
    EXPECT_EQ(want_to_rot, 1045);
    add(solid(1, 1, 2));
    EXPECT_EQ(sprites_paste(0, 0, 2, true), kOk);
    EXPECT_EQ(want_to_rot, 0);
}

TEST_F(PasteTest, APasteUpdatesAtOnceWhenAutomaticUpdateIsOn) {
    add(solid(2, 2, 3));
    autoupdate = 1;
    screen_dirty = 0;
    // Cleared first, so that the 3 can only have come from an update made by the paste itself.
    pvdu_scr[4] = 0;
    ASSERT_EQ(sprites_paste(0, 0, 1, false), kOk);
    EXPECT_EQ(pvdu_scr[4], 3);  // the display buffer holds the new frame
}

// ---- Grabbing -----------------------------------------------------------------------

TEST_F(PasteTest, AGrabPartlyOffTheScreenFillsTheOutsideWithZero) {
    fill_main(8);
    // The second corner is not included, so this is 8 x 8; only columns 316 to 319 and rows 196 to
    // 199 are on the screen.
    ASSERT_EQ(sprite_grab(1, 316, 196, 324, 204), kOk);
    const Image got = stored(1);
    ASSERT_EQ(got.w, 8);
    ASSERT_EQ(got.h, 8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) EXPECT_EQ(got.px[size_t(8 * i + j)], i < 4 && j < 4 ? 8 : 0);
    EXPECT_EQ(load_le16(sprite_record(1)->image), 8);
}

TEST_F(PasteTest, AGrabTakesTheRectangleInEitherOrderAndOnePastTheLastMakesAnImage) {
    vdu_scr[4 + 10 * 320 + 20] = 5;
    our_pal[3] = 44;
    EXPECT_EQ(sprite_grab(3, 0, 0, 1, 1), kOutOfRange);  // an empty store takes only image 1
    EXPECT_EQ(top_sprite_no, 0);
    // The corners are given backwards and are put in order: columns 20 and 21, rows 10 and 11,
    // with the marked pixel at the top left.
    ASSERT_EQ(sprite_grab(1, 22, 12, 20, 10), kOk);
    // The grab also copied the screen's palette to the sprite palette.
    EXPECT_EQ(sprite_pal[3], 44);
    EXPECT_EQ(stored(1).px, (Bytes{5, 0, 0, 0}));
    ASSERT_EQ(sprite_grab(2, 20, 10, 21, 11), kOk);
    // With two images in the store, 3 is the highest number a grab may use.
    EXPECT_EQ(sprite_grab(4, 20, 10, 21, 11), kOutOfRange);
    ASSERT_EQ(sprite_grab(1, 20, 10, 20, 13), kOk);  // an image of width 0 replaces the old one
    EXPECT_EQ(widths(), (std::vector<int32_t>{0, 1}));
}

// The header holds each size in 16 bits, so 65535 is the largest and 65536 is refused. Image 2
// would be a new one, and the unchanged widths show that no empty record is left behind by the
// refusal. The last case wraps in its height, with the corners reversed.
TEST_F(PasteTest, AGrabBeyondTheImageHeaderIsRefusedAndChangesNothing) {
    add(solid(2, 2, 3));
    struct Case {
        int32_t image, x1, y1, x2, y2;
    } cases[] = {
        {1, 0, 0, 65536, 65535},
        {2, 0, 0, 65536, 65535},
        {1, 0, 0, 1, 65536},
        {1, INT32_MIN, 0, INT32_MAX, 1},  // a width that wraps in 32 bits
        {1, 0, INT32_MAX, 1, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sprite_grab(c.image, c.x1, c.y1, c.x2, c.y2), kOutOfRange);
        EXPECT_EQ(widths(), (std::vector<int32_t>{2}));
        EXPECT_EQ(stored(1).px, solid(2, 2, 3).px);
    }
    // do_grab makes the size check itself too, for callers that don't come through sprite_grab.
    EXPECT_EQ(do_grab(0, 0, 65536, 1, sprite_record(1)), kOutOfRange);
    EXPECT_EQ(do_grab(0, 0, 1, 1, nullptr), kNoSprites);
}

TEST_F(PasteTest, AGrabWithoutMemoryLeavesTheImageEmpty) {
    add(solid(2, 2, 3));
    // Makes the grab's allocation fail. By then the old 2 x 2 image has been given up, so the
    // record ends with width 0 and no pixels, unlike a refused size, which leaves the image alone.
    qel_alloc_fail_after(1);
    EXPECT_EQ(sprite_grab(1, 0, 0, 4, 4), kOutOfMemory);
    qel_alloc_fail_after(0);
    EXPECT_EQ(widths(), (std::vector<int32_t>{0}));
    EXPECT_EQ(sprite_record(1)->image, nullptr);
}

// ---- The image tools ---------------------------------------------------------------

TEST_F(PasteTest, TrimErodesTheShapeByOnePixel) {
    add(solid(3, 3, 9));
    add(solid(2, 2, 9));
    // The shape fills columns 0 to 3 and column 4 is empty. Its rim goes both at the image's edge
    // and beside the empty column, which leaves rows 1 and 2 of columns 1 and 2.
    add(image_of(5, 4, [](int i, int j) { return uint8_t(j == 4 ? 0 : 9); }));
    ASSERT_EQ(sprites_trim(1), kOk);
    EXPECT_EQ(stored(1).px, (Bytes{0, 0, 0, 0, 9, 0, 0, 0, 0}));
    ASSERT_EQ(sprites_trim(2), kOk);
    EXPECT_EQ(stored(2).px, solid(2, 2, 0).px);
    ASSERT_EQ(sprites_trim(3), kOk);
    EXPECT_EQ(stored(3).px, image_of(5, 4, [](int i, int j) { return uint8_t(i >= 1 && i <= 2 && j >= 1 && j <= 2 ? 9 : 0); }).px);
}

TEST_F(PasteTest, EdgeOfOnePixelPaintsItsFourNeighboursAndLeavesTheCorners) {
    add(image_of(3, 3, [](int i, int j) { return uint8_t(i == 1 && j == 1 ? 9 : 0); }));
    g_inkcol = 4;
    ASSERT_EQ(sprites_edge(1), kOk);
    EXPECT_EQ(stored(1).px, (Bytes{0, 4, 0, 4, 9, 4, 0, 4, 0}));
    // Worked from the unchanged image: the new outline does not grow itself.
    ASSERT_EQ(sprites_edge(1), kOk);
    // On the second run the first outline counts as part of the shape, so the corners, which now
    // touch it, are painted as well. The 9 in the middle is never overwritten.
    EXPECT_EQ(stored(1).px, (Bytes{4, 4, 4, 4, 9, 4, 4, 4, 4}));
}

TEST_F(PasteTest, AToolWithoutMemoryReportsItAndLeavesTheImage) {
    add(solid(3, 3, 9));
    qel_alloc_fail_after(1);
    EXPECT_EQ(sprites_trim(1), kOutOfMemory);
    // Armed again, so that the second tool meets a failure of its own.
    qel_alloc_fail_after(1);
    EXPECT_EQ(sprites_edge(1), kOutOfMemory);
    qel_alloc_fail_after(0);
    EXPECT_EQ(stored(1).px, solid(3, 3, 9).px);
}

// A pixel is looked up in the sprite palette and gets the number of the closest colour in the
// screen's palette. Colour 0 is (12, 1, 0), which is 2 and 1 away from entry 17 and far from both
// entry 30 and white, so it becomes 17.
TEST_F(PasteTest, RemapGivesEachPixelTheNearestColourOfTheCurrentPalette) {
    add(image_of(3, 1, [](int, int j) { return uint8_t(j); }));
    std::fill(std::begin(our_pal), std::end(our_pal), 63);  // every colour white
    our_pal[3 * 17] = 10;                                     // 17: (10, 0, 0)
    our_pal[3 * 17 + 1] = our_pal[3 * 17 + 2] = 0;
    our_pal[3 * 30] = our_pal[3 * 30 + 1] = 0;                // 30: (0, 0, 40)
    our_pal[3 * 30 + 2] = 40;
    // Sprite palette: 0 (12, 1, 0) near 17; 1 (0, 2, 38) near 30; 2 white.
    std::fill(std::begin(sprite_pal), std::end(sprite_pal), 63);
    const uint8_t entries[] = {12, 1, 0, 0, 2, 38};
    std::copy(std::begin(entries), std::end(entries), sprite_pal);
    ASSERT_EQ(sprites_remap(1), kOk);
    EXPECT_EQ(stored(1).px[0], 17);
    EXPECT_EQ(stored(1).px[1], 30);
    // Pixel 2 is white, and 254 entries match it exactly, so the test rules out just the two that
    // are not white.
    EXPECT_NE(stored(1).px[2], 17);
    EXPECT_NE(stored(1).px[2], 30);
}

}  // namespace
