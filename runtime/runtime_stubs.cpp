// The runtime services the p-code engine calls before their subsystems are
// built: the work buffers and the 3D objects. Each keeps its
// runtime name and does the least that keeps a run correct.
#include "runtime/runtime_stubs.h"

#include "platform/dpmi.h"
#include "runtime/core/alloc.h"

// ---- Display -----------------------------------------------------------------

// The 3D objects, zones and work buffers hold nothing yet.
void free_3d_objects() {}
void free_zones() {}
void free_sprite_col_table() {}
void free_image_buffer() {}

int32_t object_picture_width = 0;
int32_t object_picture_height = 0;

// No 3D object is loaded yet, so none is found.
int find_3d_object(const char*) { return 0; }
