// Movement and collision: once a frame every object takes the speeds asked
// of it since the last frame, falls, and moves through the level in short
// steps, sliding along walls, passing openings it fits, climbing steps,
// stopping at floors and ceilings and pushing back from other objects.
// Both parties of a collision hear of it through their hooks.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

inline constexpr int32_t kTdTouchedAreas = 4;
inline constexpr int32_t kTdDeferredMoves = 2047;

// The slot being moved (-1 outside the slot loop); collision records keep it.
extern int32_t td_moving_slot;
// The areas whose walls and objects one step tests, the object's area first.
extern TdArea* td_touched[kTdTouchedAreas];
extern int32_t td_touched_count;
// The objects hooks queued for a move after the slot objects (last first).
extern TdObject* td_deferred[kTdDeferredMoves];
extern int32_t td_deferred_count;

// Forget the slot being moved, the touched areas and the queue (run start).
void td_motion_reset();
// One frame's move of an object.
void td_move_object(TdObject* object);
// Call every pending hook with the frame event, then move the queued
// objects from the last queued to the first.
void td_run_pending();
// Queue an object for a move after the slot objects (ignored when full).
void td_queue_move(TdObject* object);
// Add an area to the touched areas unless it is there or four are.
void td_touch_area(TdArea* area);
// Move a point by (dx, dy), 16.16.
void td_move_point_chain(TdPoint* point, TdFixed dx, TdFixed dy);
// Record that an object hit a wall: the wall's type word and number.
void td_record_wall_hit(TdObject* object, const TdWall* wall);
// Record that two objects met: each keeps the other's flags and the slot moving.
void td_record_object_hit(TdObject* a, TdObject* b);
// A frame's work before the views are drawn: the auto features, the slot
// objects' moves (their drawn flags and collision records cleared first),
// the pending hooks and deferred moves, then each view's eye height and
// the directions of its first and last columns.
void td_frame_step();
