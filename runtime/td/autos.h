// Auto features: small scripted behaviours stepped once a frame before the
// objects move: animating a wall's or area's picture, sliding a wall,
// raising a floor or ceiling, turning, moving, animating, seeking or
// watching an object. They live in a list, newest first, until their mode,
// a removal command or a replacement ends them, or the run ends.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

// Feature types (the language's A_ defines); 0 and 1 target a wall, 2 an
// area, 3 to 7 an object (0 the viewer).
enum TdAutoType : int32_t {
    kTdAutoAnim = 0,
    kTdAutoMoveWall = 1,
    kTdAutoMoveFloor = 2,
    kTdAutoObjectTurn = 3,
    kTdAutoObjectMove = 4,
    kTdAutoObjectAnim = 5,
    kTdAutoObjectSeek = 6,
    kTdAutoObjectWatch = 7,
};

// What a position does at the end of its run.
enum TdAutoMode : int32_t {
    kTdAutoOnce = 0,
    kTdAutoReturn = 1,
    kTdAutoLoop = 2,
    kTdAutoRepeat = 3,
};

// TdSetAuto: a new feature with step p1, parameter p2, end value p3, mode,
// part and delay, replacing one of the same target and type (and part, for
// types 0 to 2). -2 when its wall or area does not exist (nothing added);
// a missing or wrongly typed animation and no memory are latched.
int32_t td_set_auto(int32_t target, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t mode,
                    int32_t part, int32_t delay);
// Remove the target's object features (kind 1: types 3 to 7) or its wall
// and area features (kind 0: types 0 to 2).
void td_remove_auto(int32_t target, int32_t object_kind);
// 1 when the target has such a feature, else 0.
int32_t td_has_auto(int32_t target, int32_t object_kind);
// One frame of every feature, newest first; an error latched by one stops
// the others for this frame.
void td_step_autos();
