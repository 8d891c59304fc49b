// The Td commands of objects, motion, collisions, auto features,
// animations, heights and walls, over the engine's object, feature and
// movement operations.
#include "runtime/td/object_commands.h"

#include "runtime/core/status.h"
#include "runtime/td/autos.h"
#include "runtime/td/commands.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/maths.h"
#include "runtime/td/objects.h"
#include "runtime/td/texture.h"

namespace {

// The greatest frame index a texture has.
constexpr int32_t kTdLastFrame = 15;

// 12 unless n is an object number: 0 (the viewer) to the object count.
int check_object(int32_t n) { return n >= 0 && n <= td_max_objects ? kOk : kOutOfRange; }

// Object n for a command that has checked n: for the viewer (0) before a
// level has made a view with one, "Td Map Not Loaded" is latched and there is none.
TdObject* command_object(int32_t n) {
    // td_current_view is tested before its viewer, since no view exists until a level has made
    // one. An empty slot gets no message: td_get_object gives none for it, so a setter does
    // nothing and a getter keeps its 0.
    if (n == 0 && !(td_current_view && td_current_view->viewer)) {
        td_latch(-1, "Td Map Not Loaded");
        return nullptr;
    }
    return td_get_object(n);
}

// 12 unless n is a slot object's number: 1 to the object count.
int check_slot_object(int32_t n) { return n >= 1 && n <= td_max_objects ? kOk : kOutOfRange; }

// A 64-bit value wrapped to 32 bits.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Ask object n for a speed (16.16) with a pending bit.
int request(int32_t n, TdFixed TdObject::*field, uint32_t bit, TdFixed value) {
    // The range check comes first, so a bad number returns 12 with nothing latched and no request
    // changed.
    if (int s = check_object(n)) return s;
    if (TdObject* o = command_object(n)) {
        // The value replaces an earlier one rather than adding to it: speeds 5 and then 3 asked
        // before the next move leave 3. The caller must pass a field and a bit that belong
        // together, as the bit marks which request is waiting.
        o->*field = value;
        o->pending |= bit;
    }
    return kOk;
}

// The hit field of one kind of collision record: the wall's type or the object's flags.
int32_t TdCollision::*hit_field(TdColKind kind) {
    // kTdColBoth is not told apart here: it selects the object record, as it does in number_field.
    return kind == kTdColWall ? &TdCollision::wall_hit : &TdCollision::object_hit;
}
// The number field of one kind: the wall's number or the slot that was moving.
int32_t TdCollision::*number_field(TdColKind kind) {
    return kind == kTdColWall ? &TdCollision::wall_no : &TdCollision::object_no;
}

}  // namespace

int td_cmd_move(int32_t n, int32_t speed) { return request(n, &TdObject::req_forward, kTdWantsForward, td_fix(speed)); }

int td_cmd_side_step(int32_t n, int32_t speed) { return request(n, &TdObject::req_side, kTdWantsSide, td_fix(speed)); }

int td_cmd_move_up(int32_t n, int32_t speed) {
    return request(n, &TdObject::req_vertical, kTdWantsVertical, td_fix(speed));
}

int td_cmd_turn(int32_t n, int32_t turn) {
    // The product is made in 64 bits and wrapped, so a huge turn cannot overflow a signed 32-bit
    // multiply. A turn of 90 asks for 450 engine units.
    return request(n, &TdObject::req_turn, kTdWantsTurn, td_fix(wrap32(int64_t{turn} * 5)));
}

int td_cmd_set_fall(int32_t n, int32_t on) {
    if (int s = check_object(n)) return s;
    if (TdObject* o = command_object(n)) {
        // Only the low byte counts: 256 has low byte 0 and stops the fall, while -1 has 255 and
        // allows it. The flag has the reverse sense, so "on" clears it. The slot's own flags stay
        // as they were, and a later td_set_object copies them over this setting.
        if (static_cast<int8_t>(on & 0xFF) != 0)
            o->flags &= ~kTdNoFall;
        else
            o->flags |= kTdNoFall;
    }
    return kOk;
}

int td_cmd_set_height(int32_t n, int32_t height) {
    if (int s = check_object(n)) return s;
    // This reaches the live object only. The slot keeps its own height, which the next object made
    // in that slot takes.
    if (TdObject* o = command_object(n)) o->height = td_fix(height);
    return kOk;
}

int td_cmd_get_object_value(int32_t n, TdObjectValue which, int32_t* result) {
    *result = 0;
    // The result is already 0 here, so a caller that ignores the status still reads a defined
    // value.
    if (int s = check_object(n)) return s;
    const TdObject* o = command_object(n);
    if (!o) return kOk;
    // The area may be none, so each value taken from it falls back to 0 on its own; the same goes
    // for the point behind X and Y.
    const TdArea* a = o->area;
    switch (which) {
        case kTdValueX: *result = o->point ? td_whole(o->point->x) : 0; break;
        case kTdValueY: *result = o->point ? td_whole(o->point->y) : 0; break;
        case kTdValueZ: *result = td_whole(o->z); break;
        // Division drops the remainder, so an angle may not read back as it was given. Placed at
        // 90 it is kept as 450 and reads 90; placed at -1 it wraps from -5 to 2,043 and reads 408.
        case kTdValueAngle: *result = o->angle / 5; break;
        case kTdValueHeight: *result = td_whole(o->height); break;
        case kTdValueFloor: *result = a ? td_whole(a->floor_h) : 0; break;
        case kTdValueCeiling: *result = a ? td_whole(a->ceil_h) : 0; break;
        case kTdValueAreaType: *result = a ? static_cast<int32_t>(a->type) : 0; break;
        case kTdValueArea: *result = a ? a->index : 0; break;
    }
    return kOk;
}

int td_cmd_set_gravity(int32_t gravity) {
    // Gravity is kept exactly as given, unlike the minimum wall height below, which is converted
    // to 16.16.
    td_gravity = gravity;
    return kOk;
}

int td_cmd_set_min_wall_height(int32_t height) {
    td_min_wall_height = td_fix(height);
    return kOk;
}

int td_cmd_object(int32_t n, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t frame, const char* name,
                  const float* model_angles) {
    if (int s = check_object(n)) return s;
    // A texture has 16 frame pointers; another index would read past them.
    if (frame < 0 || frame > kTdLastFrame) return kOutOfRange;
    // Without a viewer the message is latched and the status is still 0. The frame is checked
    // before this, so a bad frame gives 12 for the viewer too, although moving the viewer uses
    // neither frame nor name.
    if (n == 0 && !command_object(0)) return kOk;
    // The 1 lets td_object build a texture from a 3D object of that name when no texture has it. A
    // name that is neither is latched there and does not show in the status returned here.
    td_object(n, x, y, z, wrap32(int64_t{angle} * 5), frame, name, 1, model_angles);
    return kOk;
}

int td_cmd_set_object(int32_t n, int32_t height, int32_t width, const char* flags) {
    // The viewer has no slot, so 0 is refused here; object n is slot n - 1. The slot may be empty:
    // its settings then wait for the next object made in it.
    if (int s = check_slot_object(n)) return s;
    td_set_object(n - 1, height, width, flags);
    return kOk;
}

int td_cmd_object_off(int32_t n) {
    if (int s = check_slot_object(n)) return s;
    td_object_off(n - 1);
    return kOk;
}

int td_cmd_set_3d_object(int32_t n, float x, float y, float z) {
    if (int s = check_slot_object(n)) return s;
    td_set_object_rotation(x, y, z, n - 1);
    return kOk;
}

int32_t td_object_in_view(int32_t a, int32_t b, int32_t angle, int32_t distance) {
    const TdObject* oa = td_get_object(a);
    const TdObject* ob = td_get_object(b);
    if (!oa || !ob || !oa->point || !ob->point) return 0;
    const int32_t ax = td_whole(oa->point->x), ay = td_whole(oa->point->y);
    const int32_t bx = td_whole(ob->point->x), by = td_whole(ob->point->y);
    // td_atan2 gives a 16.16 angle, so the shift leaves whole engine units, the scale of
    // oa->angle.
    const int32_t toward = td_atan2(wrap32(int64_t{bx} - ax), wrap32(int64_t{by} - ay)) >> 16;
    // The mask brings the difference into 0 to one turn less 1, even when it is negative: toward
    // 10 and angle 2,040 give -2,030, which becomes 18. A small h lies to one side of a's
    // direction, and an h near a full turn lies just to the other.
    const int64_t h = (toward - oa->angle) & (kTdTurn - 1);
    const int64_t f = int64_t{angle} * 5;
    const int64_t separation = td_distance(ax, ay, bx, by);
    // For the viewer looking at a numbered object at most 54 units away, the angle allowed on each
    // side doubles. With angle 20, f is 100: an object at h 150 and separation 50 is in view for
    // distance 60, but at separation 60 the plain test below refuses it.
    if (a == 0 && b >= 1 && distance >= 0 && separation <= 54) {
        const bool within = h < 2 * f || kTdTurn - h < 2 * f || h < f || kTdTurn - h < f;
        return within && distance >= separation ? 1 : 0;
    }
    // Distance -1 asks for the same area instead of a range. Other negative distances set neither
    // limit, leaving the angle alone to decide.
    if (distance == -1 && oa->area != ob->area) return 0;
    if (distance >= 0 && distance < separation) return 0;
    // Both sides of the direction are tested: with f 100, h 2,000 passes because 2,048 - 2,000 is
    // 48. An angle of 0 or less never passes, since h is at least 0 and the other side at least 1.
    return h < f || kTdTurn - h < f ? 1 : 0;
}

int td_cmd_object_visible(int32_t arguments, int32_t n, int32_t b, int32_t angle, int32_t distance,
                          int32_t* result) {
    *result = 0;
    if (int s = check_object(n)) return s;
    if (arguments > 1) {
        if (int s = check_object(b)) return s;
        // One call latches the missing viewer whichever of the two numbers is 0, and the result
        // stays 0.
        if ((n == 0 || b == 0) && !command_object(0)) return kOk;
        *result = td_object_in_view(n, b, angle, distance);
        return kOk;
    }
    // The one-argument form reads the drawn flag of a slot object, so the viewer is refused
    // although check_object let it through.
    if (n == 0) return kOutOfRange;
    *result = td_object_drawn(n);
    return kOk;
}

int td_cmd_get_distance(int32_t a, int32_t b, int32_t* result) {
    *result = 0;
    if (int s = check_object(a)) return s;
    if (int s = check_object(b)) return s;
    const TdObject* oa = command_object(a);
    const TdObject* ob = command_object(b);
    if (!oa || !ob || !oa->point || !ob->point) return kOk;
    *result = td_distance(td_whole(oa->point->x), td_whole(oa->point->y), td_whole(ob->point->x),
                          td_whole(ob->point->y));
    return kOk;
}

int td_cmd_clear_col(int32_t n, TdColKind kind) {
    if (int s = check_object(n)) return s;
    TdObject* o = command_object(n);
    if (!o) return kOk;
    // Each test excludes only the other kind, so kTdColBoth passes both and clears both records.
    // Hit and number are cleared together, so no number outlives its hit.
    if (kind != kTdColObject) o->col.wall_hit = o->col.wall_no = 0;
    if (kind != kTdColWall) o->col.object_hit = o->col.object_no = 0;
    return kOk;
}

int td_cmd_test_col(int32_t n, TdColKind kind, int32_t* result) {
    *result = 0;
    if (int s = check_object(n)) return s;
    if (const TdObject* o = command_object(n)) *result = o->col.*hit_field(kind);
    return kOk;
}

int td_cmd_get_col(int32_t n, TdColKind kind, int32_t* result) {
    *result = 0;
    if (int s = check_object(n)) return s;
    if (const TdObject* o = command_object(n)) *result = o->col.*number_field(kind);
    return kOk;
}

int td_cmd_set_auto(int32_t target, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t mode, int32_t part,
                    int32_t delay) {
    if (type < kTdAutoAnim || type > kTdAutoObjectWatch) return kOutOfRange;
    if (mode < kTdAutoOnce || mode > kTdAutoRepeat) return kOutOfRange;
    if (part < 0 || part > 6) return kOutOfRange;
    // Only -2 becomes a status; any other result of td_set_auto returns 0.
    if (td_set_auto(target, type, p1, p2, p3, mode, part, delay) == -2) return kOutOfRange;
    return kOk;
}

int td_cmd_remove_auto(int32_t target, int32_t object_kind) {
    td_remove_auto(target, object_kind);
    return kOk;
}

int td_cmd_has_auto(int32_t target, int32_t object_kind, int32_t* result) {
    *result = td_has_auto(target, object_kind);
    return kOk;
}

int td_cmd_set_anim(int32_t anim, int32_t type) {
    // The type is checked before td_set_anim, which empties the frame list and keeps only the
    // type's low byte: 256 would be stored as 0.
    if (type != kTdAnimPictures && type != kTdAnimTextures) return kOutOfRange;
    if (td_set_anim(anim, type) == -1) return kOutOfRange;
    return kOk;
}

int td_cmd_anim(int32_t anim, const char* name, int32_t delay) {
    // td_anim_type gives -1 both for a bad number and for an undefined animation, so the number is
    // checked first to keep the two statuses apart.
    if (anim < 0 || anim >= td_max_anims) return kOutOfRange;
    const int32_t type = td_anim_type(anim);
    if (type < 0) return kTdAnimNotDefined;
    // Pictures and textures are numbered separately, so the animation's type decides which table
    // the name is looked up in.
    const int32_t index = type == kTdAnimPictures ? td_picture_index(name) : td_texture_index(name);
    // An unknown name is latched and uses up no frame; the status is still 0.
    if (index < 0) {
        td_latch(-7, name);
        return kOk;
    }
    const int32_t r = td_add_anim_frame(anim, index, delay);
    if (r == -1) return kOutOfRange;
    if (r == -2) td_latch(-1, "Too Many AnimFrames");
    return kOk;
}

int td_cmd_set_surface_height(int32_t n, int32_t height, int32_t kind, int32_t ceiling) {
    if (kind != 0 && kind != 1) return kOutOfRange;
    TdArea* area = nullptr;
    if (kind == 0) {
        // td_max_area() is itself a valid number, the highest one, hence > and not >=.
        if (n < 0 || n > td_max_area()) return kOutOfRange;
        area = td_rec<TdArea>(td_areas, n);
    } else {
        if (int s = check_object(n)) return s;
        // The height belongs to the area, so a change made through one object holds for everything
        // else in that area.
        const TdObject* o = command_object(n);
        area = o ? o->area : nullptr;
    }
    if (!area) return kOk;
    (ceiling ? area->ceil_h : area->floor_h) = td_fix(height);
    return kOk;
}

int td_cmd_set_wall(int32_t wall, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tx, int32_t ty) {
    if (wall < 0 || wall > td_max_wall()) return kOutOfRange;
    TdWall* w = td_rec<TdWall>(td_walls, wall);
    // The coordinates are written into the point itself, so any other wall using the same TdPoint
    // moves with this one. A wall lacking a point still gets its texture offsets.
    if (w->p1) {
        w->p1->x = td_fix(x1);
        w->p1->y = td_fix(y1);
    }
    if (w->p2) {
        w->p2->x = td_fix(x2);
        w->p2->y = td_fix(y2);
    }
    w->tex_x = td_fix(tx);
    w->tex_y = td_fix(ty);
    return kOk;
}

int td_cmd_get_relative(int32_t n, int32_t* result) {
    *result = 0;
    if (int s = check_object(n)) return s;
    // The lookup is made here for its latched message; td_get_relative repeats it silently and
    // gives 0 for a missing object.
    if (command_object(n)) *result = td_get_relative(n);
    return kOk;
}

int32_t td_get_relative(int32_t n) {
    const TdObject* o = td_get_object(n);
    return o ? o->side_shown : 0;
}
