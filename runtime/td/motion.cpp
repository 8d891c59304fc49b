// Movement and collision. A move is split into steps of at most 8 units in
// x and y; after each step the object is held above its area's floor and
// below its ceiling, then tested against the objects and walls of the areas
// it touches: a wall it fits through lets it into the area beyond, any
// other wall puts it back at its width + 8 from the wall, and an object it
// meets pushes it back to the sum of their widths. Positions are 16.16 in
// 64-bit arithmetic while the move is worked out.
#include "runtime/td/motion.h"

#include <cstdlib>

#include "runtime/td/autos.h"
#include "runtime/td/core.h"
#include "runtime/td/hooks.h"
#include "runtime/td/level.h"
#include "runtime/td/maths.h"
#include "runtime/td/objects.h"

int32_t td_moving_slot = -1;
TdArea* td_touched[kTdTouchedAreas];
int32_t td_touched_count = 0;
TdObject* td_deferred[kTdDeferredMoves];
int32_t td_deferred_count = 0;

namespace {

constexpr TdFixed kStepLimit = 8 * kTdOne;   // the longest step in x or y
constexpr TdFixed kEndReach = 8 * kTdOne;    // how near a wall's end leads into the area there
constexpr TdFixed kWallGap = 8 * kTdOne;     // a wall keeps an object this far beyond its width
constexpr TdFixed kWallBox = 16 * kTdOne;    // a wall's box is widened by the width and this
constexpr TdFixed kLineClearance = kTdOne / 64;  // a blocked object stays this far off the line
constexpr uint32_t kWallNeverPassable = 2;
constexpr uint32_t kWallMarked = 4;
constexpr uint32_t kAreaSinks = 16;
constexpr uint32_t kAreaOpenAbove = 32;

// A 64-bit value wrapped to 32 bits.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A 16.16 product in 64 bits.
int64_t fmul(int64_t a, int64_t b) { return (a * b) >> 16; }

// The length of (dx, dy), 16.16 in and out, found at 1/256-unit precision
// so the squares stay within 64 bits.
int64_t length_of(int64_t dx, int64_t dy) {
    const int64_t x = dx >> 8, y = dy >> 8;
    return td_isqrt64(x * x + y * y) << 8;
}

// The object being moved and where its move has taken it so far.
struct Mover {
    TdObject* o;
    int64_t x, y;  // 16.16
    int64_t z;
    int64_t step_offset;  // how far the step base stands above z
    bool stopped;         // a stop-at-contact object met something
};

// Take the object out of its area and into another, raised to its floor.
void move_into(Mover& m, TdArea* area) {
    if (!area || area == m.o->area) return;
    td_unlink_object(m.o);
    td_link_object(m.o, area);
    if (m.z < area->floor_h) m.z = area->floor_h;
}

// The object's flags tested for a bit.
bool has(const Mover& m, uint32_t bit) { return (m.o->flags & bit) != 0; }

// Whether the object fits through the opening of a two-sided wall: between
// the higher floor, lowered by the highest step and the step offset so far
// (not for stop-at-contact objects), and the lower ceiling.
bool fits(const Mover& m, const TdWall* w) {
    const int64_t floor = w->front->floor_h > w->back->floor_h ? w->front->floor_h : w->back->floor_h;
    const int64_t ceil = w->front->ceil_h < w->back->ceil_h ? w->front->ceil_h : w->back->ceil_h;
    const int64_t lowest = has(m, kTdStopAtContact) ? floor : floor - td_min_wall_height - m.step_offset;
    const int64_t standing = m.z > floor ? m.z : floor;
    return m.z >= lowest && standing + m.o->height <= ceil;
}

// The wall's direction and the mover's place along it and across it
// (positive toward the front).
struct WallFrame {
    int64_t c, s;          // cosine and sine of the direction
    int64_t along, across;  // 16.16
};
// The mover's place in the frame of a wall from point 1 toward point 2.
WallFrame wall_frame(const Mover& m, const TdWall* w) {
    const int64_t wx = int64_t{w->p2->x} - w->p1->x, wy = int64_t{w->p2->y} - w->p1->y;
    const int32_t theta = td_atan2(static_cast<int32_t>(wx >> 8), static_cast<int32_t>(wy >> 8)) >> 16;
    WallFrame f{};
    f.c = td_cos(theta);
    f.s = td_sin(theta);
    const int64_t rx = m.x - w->p1->x, ry = m.y - w->p1->y;
    f.along = fmul(rx, f.c) + fmul(ry, f.s);
    f.across = fmul(rx, f.s) - fmul(ry, f.c);
    return f;
}

// Through a wall the object fits: near an end it joins the area it stands
// in, between the ends it joins the area on the side it is now; on its way
// to a higher floor its step base rises with its nearness to the line.
void pass_wall(Mover& m, const TdWall* w, const WallFrame& f) {
    td_touch_area(w->front);
    td_touch_area(w->back);
    if (f.along < 0 || f.along > w->length) {
        const TdPoint* end = f.along < 0 ? w->p1 : w->p2;
        if (length_of(m.x - end->x, m.y - end->y) < kEndReach) {
            TdArea* here = td_find_area(wrap32(m.x), wrap32(m.y), wrap32(m.z), has(m, kTdIgnoresMarked) ? 1 : 0);
            if (here) move_into(m, here);
        }
    } else if (m.o->area == w->front || m.o->area == w->back) {
        move_into(m, f.across >= 0 ? w->front : w->back);
    }
    TdArea* own = m.o->area;
    if (own != w->front && own != w->back) return;
    const TdArea* beyond = own == w->front ? w->back : w->front;
    const int64_t distance = std::llabs(f.across);
    if (beyond->floor_h <= own->floor_h || distance >= m.o->width || m.o->width <= 0) return;
    // The nearness as a 16.16 fraction first, so the product stays within 64 bits.
    const int64_t nearness = ((m.o->width - distance) << 16) / m.o->width;
    const int64_t rise = fmul(int64_t{beyond->floor_h} - m.z, nearness);
    if (rise > m.step_offset) m.step_offset = rise;
}

// A wall that stops the object: off its end the object is pushed out from
// the end point, between the ends it is put back on its own side; both
// parties hear of it and a stop-at-contact object goes back to where the
// step began.
void block_wall(Mover& m, TdWall* w, const WallFrame& f, int64_t step_x, int64_t step_y, int64_t step_z) {
    const int64_t reach = int64_t{m.o->width} + kWallGap;
    // The side of the line the object belongs on: its own area's.
    const int64_t side = m.o->area == w->front ? 1 : m.o->area == w->back ? -1 : f.across >= 0 ? 1 : -1;
    if (f.along < 0 || f.along > w->length) {
        const TdPoint* end = f.along < 0 ? w->p1 : w->p2;
        int64_t vx = m.x - end->x, vy = m.y - end->y;
        int64_t d = length_of(vx, vy);
        if (d >= reach) return;
        if (d == 0) {
            // Standing on the end point: out along the wall's normal.
            vx = side * f.s;
            vy = -side * f.c;
            d = kTdOne;
        }
        m.x = end->x + vx * reach / d;
        m.y = end->y + vy * reach / d;
    } else {
        const int64_t out = side * (reach + kLineClearance);
        m.x = w->p1->x + fmul(f.along, f.c) + fmul(out, f.s);
        m.y = w->p1->y + fmul(f.along, f.s) - fmul(out, f.c);
    }
    td_call_proc(m.o->hook, m.o, kTdEventHitWall, w);
    td_call_proc(w->hook, w, kTdEventHit, m.o);
    td_record_wall_hit(m.o, w);
    if (has(m, kTdStopAtContact)) {
        m.x = step_x;
        m.y = step_y;
        m.z = step_z;
        m.stopped = true;
    }
}

// Test the walls of an area whose widened box holds the object.
void test_walls(Mover& m, TdArea* area, int64_t step_x, int64_t step_y, int64_t step_z) {
    const int64_t box = int64_t{m.o->width} + kWallBox;
    const int64_t reach = int64_t{m.o->width} + kWallGap;
    int32_t index = 0;
    while (TdWall* w = td_next_area_wall(area, &index)) {
        if (!w->p1 || !w->p2 || !w->front) continue;
        if (has(m, kTdIgnoresMarked) && (w->type & kWallMarked)) continue;
        const int64_t x1 = w->p1->x, x2 = w->p2->x, y1 = w->p1->y, y2 = w->p2->y;
        if (m.x < (x1 < x2 ? x1 : x2) - box || m.x > (x1 > x2 ? x1 : x2) + box) continue;
        if (m.y < (y1 < y2 ? y1 : y2) - box || m.y > (y1 > y2 ? y1 : y2) + box) continue;
        const WallFrame f = wall_frame(m, w);
        if (std::llabs(f.across) >= reach) continue;
        const bool passable = w->back && !(w->type & kWallNeverPassable) && !has(m, kTdIgnoresMarked) && fits(m, w);
        if (passable)
            pass_wall(m, w, f);
        else
            block_wall(m, w, f, step_x, step_y, step_z);
        if (m.stopped) return;
    }
}

// Test the objects of an area (in the object's own area, those after it in
// the list): one that overlaps pushes the mover back along the line between
// them to the sum of their widths, unless either is frozen.
void test_objects(Mover& m, TdArea* area) {
    TdObject* q = area == m.o->area ? m.o->next_in_area : area->objects;
    for (; q; q = q->next_in_area) {
        if (q == m.o || !q->point || !(q->flags & kTdMeetsObjects)) continue;
        if ((q->flags ^ m.o->flags) & kTdIgnoresMarked) continue;
        if (!(m.z < int64_t{q->z} + q->height && q->z < m.z + m.o->height)) continue;
        const int64_t r = int64_t{m.o->width} + q->width;
        const int64_t dx = int64_t{q->point->x} - m.x, dy = int64_t{q->point->y} - m.y;
        if (std::llabs(dx) >= r || std::llabs(dy) >= r) continue;
        const int64_t wx = dx >> 16, wy = dy >> 16;
        const int64_t d = td_isqrt64(wx * wx + wy * wy);
        const int64_t r_whole = r >> 16;
        if (d <= 1 || d >= r_whole) continue;
        if (!has(m, kTdFrozen) && !(q->flags & kTdFrozen)) {
            m.x -= dx * (r_whole - d) / d;
            m.y -= dy * (r_whole - d) / d;
        }
        td_call_proc(m.o->hook, m.o, kTdEventHit, q);
        td_call_proc(q->hook, q, kTdEventHit, m.o);
        td_record_object_hit(m.o, q);
        if (has(m, kTdStopAtContact)) {
            m.stopped = true;
            return;
        }
    }
}

// Hold the object above its area's floor and below its ceiling, or let it
// through into the area below or above where the surface does not stop it.
void floor_and_ceiling(Mover& m) {
    TdArea* area = m.o->area;
    if (!area) return;
    if (m.z < area->floor_h) {
        if ((area->type & kAreaSinks) && area->below) {
            td_unlink_object(m.o);
            td_link_object(m.o, area->below);
        } else {
            m.z = area->floor_h;
            td_call_proc(m.o->hook, m.o, kTdEventLanded, area);
            td_call_proc(area->hook, area, kTdEventHit, m.o);
            if (has(m, kTdStopAtContact)) {
                m.stopped = true;
                return;
            }
        }
    }
    area = m.o->area;
    if (m.z + m.o->height >= area->ceil_h) {
        if ((area->type & kAreaOpenAbove) && m.z > area->ceil_h && area->above) {
            td_unlink_object(m.o);
            td_link_object(m.o, area->above);
        } else {
            m.z = int64_t{area->ceil_h} - m.o->height;
            td_call_proc(m.o->hook, m.o, kTdEventCeiling, area);
            td_call_proc(area->hook, area, kTdEventHit, m.o);
            if (has(m, kTdStopAtContact)) m.stopped = true;
        }
    }
}

// Whether a view looks through the object.
bool is_a_viewer(const TdObject* o) {
    for (int32_t i = 0; i < td_views.used; ++i)
        if (td_rec<TdView>(td_views, i)->viewer == o) return true;
    return false;
}

}  // namespace

void td_motion_reset() {
    td_moving_slot = -1;
    td_touched_count = 0;
    td_deferred_count = 0;
}

void td_touch_area(TdArea* area) {
    if (!area || td_touched_count >= kTdTouchedAreas) return;
    for (int32_t i = 0; i < td_touched_count; ++i)
        if (td_touched[i] == area) return;
    td_touched[td_touched_count++] = area;
}

void td_move_point_chain(TdPoint* point, TdFixed dx, TdFixed dy) {
    if (!point) return;
    point->x = wrap32(int64_t{point->x} + dx);
    point->y = wrap32(int64_t{point->y} + dy);
}

void td_record_wall_hit(TdObject* object, const TdWall* wall) {
    if (!object || !wall) return;
    object->col.wall_hit = static_cast<int32_t>(wall->type);
    object->col.wall_no = wall->index;
}

void td_record_object_hit(TdObject* a, TdObject* b) {
    if (!a || !b) return;
    a->col.object_hit = static_cast<int32_t>(b->flags);
    a->col.object_no = td_moving_slot;
    b->col.object_hit = static_cast<int32_t>(a->flags);
    b->col.object_no = td_moving_slot;
}

void td_queue_move(TdObject* object) {
    if (!object || td_deferred_count >= kTdDeferredMoves) return;
    td_deferred[td_deferred_count++] = object;
}

void td_move_object(TdObject* o) {
    if (!o || !o->point) return;
    if (o->pending & kTdWantsRemoval) {
        // A view's viewer stays: the view would have nothing to look through.
        if (!is_a_viewer(o)) {
            td_discard_object(o);
            return;
        }
        o->pending &= ~kTdWantsRemoval;
    }

    int64_t dx = 0, dy = 0, dz = 0;
    TdFixed z = o->z;
    if (!(o->flags & kTdFrozen)) {
        if (o->pending & kTdWantsForward) o->vel_forward = o->req_forward;
        if (o->pending & kTdWantsSide) o->vel_side = o->req_side;
        if ((o->pending & kTdWantsVertical) && (o->flags & kTdNoFall)) o->vel_vertical = o->req_vertical;
        if (o->pending & kTdWantsTurn) o->angle = td_wrap_angle(int64_t{o->angle} + td_whole(o->req_turn));
        if (!(o->flags & kTdNoFall) && o->area) {
            const TdArea* a = o->area;
            if (int64_t{z} - a->floor_h > td_min_wall_height || (a->type & kAreaSinks))
                o->vel_vertical = wrap32(-int64_t{td_fix(td_gravity)});
            else
                z = a->floor_h;
        }
        const int64_t c = td_cos(o->angle), s = td_sin(o->angle);
        dx = fmul(c, o->vel_forward) - fmul(s, o->vel_side);
        dy = fmul(s, o->vel_forward) + fmul(c, o->vel_side);
        dz = o->vel_vertical;
    }
    o->req_forward = o->req_side = o->req_vertical = o->req_turn = 0;
    o->vel_forward = o->vel_side = o->vel_vertical = 0;
    o->pending = 0;

    const int64_t most = std::llabs(dx) > std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
    const int64_t steps = most > kStepLimit ? (most >> 19) + 1 : 1;
    const int64_t sx = dx / steps, sy = dy / steps, sz = dz / steps;

    Mover m{o, o->point->x, o->point->y, z, 0, false};
    const int64_t start_x = m.x, start_y = m.y;
    for (int64_t i = 0; i < steps && !m.stopped; ++i) {
        const int64_t step_x = m.x, step_y = m.y, step_z = m.z;
        m.x += sx;
        m.y += sy;
        m.z += sz;
        floor_and_ceiling(m);
        if (m.stopped) break;
        td_touched_count = 0;
        td_touch_area(o->area);
        for (int32_t t = 0; t < td_touched_count && !m.stopped; ++t) {
            TdArea* area = td_touched[t];
            if (o->flags & kTdMeetsObjects) test_objects(m, area);
            if (m.stopped) break;
            if (!(o->flags & kTdMeetsObjects) || (o->flags & kTdTestsWalls))
                test_walls(m, area, step_x, step_y, step_z);
        }
    }
    o->z = wrap32(m.z);
    o->step_base = has(m, kTdStopAtContact) ? o->z : wrap32(m.z + m.step_offset);
    td_move_point_chain(o->point, wrap32(m.x - start_x), wrap32(m.y - start_y));
}

void td_run_pending() {
    for (int32_t i = 0; td_pending && i < td_pending_count; ++i) {
        const TdPending entry = td_pending[i];
        if (entry.hook && entry.hook->fn) entry.hook->fn(entry.owner, kTdEventFrame, nullptr);
    }
    for (int32_t i = td_deferred_count - 1; i >= 0; --i) td_move_object(td_deferred[i]);
}

void td_frame_step() {
    td_deferred_count = 0;
    td_step_autos();
    if (td_slots) {
        for (int32_t slot = 0; slot < td_max_objects; ++slot) {
            TdObject* o = td_slots[slot].object;
            if (!o) continue;
            td_moving_slot = slot;
            o->flags &= ~kTdDrawn;
            o->col = TdCollision{};
            td_move_object(o);
        }
    }
    td_moving_slot = -1;
    td_run_pending();
    for (int32_t i = 0; i < td_views.used; ++i) {
        TdView* v = td_rec<TdView>(td_views, i);
        if (!v->viewer) continue;
        const int32_t a = -int32_t{v->viewer->angle} - v->angle;
        v->cos0 = td_cos(a - 205);
        v->sin0 = td_sin(a - 205);
        if (v->w > 0) {
            v->dcos = static_cast<TdFixed>((int64_t{td_cos(a + 205)} - v->cos0) / v->w);
            v->dsin = static_cast<TdFixed>((int64_t{td_sin(a + 205)} - v->sin0) / v->w);
        }
        v->eye_z = wrap32(int64_t{v->viewer->step_base} + v->eye_height);
    }
}
