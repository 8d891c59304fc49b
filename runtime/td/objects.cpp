// Objects, slots and animations. A numbered object is made in the area its
// position falls in and linked there; later TdObject calls move it without
// changing its area, which only movement re-links. Its settings stay in the
// slot, so they can be given before the object exists and survive it.
#include "runtime/td/objects.h"

#include <cstring>

#include "runtime/objects3d.h"
#include "runtime/runtime_stubs.h"
#include "runtime/td/core.h"
#include "runtime/td/hooks.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/texture.h"

namespace {

// True when slot is a slot number of the table.
bool slot_ok(int32_t slot) { return td_slots && slot >= 0 && slot < td_max_objects; }

// The texture `name`, made from the 3D object of that name when there is
// none and model_flag is set; none (latched) when neither exists.
TdTexture* object_texture(const char* name, int32_t model_flag) {
    int32_t index = td_texture_index(name);
    if (index < 0 && model_flag) {
        if (!find_3d_object(name)) {
            td_latch(-6, "3d Object Not Loaded");
            return nullptr;
        }
        makePic(name, object_picture_height, object_picture_width, kTdModelOrigin, 0, nullptr);
        TexAlloc(nullptr, name, 0, nullptr, model_flag);
        index = td_texture_index(name);
    }
    if (index < 0) {
        td_latch(-6, "Td Object Not Loaded");
        return nullptr;
    }
    return td_rec<TdTexture>(td_textures, index);
}

// Show frame `frame` of `texture` and keep the model angles.
void show_frame(TdObject* o, TdTexture* texture, int32_t frame, const float model_angles[3]) {
    o->ref.texture = texture;
    td_ref_set_frame(&o->ref, frame);
    for (int k = 0; k < 3; ++k) o->model_angle[k] = model_angles ? model_angles[k] : 0.0f;
}

// A new object of slot `slot` at (x, y, z) in `area`, linked there; none
// (latched) when its point or record cannot be had.
TdObject* make_object(int32_t slot, TdFixed x, TdFixed y, TdFixed z, int32_t angle, const char* name,
                      int32_t model_flag, TdArea* area) {
    TdPoint* p = td_add_point();
    if (!p) return nullptr;
    std::memset(p, 0, sizeof *p);
    p->x = x;
    p->y = y;
    p->stamp = -1;
    TdObject* o = td_add_object();
    if (!o) {
        td_remove_point(p);
        return nullptr;
    }
    std::memset(o, 0, sizeof *o);
    const TdObjectSlot& s = td_slots[slot];
    o->flags = s.flags;
    o->point = p;
    o->angle = td_wrap_angle(angle);
    o->z = z;
    o->step_base = z;
    o->height = td_fix(s.height);
    o->width = td_fix(s.width);
    TexAlloc(&o->ref, name, 0, nullptr, model_flag);
    td_link_object(o, area);
    return o;
}

}  // namespace

int16_t td_wrap_angle(int64_t angle) {
    int64_t a = angle % kTdTurn;
    if (a < 0) a += kTdTurn;
    return static_cast<int16_t>(a);
}

void td_discard_object(TdObject* object) {
    if (!object) return;
    const int32_t slot = td_slot_of(object);
    if (slot >= 0) td_slots[slot].object = nullptr;
    for (int32_t i = 0; i < td_views.used; ++i) {
        TdView* v = td_rec<TdView>(td_views, i);
        if (v->viewer == object) v->viewer = nullptr;
    }
    TdPoint* point = object->point;
    td_remove_object(object);
    object->point = nullptr;
    // The level's own points keep their numbers: only an object's point goes.
    for (int32_t i = td_points.used - 1; i >= td_level_points; --i) {
        if (td_points.records[i] == point) {
            td_remove_at(&td_points, i);
            break;
        }
    }
}

TdObject* td_slot_object(int32_t slot) { return slot_ok(slot) ? td_slots[slot].object : nullptr; }

TdObject* td_get_object(int32_t n) {
    if (n == 0) return td_current_view ? td_current_view->viewer : nullptr;
    return td_slot_object(n - 1);
}

int32_t td_slot_of(const TdObject* object) {
    if (!object || !td_slots) return -1;
    for (int32_t i = 0; i < td_max_objects; ++i)
        if (td_slots[i].object == object) return i;
    return -1;
}

void td_object(int32_t n, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t frame, const char* name,
               int32_t model_flag, const float model_angles[3]) {
    if (n == 0) {
        TdObject* viewer = td_get_object(0);
        if (!viewer) return;
        viewer->point->x = td_fix(x);
        viewer->point->y = td_fix(y);
        viewer->z = td_fix(z);
        viewer->angle = td_wrap_angle(angle);
        return;
    }
    const int32_t slot = n - 1;
    if (!slot_ok(slot)) return;
    TdTexture* texture = object_texture(name ? name : "", model_flag);
    if (!texture) return;
    TdObject* o = td_slots[slot].object;
    if (o) {
        // Moved in place: the object stays linked to the area it was in.
        o->point->x = td_fix(x);
        o->point->y = td_fix(y);
        o->z = td_fix(z);
        o->angle = td_wrap_angle(angle);
    } else {
        TdArea* area = td_find_area(td_fix(x), td_fix(y), td_fix(z), 0);
        if (!area) return;
        o = make_object(slot, td_fix(x), td_fix(y), td_fix(z), angle, name, model_flag, area);
        if (!o) return;
        td_slots[slot].object = o;
    }
    show_frame(o, texture, frame, model_angles);
}

uint32_t td_slot_flags(const char* flags) {
    // Character k of the string switches on one behaviour bit.
    static const uint32_t kBits[] = {kTdNoFall, kTdTestsWalls, kTdMeetsObjects, kTdStopAtContact, kTdNoDepthShade};
    uint32_t result = 0;
    for (int k = 0; flags && k < 5 && flags[k]; ++k)
        if (flags[k] == '1') result |= kBits[k];
    return result;
}

void td_set_object(int32_t slot, int32_t height, int32_t width, const char* flags) {
    if (!slot_ok(slot)) return;
    TdObjectSlot& s = td_slots[slot];
    s.height = height;
    s.width = width;
    s.flags = td_slot_flags(flags);
    if (TdObject* o = s.object) {
        o->height = td_fix(height);
        o->width = td_fix(width);
        o->flags = s.flags;
    }
}

void td_object_off(int32_t slot) {
    TdObject* o = td_slot_object(slot);
    if (!o) return;
    td_discard_object(o);
}

int32_t td_object_drawn(int32_t n) {
    if (n < 1) return 0;
    const TdObject* o = td_get_object(n);
    return o && (o->flags & kTdDrawn) ? 1 : 0;
}

void td_set_object_rotation(float x, float y, float z, int32_t slot) {
    TdObject* o = td_slot_object(slot);
    if (!o) return;
    o->rotation[0] = x;
    o->rotation[1] = y;
    o->rotation[2] = z;
}

TdAnim* td_get_anim(int32_t anim) {
    if (!td_anims || anim < 0 || anim >= td_max_anims) return nullptr;
    return &td_anims[anim];
}

int32_t td_set_anim(int32_t anim, int32_t type) {
    if (!td_anims) return 0;
    TdAnim* a = td_get_anim(anim);
    if (!a) return -1;
    for (int k = 0; k < kTdAnimFrames; ++k) {
        a->frames[k] = -1;
        a->delays[k] = -1;
    }
    a->type = static_cast<uint8_t>(type);
    return 0;
}

int32_t td_add_anim_frame(int32_t anim, int32_t index, int32_t delay) {
    if (!td_anims) return 0;
    TdAnim* a = td_get_anim(anim);
    if (!a) return -1;
    for (int k = 0; k < kTdAnimFrames; ++k) {
        if (a->frames[k] != -1) continue;
        a->frames[k] = index;
        a->delays[k] = delay;
        return 0;
    }
    return -2;
}

int32_t td_anim_type(int32_t anim) {
    const TdAnim* a = td_get_anim(anim);
    if (!a || a->type == kTdAnimUndefined) return -1;
    return a->type;
}
