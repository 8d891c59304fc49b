// Objects, their slots and animations: the viewer and the numbered objects a
// program places with TdObject, whose settings live in slots that outlast
// them, and the numbered frame lists the auto features play.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

// Behaviour flag bits of an object (and of a slot).
inline constexpr uint32_t kTdFrozen = 1u << 0;
inline constexpr uint32_t kTdNoFall = 1u << 1;
inline constexpr uint32_t kTdStopAtContact = 1u << 3;
inline constexpr uint32_t kTdTestsWalls = 1u << 4;
inline constexpr uint32_t kTdMeetsObjects = 1u << 5;
inline constexpr uint32_t kTdIgnoresMarked = 1u << 6;
inline constexpr uint32_t kTdTranslucent = 1u << 8;
inline constexpr uint32_t kTdDrawn = 1u << 25;
inline constexpr uint32_t kTdNoDepthShade = 1u << 26;

// Pending request bits of an object, cleared after each move.
inline constexpr uint32_t kTdWantsForward = 1u << 4;
inline constexpr uint32_t kTdWantsSide = 1u << 6;
inline constexpr uint32_t kTdWantsVertical = 1u << 8;
inline constexpr uint32_t kTdWantsTurn = 1u << 10;
inline constexpr uint32_t kTdWantsRemoval = 1u << 28;

// Animation types.
inline constexpr uint8_t kTdAnimPictures = 0;
inline constexpr uint8_t kTdAnimTextures = 1;
inline constexpr uint8_t kTdAnimUndefined = 255;

// The vertical origin of a picture made for a 3D model.
inline constexpr int32_t kTdModelOrigin = 43;

// Object n: 0 the current view's viewer, 1 to td_max_objects the object of
// slot n - 1; none when it does not exist.
TdObject* td_get_object(int32_t n);
// The object of slot `slot` (0 to td_max_objects - 1), none when empty.
TdObject* td_slot_object(int32_t slot);
// The slot holding `object`, -1 for none (the viewer, or a removed object).
int32_t td_slot_of(const TdObject* object);

// Remove an object for good: out of its area and the objects table, its
// own point released (a level point it stands on stays), its slot emptied
// and no view left looking through it.
void td_discard_object(TdObject* object);

// Wrap an angle in engine units into 0 to 2,047, whatever its size.
int16_t td_wrap_angle(int64_t angle);

// TdObject: n 0 moves the viewer (x, y, z, angle); n from 1 places or moves
// the object of slot n - 1 showing texture `name` at frame `frame` (0 to
// 15), making a picture and texture for the 3D object `name` when no such
// texture exists and `model_flag` is set. x, y, z whole units, the angle in
// engine units.
void td_object(int32_t n, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t frame, const char* name,
               int32_t model_flag, const float model_angles[3]);
// TdSetObject: the slot's height, width and flags (from a string of '1'
// characters), passed on to its object when it has one.
void td_set_object(int32_t slot, int32_t height, int32_t width, const char* flags);
// The behaviour flags a TdSetObject flag string stands for.
uint32_t td_slot_flags(const char* flags);
// TdObjectOff: remove the slot's object and its own point; the slot empties.
void td_object_off(int32_t slot);
// 1 when object n (1 to td_max_objects) exists and was drawn in the last frame.
int32_t td_object_drawn(int32_t n);
// Set3dObject: three values kept on the slot's object.
void td_set_object_rotation(float x, float y, float z, int32_t slot);

// Empty animation a (0 to td_max_anims - 1) and give it a type; -1 for a bad number.
int32_t td_set_anim(int32_t anim, int32_t type);
// Fill the first empty frame of animation a: 0, -1 bad number, -2 full.
int32_t td_add_anim_frame(int32_t anim, int32_t index, int32_t delay);
// The type of animation a; -1 for a bad number or an animation never defined.
int32_t td_anim_type(int32_t anim);
// Animation a, none for a bad number.
TdAnim* td_get_anim(int32_t anim);
