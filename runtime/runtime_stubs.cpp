// The runtime services the p-code engine calls before their subsystems are
// built: the glyph drawer and lines, and the work buffers. Each keeps its
// runtime name and does the least that keeps a run correct.
#include "runtime/runtime_stubs.h"

#include <cstring>

#include "platform/dpmi.h"
#include "runtime/core/alloc.h"

// ---- Display -----------------------------------------------------------------

int32_t g_charw = 7, g_charh = 10;

// No glyphs are drawn until the font renderer exists; the cursor still advances.
int32_t qelg_print_char(int32_t, int32_t, uint8_t, int32_t) { return g_charw; }

// Every character counts one character width, as the glyph drawer advances.
int32_t getlenofgstr(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) * g_charw : 0; }

// No lines are drawn until the drawing library exists.
void qel_line(int32_t, int32_t, int32_t, int32_t, int32_t) {}

// No polygons are filled until the drawing library exists.
int32_t p_startx = 0, p_starty = 0;
void cpoly_line(int32_t, int32_t, int32_t, int32_t, int32_t) {}

// The sixteen standard colours of the VGA text palette; the rest black.
const uint8_t default_palette[768] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};

// The 3D objects and work buffers hold nothing yet.
void free_3d_objects() {}
void free_sprite_col_table() {}
void free_image_buffer() {}

int32_t object_picture_width = 0;
int32_t object_picture_height = 0;

// No 3D object is loaded yet, so none is found.
int find_3d_object(const char*) { return 0; }
