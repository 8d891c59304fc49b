// The named hooks: the hooks table, binding by name with the pending stack
// of frame hooks, calls filtered by the hook's event mask, and the built-in
// hooks the engine registers at start-up.
#include "runtime/td/hooks.h"

#include <cstring>

#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/texture.h"

namespace {

// VDEF: after its view is rendered, the eye stays at 0.8 of the viewer's height.
void hook_vdef(void* owner, int32_t event, void*) {
    if (event != kTdEventRendered) return;
    auto* view = static_cast<TdView*>(owner);
    if (view && view->viewer)
        view->eye_height = static_cast<TdFixed>((int64_t{view->viewer->height} * 52428) >> 16);
}

// The other built-in hooks act through the movement and rendering code,
// which calls them by their events; registering them makes their names known.
void hook_inert(void*, int32_t, void*) {}

struct BuiltinHook {
    const char* name;
    uint32_t mask;
    TdHookFn fn;
};

constexpr BuiltinHook kBuiltinHooks[] = {
    {"OPLAY", 16, hook_inert}, {"WALI", 0, hook_inert},  {"WRLI", 0, hook_inert},
    {"RALI", 0, hook_inert},   {"RRLI", 0, hook_inert},  {"RWALI", 0, hook_inert},
    {"RWRLI", 0, hook_inert},  {"RCTXV", 0, hook_inert}, {"VDEF", 32, hook_vdef},
    {"VROT", 32, hook_inert},  {"VINS", 48, hook_inert}, {"VSTEREO", 48, hook_inert},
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
