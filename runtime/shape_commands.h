// The drawing commands of the graphics modes over the drawing primitives,
// the triangle rasteriser and the 3D objects: points on the screen buffer
// and on the display page, boxes, bars, lines, relative drawing from the
// last point, circles, ellipses, the flood fill, Zoom, the polygon the
// Polygon and Polyline statements collect, textured triangles and
// rectangles, and the 3D-object commands. Each checks in the language's
// order (the mode first where a command needs a graphics mode, then each
// argument), returns 0 or the status of the first failure (changing
// nothing then), and leaves a result through an out parameter.
#pragma once

#include <cstdint>

// ---- Points and lines --------------------------------------------------------

// PSet: one pixel straight into the display page; count 2 takes the ink.
int gfx_pset(int32_t count, int32_t x, int32_t y, int32_t colour);
int gfx_pget(int32_t x, int32_t y, int32_t* out);                           // PGet
int gfx_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);                // Box
int gfx_bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2);                // Bar
int gfx_get_pixel(int32_t x, int32_t y, int32_t* out);                      // GetPixel
// Pixel; count 2 takes the ink.
int gfx_pixel(int32_t count, int32_t x, int32_t y, int32_t colour);
int gfx_fill(int32_t x, int32_t y);                                         // Fill
int gfx_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);               // Line
int gfx_circle(int32_t x, int32_t y, int32_t radius);                       // Circle
int gfx_ellipse(int32_t x, int32_t y, int32_t rx, int32_t ry);              // Ellipse
int gfx_plot(int32_t x, int32_t y);                                         // Plot
int gfx_draw(int32_t dx, int32_t dy);                                       // Draw
// Zoom with 8 arguments (both rectangles on the current screen: source x1,
// y1, x2, y2, then the destination's) or 10 (args[0] the source screen,
// args[5] the destination screen, 0 the main screen, n screen bank n).
int gfx_zoom(int32_t count, const int32_t* args);

// ---- The collected polygon ---------------------------------------------------

int gfx_polygon_fill();     // the fan fill of the Polygon statement's points
int gfx_polygon_outline();  // the outline of the Polyline statement's points

// ---- Textured triangles and rectangles -----------------------------------------

// Triangle and MTriangle (masked): corners (x, y) with texture corners
// (u, v) given, or null for (0, 0), (0, 63), (63, 63); `image` the texture.
int gfx_triangle(bool masked, const int32_t* uv, const int32_t* corners, int32_t image);
// Rectangle and MRectangle: corners a, b, c, d as eight values, as the two
// triangles a-c-d and a-b-d.
int gfx_rectangle(bool masked, const int32_t* corners, int32_t image);

// ---- 3D objects --------------------------------------------------------------------

int gfx_load_3d_object(const char* file, const char* name);                // Load3dObject
// Draw3dObject: the angles in radians.
int gfx_draw_3d_object(int32_t x, int32_t y, int32_t zoom, float ax, float ay, float az, const char* name);
int gfx_set_3d_object_point(const char* name, int32_t point, int32_t x, int32_t y, int32_t z);  // Set3dObjectPoint
// Erase3dObject: every object without a name (null), else the one named.
int gfx_erase_3d_object(const char* name);
