// Entry points of the drawing commands for translated programs, over the
// runtime's drawing and shape commands: pixels on the screen buffer and on
// the display page, lines, boxes, bars, ellipses, the flood fill, Zoom,
// textured triangles and rectangles, the 3D objects, InLine and
// Set3dObject. A drawing
// command shows the screen at once when automatic update is on.
#include "compiled/entry.h"
#include "runtime/line_walk.h"
#include "runtime/shape_commands.h"
#include "runtime/td/object_commands.h"

using namespace compiled;

extern "C" {

// The leading 2 says how many arguments the program gave, so the 0 only fills the colour's place.
// s_Pixel3 passes 3 and a colour of its own, which keeps an explicit colour 0 distinct from no
// colour at all.
void s_Pixel2(long x, long y) { updated(gfx_pixel(2, i32(x), i32(y), 0)); }
void s_Pixel3(long x, long y, long colour) { updated(gfx_pixel(3, i32(x), i32(y), i32(colour))); }
// int_of is handed the function itself, not the result of a call. It adds the address of the
// result as the last argument and returns what the function stored there.
long s_GetPixel(long x, long y) { return int_of(gfx_get_pixel, i32(x), i32(y)); }
// PSet ends in failed where Pixel ends in updated, so this entry asks for no screen update. The 2
// and the 0 work as in s_Pixel2.
void s_PSet2(long x, long y) { failed(gfx_pset(2, i32(x), i32(y), 0)); }
void s_PSet3(long x, long y, long colour) { failed(gfx_pset(3, i32(x), i32(y), i32(colour))); }
long s_PGet(long x, long y) { return int_of(gfx_pget, i32(x), i32(y)); }
void s_Line(long x1, long y1, long x2, long y2) { updated(gfx_line(i32(x1), i32(y1), i32(x2), i32(y2))); }
// Plot only has its status checked, while Line and Draw also bring the screen up to date.
void s_Plot(long x, long y) { failed(gfx_plot(i32(x), i32(y))); }
void s_Draw(long dx, long dy) { updated(gfx_draw(i32(dx), i32(dy))); }
void s_Box(long x1, long y1, long x2, long y2) { updated(gfx_box(i32(x1), i32(y1), i32(x2), i32(y2))); }
// Bar fills through the screen clear, which shows the screen itself.
void s_Bar(long x1, long y1, long x2, long y2) { failed(gfx_bar(i32(x1), i32(y1), i32(x2), i32(y2))); }
void s_Circle(long x, long y, long r) { updated(gfx_circle(i32(x), i32(y), i32(r))); }
void s_Ellipse(long x, long y, long rx, long ry) { updated(gfx_ellipse(i32(x), i32(y), i32(rx), i32(ry))); }
void s_Fill(long x, long y) { updated(gfx_fill(i32(x), i32(y))); }
// This form names no screens: args holds two corner pairs, x1 to y2 at indexes 0 to 3 and x3 to y4
// at 4 to 7. The 8 tells gfx_zoom which layout it gets and must match the array's length.
void s_Zoom8(long x1, long y1, long x2, long y2, long x3, long y3, long x4, long y4) {
    const int32_t args[8] = {i32(x1), i32(y1), i32(x2), i32(y2), i32(x3), i32(y3), i32(x4), i32(y4)};
    updated(gfx_zoom(8, args));
}
// With screens given, from sits at index 0 and to at index 5, ahead of the corners each belongs
// to. The coordinates therefore move against the short form: x1 is at 1 instead of 0, and x3 at 6
// instead of 4.
void s_Zooma(long from, long x1, long y1, long x2, long y2, long to, long x3, long y3, long x4, long y4) {
    const int32_t args[10] = {i32(from), i32(x1), i32(y1), i32(x2), i32(y2), i32(to), i32(x3), i32(y3), i32(x4), i32(y4)};
    updated(gfx_zoom(10, args));
}

// The null second argument means the program gave no texture coordinates. The corners go in as x,
// y pairs, so corner 2 is at indexes 4 and 5.
void s_Triangle7(long x0, long y0, long x1, long y1, long x2, long y2, long image) {
    const int32_t corners[6] = {i32(x0), i32(y0), i32(x1), i32(y1), i32(x2), i32(y2)};
    updated(gfx_triangle(false, nullptr, corners, i32(image)));
}
// The call differs from s_Triangle7 only in the first flag, true here; the other M forms below set
// the same flag.
void s_MTriangle7(long x0, long y0, long x1, long y1, long x2, long y2, long image) {
    const int32_t corners[6] = {i32(x0), i32(y0), i32(x1), i32(y1), i32(x2), i32(y2)};
    updated(gfx_triangle(true, nullptr, corners, i32(image)));
}
// The program gives the three texture points first and the three screen corners after them. They
// travel in two separate arrays, paired by position: uv[2] and uv[3] belong to corners[2] and
// corners[3].
void s_Triangled(long u0, long v0, long u1, long v1, long u2, long v2, long x0, long y0, long x1, long y1, long x2,
                 long y2, long image) {
    const int32_t uv[6] = {i32(u0), i32(v0), i32(u1), i32(v1), i32(u2), i32(v2)};
    const int32_t corners[6] = {i32(x0), i32(y0), i32(x1), i32(y1), i32(x2), i32(y2)};
    updated(gfx_triangle(false, uv, corners, i32(image)));
}
void s_MTriangled(long u0, long v0, long u1, long v1, long u2, long v2, long x0, long y0, long x1, long y1, long x2,
                  long y2, long image) {
    const int32_t uv[6] = {i32(u0), i32(v0), i32(u1), i32(v1), i32(u2), i32(v2)};
    const int32_t corners[6] = {i32(x0), i32(y0), i32(x1), i32(y1), i32(x2), i32(y2)};
    updated(gfx_triangle(true, uv, corners, i32(image)));
}
// Four corners make eight entries, and gfx_rectangle has no place for texture coordinates as
// gfx_triangle does.
void s_Rectangle(long x0, long y0, long x1, long y1, long x2, long y2, long x3, long y3, long image) {
    const int32_t corners[8] = {i32(x0), i32(y0), i32(x1), i32(y1), i32(x2), i32(y2), i32(x3), i32(y3)};
    updated(gfx_rectangle(false, corners, i32(image)));
}
void s_MRectangle(long x0, long y0, long x1, long y1, long x2, long y2, long x3, long y3, long image) {
    const int32_t corners[8] = {i32(x0), i32(y0), i32(x1), i32(y1), i32(x2), i32(y2), i32(x3), i32(y3)};
    updated(gfx_rectangle(true, corners, i32(image)));
}

void s_Load3dObject(const char* file, const char* name) { failed(gfx_load_3d_object(text(file), text(name))); }
void s_Draw3dObject(long x, long y, long zoom, float ax, float ay, float az, const char* name) {
    updated(gfx_draw_3d_object(i32(x), i32(y), i32(zoom), ax, ay, az, text(name)));
}
void s_Set3dObjectPoint(const char* name, long point, long x, long y, long z) {
    updated(gfx_set_3d_object_point(text(name), i32(point), i32(x), i32(y), i32(z)));
}
// A null pointer stands for no name given. s_Erase3dObject1 passes the program's text instead, so
// the two forms stay apart in the runtime call.
void s_Erase3dObject0(void) { failed(gfx_erase_3d_object(nullptr)); }
void s_Erase3dObject1(const char* name) { failed(gfx_erase_3d_object(text(name))); }

// The answer of point_on_line is returned as it is; there is no status to check and no screen to
// update.
long s_InLine(long px, long py, long x1, long y1, long x2, long y2) {
    return point_on_line(i32(px), i32(py), i32(x1), i32(y1), i32(x2), i32(y2));
}

// This calls a Td object command but does no mode check here, unlike the entries in
// compiled/cmd_td.cpp, which go through td_run.
void s_Set3dObject(long n, float ax, float ay, float az) { failed(td_cmd_set_3d_object(i32(n), ax, ay, az)); }

}  // extern "C"
