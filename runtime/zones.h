// Numbered zones: rectangles a program reserves and sets, then tests a
// point or the mouse pointer against (the lowest zone that holds it wins).
// The zone commands of both callers are these functions; each returns 0 or
// the status of its first failing check.
#pragma once

#include <cstdint>

// The zones of a run: `zonetotal` zones numbered 1 to `zonetotal`, their
// corners as given (left, top, right, bottom) in arrays of `zonetotal` + 1
// entries; none reserved while the arrays are null.
struct ZoneState {
    int32_t zonetotal;
    int32_t* zones_x;
    int32_t* zones_y;
    int32_t* zones_xx;
    int32_t* zones_yy;
};
extern ZoneState zones;

// Free the zone arrays; no zones are reserved afterwards.
void free_zones();
// ReserveZone: `count` zones, every corner 0; 12 unless count > 0, 3 when
// the arrays cannot be made (no zones are reserved then).
int reserve_zone(int32_t count);
// SetZone: the corners of zone n; 51 before ReserveZone, 12 unless 1 <= n <= zonetotal.
int set_zone(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Zone: the lowest zone with x1 <= x <= x2 and y1 <= y <= y2, 0 when none.
int zone_at(int32_t x, int32_t y, int32_t* out);
// MouseZone: the lowest zone holding the mouse pointer (in the mode's
// units), 0 when none; 59 without a mouse.
int mouse_zone(int32_t* out);
