// Drawing, polygons, triangles and 3D objects: the adapters of the commands
// of this group built so far (InLine, which needs no graphics mode).
#include "interp/dispatch.h"
#include "runtime/line_walk.h"

namespace {

int cmd_InLine(int32_t) {
    ret_int = point_on_line(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5]);
    return 0;
}

}  // namespace

const SysprocBinding cmd_drawing_bindings[] = {
    {kCmdInLine, cmd_InLine},
    {-1, nullptr},
};
