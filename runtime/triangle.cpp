// The triangle rasteriser: the corners are ordered by y, two edges are
// walked row by row in 16.16 fixed point carrying x and the texture's u and
// v, and each row's span is filled left to right with the texture stepped
// across it. Positions are carried in 64 bits, so corners far outside the
// clip rectangle step exactly as near ones do and never overflow.
#include "runtime/triangle.h"

#include <algorithm>
#include <utility>

#include "runtime/screens.h"

int32_t tri_clip_x1 = 0, tri_clip_y1 = 0, tri_clip_x2 = 0, tri_clip_y2 = 0;

namespace {

constexpr int64_t kOne = 65536;
constexpr int64_t kHalf = 32768;

// One edge being walked: x, u and v at the current row and their steps per row.
struct Edge {
    int64_t x, u, v;
    int64_t dx, du, dv;
};

// The edge from a to b (b below a) at row y, a.y <= y <= b.y.
Edge edge_at(const TriVertex& a, const TriVertex& b, int64_t y) {
    const int64_t rows = int64_t(b.y) - a.y;
    Edge e;
    e.dx = (int64_t(b.x) - a.x) * kOne / rows;
    e.du = (int64_t(b.u) - a.u) * kOne / rows;
    e.dv = (int64_t(b.v) - a.v) * kOne / rows;
    const int64_t skipped = y - a.y;
    e.x = int64_t(a.x) * kOne + e.dx * skipped;
    e.u = int64_t(a.u) * kOne + e.du * skipped;
    e.v = int64_t(a.v) * kOne + e.dv * skipped;
    return e;
}

// Move an edge down one row.
inline void step(Edge& e) {
    e.x += e.dx;
    e.u += e.du;
    e.v += e.dv;
}

// A texture coordinate held to the texture.
int32_t texel_bound(int32_t c) { return std::clamp(c, int32_t(0), kTextureSize - 1); }

// Fill one row from the left edge to the right edge, both ends included;
// `clip` cuts the span to the clip rectangle's columns.
inline void span(const Edge& l, const Edge& r, bool clip, int32_t mask, const uint8_t* tex, uint8_t* row) {
    int64_t left = (l.x + kHalf) >> 16;
    int64_t right = (r.x + kHalf) >> 16;
    if (right < left) return;
    int64_t du = 0, dv = 0;
    if (right > left) {
        du = (r.u - l.u) / (right - left);
        dv = (r.v - l.v) / (right - left);
    }
    int64_t u = l.u + kHalf, v = l.v + kHalf;
    if (clip) {
        if (right < tri_clip_x1 || left > tri_clip_x2) return;
        if (left < tri_clip_x1) {
            u += du * (tri_clip_x1 - left);
            v += dv * (tri_clip_x1 - left);
            left = tri_clip_x1;
        }
        if (right > tri_clip_x2) right = tri_clip_x2;
    }
    uint8_t* p = row + left;
    uint8_t* end = row + right;
    if (mask < 0) {
        for (; p <= end; ++p, u += du, v += dv) *p = tex[((u >> 16) & 63) * kTextureSize + ((v >> 16) & 63)];
    } else {
        const uint8_t m = static_cast<uint8_t>(mask);
        for (; p <= end; ++p, u += du, v += dv) {
            const uint8_t t = tex[((u >> 16) & 63) * kTextureSize + ((v >> 16) & 63)];
            if (t != m) *p = t;
        }
    }
}

}  // namespace

void draw_triangle(int32_t mask, const TriVertex vertices[3], int32_t stride, uint8_t* pixels) {
    if (!pixels || !vertices[0].texture) return;
    const uint8_t* tex = vertices[0].texture;
    TriVertex t = vertices[0], m = vertices[1], b = vertices[2];
    for (TriVertex* c : {&t, &m, &b}) {
        c->u = texel_bound(c->u);
        c->v = texel_bound(c->v);
    }
    if (t.y < tri_clip_y1 && m.y < tri_clip_y1 && b.y < tri_clip_y1) return;
    if (t.y > tri_clip_y2 && m.y > tri_clip_y2 && b.y > tri_clip_y2) return;
    if (t.x < tri_clip_x1 && m.x < tri_clip_x1 && b.x < tri_clip_x1) return;
    if (t.x > tri_clip_x2 && m.x > tri_clip_x2 && b.x > tri_clip_x2) return;
    if (t.x == m.x && m.x == b.x) return;
    if (t.y == m.y && m.y == b.y) return;

    // Top, middle and bottom by y.
    if (m.y < t.y) std::swap(m, t);
    if (b.y < t.y) std::swap(b, t);
    if (b.y < m.y) std::swap(b, m);

    const int64_t first = std::max<int64_t>(t.y, tri_clip_y1);
    const int64_t last = std::min<int64_t>(b.y, tri_clip_y2);
    if (first > last) return;
    const bool clip = std::min({t.x, m.x, b.x}) < tri_clip_x1 || std::max({t.x, m.x, b.x}) > tri_clip_x2;

    Edge left, right;
    // In the general shape the short side is T -> M above M's row and M -> B from it on.
    Edge* short_side = nullptr;
    bool short_on_left = false;
    if (t.y == m.y) {
        const TriVertex& lt = t.x <= m.x ? t : m;
        const TriVertex& rt = t.x <= m.x ? m : t;
        left = edge_at(lt, b, first);
        right = edge_at(rt, b, first);
    } else if (m.y == b.y) {
        const TriVertex& lb = m.x <= b.x ? m : b;
        const TriVertex& rb = m.x <= b.x ? b : m;
        left = edge_at(t, lb, first);
        right = edge_at(t, rb, first);
    } else {
        const int64_t long_slope = (int64_t(b.x) - t.x) * kOne / (int64_t(b.y) - t.y);
        const int64_t short_slope = (int64_t(m.x) - t.x) * kOne / (int64_t(m.y) - t.y);
        short_on_left = short_slope < long_slope;
        Edge& long_edge = short_on_left ? right : left;
        short_side = short_on_left ? &left : &right;
        long_edge = edge_at(t, b, first);
        *short_side = first >= m.y ? edge_at(m, b, first) : edge_at(t, m, first);
    }

    uint8_t* row = pixels + first * int64_t(stride);
    for (int64_t y = first; y <= last; ++y, row += stride) {
        if (short_side && y == m.y) *short_side = edge_at(m, b, y);
        span(left, right, clip, mask, tex, row);
        step(left);
        step(right);
    }
}

bool triangle_target(ScreenBuf* out) {
    ScreenBuf screen;
    if (!screen_buf(cur_screen, &screen)) return false;
    tri_clip_x1 = std::max(g_winx, int32_t(0));
    tri_clip_y1 = std::max(g_winy, int32_t(0));
    tri_clip_x2 = std::min({g_winx2, g_winresx, screen.width}) - 1;
    tri_clip_y2 = std::min({g_winy2, g_winresy, screen.height}) - 1;
    *out = screen;
    return true;
}
