// Drawing, polygons, triangles and 3D objects: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_drawing_bindings[] = {
    {-1, nullptr},
};
