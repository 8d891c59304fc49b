// InLine: where a point lies on a line, by the Bresenham walk that draws
// the line, for the interpreter's adapter and the compiled entry point.
#pragma once

#include <cstdint>

// The step at which the walk from one end of the line (x1, y1)-(x2, y2) to
// the other reaches (px, py): 0 at the first end point, -1 when the walk
// never reaches it. A steep line is walked from its upper end, a shallow
// one from its left end.
int32_t in_line(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// InLine: -1 when (px, py) lies outside the box the two end points span
// (edges included), else in_line.
int32_t point_on_line(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
