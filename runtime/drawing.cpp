// The drawing primitives: Bresenham lines (plain and doubled), the polygon
// fill's fan, ellipses from the one-degree tables, the flood fill with its
// back-track list, and Zoom's scaling between named screens. Everything
// draws through the clipped pixel writers, so positions off the screen are
// skipped one by one.
#include "runtime/drawing.h"

#include <cstddef>
#include <utility>

#include "runtime/core/alloc.h"
#include "runtime/screens.h"
#include "runtime/trig_tables.h"

int32_t p_startx = 0, p_starty = 0;

namespace {

// No screen is wider or higher than this, so a walk whose main coordinate
// has passed it can draw nothing more.
constexpr int64_t kBeyondEveryScreen = 65536;

// A walk that starts far before every screen along its main axis jumps to
// just before them: after k steps from the first end (main coordinate
// `start`) the error term is e0 + k A - m B with m = floor((e0 + (k - 1) A)
// / B) + 1 side steps, A = 2 x the side distance, B = 2 x the main one (the
// error stays in [A - B, A)), so the points from there on are the ones the
// step-by-step walk gives. `main` is the next main coordinate to walk.
void skip_before_screens(int64_t start, int64_t* main, int64_t* side, int64_t* e, int64_t side_step, int64_t side_dist,
                         int64_t main_dist) {
    if (start >= -kBeyondEveryScreen || main_dist == 0) return;
    const __int128 k = -kBeyondEveryScreen - start;  // steps to walk over
    const __int128 a = 2 * __int128(side_dist), b = 2 * __int128(main_dist);
    const __int128 e0 = *e;
    const __int128 t = e0 + (k - 1) * a;
    const __int128 m = (t >= 0 ? t / b : -((-t + b - 1) / b)) + 1;
    *e = int64_t(e0 + k * a - m * b);
    *side += int64_t(m) * side_step;
    *main = start + int64_t(k) + 1;
}

// The Bresenham walk of a line, both ends included: `plot` gets every point.
// A steep line (|dx| < |dy|) is walked from its upper end one row a step,
// any other from its left end one column a step.
template <class Plot>
void walk_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Plot plot) {
    int64_t dx = x2 - x1, dy = y2 - y1;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx < ady) {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int64_t sx = x1 < x2 ? 1 : -1;
        int64_t x = x1, e = 2 * adx - ady;
        plot(x, y1);
        int64_t y = y1 + 1;
        skip_before_screens(y1, &y, &x, &e, sx, adx, ady);
        for (; y <= y2 && y < kBeyondEveryScreen; ++y) {
            if (e >= 0) {
                x += sx;
                e += 2 * (adx - ady);
            } else {
                e += 2 * adx;
            }
            plot(x, y);
        }
        return;
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t sy = y1 < y2 ? 1 : -1;
    int64_t y = y1, e = 2 * ady - adx;
    plot(x1, y);
    int64_t x = x1 + 1;
    skip_before_screens(x1, &x, &y, &e, sy, ady, adx);
    for (; x <= x2 && x < kBeyondEveryScreen; ++x) {
        if (e >= 0) {
            y += sy;
            e += 2 * (ady - adx);
        } else {
            e += 2 * ady;
        }
        plot(x, y);
    }
}

// A pixel of the drawing screen at a walk's 64-bit position (positions out
// of the 32-bit range lie off every screen).
void put(int64_t x, int64_t y, int32_t colour) {
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
    qelg_put_pixel(int32_t(x), int32_t(y), colour);
}

// A single-precision value truncated toward zero to 32 bits; out of range
// (or not a number) it is -2147483648, as every conversion of the system.
int32_t trunc_to_int(float v) {
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The bounds a flood fill stays in: left and top inclusive, right and
// bottom exclusive, over the pixels of the drawing screen.
struct FillArea {
    uint8_t* pixels;
    int32_t stride;
    int32_t x1, y1, x2, y2;
};

// The drawing screen's fill area: the graphics window (within the buffer)
// on the main screen, the whole bank on a bank; false without a screen.
bool fill_area(FillArea* area) {
    ScreenBuf s;
    if (!screen_buf(cur_screen, &s)) return false;
    area->pixels = s.pixels;
    area->stride = s.width;
    if (cur_screen == 0) {
        area->x1 = g_winx < 0 ? 0 : g_winx;
        area->y1 = g_winy < 0 ? 0 : g_winy;
        area->x2 = g_winx2 > s.width ? s.width : g_winx2;
        area->y2 = g_winy2 > s.height ? s.height : g_winy2;
    } else {
        *area = {s.pixels, s.width, 0, 0, s.width, s.height};
    }
    return true;
}

// The flood fill's back-track list: positions pushed as the walk moves on
// and popped when it is stuck. Its nodes come from the counted heap in
// chunks, so a large area needs memory in proportion to its pixels without
// an allocation per step; a chunk that cannot be had stops the fill.
struct TrackChunk {
    static constexpr int kPositions = 4096;
    TrackChunk* below;
    int32_t used;
    int32_t x[kPositions], y[kPositions];
};

class TrackList {
public:
    ~TrackList() {
        while (top_) {
            TrackChunk* below = top_->below;
            qfree(top_);
            top_ = below;
        }
    }
    // Push a position; false when memory ran out.
    bool push(int32_t x, int32_t y) {
        if (!top_ || top_->used == TrackChunk::kPositions) {
            auto* chunk = static_cast<TrackChunk*>(qmalloc(sizeof(TrackChunk)));
            if (!chunk) return false;
            chunk->below = top_;
            chunk->used = 0;
            top_ = chunk;
        }
        top_->x[top_->used] = x;
        top_->y[top_->used] = y;
        ++top_->used;
        return true;
    }
    // Pop the last position pushed; false when the list is empty.
    bool pop(int32_t* x, int32_t* y) {
        while (top_ && top_->used == 0) {
            TrackChunk* below = top_->below;
            qfree(top_);
            top_ = below;
        }
        if (!top_) return false;
        --top_->used;
        *x = top_->x[top_->used];
        *y = top_->y[top_->used];
        return true;
    }

private:
    TrackChunk* top_ = nullptr;
};

// Scale one axis: source positions s0 .. s0 + src - 1 onto destination
// positions from d0, `emit` (source, destination) called for each copy in
// order. Enlarging writes each source position (dst - src) div src + 1
// times, spreading the remainder as one extra copy every src div rest
// positions and one last copy from just past the source; reducing keeps a
// position while the single-precision ratio src / (src - dst) exceeds a
// counter that restarts at each dropped one.
template <class Emit>
void scale_axis(int32_t s0, int32_t src, int32_t d0, int32_t dst, Emit emit) {
    if (src <= 0) return;
    int64_t d = d0;
    if (dst >= src) {
        const int64_t per = (int64_t(dst) - src) / src, rest = (int64_t(dst) - src) % src;
        const int64_t step = rest ? src / rest : 0;
        int64_t counter = 0;
        for (int64_t s = s0; s < int64_t(s0) + src && d < kBeyondEveryScreen; ++s) {
            for (int64_t k = 0; k <= per; ++k) emit(s, d++);
            ++counter;
            if (step != 0 && counter > step) {
                emit(s, d++);
                counter = 0;
            }
        }
        if (step != 0) emit(int64_t(s0) + src, d);
        return;
    }
    const float ratio = float(src) / float(int64_t(src) - dst);
    // A ratio of 1 or less keeps nothing.
    if (!(ratio > 1.0f)) return;
    int64_t counter = 0;
    for (int64_t s = s0; s < int64_t(s0) + src && d < kBeyondEveryScreen; ++s) {
        ++counter;
        if (ratio > float(counter))
            emit(s, d++);
        else
            counter = 0;
    }
}

// A position of a scaled axis as a pixel coordinate (outside 32 bits it is
// one no screen has).
int32_t coord(int64_t v) { return v < INT32_MIN || v > INT32_MAX ? INT32_MIN : int32_t(v); }

}  // namespace

void SwapInt(int32_t* a, int32_t* b) {
    const int32_t t = *a;
    *a = *b;
    *b = t;
}

void qel_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    walk_line(x1, y1, x2, y2, [colour](int64_t x, int64_t y) { put(x, y, colour); });
}

void dpoly_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    walk_line(x1, y1, x2, y2, [colour](int64_t x, int64_t y) {
        put(x, y, colour);
        put(x - 1, y, colour);
    });
}

void cpoly_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    const int32_t ax = p_startx, ay = p_starty;
    walk_line(x1, y1, x2, y2, [=](int64_t x, int64_t y) {
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
        dpoly_line(ax, ay, int32_t(x), int32_t(y), colour);
    });
}

void qelg_ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t colour) {
    int32_t first_x = 0, first_y = 0, last_x = 0, last_y = 0;
    for (int i = 0; i < 360; ++i) {
        const int32_t x = trunc_to_int(float(cx) + float(rx) * cos_table[i]);
        const int32_t y = trunc_to_int(float(cy) + float(ry) * sin_table[i]);
        if (i == 0) {
            first_x = x;
            first_y = y;
        } else {
            qel_line(last_x, last_y, x, y, colour);
        }
        last_x = x;
        last_y = y;
    }
    qel_line(last_x, last_y, first_x, first_y, colour);
}

int do_fill(int32_t x, int32_t y, int32_t colour) {
    FillArea a;
    if (!fill_area(&a)) return 0;
    if (x < a.x1 || x >= a.x2 || y < a.y1 || y >= a.y2) return 0;
    const uint8_t paint = static_cast<uint8_t>(colour);
    uint8_t* px = a.pixels;
    const size_t stride = size_t(a.stride);
    const uint8_t old = px[size_t(y) * stride + size_t(x)];
    if (old == paint) return 0;
    TrackList track;
    for (;;) {
        px[size_t(y) * stride + size_t(x)] = paint;
        // The neighbours in the order left, right, up, down.
        int32_t nx = x, ny = y;
        if (x - 1 >= a.x1 && px[size_t(y) * stride + size_t(x - 1)] == old)
            nx = x - 1;
        else if (x + 1 < a.x2 && px[size_t(y) * stride + size_t(x + 1)] == old)
            nx = x + 1;
        else if (y - 1 >= a.y1 && px[size_t(y - 1) * stride + size_t(x)] == old)
            ny = y - 1;
        else if (y + 1 < a.y2 && px[size_t(y + 1) * stride + size_t(x)] == old)
            ny = y + 1;
        if (nx != x || ny != y) {
            if (!track.push(x, y)) return 1;
            x = nx;
            y = ny;
            continue;
        }
        if (!track.pop(&x, &y)) return 0;
    }
}

void another_put_pixel(int32_t screen, int32_t x, int32_t y, int32_t colour) {
    ScreenBuf s;
    if (!screen_buf(screen, &s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    if (screen == 0 && (x < g_winx || x >= g_winx2 || y < g_winy || y >= g_winy2)) return;
    s.pixels[size_t(y) * size_t(s.width) + size_t(x)] = static_cast<uint8_t>(colour);
}

int32_t another_get_pixel(int32_t screen, int32_t x, int32_t y) {
    ScreenBuf s;
    if (!screen_buf(screen, &s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
}

void zoom_x(int32_t source, int32_t dest, int32_t sx, int32_t sw, int32_t sy, int32_t dx, int32_t dw, int32_t dy) {
    scale_axis(sx, sw, dx, dw, [=](int64_t s, int64_t d) {
        another_put_pixel(dest, coord(d), dy, another_get_pixel(source, coord(s), sy));
    });
}

void qelg_zoom(int32_t source, int32_t dest, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
               int32_t dw, int32_t dh) {
    scale_axis(sy, sh, dy, dh, [=](int64_t s, int64_t d) { zoom_x(source, dest, sx, sw, coord(s), dx, dw, coord(d)); });
}
