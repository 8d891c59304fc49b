// The runtime services the p-code engine calls before their subsystems are
// built: the work buffers. Each keeps its runtime name and does the least
// that keeps a run correct.
#include "runtime/runtime_stubs.h"

#include "platform/dpmi.h"
#include "runtime/core/alloc.h"

// ---- Display -----------------------------------------------------------------

// The work buffers hold nothing yet.
void free_sprite_col_table() {}
void free_image_buffer() {}
