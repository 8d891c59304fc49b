// Drawing, polygons, triangles and 3D objects: the adapters of the commands
// of this group. Each reads the argument slots, calls the runtime's drawing
// function and leaves its result.
#include "interp/dispatch.h"
#include "interp/pcode.h"
#include "runtime/line_walk.h"
#include "runtime/shape_commands.h"
#include "runtime/td/object_commands.h"

namespace {

// A real argument slot as a single-precision float.
float arg_real(int k) { return static_cast<float>(arg_int[k]) / static_cast<float>(fixed_scale); }

int cmd_PSet(int32_t) { return gfx_pset(arg_count, arg_int[0], arg_int[1], arg_int[2]); }
int cmd_PGet(int32_t) { return gfx_pget(arg_int[0], arg_int[1], &ret_int); }
int cmd_Box(int32_t) { return gfx_box(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_Bar(int32_t) { return gfx_bar(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_GetPixel(int32_t) { return gfx_get_pixel(arg_int[0], arg_int[1], &ret_int); }
int cmd_Pixel(int32_t) { return gfx_pixel(arg_count, arg_int[0], arg_int[1], arg_int[2]); }
int cmd_Fill(int32_t) { return gfx_fill(arg_int[0], arg_int[1]); }
int cmd_Circle(int32_t) { return gfx_circle(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_Ellipse(int32_t) { return gfx_ellipse(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_Zoom(int32_t) { return gfx_zoom(arg_count, arg_int); }
int cmd_Line(int32_t) { return gfx_line(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_Plot(int32_t) { return gfx_plot(arg_int[0], arg_int[1]); }
int cmd_Draw(int32_t) { return gfx_draw(arg_int[0], arg_int[1]); }
int cmd_PolygonFill(int32_t) { return gfx_polygon_fill(); }
int cmd_PolygonOutline(int32_t) { return gfx_polygon_outline(); }

// Triangle and MTriangle share a body: 7 arguments are the corners and the
// image, 13 the texture corners, the corners and the image.
int cmd_Triangle(int32_t number) {
    const bool masked = number == kCmdMTriangle;
    if (arg_count >= 13) return gfx_triangle(masked, &arg_int[0], &arg_int[6], arg_int[12]);
    return gfx_triangle(masked, nullptr, &arg_int[0], arg_int[6]);
}
// Rectangle and MRectangle share a body.
int cmd_Rectangle(int32_t number) { return gfx_rectangle(number == kCmdMRectangle, &arg_int[0], arg_int[8]); }

int cmd_Load3dObject(int32_t) { return gfx_load_3d_object(arg_text(0), arg_text(1)); }
int cmd_Draw3dObject(int32_t) {
    return gfx_draw_3d_object(arg_int[0], arg_int[1], arg_int[2], arg_real(3), arg_real(4), arg_real(5), arg_text(6));
}
int cmd_Set3dObjectPoint(int32_t) {
    return gfx_set_3d_object_point(arg_text(0), arg_int[1], arg_int[2], arg_int[3], arg_int[4]);
}
int cmd_Erase3dObject(int32_t) { return gfx_erase_3d_object(arg_count > 0 ? arg_text(0) : nullptr); }

int cmd_InLine(int32_t) {
    ret_int = point_on_line(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5]);
    return 0;
}

// Set3dObject: three reals kept on a Td object.
int cmd_Set3dObject(int32_t) {
    return td_cmd_set_3d_object(arg_int[0], arg_real(1), arg_real(2), arg_real(3));
}

}  // namespace

const SysprocBinding cmd_drawing_bindings[] = {
    {kCmdPSet, cmd_PSet},
    {kCmdPGet, cmd_PGet},
    {kCmdBox, cmd_Box},
    {kCmdBar, cmd_Bar},
    {kCmdGetPixel, cmd_GetPixel},
    {kCmdPixel, cmd_Pixel},
    {kCmdFill, cmd_Fill},
    {kCmdLine, cmd_Line},
    {kCmdCircle, cmd_Circle},
    {kCmdEllipse, cmd_Ellipse},
    {kCmdZoom, cmd_Zoom},
    {kCmdPlot, cmd_Plot},
    {kCmdDraw, cmd_Draw},
    {kCmdTriangle, cmd_Triangle},
    {kCmdMTriangle, cmd_Triangle},
    {kCmdLoad3dObject, cmd_Load3dObject},
    {kCmdDraw3dObject, cmd_Draw3dObject},
    {kCmdSet3dObjectPoint, cmd_Set3dObjectPoint},
    {kCmdErase3dObject, cmd_Erase3dObject},
    {kCmdSet3dObject, cmd_Set3dObject},
    {kCmdRectangle, cmd_Rectangle},
    {kCmdMRectangle, cmd_Rectangle},
    {kCmdInLine, cmd_InLine},
    {kCmdPolygonFill, cmd_PolygonFill},
    {kCmdPolygonOutline, cmd_PolygonOutline},
    {-1, nullptr},
};
