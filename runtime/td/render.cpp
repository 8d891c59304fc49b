// Rendering a view: the passes (the viewer's area first, then the areas
// seen through openings in floors and ceilings), the traversal of areas
// outward from the viewer, the projection of points and walls into screen
// columns, and the order in which the sorted nodes are drawn, nearest first.
// Numbers are 16.16 with 64-bit intermediates; a wall that reaches behind
// the viewer is cut at the near limit rather than divided by its depth.
#include "runtime/td/render.h"

#include <algorithm>
#include <cstring>

#include "runtime/screens.h"
#include "runtime/td/core.h"
#include "runtime/td/hooks.h"
#include "runtime/td/latch.h"
#include "runtime/td/maths.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"

TdRenderState td_rs;

namespace {

// Stamps restart before they would overflow.
constexpr int32_t kStampLimit = 0x3FFFFFFF;
// Half a turn and 8 angle units in 16.16.
constexpr int64_t kHalfTurn = int64_t{kTdTurnFixed} / 2;
constexpr int64_t kOnLine = int64_t{8} * kTdOne;
// The opening depth of a new pass.
constexpr TdFixed kNewPassDepth = 16000 * kTdOne;

// A 64-bit value held in 32 bits, saturated.
int32_t sat32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Forget every stamp so the counter can start again at 0.
void restart_stamps() {
    for (int32_t i = 0; i < td_points.capacity; ++i) td_rec<TdPoint>(td_points, i)->stamp = -1;
    for (int32_t i = 0; i < td_areas.capacity; ++i) td_rec<TdArea>(td_areas, i)->frame_stamp = -1;
    for (int32_t i = 0; i < td_walls.capacity; ++i) td_rec<TdWall>(td_walls, i)->frame_stamp = -1;
    for (int32_t i = 0; i < td_objects.capacity; ++i) td_rec<TdObject>(td_objects, i)->pass_stamp = -1;
    td_rs.next_stamp = 0;
}

// A fresh stamp, larger than every stamp in use.
int32_t take_stamp() {
    if (td_rs.next_stamp >= kStampLimit) restart_stamps();
    return td_rs.next_stamp++;
}

// (num << 16) / den for a fraction whose numerator may be large.
int64_t fraction16(int64_t num, int64_t den) {
    if (den == 0) return 0;
    return static_cast<int64_t>((static_cast<__int128>(num) << 16) / den);
}

// A point of a wall in view space.
struct ViewPoint {
    int64_t d, l;  // depth and lateral place, 16.16
    int64_t frac;  // place along the wall, 16.16
};

// The edge value l - d x t (left) or l + d x t (right) of a view point.
int64_t edge_left(const ViewPoint& p) { return p.l - ((p.d * td_rs.view->half_tan) >> 16); }
int64_t edge_right(const ViewPoint& p) { return p.l + ((p.d * td_rs.view->half_tan) >> 16); }

// The screen column (0 to w) of a view point in front of the near limit.
int32_t column_of(const ViewPoint& p) {
    const int64_t el = edge_left(p), er = edge_right(p);
    if (er == el) return 0;
    const int64_t c = (-el * td_rs.w) / (er - el);
    return static_cast<int32_t>(std::clamp<int64_t>(c, 0, td_rs.w));
}

// The 16.16 angle difference a - b brought into 0 up to a full turn.
int64_t turn_difference(int64_t a, int64_t b) {
    int64_t e = (a - b) % kTdTurnFixed;
    if (e < 0) e += kTdTurnFixed;
    return e;
}

// Project wall W reached from area `from` in the current pass.
void project_wall(TdWall* w, TdArea* from) {
    if (!w->p1 || !w->p2 || !w->front) return;
    td_project_point(w->p1);
    td_project_point(w->p2);
    const bool two_sided = w->back != nullptr;
    TdArea* other = two_sided ? (from == w->front ? w->back : w->front) : nullptr;
    ViewPoint a{w->p1->depth, w->p1->lateral, 0};
    ViewPoint b{w->p2->depth, w->p2->lateral, kTdOne};

    // Wholly in front of the opening the pass is seen through: not drawn.
    const TdFixed open_depth = td_rs.pass->opening_depth;
    if (a.d < open_depth && b.d < open_depth) {
        if (two_sided && (a.d > 0 || b.d > 0)) td_traverse_area(other);
        return;
    }
    // Facing: point 1 lies to the left of point 2 as the viewer sees the front.
    const int64_t e = turn_difference(w->p1->angle, w->p2->angle);
    const bool back = e > kHalfTurn;
    if (two_sided && std::abs(e - kHalfTurn) <= kOnLine) td_traverse_area(other);
    if (back && !two_sided) return;
    uint32_t kind = two_sided ? kTdNodeTwoSided : 0;
    if (back) {
        std::swap(a, b);
        kind |= kTdNodeBack;
    }
    // Cut at the near limit: the part behind it is not drawn.
    if (a.d < kTdNearDepth && b.d < kTdNearDepth) {
        if (two_sided) td_traverse_area(other);
        return;
    }
    if (a.d < kTdNearDepth || b.d < kTdNearDepth) {
        ViewPoint& near = a.d < kTdNearDepth ? a : b;
        const ViewPoint& far = a.d < kTdNearDepth ? b : a;
        const int64_t t = fraction16(kTdNearDepth - near.d, far.d - near.d);
        near.l += ((far.l - near.l) * t) >> 16;
        near.frac += ((far.frac - near.frac) * t) >> 16;
        near.d = kTdNearDepth;
    }
    // Both ends beyond the same edge of the view: nothing seen.
    if (edge_left(a) > 0 && edge_left(b) > 0) return;
    if (edge_right(a) < 0 && edge_right(b) < 0) return;
    const int32_t first = edge_left(a) > 0 ? 0 : column_of(a);
    const int32_t last = edge_right(b) < 0 ? td_rs.w : column_of(b);
    if (first >= last) return;
    TdSliceNode* n = td_new_node();
    if (!n) return;
    n->kind = kind;
    n->item = w;
    n->first_col = first;
    n->last_col = last;
    n->edge1 = edge_left(a);
    n->edge1_step = edge_right(a) - edge_left(a);
    n->edge2 = edge_left(b);
    n->edge2_step = edge_right(b) - edge_left(b);
    n->depth1 = sat32(a.d);
    n->depth2 = sat32(b.d);
    n->depth_base = n->depth1;
    n->depth_span = sat32(b.d - a.d);
    n->frac1 = static_cast<TdFixed>(a.frac);
    n->frac2 = static_cast<TdFixed>(b.frac);
    n->near_area = back ? w->back : w->front;
    n->far_area = two_sided ? (back ? w->front : w->back) : nullptr;
    td_insert_node(n);
}

// True when a wall node hides whatever lies behind it in its columns: a
// one-sided wall, or a two-sided one whose opening its middle picture
// fills opaque (no see-through type bit). A far area that shows through
// (holes, translucency, or no middle picture) keeps the nodes behind.
bool wall_hides_far_side(const TdSliceNode* n) {
    const auto* w = static_cast<const TdWall*>(n->item);
    if (!(n->kind & kTdNodeTwoSided)) return true;
    if (w->type & (kTdWallHoles | kTdWallTranslucent)) return false;
    return w->mid_ref.picture && w->mid_ref.picture->pixels;
}

// The next node in drawing order, taken out of the list; none when empty.
TdSliceNode* next_node() {
    TdSliceNode* cand = td_rs.head.next;
    if (cand == &td_rs.tail) return nullptr;
    TdSliceNode* n = cand->next;
    while (n != &td_rs.tail && n->first_col < cand->last_col) {
        const int32_t lo = std::max(n->first_col, cand->first_col);
        const int32_t hi = std::min(n->last_col, cand->last_col);
        const int32_t at = lo + (hi - lo) / 2;
        if (td_node_depth_at(n, at) < td_node_depth_at(cand, at)) {
            cand = n;
            n = cand->next;
            continue;
        }
        TdSliceNode* following = n->next;
        const bool opaque_wall = !(cand->kind & kTdNodeObject) && wall_hides_far_side(cand);
        if (opaque_wall && n->first_col >= cand->first_col && n->last_col <= cand->last_col) {
            n->prev->next = n->next;
            n->next->prev = n->prev;
        }
        n = following;
    }
    cand->prev->next = cand->next;
    cand->next->prev = cand->prev;
    return cand;
}

// Run one pass of the current view.
void run_pass() {
    td_rs.pass_id = take_stamp();
    td_rs.nodes_used = 0;
    td_rs.head.next = &td_rs.tail;
    td_rs.tail.prev = &td_rs.head;
    td_traverse_area(td_rs.pass->start);
    while (td_rs.pass->closed < td_rs.w) {
        TdSliceNode* n = next_node();
        if (!n) break;
        if (n->kind & kTdNodeObject)
            td_draw_object(n);
        else
            td_draw_wall_node(n);
    }
    td_flush_spans();
}

}  // namespace

void td_blit_view(TdView* v) {
    if (!v || !v->buffer || !v->rows) return;
    if (v->stride == v->w) {
        blit_to_screen(v->x, v->y, v->w, v->h, v->buffer);
        return;
    }
    // A view drawing into another's buffer has that buffer's rows.
    for (int32_t r = 0; r < v->h; ++r) blit_to_screen(v->x, v->y + r, v->w, 1, v->rows[r]);
}

void td_project_point(TdPoint* p) {
    if (p->stamp == td_rs.group_id) return;
    const int64_t dx = int64_t{p->x} - td_rs.vx, dy = int64_t{p->y} - td_rs.vy;
    const int64_t d = (dx * td_rs.cos - dy * td_rs.sin) >> 16;
    const int64_t l = (dx * td_rs.sin + dy * td_rs.cos) >> 16;
    const int64_t dt = (d * td_rs.view->half_tan) >> 16;
    p->depth = sat32(d);
    p->lateral = sat32(l);
    p->edge_left = sat32(l - dt);
    p->edge_right = sat32(l + dt);
    // The arctangent takes 32-bit parts: large ones lose low bits together.
    int64_t ad = d, al = l;
    while (ad > INT32_MAX / 2 || ad < INT32_MIN / 2 || al > INT32_MAX / 2 || al < INT32_MIN / 2) {
        ad >>= 1;
        al >>= 1;
    }
    p->angle = td_atan2(static_cast<int32_t>(ad), static_cast<int32_t>(al));
    p->stamp = td_rs.group_id;
}

void td_traverse_area(TdArea* area) {
    if (!area || area->frame_stamp >= td_rs.pass_id || area == td_rs.pass->opening) return;
    area->frame_stamp = td_rs.pass_id;
    for (int32_t i = 0; i < area->wall_count; ++i) {
        TdWall* w = area->walls[i];
        if (!w || w->frame_stamp == td_rs.pass_id) continue;
        w->frame_stamp = td_rs.pass_id;
        project_wall(w, area);
    }
    for (TdArea* a : {area, area->below, area->above}) {
        if (!a) continue;
        for (TdObject* o = a->objects; o; o = o->next_in_area) td_add_object_node(o);
    }
}

TdSliceNode* td_new_node() {
    if (td_rs.nodes_used >= kTdNodesPerPass || !td_slice_nodes) return nullptr;
    TdSliceNode* n = &td_slice_nodes[td_rs.nodes_used++];
    std::memset(n, 0, sizeof *n);
    return n;
}

void td_insert_node(TdSliceNode* node) {
    TdSliceNode* at = td_rs.head.next;
    while (at != &td_rs.tail && at->first_col <= node->first_col) at = at->next;
    node->next = at;
    node->prev = at->prev;
    at->prev->next = node;
    at->prev = node;
}

TdFixed td_node_fraction_at(const TdSliceNode* n, int32_t x) {
    // Each end's offset from column x's line of sight, scaled by w; the
    // fraction between the ends is where the offset passes through zero.
    const int64_t e1 = n->edge1 * td_rs.w + n->edge1_step * x;
    const int64_t e2 = n->edge2 * td_rs.w + n->edge2_step * x;
    return static_cast<TdFixed>(std::clamp<int64_t>(fraction16(e1, e1 - e2), 0, kTdOne));
}

TdFixed td_node_depth_at(const TdSliceNode* n, int32_t x) {
    if (n->kind & kTdNodeObject) return n->depth_base;
    const int64_t s = td_node_fraction_at(n, x);
    return static_cast<TdFixed>(n->depth_base + ((int64_t{n->depth_span} * s) >> 16));
}

TdPass* td_pass_for(TdArea* start, TdArea* opening) {
    for (int32_t k = 0; k < td_rs.pass_count; ++k) {
        TdPass* p = &td_screen.passes[k];
        if (p->start == start && p->opening == opening) return p;
    }
    if (td_rs.pass_count >= kTdPassLimit) {
        td_latch(-7, "Td Levels");
        return nullptr;
    }
    TdPass* p = &td_screen.passes[td_rs.pass_count++];
    p->start = start;
    p->opening = opening;
    std::memset(p->clip, 0, sizeof(int16_t) * 2 * static_cast<size_t>(td_rs.w));
    p->closed = td_rs.w;
    p->opening_depth = kNewPassDepth;
    return p;
}

const uint8_t* td_shade_for(TdFixed depth, int32_t offset, bool no_depth) {
    int64_t level = offset;
    if (!no_depth && td_rs.view->light > 0) level += depth / td_rs.view->light;
    level = std::clamp<int64_t>(level, 0, td_rs.levels - 1);
    return td_rs.shade + level * 256;
}

void td_use_texture(TdTexRef* ref) {
    if (!ref || !ref->texture) return;
    if (ref->texture->frame_stamp == -1) td_mark_texture_used(ref);
    ref->texture->frame_stamp = td_frame_counter;
}

void td_render_view(TdView* view) {
    if (!view || (view->x < 0 && view->y < 0)) return;
    td_rendering_view = view;
    const bool drawable = view->buffer && view->rows && view->viewer && view->viewer->point && view->w > 0 &&
                          view->h > 0 && view->w <= td_screen.width && view->h <= td_screen.height &&
                          td_screen.clips && td_screen.rows && td_slice_nodes && td_see_through &&
                          td_shades.block && td_shades.tables > 0;
    if (drawable) {
        td_rs.view = view;
        td_rs.w = view->w;
        td_rs.h = view->h;
        td_rs.group_id = take_stamp();
        td_see_through_count = 0;
        const int32_t table = view->shade >= 0 && view->shade < td_shades.tables ? view->shade : 0;
        td_rs.shade = td_shades.table[table];
        td_rs.levels = std::max<int32_t>(td_shades.levels, 1);
        td_use_texture(&td_sky);
        for (int32_t r = 0; r < td_rs.h; ++r) {
            td_screen.rows[r].area = nullptr;
            td_screen.rows[r].length = 0;
        }
        const TdObject* viewer = view->viewer;
        td_rs.vx = viewer->point->x;
        td_rs.vy = viewer->point->y;
        const int32_t a = -(int32_t{viewer->angle} + view->angle);
        td_rs.cos = td_cos(a);
        td_rs.sin = td_sin(a);
        td_rs.head = TdSliceNode{};
        td_rs.tail = TdSliceNode{};
        td_rs.head.first_col = td_first_column;
        td_rs.tail.first_col = td_rs.tail.last_col = td_last_column;
        TdPass* first = &td_screen.passes[0];
        first->start = viewer->area;
        first->opening = nullptr;
        for (int32_t x = 0; x < td_rs.w; ++x) {
            first->clip[2 * x] = 0;
            first->clip[2 * x + 1] = static_cast<int16_t>(td_rs.h);
        }
        first->closed = 0;
        first->opening_depth = kTdNearDepth;
        td_rs.pass_count = 1;
        for (td_rs.pass_index = 0; td_rs.pass_index < td_rs.pass_count; ++td_rs.pass_index) {
            td_rs.pass = &td_screen.passes[td_rs.pass_index];
            if (!td_rs.pass->start) continue;
            run_pass();
        }
        td_draw_see_through();
    }
    td_call_proc(view->hook, view, kTdEventRendered, nullptr);
    if (view->x >= 0 && view->y >= 0) td_blit_view(view);
}
