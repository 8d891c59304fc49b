// The Q3D level file and the level model: points joined by walls that bound
// areas with their floors and ceilings, read whole by LoadLevel, which also
// makes the player object, the first view and the areas' wall lists and
// checks the level's consistency; the point-in-area search, and the linking
// of objects into areas.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/td/q3d_format.h"
#include "runtime/td/types.h"

// Points of the loaded level (the points table also holds objects' points).
extern int32_t td_level_points;

// Read a Q3D file and build the level (TdLoadMap); nothing while an error
// is latched. Failures are latched; the level-loaded flag is set only when
// the level is whole and consistent.
void LoadLevel(const char* file);
// The same from the file's bytes; `file` is the name errors carry.
void td_load_level_image(const uint8_t* data, size_t size, const char* file);
// Forget the level: views' buffers, the wall-pointer array, the points,
// areas, walls, objects and views, the slots' objects and the pending
// stack. Textures, pictures, hooks, shade tables, slots, animations and
// auto features stay.
void ClearLevel();
// The area holding (x, y) at height z (16.16), by a ray toward +x; walls of
// type bit 2 are not considered when ignore_marked is not 0.
TdArea* td_find_area(TdFixed x, TdFixed y, TdFixed z, int ignore_marked);
// Put an object at the head of an area's list and send the enter event to
// the area's hook, then to the object's.
void td_link_object(TdObject* object, TdArea* area);
// Send the leave event, then take the object out of its area's list.
void td_unlink_object(TdObject* object);
// The wall at *index of the area's list, raising *index; none past the end.
TdWall* td_next_area_wall(TdArea* area, int32_t* index);
