// Auto features: the list of features and their per-frame step. A feature
// acts once every delay + 1 frames; the picture, wall, floor and object
// animation features then walk a position from 0 toward their end value
// by their step and, by their mode, stop, restart or come back. Features
// outlive level loads and name walls, areas and objects by number, so each
// step first checks that its target is there in the level now loaded.
#include "runtime/td/autos.h"

#include "runtime/td/commands.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/maths.h"
#include "runtime/td/objects.h"
#include "runtime/td/texture.h"

namespace {

// Parts of an animation feature that show an area's floor and ceiling.
constexpr int8_t kTdPartFloor = 3;
constexpr int8_t kTdPartCeiling = 4;

// A 64-bit value wrapped to 32 bits, as the engine's arithmetic wraps.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Whether a feature of this type and part targets an area (else a wall or an object).
bool targets_area(int32_t type, int32_t part) {
    return type == kTdAutoMoveFloor || (type == kTdAutoAnim && (part == kTdPartFloor || part == kTdPartCeiling));
}

// Whether a feature of this type targets a wall or an area.
bool targets_surface(int32_t type) { return type <= kTdAutoMoveFloor; }

// Wall n of the loaded level with both its points, or none.
TdWall* level_wall(int32_t n) {
    if (n < 0 || n > td_max_wall()) return nullptr;
    TdWall* w = td_rec<TdWall>(td_walls, n);
    return w->p1 && w->p2 ? w : nullptr;
}

// Area n of the loaded level, or none.
TdArea* level_area(int32_t n) {
    if (n < 0 || n > td_max_area()) return nullptr;
    return td_rec<TdArea>(td_areas, n);
}

// Take a feature out of the list and free it.
void remove_feature(TdAuto* f) {
    if (f->prev)
        f->prev->next = f->next;
    else
        td_autos = f->next;
    if (f->next) f->next->prev = f->prev;
    td_free(f);
}

// Whether a feature matches a removal or test of object (1) or surface (0) kind.
bool of_kind(const TdAuto* f, int32_t object_kind) {
    return object_kind ? f->type >= kTdAutoObjectTurn : f->type <= kTdAutoMoveFloor;
}

// Request a turn of `units` engine angle units.
void request_turn(TdObject* o, int32_t units) {
    o->req_turn = td_fix(units);
    o->pending |= kTdWantsTurn;
}

// The value of frame p of the feature's animation; -1 when p is outside
// the frames or the frame is empty.
int32_t frame_value(const TdAuto* f, int32_t* delay) {
    const TdAnim* a = td_get_anim(f->p2);
    if (!a || f->position < 0 || f->position >= kTdAnimFrames) return -1;
    if (delay) *delay = a->delays[f->position];
    return a->frames[f->position];
}

// Walk the position one step; false when the feature's run is over.
bool advance(TdAuto* f) {
    const int64_t s = f->step, e = f->end_value;
    int64_t p = f->position;
    const bool ends_forward = s >= 0;
    if (!f->backward) {
        p += s;
        if (ends_forward ? p >= e : p <= e) {
            if (f->mode == kTdAutoOnce) return false;
            if (f->mode == kTdAutoRepeat) {
                p = 0;
            } else {
                p -= 2 * s;
                f->backward = 1;
            }
        }
    } else {
        p -= s;
        if (ends_forward ? p < 0 : p > 0) {
            if (f->mode == kTdAutoReturn) return false;
            f->backward = 0;
            p = s;
        }
    }
    f->position = wrap32(p);
    return true;
}

// What one activation of a feature did.
enum class Acted { kDone, kRemove, kStop };

// A_Anim: the wall's or area's surface shows picture v.
Acted act_anim(TdAuto* f) {
    const int32_t v = frame_value(f, nullptr);
    if (v < 0) {
        td_latch(-1, "Out Of Anim Seq");
        return Acted::kStop;
    }
    if (v >= td_pictures.used) {
        td_latch(-7, "Td Object Not Loaded");
        return Acted::kStop;
    }
    TdPicture* picture = td_rec<TdPicture>(td_pictures, v);
    TdTexRef* ref = nullptr;
    if (f->part <= 2) {
        TdWall* w = td_rec<TdWall>(td_walls, f->target);
        ref = f->part == 0 ? &w->top_ref : f->part == 1 ? &w->mid_ref : &w->bot_ref;
    } else if (f->part == kTdPartFloor || f->part == kTdPartCeiling) {
        TdArea* a = td_rec<TdArea>(td_areas, f->target);
        ref = f->part == kTdPartFloor ? &a->floor_ref : &a->ceil_ref;
    }
    if (ref) ref->picture = picture;
    return advance(f) ? Acted::kDone : Acted::kRemove;
}

// A_MoveWall: one of the wall's point coordinates, or its texture offset, at p.
Acted act_move_wall(TdAuto* f) {
    TdWall* w = td_rec<TdWall>(td_walls, f->target);
    const TdFixed offset = td_fix(f->position);
    switch (f->part) {
        case 1: w->p1->x = wrap32(int64_t{f->saved[0]} + offset); break;
        case 2: w->p1->y = wrap32(int64_t{f->saved[1]} + offset); break;
        case 3: w->p2->x = wrap32(int64_t{f->saved[2]} + offset); break;
        case 4: w->p2->y = wrap32(int64_t{f->saved[3]} + offset); break;
        case 5: w->tex_x = offset; break;
        case 6: w->tex_y = offset; break;
        default: break;
    }
    return advance(f) ? Acted::kDone : Acted::kRemove;
}

// A_MoveFloor: the area's floor (part 0) or ceiling at its height at creation + p.
Acted act_move_floor(TdAuto* f) {
    TdArea* a = td_rec<TdArea>(td_areas, f->target);
    const TdFixed offset = td_fix(f->position);
    if (f->part == 0)
        a->floor_h = wrap32(int64_t{f->saved[0]} + offset);
    else
        a->ceil_h = wrap32(int64_t{f->saved[1]} + offset);
    return advance(f) ? Acted::kDone : Acted::kRemove;
}

// A_ObjectTurn: P2 turns of P1 units (negative P2: the other way), then gone.
Acted act_object_turn(TdAuto* f) {
    TdObject* o = td_get_object(f->target);
    if (!o) return Acted::kDone;
    if (f->p2 == 0) return Acted::kRemove;
    if (f->p2 > 0) {
        request_turn(o, f->step);
        --f->p2;
    } else {
        request_turn(o, wrap32(-int64_t{f->step}));
        ++f->p2;
    }
    return Acted::kDone;
}

// Request a speed for each count not 0 and move that count toward 0.
void count_down(int32_t* count, TdFixed* request, uint32_t* pending, uint32_t bit, int32_t speed) {
    if (*count == 0) return;
    *request = td_fix(*count > 0 ? speed : wrap32(-int64_t{speed}));
    *pending |= bit;
    *count += *count > 0 ? -1 : 1;
}

// A_ObjectMove: sideways (E), forward (mode) and vertical (part) counts.
Acted act_object_move(TdAuto* f) {
    TdObject* o = td_get_object(f->target);
    if (!o) return Acted::kDone;
    if (f->end_value == 0 && f->mode == 0 && f->part == 0) return Acted::kRemove;
    count_down(&f->end_value, &o->req_side, &o->pending, kTdWantsSide, f->step);
    count_down(&f->mode, &o->req_forward, &o->pending, kTdWantsForward, f->p2);
    int32_t vertical = f->part;
    count_down(&vertical, &o->req_vertical, &o->pending, kTdWantsVertical, f->step);
    f->part = static_cast<int8_t>(vertical);
    return Acted::kDone;
}

// A_ObjectAnim: every part + 1 activations the object shows the next texture.
Acted act_object_anim(TdAuto* f) {
    const bool shows = f->saved[0] == 0;
    if (shows) {
        int32_t frame = 0;
        const int32_t v = frame_value(f, &frame);
        if (v < 0) {
            td_latch(-1, "Out Of Anim Seq");
            return Acted::kStop;
        }
        if (v >= td_textures.used) {
            td_latch(-7, "Td Object Not Loaded");
            return Acted::kStop;
        }
        TdObject* o = f->target >= 1 ? td_get_object(f->target) : nullptr;
        if (o) {
            o->ref.texture = td_rec<TdTexture>(td_textures, v);
            // The frame's delay names the texture's frame, 0 to 15.
            td_ref_set_frame(&o->ref, frame);
        }
    }
    if (++f->saved[0] > f->part) f->saved[0] = 0;
    if (!shows) return Acted::kDone;
    return advance(f) ? Acted::kDone : Acted::kRemove;
}

// A_ObjectSeek and A_ObjectWatch: turn toward object P2 by P1 x 5 units
// (seeking also asks for forward speed E).
Acted act_object_seek(TdAuto* f) {
    TdObject* o = td_get_object(f->target);
    TdObject* other = td_get_object(f->p2);
    if (!o || !other || !o->point || !other->point) return Acted::kDone;
    const int32_t dx = wrap32(int64_t{td_whole(other->point->x)} - td_whole(o->point->x));
    const int32_t dy = wrap32(int64_t{td_whole(other->point->y)} - td_whole(o->point->y));
    const int32_t toward = td_atan2(dx, dy) >> 16;
    const int32_t d = (toward - o->angle) & (kTdTurn - 1);
    const int32_t turn = wrap32(int64_t{f->step} * 5);
    if (d < kTdTurn - d || (d == kTdTurn - d && o->angle == other->angle))
        request_turn(o, turn);
    else if (kTdTurn - d < d)
        request_turn(o, wrap32(-int64_t{turn}));
    if (f->type == kTdAutoObjectSeek) {
        o->req_forward = td_fix(f->end_value);
        o->pending |= kTdWantsForward;
    }
    return Acted::kDone;
}

// Whether the feature's wall or area is in the loaded level.
bool target_present(const TdAuto* f) {
    if (!targets_surface(f->type)) return true;
    if (targets_area(f->type, f->part)) return level_area(f->target) != nullptr;
    return level_wall(f->target) != nullptr;
}

// One activation of a feature by its type.
Acted act(TdAuto* f) {
    if (!target_present(f)) return Acted::kDone;
    switch (f->type) {
        case kTdAutoAnim: return act_anim(f);
        case kTdAutoMoveWall: return act_move_wall(f);
        case kTdAutoMoveFloor: return act_move_floor(f);
        case kTdAutoObjectTurn: return act_object_turn(f);
        case kTdAutoObjectMove: return act_object_move(f);
        case kTdAutoObjectAnim: return act_object_anim(f);
        case kTdAutoObjectSeek:
        case kTdAutoObjectWatch: return act_object_seek(f);
        default: return Acted::kDone;
    }
}

}  // namespace

int32_t td_set_auto(int32_t target, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t mode,
                    int32_t part, int32_t delay) {
    TdWall* wall = nullptr;
    TdArea* area = nullptr;
    if (targets_surface(type)) {
        if (targets_area(type, part)) {
            area = level_area(target);
            if (!area) return -2;
        } else {
            wall = level_wall(target);
            if (!wall) return -2;
        }
    }
    if (type == kTdAutoAnim || type == kTdAutoObjectAnim) {
        const int32_t wanted = type == kTdAutoAnim ? kTdAnimPictures : kTdAnimTextures;
        const int32_t has = td_anim_type(p2);
        if (has < 0) {
            td_latch(-1, "Anim Not Defined");
            return 0;
        }
        if (has != wanted) {
            td_latch(-8, "Wrong AnimType");
            return 0;
        }
    }
    for (TdAuto* f = td_autos; f;) {
        TdAuto* next = f->next;
        if (f->target == target && f->type == type && (!targets_surface(type) || f->part == part))
            remove_feature(f);
        f = next;
    }
    auto* f = static_cast<TdAuto*>(td_calloc(sizeof(TdAuto)));
    if (!f) {
        td_latch(-2, "TdAutoFeatures");
        return 0;
    }
    f->type = static_cast<uint8_t>(type);
    f->part = static_cast<int8_t>(part);
    f->end_value = p3;
    f->step = p1;
    f->position = 0;
    f->backward = 0;
    f->p2 = p2;
    f->mode = mode;
    f->target = target;
    f->frame_counter = 0;
    f->delay = delay;
    if (type == kTdAutoMoveWall) {
        f->saved[0] = wall->p1->x;
        f->saved[1] = wall->p1->y;
        f->saved[2] = wall->p2->x;
        f->saved[3] = wall->p2->y;
    } else if (type == kTdAutoMoveFloor) {
        f->saved[0] = area->floor_h;
        f->saved[1] = area->ceil_h;
    }
    f->prev = nullptr;
    f->next = td_autos;
    if (td_autos) td_autos->prev = f;
    td_autos = f;
    return 0;
}

void td_remove_auto(int32_t target, int32_t object_kind) {
    for (TdAuto* f = td_autos; f;) {
        TdAuto* next = f->next;
        if (f->target == target && of_kind(f, object_kind)) remove_feature(f);
        f = next;
    }
}

int32_t td_has_auto(int32_t target, int32_t object_kind) {
    for (const TdAuto* f = td_autos; f; f = f->next)
        if (f->target == target && of_kind(f, object_kind)) return 1;
    return 0;
}

void td_step_autos() {
    for (TdAuto* f = td_autos; f;) {
        TdAuto* next = f->next;
        // The counter rises each frame; the frame it would pass D, the feature acts.
        if (f->frame_counter < f->delay) {
            ++f->frame_counter;
        } else {
            f->frame_counter = 0;
            const Acted r = act(f);
            if (r == Acted::kStop) return;
            if (r == Acted::kRemove) remove_feature(f);
        }
        f = next;
    }
}
