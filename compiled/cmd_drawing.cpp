// Entry points of the drawing commands for translated programs built so
// far: InLine, the point-on-line test, and Set3dObject, the model rotation
// of a Td object, which need no graphics mode.
#include "compiled/entry.h"
#include "runtime/line_walk.h"
#include "runtime/td/object_commands.h"

using namespace compiled;

extern "C" {

long s_InLine(long px, long py, long x1, long y1, long x2, long y2) {
    return point_on_line(i32(px), i32(py), i32(x1), i32(y1), i32(x2), i32(y2));
}

void s_Set3dObject(long n, float ax, float ay, float az) { failed(td_cmd_set_3d_object(i32(n), ax, ay, az)); }

}  // extern "C"
