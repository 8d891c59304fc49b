// The triangle rasteriser on plain pixel arrays: which pixels a triangle
// covers, how its texture is stepped, clipping at every edge of the clip
// rectangle (with the texture carried past the clipped part), the mask,
// texture coordinates outside the texture, and corners far outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/triangle.h"

namespace {

// A destination of w x h pixels, all 0, with the clip rectangle its whole area.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height)) { clip(0, 0, w - 1, h - 1); }
    static void clip(int x1, int y1, int x2, int y2) {
        tri_clip_x1 = x1;
        tri_clip_y1 = y1;
        tri_clip_x2 = x2;
        tri_clip_y2 = y2;
    }
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    int painted() const {
        int n = 0;
        for (uint8_t p : px) n += p != 0;
        return n;
    }
    void draw(const uint8_t* tex, int x1, int y1, int x2, int y2, int x3, int y3, int mask = -1,
              const int uv[6] = nullptr) {
        static const int kCorners[6] = {0, 0, 0, 63, 63, 63};
        if (!uv) uv = kCorners;
        const TriVertex v[3] = {{tex, x1, y1, uv[0], uv[1]}, {tex, x2, y2, uv[2], uv[3]}, {tex, x3, y3, uv[4], uv[5]}};
        draw_triangle(mask, v, w, px.data());
    }
};

// A texture whose texel (u, v) is its own position: row u, column v.
struct Texture {
    std::vector<uint8_t> t = std::vector<uint8_t>(64 * 64);
    explicit Texture(uint8_t colour) { std::fill(t.begin(), t.end(), colour); }
    Texture() {
        for (int u = 0; u < 64; ++u)
            for (int v = 0; v < 64; ++v) t[u * 64 + v] = uint8_t(1 + ((u * 7 + v * 3) % 250));
    }
    uint8_t at(int u, int v) const { return t[size_t(u) * 64 + size_t(v)]; }
    const uint8_t* data() const { return t.data(); }
};

TEST(TriangleTest, SpansIncludeBothEnds) {
    Canvas c(32, 32);
    Texture tex(9);
    c.draw(tex.data(), 10, 10, 12, 10, 10, 12);
    EXPECT_EQ(c.painted(), 6);
    for (auto [x, y] : {std::pair{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {10, 12}}) EXPECT_EQ(c.at(x, y), 9);
}

TEST(TriangleTest, CornersInAnyOrderCoverTheSamePixels) {
    Texture tex(9);
    Canvas ref(40, 40);
    ref.draw(tex.data(), 5, 3, 30, 17, 12, 35);
    const int corners[3][6] = {{5, 3, 12, 35, 30, 17}, {30, 17, 5, 3, 12, 35}, {12, 35, 30, 17, 5, 3}};
    for (const auto& k : corners) {
        Canvas c(40, 40);
        c.draw(tex.data(), k[0], k[1], k[2], k[3], k[4], k[5]);
        EXPECT_EQ(c.px, ref.px);
    }
    EXPECT_GT(ref.painted(), 200);
}

TEST(TriangleTest, ATriangleOnOneLineDrawsNothing) {
    Texture tex(9);
    const int cases[][6] = {{5, 5, 5, 20, 5, 30}, {2, 7, 20, 7, 30, 7}, {4, 4, 4, 4, 4, 4}};
    for (const auto& k : cases) {
        Canvas c(40, 40);
        c.draw(tex.data(), k[0], k[1], k[2], k[3], k[4], k[5]);
        EXPECT_EQ(c.painted(), 0);
    }
}

TEST(TriangleTest, TheUpperRightHalfOfTheTextureIsCopiedOneToOne) {
    Canvas c(64, 64);
    Texture tex;
    c.draw(tex.data(), 0, 0, 63, 0, 63, 63);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x >= y)
                ASSERT_EQ(c.at(x, y), tex.at(y, x)) << x << "," << y;
            else
                ASSERT_EQ(c.at(x, y), 0) << x << "," << y;
        }
}

TEST(TriangleTest, TheMaskLeavesItsTexelsUnpaintedAndMinusOnePaintsAll) {
    Texture tex(255);
    Canvas all(32, 32), masked(32, 32);
    all.draw(tex.data(), 1, 1, 20, 3, 8, 25, -1);
    masked.draw(tex.data(), 1, 1, 20, 3, 8, 25, 255);
    EXPECT_GT(all.painted(), 100);
    EXPECT_EQ(masked.painted(), 0);
}

TEST(TriangleTest, TextureCoordinatesOutsideTheTextureTakeItsNearestEdge) {
    Texture tex;
    Canvas in(64, 64), out(64, 64);
    const int inside[6] = {0, 0, 0, 63, 63, 63};
    const int outside[6] = {-5, -100, -1, 300, 1000, 64};
    in.draw(tex.data(), 0, 0, 63, 0, 63, 63, -1, inside);
    out.draw(tex.data(), 0, 0, 63, 0, 63, 63, -1, outside);
    EXPECT_EQ(in.px, out.px);
}

// A triangle cut by the clip rectangle paints exactly the pixels of the
// uncut triangle that lie inside it, with the same texels.
TEST(TriangleTest, ClippingKeepsTheTexelsOfTheUncutTriangle) {
    Texture tex;
    Canvas whole(80, 80);
    whole.draw(tex.data(), 5, 2, 70, 30, 20, 75);
    const int clips[][4] = {{0, 20, 79, 79}, {0, 0, 79, 40}, {30, 0, 79, 79}, {0, 0, 40, 79}, {25, 10, 50, 60}};
    for (const auto& k : clips) {
        Canvas cut(80, 80);
        Canvas::clip(k[0], k[1], k[2], k[3]);
        cut.draw(tex.data(), 5, 2, 70, 30, 20, 75);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool in = x >= k[0] && x <= k[2] && y >= k[1] && y <= k[3];
                ASSERT_EQ(cut.at(x, y), in ? whole.at(x, y) : 0) << x << "," << y << " clip " << k[0] << "," << k[1];
            }
    }
}

TEST(TriangleTest, ATriangleOutsideTheClipRectangleDrawsNothing) {
    Texture tex(9);
    Canvas c(40, 40);
    Canvas::clip(10, 10, 30, 30);
    const int cases[][6] = {{0, 0, 30, 5, 15, 9}, {0, 31, 30, 35, 15, 39}, {0, 0, 9, 20, 5, 39}, {31, 0, 39, 20, 35, 39}};
    for (const auto& k : cases) c.draw(tex.data(), k[0], k[1], k[2], k[3], k[4], k[5]);
    EXPECT_EQ(c.painted(), 0);
}

// Corners billions of pixels away step in 64 bits: the part inside the
// clip rectangle is drawn and nothing lands outside it.
TEST(TriangleTest, CornersFarOutsideStayInsideTheClipRectangle) {
    Texture tex(9);
    Canvas c(40, 40);
    Canvas::clip(5, 5, 34, 34);
    c.draw(tex.data(), -2000000000, -2000000000, 2000000000, 20, -5, 2000000000);
    int outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (c.at(x, y) && (x < 5 || x > 34 || y < 5 || y > 34)) ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(c.painted(), 0);
}

TEST(TriangleTest, NoPixelsOrNoTextureDrawsNothing) {
    Canvas c(16, 16);
    const TriVertex v[3] = {{nullptr, 0, 0, 0, 0}, {nullptr, 10, 0, 0, 0}, {nullptr, 0, 10, 0, 0}};
    draw_triangle(-1, v, 16, c.px.data());
    Texture tex(9);
    const TriVertex w[3] = {{tex.data(), 0, 0, 0, 0}, {tex.data(), 10, 0, 0, 0}, {tex.data(), 0, 10, 0, 0}};
    draw_triangle(-1, w, 16, nullptr);
    EXPECT_EQ(c.painted(), 0);
}

}  // namespace
