// The named hooks: the hooks table, binding by name with the pending stack
// of frame hooks, calls filtered by the hook's event mask, and the built-in
// hooks the engine registers at start-up.
#include "runtime/td/hooks.h"

#include <cstring>

#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/maths.h"
#include "runtime/td/motion.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"

namespace {

// The event the set-up behaviours answer: sent by nothing in the engine
// itself, so these hooks act only when a caller sends it to them.
constexpr int32_t kTdEventSetUp = 1;

// Type bit 26: no depth shading for a wall or an area.
constexpr uint32_t kNoDepthShade = 1u << 26;

// OPLAY: each frame its object is queued for a move after the slot objects.
void hook_oplay(void* owner, int32_t event, void*) {
    if (event == kTdEventFrame) td_queue_move(static_cast<TdObject*>(owner));
}

// WALI: the wall's light value alone sets its shade level.
void hook_wali(void* owner, int32_t event, void*) {
    auto* w = static_cast<TdWall*>(owner);
    if (event != kTdEventSetUp || !w) return;
    w->type |= kNoDepthShade;
    w->light_offset = w->light;
}

// WRLI: the wall is shaded by depth again, offset by its light value.
void hook_wrli(void* owner, int32_t event, void*) {
    auto* w = static_cast<TdWall*>(owner);
    if (event != kTdEventSetUp || !w) return;
    w->type &= ~kNoDepthShade;
    w->light_offset = w->light;
}

// RALI: the area's light value alone sets its floor's and ceiling's shade level.
void hook_rali(void* owner, int32_t event, void*) {
    auto* a = static_cast<TdArea*>(owner);
    if (event != kTdEventSetUp || !a) return;
    a->type |= kNoDepthShade;
    a->light_offset = a->light;
}

// RRLI: the area is shaded by depth again.
void hook_rrli(void* owner, int32_t event, void*) {
    auto* a = static_cast<TdArea*>(owner);
    if (event != kTdEventSetUp || !a) return;
    a->type &= ~kNoDepthShade;
}

// RWALI: the area and every wall of its list lit by the area's light value alone.
void hook_rwali(void* owner, int32_t event, void*) {
    auto* a = static_cast<TdArea*>(owner);
    if (event != kTdEventSetUp || !a) return;
    a->type |= kNoDepthShade;
    a->light_offset = a->light;
    int32_t index = 0;
    while (TdWall* w = td_next_area_wall(a, &index)) {
        w->type |= kNoDepthShade;
        w->light_offset = a->light;
    }
}

// RWRLI: the area and its walls shaded by depth again.
void hook_rwrli(void* owner, int32_t event, void*) {
    auto* a = static_cast<TdArea*>(owner);
    if (event != kTdEventSetUp || !a) return;
    a->type &= ~kNoDepthShade;
    int32_t index = 0;
    while (TdWall* w = td_next_area_wall(a, &index)) w->type &= ~kNoDepthShade;
}

// RCTXV: while the view the area names is switched off, its ceiling shows
// that view's buffer. The floor and ceiling loops read a square of the
// picture's size-shift side, so the view is shown only when its buffer
// holds that whole square.
void hook_rctxv(void* owner, int32_t event, void*) {
    auto* a = static_cast<TdArea*>(owner);
    if (event != kTdEventSetUp || !a || a->view_no < 0 || a->view_no >= td_views.used) return;
    TdView* v = td_rec<TdView>(td_views, a->view_no);
    if ((v->x != -1 && v->y != -1) || !v->buffer || v->w < 1 || v->h < 1) return;
    const int16_t shift = v->w <= 64 ? 6 : v->w <= 128 ? 7 : 8;
    const int32_t side = 1 << shift;
    if (v->w > side || int64_t{v->stride} * v->h < int64_t{side} * side || v->stride != v->w) return;
    TdPicture& p = a->view_picture;
    p = TdPicture{};
    p.col_len = v->w;
    p.col_count = v->h;
    p.size_shift = shift;
    p.pixels = v->buffer;
    a->ceil_ref.picture = &p;
    a->ceil_ref.mirror = 0;
}

// VDEF: after its view is rendered, the eye stays at 0.8 of the viewer's height.
void hook_vdef(void* owner, int32_t event, void*) {
    if (event != kTdEventRendered) return;
    auto* view = static_cast<TdView*>(owner);
    if (view && view->viewer)
        view->eye_height = static_cast<TdFixed>((int64_t{view->viewer->height} * 52428) >> 16);
}

// VROT: after its view is rendered, the square part of its buffer is
// transposed in place.
void hook_vrot(void* owner, int32_t event, void*) {
    auto* v = static_cast<TdView*>(owner);
    if (event != kTdEventRendered || !v || !v->rows) return;
    const int32_t n = v->w < v->h ? v->w : v->h;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            const uint8_t t = v->rows[i][j];
            v->rows[i][j] = v->rows[j][i];
            v->rows[j][i] = t;
        }
    }
}

// VINS: an inset view. Set up with the other view as the other party, it
// draws into the rectangle of that view's buffer at its own x, y (when the
// rectangle lies inside it); after it has rendered, the other view is the
// rendering view again.
void hook_vins(void* owner, int32_t event, void* other) {
    auto* v = static_cast<TdView*>(owner);
    if (!v) return;
    if (event == kTdEventSetUp) {
        auto* host = static_cast<TdView*>(other);
        if (!host || host == v || !host->rows || v->x < 0 || v->y < 0 || v->w < 1 || v->h < 1) return;
        if (v->x + v->w > host->w || v->y + v->h > host->h) return;
        v->inset_of = host;
        SetViewSize(v, v->w, v->h, host->rows[v->y] + v->x, host->stride);
    } else if (event == kTdEventRendered && v->inset_of) {
        td_rendering_view = v->inset_of;
    }
}

// VSTEREO: each frame the view follows the current view: its eye, light,
// shade and direction, and its viewer stands at the current viewer's place
// moved sideways by the view's offset, turned the same way.
void hook_vstereo(void* owner, int32_t event, void*) {
    auto* v = static_cast<TdView*>(owner);
    TdView* cur = td_current_view;
    if (event != kTdEventFrame || !v || !cur || cur == v || !v->viewer || !cur->viewer) return;
    TdObject* mine = v->viewer;
    TdObject* theirs = cur->viewer;
    if (mine == theirs || !mine->point || !theirs->point) return;
    v->eye_height = cur->eye_height;
    v->light = cur->light;
    v->shade = cur->shade;
    v->angle = cur->angle;
    v->pitch = cur->pitch;
    v->horizon = cur->horizon;
    mine->angle = theirs->angle;
    const int64_t c = td_cos(theirs->angle), s = td_sin(theirs->angle);
    const int64_t x = theirs->point->x - ((s * v->offset) >> 16);
    const int64_t y = theirs->point->y + ((c * v->offset) >> 16);
    mine->point->x = static_cast<TdFixed>(static_cast<uint32_t>(x));
    mine->point->y = static_cast<TdFixed>(static_cast<uint32_t>(y));
    mine->z = theirs->z;
    mine->step_base = theirs->step_base;
    TdArea* here = td_find_area(mine->point->x, mine->point->y, mine->z, 0);
    if (here && here == theirs->area && mine->area != here) {
        td_unlink_object(mine);
        td_link_object(mine, here);
    }
}

struct BuiltinHook {
    const char* name;
    uint32_t mask;
    TdHookFn fn;
};

constexpr BuiltinHook kBuiltinHooks[] = {
    {"OPLAY", 16, hook_oplay}, {"WALI", 0, hook_wali},   {"WRLI", 0, hook_wrli},
    {"RALI", 0, hook_rali},    {"RRLI", 0, hook_rrli},   {"RWALI", 0, hook_rwali},
    {"RWRLI", 0, hook_rwrli},  {"RCTXV", 0, hook_rctxv}, {"VDEF", 32, hook_vdef},
    {"VROT", 32, hook_vrot},   {"VINS", 48, hook_vins},  {"VSTEREO", 48, hook_vstereo},
};

}  // namespace

void td_register_proc(const char* name, TdHookFn fn, uint32_t mask) {
    auto* hook = static_cast<TdHook*>(AddEntry(&td_hooks));
    if (!hook) return;
    hook->mask = mask;
    std::memset(hook->name, 0, sizeof hook->name);
    std::strncpy(hook->name, name, sizeof hook->name - 1);
    hook->fn = fn;
}

void td_register_builtin_hooks() {
    for (const BuiltinHook& h : kBuiltinHooks) td_register_proc(h.name, h.fn, h.mask);
}

TdHook* td_find_proc(const char* name) {
    for (int32_t i = 0; i < td_hooks.used; ++i) {
        TdHook* h = td_rec<TdHook>(td_hooks, i);
        if (td_name_equal(h->name, name)) return h;
    }
    return nullptr;
}

TdHook* td_bind_proc(const char* name, void* owner) {
    td_unbind_proc(owner);
    if (!name || td_name_is_null(name)) return nullptr;
    TdHook* hook = td_find_proc(name);
    if (!hook) {
        td_latch(-6, name);
        return nullptr;
    }
    if (hook->mask & kTdEventFrame) {
        if (!td_pending || td_pending_count >= kTdPendingHooks) {
            td_latch(-7, "");
        } else {
            td_pending[td_pending_count++] = TdPending{hook, owner};
        }
    }
    return hook;
}

void td_unbind_proc(void* owner) {
    if (!td_pending) return;
    for (int32_t i = td_pending_count - 1; i >= 0; --i) {
        if (td_pending[i].owner == owner) {
            td_pending[i] = td_pending[--td_pending_count];
            return;
        }
    }
}

void td_call_proc(TdHook* hook, void* owner, int32_t event, void* other) {
    if (hook && hook->fn && (hook->mask & static_cast<uint32_t>(event))) hook->fn(owner, event, other);
}
