// The drawing primitives: lines, ellipses and circles, the flood fill, the
// polygon fill's doubled lines, and Zoom's scaling of a rectangle of one
// screen into a rectangle of another. All of them draw into the current
// drawing screen through qelg_put_pixel (Zoom through another_put_pixel on
// the screens it names), so they inherit its clipping: the graphics window
// on the main screen, the bank's size on a bank. None updates the display;
// the commands mark the screen changed or update.
#pragma once

#include <cstdint>

// The first point of the polygon being filled: the apex of the fan of
// lines the fill step draws.
extern int32_t p_startx, p_starty;

// Exchange two integers.
void SwapInt(int32_t* a, int32_t* b);

// A Bresenham line from (x1, y1) to (x2, y2) in `colour`, both ends drawn.
void qel_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
// The same line with the pixel to the left of every point set too.
void dpoly_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
// The polygon fill's step along one edge: a doubled line from the apex
// (p_startx, p_starty) to every point of the edge (x1, y1)-(x2, y2).
void cpoly_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
// An ellipse of radii rx and ry about (cx, cy) (a circle when rx = ry):
// 360 points a degree apart joined by lines, the last joined to the first.
void qelg_ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t colour);
// Flood fill of the 4-connected area of the colour at (x, y) with `colour`,
// within the graphics window (main screen) or the bank: 0, or 1 when memory
// for the walk ran out (what was painted stays).
int do_fill(int32_t x, int32_t y, int32_t colour);

// Pixels of a named screen (0 the main screen, n screen bank n) for Zoom:
// the write lands inside the graphics window (main screen) or inside a bank
// that is a screen; the read gives 0 outside the screen.
void another_put_pixel(int32_t screen, int32_t x, int32_t y, int32_t colour);
int32_t another_get_pixel(int32_t screen, int32_t x, int32_t y);
// Scale the rectangle sw x sh at (sx, sy) of screen `source` into dw x dh at
// (dx, dy) of screen `dest`, row by row, each row column by column.
void qelg_zoom(int32_t source, int32_t dest, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy,
               int32_t dw, int32_t dh);
// One row of Zoom: source row `sy` scaled along x into destination row `dy`.
void zoom_x(int32_t source, int32_t dest, int32_t sx, int32_t sw, int32_t sy, int32_t dx, int32_t dw, int32_t dy);
