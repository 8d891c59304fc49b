// The polygon point list that the Polygon and Polyline statements fill,
// one value per coordinate (x then y for each point, an end value -1000
// last), and the fill and outline of the collected polygon as translated
// programs draw it.
#pragma once

#include <cstdint>

struct PolyParm {
    int32_t value;
    PolyParm* link;
};
// The list's first value, and whether a value was lost to a failed
// allocation since the list was last emptied.
extern PolyParm* top_poly;
extern bool poly_point_lost;

// The end value that closes the list; a coordinate of this value ends the
// polygon wherever it stands.
inline constexpr int32_t kPolyEnd = -1000;

// Append a value at the end of the list; 0, or 1 when memory runs out (the
// value is dropped and `poly_point_lost` set).
int poly_append(int32_t value);
// Empty the list.
void poly_release();

// Fill the collected polygon as a fan from its first point: for each pair
// of consecutive points after the first, the fill step along that edge in
// colour `col`, until a coordinate is the end value.
void poly_fill_fan(int32_t col);
// Outline the collected polygon: a line from each point to the next until a
// coordinate is the end value, then one from the last point back to the
// first; a single point draws nothing.
void poly_outline(int32_t col);
