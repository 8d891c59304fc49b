// The polygon point list and the walks that draw it.
#include "runtime/polygon.h"

#include "runtime/core/alloc.h"
#include "runtime/core/counted_list.h"
#include "runtime/drawing.h"
#include "runtime/runtime_stubs.h"

PolyParm* top_poly = nullptr;
bool poly_point_lost = false;

namespace {

PolyParm* poly_tail = nullptr;

// Reads the list's values in order; past the last value every read gives
// the end value, so a walk never leaves the list.
struct PolyReader {
    const PolyParm* at = top_poly;
    // The next value.
    int32_t next() {
        if (!at) return kPolyEnd;
        const int32_t v = at->value;
        at = at->link;
        return v;
    }
    // The next point; false when either coordinate is the end value.
    bool next_point(int32_t* x, int32_t* y) {
        *x = next();
        *y = next();
        return *x != kPolyEnd && *y != kPolyEnd;
    }
};

}  // namespace

int poly_append(int32_t value) {
    auto* p = static_cast<PolyParm*>(qmalloc(sizeof(PolyParm)));
    if (!p) {
        poly_point_lost = true;
        return 1;
    }
    p->value = value;
    p->link = nullptr;
    if (poly_tail)
        poly_tail->link = p;
    else
        top_poly = p;
    poly_tail = p;
    return 0;
}

void poly_release() {
    free_list(top_poly);
    poly_tail = nullptr;
    poly_point_lost = false;
}

void poly_fill_fan(int32_t col) {
    PolyReader r;
    if (!r.next_point(&p_startx, &p_starty)) return;
    int32_t x1, y1, x2, y2;
    if (!r.next_point(&x1, &y1)) return;
    while (r.next_point(&x2, &y2)) {
        cpoly_line(x1, y1, x2, y2, col);
        x1 = x2;
        y1 = y2;
    }
}

void poly_outline(int32_t col) {
    PolyReader r;
    int32_t x0, y0, x1, y1, x2, y2;
    if (!r.next_point(&x0, &y0)) return;
    x1 = x0;
    y1 = y0;
    bool drew = false;
    while (r.next_point(&x2, &y2)) {
        qel_line(x1, y1, x2, y2, col);
        drew = true;
        x1 = x2;
        y1 = y2;
    }
    if (drew) qel_line(x1, y1, x0, y0, col);
}
