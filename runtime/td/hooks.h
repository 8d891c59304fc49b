// Named hooks: engine functions registered by name and attached to objects,
// areas, walls and views, called when events happen to their owner. Hooks
// whose mask has the frame event are also kept on the pending stack, which
// is called once per frame.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

// Event bits of a hook's mask.
enum TdEvent : int32_t {
    kTdEventFrame = 16,
    kTdEventRendered = 32,
    kTdEventHitWall = 256,
    kTdEventHit = 512,
    kTdEventLanded = 1024,
    kTdEventCeiling = 2048,
    kTdEventEnter = 4096,
    kTdEventLeave = 8192,
};

// Add a hook record (names are not checked for duplicates).
void td_register_proc(const char* name, TdHookFn fn, uint32_t mask);
// Register the twelve built-in hooks, in their order.
void td_register_builtin_hooks();
// Bind the hook called `name` to `owner`: the owner's pending entry goes
// first; "NULL" binds nothing; a frame hook is pushed on the pending stack
// (a full stack latches -7); an unknown name latches -6 with the name.
TdHook* td_bind_proc(const char* name, void* owner);
// Remove the owner's topmost pending entry, moving the top entry into its place.
void td_unbind_proc(void* owner);
// Call a hook when it exists and its mask has the event's bit.
void td_call_proc(TdHook* hook, void* owner, int32_t event, void* other);
// The first hook of that name (any case), or none.
TdHook* td_find_proc(const char* name);
