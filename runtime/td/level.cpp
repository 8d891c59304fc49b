// The Q3D level reader and the level model. The file is checked whole
// before anything is built: counts within the tables, every record inside
// the file, every name ended within its field. Consistency errors are
// collected while the level is built; one that leaves a wall without its
// points or front area ends the load before the area search would follow
// those links.
#include "runtime/td/level.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "runtime/core/screen_select.h"
#include "runtime/td/core.h"
#include "runtime/td/hooks.h"
#include "runtime/td/latch.h"
#include "runtime/td/maths.h"
#include "runtime/td/motion.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"
#include "runtime/td/view_commands.h"

// Turns a Q3D image into points, areas, walls, a player and a first view, and answers area and
// wall queries on them. LoadLevel reads a file and hands its bytes to td_load_level_image, which
// empties the old level, checks the image and builds from it. Records enter the shared tables in
// file order, because walls name points and areas by index. td_level_loaded turns 1 only at the
// very end, so a load that stops midway leaves partial tables with the flag at 0.
int32_t td_level_points = 0;

namespace {

// The consistency errors, numbered as their texts below.
enum LevelError : int {
    kNoError = 0,
    kUndefinedPoint1 = 1,
    kUndefinedPoint2 = 2,
    kSamePoints = 3,
    kUndefinedFront = 4,
    kUndefinedBack = 5,
    kUndefinedAbove = 6,
    kUndefinedBelow = 7,
    kNoCeiling = 8,
    kNoFloor = 9,
};

// Indexed directly by error kind, so the order must match LevelError. Each text after the empty
// one takes one integer.
const char* const kLevelErrorText[] = {
    "",
    "Undefined Point 1: Wall %d",
    "Undefined Point 2: Wall %d",
    "Point 1 = Point 2: Wall %d",
    "Undefined FrontArea: Wall %d",
    "Undefined BackArea: Wall %d",
    "Undefined Area Above: Area %d",
    "Undefined AreaBelow: Area %d",
    "No AreaAbove,CTex,Back: Area %d",
    "No AreaBelow,FloorTex: Area %d",
};

// An error kind and its record: a wall number for kinds 1 to 5, an area number for kinds 6 to 9.
struct Found {
    int kind;
    int32_t index;
};

// The first consistency error, the first of another kind than a missing
// ceiling (which a sky makes good), and whether a wall lost a link.
struct Errors {
    Found first{kNoError, 0};
    Found first_not_ceiling{kNoError, 0};
    bool unresolved = false;

    // Takes errors in the order they are found. If area 3 lacks a ceiling and wall 7 then has a
    // bad back area, first holds the area and first_not_ceiling the wall; with a sky, reported
    // gives the wall.
    void note(int kind, int32_t index) {
        if (first.kind == kNoError) first = {kind, index};
        if (kind != kNoCeiling && first_not_ceiling.kind == kNoError) first_not_ceiling = {kind, index};
        if (kind == kUndefinedPoint1 || kind == kUndefinedPoint2 || kind == kUndefinedFront) unresolved = true;
    }
    // The error to report: with a sky, missing ceilings are not errors.
    Found reported(bool sky) const { return sky && first.kind == kNoCeiling ? first_not_ceiling : first; }
};

// Latch -1 with the text of a consistency error.
void latch_level_error(Found e) {
    // The text travels as the latched name, so kind 1 on wall 7 is finally shown as Td: (Undefined
    // Point 1: Wall 7).
    char text[64];
    std::snprintf(text, sizeof text, kLevelErrorText[e.kind], e.index);
    td_latch(-1, text);
}

// True when an area's surface name means no texture: empty or "Null".
bool no_texture(const char* name) { return !name[0] || td_name_is_null(name); }

// The file's counts, when the whole file is sound: magic, counts from 0 to
// the table size, every record present, every name ended in its field.
struct Counts {
    int32_t points, areas, walls;
};
bool check_file(const uint8_t* data, size_t size, Counts* c) {
    if (size < static_cast<size_t>(kQ3dHeaderSize)) return false;
    const Q3dHeader h = q3d_read_header(data, false);
    c->points = h.points;
    c->areas = h.areas;
    c->walls = h.walls;
    // The counts must be bounded before they enter the size sum and the pointer steps below. Zero
    // passes here; a level without points then fails at its start point.
    for (int32_t n : {c->points, c->areas, c->walls})
        if (n < 0 || n > kTdTableSlots) return false;
    const int64_t need = kQ3dHeaderSize + q3d_records_size(c->points, c->areas, c->walls);
    // Only a shortfall fails; extra bytes behind the last record are accepted.
    if (static_cast<int64_t>(size) < need) return false;
    if (!q3d_name_ended(data + kQ3dSkyAt)) return false;
    const uint8_t* area = data + kQ3dHeaderSize + static_cast<size_t>(kQ3dPointSize) * c->points;
    for (int32_t i = 0; i < c->areas; ++i, area += kQ3dAreaSize)
        if (!q3d_name_ended(area + kQ3dAreaCeilTexAt) || !q3d_name_ended(area + kQ3dAreaFloorTexAt)) return false;
    // The loop above has stepped past the last area, which is where the walls begin.
    const uint8_t* wall = area;
    for (int32_t i = 0; i < c->walls; ++i, wall += kQ3dWallSize)
        if (!q3d_name_ended(wall + kQ3dWallTopAt) || !q3d_name_ended(wall + kQ3dWallMidAt) ||
            !q3d_name_ended(wall + kQ3dWallBotAt))
            return false;
    return true;
}

// The wall's length: the rounded root of the squared whole-unit
// differences, in 64 bits, as large as 16.16 holds.
TdFixed wall_length(const TdPoint* a, const TdPoint* b) {
    // Widened before subtracting, so the difference cannot overflow 32 bits. Differences of 3 and
    // 4 units give 5; 30000 and 30000 give 42426, which is cut to 32767, the largest whole part a
    // signed 16.16 value holds.
    const int64_t dx = (static_cast<int64_t>(b->x) - a->x) >> 16;
    const int64_t dy = (static_cast<int64_t>(b->y) - a->y) >> 16;
    int64_t root = td_isqrt64(dx * dx + dy * dy);
    if (root > 32767) root = 32767;
    return td_fix(static_cast<int32_t>(root));
}

// Build the level from a checked file; false when building stopped.
bool build_level(const uint8_t* data, const Counts& c) {
    const Q3dHeader header = q3d_read_header(data, false);
    const bool sky = header.sky.text[0] && !td_name_is_null(header.sky.text);
    Errors errors;

    // Points.
    const uint8_t* rec = data + kQ3dHeaderSize;
    for (int32_t i = 0; i < c.points; ++i, rec += kQ3dPointSize) {
        TdPoint* p = td_add_point();
        if (!p) return false;
        // A spare record may still hold data of an earlier level, since ClearLevel only resets the
        // counts.
        std::memset(p, 0, sizeof *p);
        const Q3dPointRecord r = q3d_read_point(rec);
        p->x = td_fix(r.x);
        p->y = td_fix(r.y);
        p->stamp = -1;
    }
    td_level_points = c.points;

    // Areas, then their links once every area exists.
    for (int32_t i = 0; i < c.areas; ++i, rec += kQ3dAreaSize) {
        auto* a = static_cast<TdArea*>(AddEntry(&td_areas));
        if (!a) return false;
        std::memset(a, 0, sizeof *a);
        const Q3dAreaRecord r = q3d_read_area(rec);
        a->type = r.type;
        a->ceil_h = td_fix(r.ceil);
        a->floor_h = td_fix(r.floor);
        TexAlloc(&a->ceil_ref, r.ceil_tex.text, 0, nullptr, 0);
        TexAlloc(&a->floor_ref, r.floor_tex.text, 0, nullptr, 0);
        a->has_ceil_tex = no_texture(r.ceil_tex.text) ? 0 : 1;
        a->has_floor_tex = no_texture(r.floor_tex.text) ? 0 : 1;
        a->above_index = r.above;
        a->below_index = r.below;
        a->frame_stamp = -1;
        a->index = static_cast<int16_t>(i);
    }
    // A second pass is needed because area 0 may name area 5, which did not exist while area 0 was
    // read. A negative index means no neighbour and is no error in itself.
    for (int32_t i = 0; i < c.areas; ++i) {
        TdArea* a = td_rec<TdArea>(td_areas, i);
        a->above = nullptr;
        if (a->above_index >= c.areas)
            errors.note(kUndefinedAbove, i);
        else if (a->above_index >= 0)
            a->above = td_rec<TdArea>(td_areas, a->above_index);
        if (!a->above && !a->has_ceil_tex) errors.note(kNoCeiling, i);
        a->below = nullptr;
        if (a->below_index >= c.areas)
            errors.note(kUndefinedBelow, i);
        else if (a->below_index >= 0)
            a->below = td_rec<TdArea>(td_areas, a->below_index);
        if (!a->below && !a->has_floor_tex) errors.note(kNoFloor, i);
    }

    // Walls.
    for (int32_t i = 0; i < c.walls; ++i, rec += kQ3dWallSize) {
        auto* w = static_cast<TdWall*>(AddEntry(&td_walls));
        if (!w) return false;
        std::memset(w, 0, sizeof *w);
        const Q3dWallRecord r = q3d_read_wall(rec);
        w->type = r.type;
        const int32_t i1 = r.p1, i2 = r.p2;
        if (i1 < 0 || i1 >= c.points)
            errors.note(kUndefinedPoint1, i);
        else
            w->p1 = td_rec<TdPoint>(td_points, i1);
        if (i2 < 0 || i2 >= c.points)
            errors.note(kUndefinedPoint2, i);
        else
            w->p2 = td_rec<TdPoint>(td_points, i2);
        // Compares the record numbers, not the coordinates.
        if (i1 == i2) errors.note(kSamePoints, i);
        if (w->p1 && w->p2) w->length = wall_length(w->p1, w->p2);
        // A negative back index makes a one-sided wall, which is valid; the front area is
        // required.
        const int32_t front = r.front, back = r.back;
        if (front < 0 || front >= c.areas)
            errors.note(kUndefinedFront, i);
        else
            w->front = td_rec<TdArea>(td_areas, front);
        if (back >= c.areas)
            errors.note(kUndefinedBack, i);
        else if (back >= 0)
            w->back = td_rec<TdArea>(td_areas, back);
        w->tex_x = td_fix(r.tex_x);
        w->tex_y = td_fix(r.tex_y);
        TexAlloc(&w->top_ref, r.top.text, 0, nullptr, 0);
        TexAlloc(&w->mid_ref, r.mid.text, 0, nullptr, 0);
        TexAlloc(&w->bot_ref, r.bot.text, 0, nullptr, 0);
        w->frame_stamp = -1;
        w->index = static_cast<int16_t>(i);
    }

    // A wall without its points or front area cannot take part in the area search.
    if (errors.unresolved) {
        latch_level_error(errors.reported(sky));
        return false;
    }

    // The player stands on the start point itself.
    const int32_t start = header.start;
    if (start < 0 || start >= c.points) {
        td_latch(-6, "StartPos Area");
        return false;
    }
    TdObject* player = td_add_object();
    if (!player) return false;
    std::memset(player, 0, sizeof *player);
    player->flags = 48;
    // The record is shared, not copied: writing through player->point also moves the end of any
    // wall that uses this point.
    player->point = td_rec<TdPoint>(td_points, start);
    player->angle = 0;
    player->z = td_fix(header.start_height);
    player->step_base = player->z;
    player->height = td_fix(header.player_height);
    player->width = 32 * kTdOne;
    TexAlloc(&player->ref, "NULL", 0, nullptr, 0);
    // OPLAY's mask has the frame event, so binding also pushes the player on the pending stack.
    player->hook = td_bind_proc("OPLAY", player);

    // Needs the walls' points and areas already linked and the player's height set, as the search
    // tests all of them.
    TdArea* start_area = td_find_area(player->point->x, player->point->y, player->z, 0);
    if (!start_area) {
        td_latch(-6, "StartPos Area");
        return false;
    }
    td_link_object(player, start_area);

    // The first view looks through the player's eyes.
    auto* view = static_cast<TdView*>(AddEntry(&td_views));
    if (!view) return false;
    std::memset(view, 0, sizeof *view);
    view->viewer = player;
    view->light = 160 * kTdOne;
    view->hook = td_bind_proc("VDEF", view);
    if (td_screen_size.set) {
        view->x = td_screen_size.x;
        view->y = td_screen_size.y;
        view->w = td_screen_size.w;
        view->h = td_screen_size.h;
    } else {
        view->w = static_cast<int16_t>(g_winresx);
        view->h = static_cast<int16_t>(g_winresy);
    }
    // 52428 / 65536 is just under 0.8, so a height of 40 units gives an eye height of about
    // 31.9995. VDEF repeats this sum after each rendering; here it serves the first frame.
    view->eye_height = static_cast<TdFixed>((int64_t{player->height} * 52428) >> 16);

    td_sky = TdTexRef{};
    if (sky) {
        TexAlloc(&td_sky, header.sky.text, 0, nullptr, 0);
        // A stamp of -1 is replaced by the frame counter once the texture is marked, so a sky
        // already stamped is not marked again.
        if (td_sky.texture && td_sky.texture->frame_stamp == -1) {
            td_mark_texture_used(&td_sky);
            td_sky.texture->frame_stamp = td_frame_counter;
        }
    }

    td_current_view = view;
    // ClearLevel leaves the shade tables alone, so a later level keeps those already made.
    if (!td_shades.block) MakePal(1, 16, 0, 255);

    // Every view gets its size, cut to the configured screen, and its direction.
    td_fit_views_to_screen();

    // Each area's walls: a run of the shared array, in wall order.
    if (c.walls > 0) {
        // Twice the wall count is enough because a wall enters the list of its front and of its
        // back area at most: 100 walls need up to 200 pointers. A wall with the same area on both
        // sides is listed once.
        td_wall_ptrs = static_cast<TdWall**>(td_tagged_alloc(int64_t{2} * c.walls * static_cast<int64_t>(sizeof(TdWall*))));
        if (!td_wall_ptrs) return false;
    }
    td_wall_ptr_count = 0;
    for (int32_t i = 0; i < td_areas.used; ++i) {
        TdArea* a = td_rec<TdArea>(td_areas, i);
        // Points into the shared array, so an area must never free its own list.
        a->walls = td_wall_ptrs + td_wall_ptr_count;
        a->wall_count = 0;
        for (int32_t k = 0; k < td_walls.used; ++k) {
            TdWall* w = td_rec<TdWall>(td_walls, k);
            if (w->front == a || w->back == a) {
                td_wall_ptrs[td_wall_ptr_count++] = w;
                ++a->wall_count;
            }
        }
    }

    // Errors that left the links usable are reported only now. The level stays in the tables, but
    // td_level_loaded remains 0.
    const Found e = errors.reported(sky);
    if (e.kind != kNoError) {
        latch_level_error(e);
        return false;
    }
    td_level_loaded = 1;
    return true;
}

}  // namespace

// The views' and objects' own memory must go before the counts are reset, because the loops find
// the records through those counts. The chunks stay allocated as spares, and the texture, picture
// and hook tables are kept.
void ClearLevel() {
    td_level_loaded = 0;
    for (int32_t i = 0; i < td_views.used; ++i) td_free_view(td_rec<TdView>(td_views, i));
    td_free(td_wall_ptrs);
    td_wall_ptrs = nullptr;
    td_wall_ptr_count = 0;
    for (int32_t i = 0; i < td_objects.used; ++i) {
        TdObject* o = td_rec<TdObject>(td_objects, i);
        td_free(o->own_picture);
        o->own_picture = nullptr;
    }
    td_points.used = 0;
    td_areas.used = 0;
    td_walls.used = 0;
    td_objects.used = 0;
    td_views.used = 0;
    td_level_points = 0;
    // The table has td_max_objects + 1 slots, so the last index is included.
    if (td_slots)
        for (int32_t i = 0; i <= td_max_objects; ++i) td_slots[i].object = nullptr;
    // The pending owners are records of the level just emptied; left in place, the entries would
    // call hooks for them.
    td_pending_count = 0;
    td_current_view = nullptr;
    td_rendering_view = nullptr;
    td_motion_reset();
}

// The old level is cleared before the image is judged, so a rejected image still leaves no level.
// An error already latched stops the call before anything is touched.
void td_load_level_image(const uint8_t* data, size_t size, const char* file) {
    if (td_error.set) return;
    if (!file) file = "";
    ClearLevel();
    if (size == 0) {
        td_latch(-4, file);
        return;
    }
    Counts counts{};
    // The size test comes first, so memcmp never reads past an image shorter than three bytes.
    if (size < 3 || std::memcmp(data, "Q3D", 3) != 0 || !check_file(data, size, &counts)) {
        td_latch(-5, file);
        return;
    }
    // The result can be ignored, since every failing path has latched its error.
    build_level(data, counts);
}

void LoadLevel(const char* file) {
    if (td_error.set) return;
    ClearLevel();
    uint8_t* data = nullptr;
    size_t size = 0;
    // td_read_file latches nothing itself, so its codes are turned into latched errors here. An
    // empty file counts as one that cannot be opened.
    const int r = td_read_file(file ? file : "", &data, &size);
    if (r == -2) {
        td_latch(-2, "TdLevel");
        return;
    }
    if (r != 0 || size == 0) {
        td_free(data);
        td_latch(-4, file ? file : "");
        return;
    }
    td_load_level_image(data, size, file);
    td_free(data);
}

// Looks from x, y along increasing x and takes the nearest wall crossed at that height; the side
// of the wall facing the position names the area. None results when no wall is crossed within
// 30000 units, or when the nearest one is seen from behind and has no back area.
TdArea* td_find_area(TdFixed x, TdFixed y, TdFixed z, int ignore_marked) {
    int64_t best = int64_t{30000} * kTdOne;
    TdArea* result = nullptr;
    for (int32_t i = 0; i < td_walls.used; ++i) {
        const TdWall* w = td_rec<TdWall>(td_walls, i);
        if (ignore_marked && (w->type & 4)) continue;
        if (!w->p1 || !w->p2 || !w->front) continue;
        const int64_t e1 = int64_t{w->p1->x} - x, e2 = int64_t{w->p2->x} - x;
        if (e1 < 0 && e2 < 0) continue;
        const int64_t d1 = int64_t{w->p1->y} - y, d2 = int64_t{w->p2->y} - y;
        TdArea* side = nullptr;
        TdArea* chosen = nullptr;
        // One end is tested with < and the other with >=, so a line through a point shared by two
        // walls that continue upward counts one of them. Level walls match neither case, which
        // also keeps d2 - d1 from being zero below.
        if (d1 < 0 && d2 >= 0) {
            side = w->back ? w->back : w->front;
            chosen = w->back;
        } else if (d1 >= 0 && d2 < 0) {
            side = w->front;
            chosen = w->front;
        } else {
            continue;
        }
        // The floor height is inside and the ceiling height outside, so stacked areas that meet at
        // one height do not both match.
        if (!(z >= side->floor_h && z < side->ceil_h)) continue;
        // The crossing's place along the wall in 16.16: with d1 at -10 units and d2 at 30, t is
        // 16384, a quarter of the way from p1 to p2.
        const int64_t t = (-d1 * 65536) / (d2 - d1);
        const int64_t distance = e1 + ((t * (int64_t{w->p2->x} - w->p1->x)) >> 16);
        // A position exactly on the wall has distance 0 and does not count that wall.
        if (distance > 0 && distance < best) {
            best = distance;
            result = chosen;
        }
    }
    return result;
}

// Puts the object at the head of the area's list without leaving a previous one, so a linked
// object must go through td_unlink_object first. The hooks run after linking and already see it in
// the area.
void td_link_object(TdObject* object, TdArea* area) {
    if (!object || !area) return;
    object->area = area;
    object->next_in_area = area->objects;
    area->objects = object;
    td_call_proc(area->hook, area, kTdEventEnter, object);
    td_call_proc(object->hook, object, kTdEventEnter, area);
}

// The leave hooks run while the object is still in the list. An object without an area is ignored,
// so a repeated call does nothing.
void td_unlink_object(TdObject* object) {
    if (!object || !object->area) return;
    TdArea* area = object->area;
    td_call_proc(area->hook, area, kTdEventLeave, object);
    td_call_proc(object->hook, object, kTdEventLeave, area);
    // Walking the links rather than the objects lets the first entry be removed like any other.
    for (TdObject** link = &area->objects; *link; link = &(*link)->next_in_area) {
        if (*link == object) {
            *link = object->next_in_area;
            break;
        }
    }
    object->area = nullptr;
    object->next_in_area = nullptr;
}

// The caller starts *index at 0 and repeats until none is returned. With three walls the index
// runs 0, 1, 2 and then stays at 3.
TdWall* td_next_area_wall(TdArea* area, int32_t* index) {
    if (!area || !index || *index < 0 || *index >= area->wall_count) return nullptr;
    return area->walls[(*index)++];
}
