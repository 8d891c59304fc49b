// The drawing primitives and the graphics text on the virtual PC: the
// points of Bresenham lines, the ellipse's points, the flood fill against a
// breadth-first fill of random shapes, Zoom's copies per axis, the glyph
// widths and italics of the built-in font, SetFont's checks of a font bank
// and the display writer kept inside the mode.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/config.h"
#include "platform/vpc.h"
#include "runtime/builtin_data.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/drawing.h"
#include "runtime/graphics_text.h"
#include "runtime/run.h"
#include "runtime/screens.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// One run on a fresh virtual PC in mode 3 (320 x 200), drawing on bank 1,
// a 64 x 48 screen bank of colour 0 unless a test chooses otherwise.
struct DrawingTest : testing::Test {
    int32_t count_before = 0;
    void SetUp() override {
        vpc_reset(vpc_test_config());
        count_before = malfreecntr;
        const RunLimits limits = default_run_limits();
        ASSERT_EQ(runtime_run_start(&limits, true), 0);
        ASSERT_EQ(set_screen_mode(3), 0);
    }
    void TearDown() override {
        qel_alloc_fail_after(0);
        runtime_run_end();
        EXPECT_EQ(malfreecntr, count_before) << "counted blocks left behind";
    }
    // Make bank n a w x h screen bank of colour `fill` and draw on it.
    static void draw_on_bank(int32_t n, int32_t w, int32_t h, uint8_t fill = 0) {
        ASSERT_EQ(bank_reserve(n, w * h + 773), 0);
        uint8_t* b = mem_bank[n - 1];
        b[0] = 23;
        store_le16(b + 1, w);
        store_le16(b + 3, h);
        std::memset(b + 5, fill, size_t(w) * size_t(h));
        bank_block_changed(n);
        cur_screen = n;
        cur_winresx = w;
        cur_winresy = h;
    }
    static uint8_t* bank_pixels(int32_t n) { return mem_bank[n - 1] + 5; }
    // The positions of the drawing bank that are not colour 0.
    static Points inked(int32_t n) {
        Points p;
        const int32_t w = load_le16(mem_bank[n - 1] + 1), h = load_le16(mem_bank[n - 1] + 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bank_pixels(n)[y * w + x]) p.insert({x, y});
        return p;
    }
};

TEST_F(DrawingTest, LinesPlotTheirBresenhamPointsWhicheverEndComesFirst) {
    struct Case {
        int x1, y1, x2, y2;
        Points want;
    };
    const Case cases[] = {
        // Flat: x = 0..5 with two steps in y.
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        // Steep: the same with the roles of x and y exchanged.
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        // Falling to the right.
        {0, 5, 5, 3, {{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}, {5, 3}}},
        // One point.
        {10, 10, 10, 10, {{10, 10}}},
    };
    for (const Case& c : cases) {
        draw_on_bank(1, 64, 48);
        qel_line(c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(inked(1), c.want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        bank_free(1);
    }
}

TEST_F(DrawingTest, LinesAreCutAtTheBankAndAFarEndDoesNotHoldTheWalk) {
    draw_on_bank(1, 64, 48);
    qel_line(-10, 5, 100, 5, 3);
    Points want;
    for (int x = 0; x < 64; ++x) want.insert({x, 5});
    EXPECT_EQ(inked(1), want);
    // An end far beyond every screen: the walk stops once it has passed them.
    qel_line(0, 0, 2000000000, 0, 3);
    EXPECT_EQ(bank_pixels(1)[63], 3);
    // A first end as far before them: the walk jumps to just before them.
    qel_line(-2000000000, 7, 2, 7, 4);
    EXPECT_EQ(bank_pixels(1)[7 * 64 + 2], 4);
    EXPECT_EQ(bank_pixels(1)[7 * 64 + 3], 0);
}

// The Bresenham walk step by step, as the line rule gives it: the points
// inside a w x h screen.
Points reference_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int w, int h) {
    Points p;
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) p.insert({int(x), int(y)});
    };
    const int64_t adx = x2 > x1 ? x2 - x1 : x1 - x2, ady = y2 > y1 ? y2 - y1 : y1 - y2;
    if (adx < ady) {
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        int64_t x = x1, e = 2 * adx - ady;
        plot(x, y1);
        for (int64_t y = y1 + 1; y <= y2; ++y) {
            if (e >= 0) x += x1 < x2 ? 1 : -1, e += 2 * (adx - ady);
            else e += 2 * adx;
            plot(x, y);
        }
    } else {
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        int64_t y = y1, e = 2 * ady - adx;
        plot(x1, y);
        for (int64_t x = x1 + 1; x <= x2; ++x) {
            if (e >= 0) y += y1 < y2 ? 1 : -1, e += 2 * (ady - adx);
            else e += 2 * ady;
            plot(x, y);
        }
    }
    return p;
}

TEST_F(DrawingTest, ALineFromFarOffTheScreenPlotsWhatTheStepByStepWalkPlots) {
    std::mt19937 rng(3107);
    for (int round = 0; round < 60; ++round) {
        draw_on_bank(1, 64, 48);
        // One end far before the screens on the main axis, the other near the bank.
        // A side distance of a few pixels over a long way keeps the walk's
        // error term from settling before the screen, so a wrong jump shows.
        const int far = -70000 - int(rng() % 300000);
        const int nx = int(rng() % 90) - 10, ny = int(rng() % 70) - 10;
        const bool steep = round % 2;
        const int near = steep ? nx : ny;
        const int side = round % 4 < 2 ? near + int(rng() % 9) - 4 : int(rng() % 50000) - 25000;
        const int x1 = steep ? side : far, y1 = steep ? far : side;
        qel_line(x1, y1, nx, ny, 9);
        EXPECT_EQ(inked(1), reference_line(x1, y1, nx, ny, 64, 48)) << x1 << "," << y1 << " to " << nx << "," << ny;
        bank_free(1);
    }
}

TEST_F(DrawingTest, TheDoubledLineSetsThePixelLeftOfEveryPoint) {
    draw_on_bank(1, 64, 48);
    dpoly_line(10, 10, 12, 10, 5);
    EXPECT_EQ(inked(1), (Points{{9, 10}, {10, 10}, {11, 10}, {12, 10}}));
}

TEST_F(DrawingTest, ThePolygonStepFillsTheFanFromItsApex) {
    // A triangle (10,10) (30,10) (10,30): the fan from (10,10) along the
    // edge to the far corners covers every inside point.
    draw_on_bank(1, 64, 48);
    p_startx = 10;
    p_starty = 10;
    cpoly_line(30, 10, 10, 30, 7);
    const Points got = inked(1);
    for (int y = 11; y < 29; ++y)
        for (int x = 11; x < 40 - y - 1; ++x) EXPECT_TRUE(got.count({x, y})) << x << "," << y;
    // Nothing beyond the hypotenuse but its own doubled points.
    for (const auto& [x, y] : got) EXPECT_LE(x + y, 41) << x << "," << y;
}

TEST_F(DrawingTest, EllipsesStartAtAngleZeroAndARadiusOfZeroIsOnePixel) {
    draw_on_bank(1, 64, 48);
    qelg_ellipse(20, 20, 0, 0, 4);
    EXPECT_EQ(inked(1), (Points{{20, 20}}));
    bank_free(1);

    draw_on_bank(1, 64, 48);
    qelg_ellipse(30, 24, 20, 10, 4);
    const Points got = inked(1);
    EXPECT_TRUE(got.count({50, 24}));  // the point at 0 degrees
    EXPECT_TRUE(got.count({30, 34}));  // at 90 degrees
    EXPECT_TRUE(got.count({10, 24}));  // at 180 degrees
    for (const auto& [x, y] : got) {
        EXPECT_TRUE(x >= 10 && x <= 50 && y >= 14 && y <= 34) << x << "," << y;
        EXPECT_NE(std::make_pair(x, y), std::make_pair(30, 24));
    }
    // Closed: every column between the extremes has a point above and below the centre.
    for (int x = 11; x < 50; ++x) {
        bool above = false, below = false;
        for (const auto& [px, py] : got)
            if (px == x) (py < 24 ? above : below) = true;
        EXPECT_TRUE(above && below) << "column " << x;
    }
}

// The reference fill: breadth first over 4-neighbours inside [x1, x2) x [y1, y2).
void bfs_fill(std::vector<uint8_t>& px, int w, int x1, int y1, int x2, int y2, int sx, int sy, uint8_t c) {
    const uint8_t old = px[sy * w + sx];
    if (old == c) return;
    std::deque<std::pair<int, int>> q{{sx, sy}};
    px[sy * w + sx] = c;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop_front();
        const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : nb)
            if (n[0] >= x1 && n[0] < x2 && n[1] >= y1 && n[1] < y2 && px[n[1] * w + n[0]] == old) {
                px[n[1] * w + n[0]] = c;
                q.push_back({n[0], n[1]});
            }
    }
}

TEST_F(DrawingTest, TheFloodFillEqualsABreadthFirstFillOfRandomShapes) {
    std::mt19937 rng(1507);
    for (int round = 0; round < 40; ++round) {
        const int w = 8 + int(rng() % 57), h = 8 + int(rng() % 41);
        draw_on_bank(1, w, h);
        std::vector<uint8_t> want(size_t(w) * size_t(h));
        for (auto& p : want) p = uint8_t(rng() % 100 < 35 ? 1 : 0);
        std::memcpy(bank_pixels(1), want.data(), want.size());
        const int sx = int(rng() % unsigned(w)), sy = int(rng() % unsigned(h));
        bfs_fill(want, w, 0, 0, w, h, sx, sy, 2);
        EXPECT_EQ(do_fill(sx, sy, 2), 0);
        EXPECT_EQ(std::memcmp(bank_pixels(1), want.data(), want.size()), 0) << "round " << round;
        bank_free(1);
    }
}

TEST_F(DrawingTest, TheFloodFillStaysInTheGraphicsWindowOnTheMainScreen) {
    cur_screen = 0;
    cur_winresx = g_winresx;
    cur_winresy = g_winresy;
    g_winx = 100;
    g_winy = 50;
    g_winx2 = 140;
    g_winy2 = 70;
    // An outline at x = 120 splits the window; the fill from the left stops there.
    qel_line(120, 0, 120, 199, 5);
    EXPECT_EQ(do_fill(110, 60, 6), 0);
    std::vector<uint8_t> want(size_t(320) * 200, 0);
    for (int y = 50; y < 70; ++y) {
        for (int x = 100; x < 120; ++x) want[y * 320 + x] = 6;
        want[y * 320 + 120] = 5;
    }
    EXPECT_EQ(std::memcmp(vdu_scr + 4, want.data(), want.size()), 0);
    // The colour already there, or a start outside the window: nothing.
    EXPECT_EQ(do_fill(110, 60, 6), 0);
    EXPECT_EQ(do_fill(10, 10, 6), 0);
    EXPECT_EQ(vdu_scr[4 + 10 * 320 + 10], 0);
}

TEST_F(DrawingTest, AFloodFillOutOfMemoryStopsWithOneAndFreesItsList) {
    draw_on_bank(1, 64, 48);
    qel_alloc_fail_after(1);
    EXPECT_EQ(do_fill(0, 0, 3), 1);
    qel_alloc_fail_after(0);
    // What was painted stays: at least the start.
    EXPECT_EQ(bank_pixels(1)[0], 3);
}

TEST_F(DrawingTest, ZoomCopiesEachAxisAsItsRuleGives) {
    struct Case {
        int src, dst;
        std::vector<int> columns;  // source column of each destination column
    };
    const Case cases[] = {
        // 10 to 15: one extra copy every third column, and the last copy
        // from just past the source: 14 columns.
        {10, 15, {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10}},
        // 10 to 20: each column twice.
        {10, 20, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
        // 10 to 5: every other column.
        {10, 5, {0, 2, 4, 6, 8}},
        // 10 to 9: the tenth column dropped.
        {10, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // The same size: a copy.
        {6, 6, {0, 1, 2, 3, 4, 5}},
        // To nothing.
        {10, 0, {}},
    };
    for (const Case& c : cases) {
        // Source bank 1: pixel (x, y) = x + 1 + 16 y, so both axes can be read back.
        draw_on_bank(1, 32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) bank_pixels(1)[y * 32 + x] = uint8_t(x + 1 + 16 * (y % 8));
        draw_on_bank(2, 64, 64, 255);
        qelg_zoom(1, 2, 0, 0, c.src, c.src, 0, 0, c.dst, c.dst);
        std::vector<int> cols, rows;
        for (int x = 0; x < 64; ++x)
            if (bank_pixels(2)[x] != 255) cols.push_back((bank_pixels(2)[x] - 1) % 16);
        for (int y = 0; y < 64; ++y)
            if (bank_pixels(2)[y * 64] != 255) rows.push_back((bank_pixels(2)[y * 64] - 1) / 16);
        std::vector<int> want_rows;
        for (int v : c.columns) want_rows.push_back(v % 8);
        EXPECT_EQ(cols, c.columns) << c.src << " to " << c.dst;
        EXPECT_EQ(rows, want_rows) << c.src << " to " << c.dst;
        // The written area is exactly columns x rows.
        size_t written = 0;
        for (int i = 0; i < 64 * 64; ++i) written += bank_pixels(2)[i] != 255;
        EXPECT_EQ(written, c.columns.size() * c.columns.size()) << c.src << " to " << c.dst;
        bank_free(1);
        bank_free(2);
    }
}

TEST_F(DrawingTest, ZoomReadsZeroOffItsSourceAndWritesOnlyInsideItsDestination) {
    draw_on_bank(1, 8, 8, 7);
    draw_on_bank(2, 16, 16, 255);
    // From (4, 4) of an 8 x 8 bank the rectangle runs off it: those pixels read 0.
    qelg_zoom(1, 2, 4, 4, 8, 8, 12, 12, 8, 8);
    EXPECT_EQ(bank_pixels(2)[12 * 16 + 12], 7);
    EXPECT_EQ(bank_pixels(2)[12 * 16 + 15], 7);
    EXPECT_EQ(bank_pixels(2)[15 * 16 + 15], 7);
    // A missing screen reads 0 and takes no writes.
    qelg_zoom(9, 2, 0, 0, 2, 2, 0, 0, 2, 2);
    EXPECT_EQ(bank_pixels(2)[0], 0);
    qelg_zoom(1, 9, 0, 0, 2, 2, 0, 0, 2, 2);
}

// ---- Graphics text --------------------------------------------------------------

TEST_F(DrawingTest, TheBuiltInFontHasItsWidthsAndNoGlyphsBeyondItsCodes) {
    EXPECT_EQ(infont[0], 'i');
    EXPECT_EQ(load_le16(infont + 1), 96);
    EXPECT_EQ(load_le16(infont + 3), 32);
    EXPECT_EQ(infont[5], 9);
    EXPECT_EQ(infont[6], 0);
    EXPECT_EQ(getlenofgstr("LL"), 12);
    EXPECT_EQ(getlenofgstr("/"), 3);
    EXPECT_EQ(getlenofgstr("\xC8"), 0);  // character 200
    EXPECT_EQ(getlenofgstr("A\x1F"), getlenofgstr("A"));
    draw_on_bank(1, 64, 48);
    EXPECT_EQ(qelg_print_char(0, 0, 0, 1, infont, 200), 0);
    EXPECT_EQ(qelg_print_char(0, 0, 0, 1, infont, 31), 0);
    EXPECT_TRUE(inked(1).empty());
    EXPECT_EQ(qelg_print_char(0, 0, 0, 1, nullptr, 'A'), 0);
}

TEST_F(DrawingTest, AGlyphIsDrawnFromItsRowBitsAndItalicsShiftTheTopThreeRows) {
    draw_on_bank(1, 64, 48);
    // 'L': the first column of rows 0 to 6, and row 6 five columns wide.
    EXPECT_EQ(qelg_print_char(0, 10, 10, 1, infont, 'L'), 6);
    Points want;
    for (int i = 0; i < 7; ++i) want.insert({10, 10 + i});
    for (int j = 0; j < 5; ++j) want.insert({10 + j, 16});
    EXPECT_EQ(inked(1), want);
    bank_free(1);

    draw_on_bank(1, 64, 48);
    italic_on = 1;
    qelg_print_char(0, 10, 10, 1, infont, 'L');
    italic_on = 0;
    Points slanted;
    for (const auto& [x, y] : want) slanted.insert({y < 13 ? x + 1 : x, y});
    EXPECT_EQ(inked(1), slanted);
}

TEST_F(DrawingTest, GlyphsAreCutAtTheScreensEdges) {
    draw_on_bank(1, 12, 12);
    EXPECT_EQ(qelg_print_char(0, 8, 6, 1, infont, 'L'), 6);
    for (const auto& [x, y] : inked(1)) EXPECT_TRUE(x >= 8 && x < 12 && y >= 6 && y < 12);
    // Column 8 of rows 6 to 11; the glyph's bottom row (12) is off the bank.
    EXPECT_EQ(inked(1).size(), 6u);
    qelg_print_char(0, -3, -3, 1, infont, 'L');
    for (const auto& [x, y] : inked(1)) EXPECT_TRUE(x >= 0 && y >= 0);
}

TEST_F(DrawingTest, TheDisplayWriterKeepsToTheModeWhenTheDrawingScreenIsLarger) {
    ASSERT_EQ(set_screen_mode(9), 0);  // 640 x 400, a linear display buffer
    draw_on_bank(1, 1000, 500);
    std::memset(pvdu_scr + 4, 0, size_t(640) * 400);
    g_cursx = 637;
    g_cursy = 0;
    svga_print_string(1, "W");
    EXPECT_EQ(g_cursx, 643);
    // 'W' inks columns 0 and 4 of row 0: only column 0 (x 637) is inside the
    // mode; nothing spills onto the start of the next row.
    EXPECT_EQ(pvdu_scr[4 + 637], 1);
    for (int y = 1; y < 10; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pvdu_scr[4 + y * 640 + x], 0) << x << "," << y;
}

// A font bank: `count` glyphs from `first`, `height` rows, fixed width
// `fixed`, every row byte `row`, proportional widths `width`.
std::vector<uint8_t> font_bank(int count, int first, int height, int fixed, uint8_t row, uint8_t width) {
    std::vector<uint8_t> f = {105, uint8_t(count), uint8_t(count >> 8), uint8_t(first), uint8_t(first >> 8),
                              uint8_t(height), uint8_t(fixed)};
    for (int g = 0; g < count; ++g) {
        for (int i = 0; i < height; ++i) f.push_back(row);
        if (!fixed) f.push_back(width);
    }
    return f;
}

// Put bytes into bank n as its whole block.
void fill_bank(int32_t n, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(bank_reserve(n, int32_t(bytes.size())), 0);
    std::memcpy(mem_bank[n - 1], bytes.data(), bytes.size());
}

TEST_F(DrawingTest, SetFontChecksTheBankAndTheGlyphsAgainstItsLength) {
    fill_bank(3, font_bank(10, 65, 16, 0, 0x0F, 4));
    EXPECT_EQ(set_font(3), 0);
    EXPECT_EQ(g_charh, 16);
    EXPECT_EQ(getlenofgstr("ABC"), 12);
    // Bank 0: the built-in font, the line height kept.
    EXPECT_EQ(set_font(0), 0);
    EXPECT_EQ(g_charh, 16);
    EXPECT_EQ(getlenofgstr("LL"), 12);

    EXPECT_EQ(set_font(-1), kOutOfRange);
    EXPECT_EQ(set_font(mem_bank_count + 1), kOutOfRange);
    EXPECT_EQ(set_font(4), kNotReserved);
    fill_bank(4, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(set_font(4), kNotFontBank);
    // A header promising more glyphs than the bank holds.
    std::vector<uint8_t> cut = font_bank(10, 65, 16, 0, 0x0F, 4);
    cut.resize(cut.size() - 1);
    bank_free(4);
    fill_bank(4, cut);
    EXPECT_EQ(set_font(4), kNotFontBank);
    // A fixed-width font needs no width bytes.
    bank_free(4);
    fill_bank(4, font_bank(2, 65, 8, 5, 0x01, 0));
    EXPECT_EQ(set_font(4), 0);
    EXPECT_EQ(getlenofgstr("AB"), 10);
    EXPECT_EQ(getlenofgstr("C"), 0);

    curmode = 1;
    EXPECT_EQ(set_font(0), kNotInGfxMode);
    curmode = 3;
}

TEST_F(DrawingTest, AFontBankErasedOrReplacedAfterSetFontIsNeverReadFreed) {
    fill_bank(3, font_bank(10, 65, 16, 0, 0x0F, 4));
    ASSERT_EQ(set_font(3), 0);
    bank_free(3);
    EXPECT_EQ(the_infont(), nullptr);
    EXPECT_EQ(getlenofgstr("ABC"), 0);
    // A smaller block in its place: what it holds now is what is read.
    fill_bank(3, font_bank(1, 65, 2, 0, 0x01, 3));
    EXPECT_EQ(getlenofgstr("AB"), 3);
    bank_free(3);
    fill_bank(3, {105, 200, 0, 65, 0, 9, 0});
    EXPECT_EQ(the_infont(), nullptr);
    // A run start returns to the built-in font.
    reset_graphics_text();
    EXPECT_EQ(the_infont(), infont);
}

}  // namespace
