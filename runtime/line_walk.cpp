// The Bresenham walk of InLine, in 64-bit arithmetic so that no end point
// can make its error terms overflow.
#include "runtime/line_walk.h"

#include <cstdlib>
#include <utility>

namespace {

// Walk the line with the major axis u from u1 to u2 (u1 <= u2) and the minor
// axis v from v1 towards v2; the step at which (pu, pv) is reached, or -1.
int32_t walk(int64_t pu, int64_t pv, int64_t u1, int64_t v1, int64_t u2, int64_t v2) {
    const int64_t a = std::llabs(v2 - v1), b = u2 - u1;
    int64_t e = 2 * a - b;
    if (u1 == pu && v1 == pv) return 0;
    const int64_t v_step = v1 < v2 ? 1 : -1;
    int64_t u = u1 + 1, v = v1, count = 0;
    for (;;) {
        const int64_t next = e < 0 ? e + 2 * a : e + 2 * a - 2 * b;
        // Past the point's major coordinate the walk can no longer meet it.
        if (u > u2 || u > pu) return -1;
        if (e >= 0) v += v_step;
        ++count;
        if (u == pu && v == pv) return static_cast<int32_t>(count);
        ++u;
        e = next;
    }
}

}  // namespace

int32_t in_line(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (std::llabs(int64_t(x2) - x1) < std::llabs(int64_t(y2) - y1)) {
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        return walk(py, px, y1, x1, y2, x2);
    }
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return walk(px, py, x1, y1, x2, y2);
}

int32_t point_on_line(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    const int32_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    if (px < left || px > right || py < top || py > bottom) return -1;
    return in_line(px, py, x1, y1, x2, y2);
}
