// Drawing, polygons, triangles and 3D objects: the adapters of the commands
// of this group built so far (InLine and Set3dObject, which need no
// graphics mode).
#include "interp/dispatch.h"
#include "interp/pcode.h"
#include "runtime/line_walk.h"
#include "runtime/td/object_commands.h"

namespace {

int cmd_InLine(int32_t) {
    ret_int = point_on_line(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5]);
    return 0;
}

// Set3dObject: three reals kept on a Td object.
int cmd_Set3dObject(int32_t) {
    const float scale = static_cast<float>(fixed_scale);
    return td_cmd_set_3d_object(arg_int[0], static_cast<float>(arg_int[1]) / scale,
                                static_cast<float>(arg_int[2]) / scale, static_cast<float>(arg_int[3]) / scale);
}

}  // namespace

const SysprocBinding cmd_drawing_bindings[] = {
    {kCmdInLine, cmd_InLine},
    {kCmdSet3dObject, cmd_Set3dObject},
    {-1, nullptr},
};
