// Tile maps: the map bank's header checked before any tile is read, a
// whole redraw of the window, scrolling by a few pixels with the block move
// and the uncovered tiles, the map's edges, and tiles that name no image.
#include <cstring>
#include <vector>

#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/maps.h"
#include "tests/unit/shapes_fixture.h"

namespace {

struct MapsTest : ShapesRun {
    int32_t w = 0, h = 0;
    void SetUp() override {
        ShapesRun::SetUp();
        ASSERT_EQ(set_screen_mode(3), 0);  // 320 x 200
    }
    // Bank `bank` made a map of w x h tiles of size t whose tile (col, row)
    // is tile(col, row); `extra` bytes are added (negative: cut) at its end.
    void make_map(int32_t bank, int32_t width, int32_t height, int32_t t,
                  const std::function<uint8_t(int, int)>& tile, int32_t extra = 0) {
        w = width;
        h = height;
        std::vector<uint8_t> b = {kMapKind, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                  uint8_t(height >> 8), uint8_t(t)};
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) b.push_back(tile(c, r));
        b.resize(size_t(int64_t(b.size()) + extra));
        bank_free(bank);
        auto* block = static_cast<uint8_t*>(qmalloc(b.size() + 1));
        std::copy(b.begin(), b.end(), block);
        bank_set_block(bank, block, int32_t(b.size()));
        map_bank = int16_t(bank - 1);
    }
    // Images 1 to n, each 16 x 16 of the colour of its number.
    static void tiles(int n) {
        for (int i = 1; i <= n; ++i) add_plain(16, 16, uint8_t(i));
    }
    // The colour of map pixel (x, y) of a map whose tile (col, row) is image
    // 1 + (col + row) % 40, each of its own colour.
    static uint8_t map_colour(int x, int y) { return uint8_t(1 + (x / 16 + y / 16) % 40); }
    static uint8_t diagonal(int c, int r) { return uint8_t(1 + (c + r) % 40); }
};

TEST_F(MapsTest, MapDrawPastesEveryTileOfAMapThatFitsTheWindow) {
    tiles(40);
    make_map(1, 20, 12, 16, diagonal);
    ASSERT_EQ(draw_map(), kOk);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(main_pixel(x, y), y < 192 ? map_colour(x, y) : 0) << x << "," << y;
}

TEST_F(MapsTest, MapDrawFromAPositionShowsTheMapFromThere) {
    tiles(40);
    make_map(1, 40, 30, 16, diagonal);
    map_posx = 3;
    map_posy = 2;
    map_offset_x = 5;
    ASSERT_EQ(draw_map(), kOk);
    EXPECT_EQ(map_offset_x, 0);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 5) ASSERT_EQ(main_pixel(x, y), map_colour(x + 48, y + 32)) << x << "," << y;
}

TEST_F(MapsTest, APositionOutsideTheMapDrawsNothing) {
    tiles(40);
    make_map(1, 20, 12, 16, diagonal);
    for (auto [x, y] : {std::pair{21, 0}, {0, 13}, {-1, 0}, {0, -1}}) {
        map_posx = x;
        map_posy = y;
        EXPECT_EQ(draw_map(), kOk);
    }
    EXPECT_EQ(painted(), 0);
}

// Four moves of 4 fill the tile's 16 pixels, the fifth steps to the next
// map column with 4 pixels of it scrolled out.
TEST_F(MapsTest, MovingFourPixelsAtATimeAdvancesTheMapColumnOnTheFifthMove) {
    tiles(40);
    make_map(1, 40, 12, 16, diagonal);
    ASSERT_EQ(draw_map(), kOk);
    for (int k = 1; k <= 4; ++k) {
        ASSERT_EQ(move_map_xy(4, 0), kOk);
        EXPECT_EQ(map_offset_x, 4 * k);
        EXPECT_EQ(map_posx, 0);
    }
    ASSERT_EQ(move_map_xy(4, 0), kOk);
    EXPECT_EQ(map_posx, 1);
    EXPECT_EQ(map_offset_x, 4);
}

// After each move the window shows the map shifted by the scroll so far,
// the block moved and the uncovered column pasted.
TEST_F(MapsTest, AScrollShowsTheMapShiftedByTheScroll) {
    tiles(40);
    make_map(1, 40, 30, 16, diagonal);
    ASSERT_EQ(draw_map(), kOk);
    int sx = 0, sy = 0;
    const std::pair<int, int> moves[] = {{4, 0}, {4, 0}, {0, 4}, {3, 0}, {0, 5}, {-2, 0}, {0, -3}};
    for (auto [dx, dy] : moves) {
        ASSERT_EQ(move_map_xy(dx, dy), kOk);
        sx += dx;
        sy += dy;
        EXPECT_EQ(map_posx * 16 + map_offset_x, sx);
        EXPECT_EQ(map_posy * 16 + map_offset_y, sy);
        for (int y = 0; y < 192; y += 3)
            for (int x = 0; x < 320; x += 3)
                ASSERT_EQ(main_pixel(x, y), map_colour(x + sx, y + sy)) << x << "," << y << " after " << dx << "," << dy;
    }
}

TEST_F(MapsTest, NoScrollPastTheMapsLeftOrRightEdge) {
    tiles(40);
    make_map(1, 20, 12, 16, diagonal);
    ASSERT_EQ(draw_map(), kOk);
    const std::vector<uint8_t> before(vdu_scr + 4, vdu_scr + 4 + 320 * 200);
    ASSERT_EQ(move_map_xy(-4, 0), kOk);
    EXPECT_EQ(map_offset_x, 0);
    ASSERT_EQ(move_map_xy(4, 0), kOk);  // the map's right edge is in the window
    EXPECT_EQ(map_offset_x, 0);
    EXPECT_EQ(std::vector<uint8_t>(vdu_scr + 4, vdu_scr + 4 + 320 * 200), before);
}

TEST_F(MapsTest, ATileThatNamesNoImageIsSpriteNotDefined) {
    tiles(3);
    for (uint8_t bad : {uint8_t(200), uint8_t(0), uint8_t(4), uint8_t(128)}) {
        make_map(1, 20, 12, 16, [bad](int c, int r) { return r == 1 && c == 5 ? bad : uint8_t(1); });
        std::memset(vdu_scr + 4, 0, 320 * 200);
        EXPECT_EQ(draw_map(), kSpriteNotDefined) << int(bad);
        // The tiles before it stay drawn.
        EXPECT_EQ(main_pixel(79, 31), 1);
        EXPECT_EQ(main_pixel(80, 16), 0);
    }
}

// Header fields are checked before any tile is read: a tile size of 0 (the
// window's column count divides by it), and W x H beyond the bank.
TEST_F(MapsTest, AMalformedMapBankIsNoMapBank) {
    tiles(1);
    auto one = [](int, int) { return uint8_t(1); };
    make_map(1, 20, 12, 0, one);
    EXPECT_EQ(draw_map(), kNoMapBank);
    EXPECT_EQ(move_map_xy(4, 0), kNoMapBank);
    make_map(1, 20, 12, 16, one, -1);
    EXPECT_EQ(draw_map(), kNoMapBank);
    make_map(1, 20, 12, 16, one);
    mem_bank[0][0] = '?';
    EXPECT_EQ(draw_map(), kNoMapBank);
    map_bank = -1;
    EXPECT_EQ(draw_map(), kNoMapBank);
    map_bank = 5;  // bank 6, not reserved
    EXPECT_EQ(move_map_xy(0, 0), kNoMapBank);
    EXPECT_EQ(painted(), 0);
}

TEST_F(MapsTest, AScrollOnABankThatIsNoScreen) {
    tiles(40);
    make_map(1, 40, 30, 16, diagonal);
    cur_screen = 2;  // not reserved
    EXPECT_EQ(move_map_xy(4, 0), kNotReserved);
    ASSERT_EQ(bank_reserve(2, 100), kOk);
    cur_screen = 2;
    EXPECT_EQ(move_map_xy(4, 0), kNotScreenBank);
    cur_screen = 0;
}

}  // namespace
