// Polygon and Polyline of translated programs: the points collected one
// coordinate per call, then filled or outlined in the ink when the last
// call comes, and the list emptied in every case.
#include "compiled/entry.h"
#include "runtime/modes.h"
#include "runtime/polygon.h"
#include "runtime/drawing.h"
#include "runtime/runtime_stubs.h"

using namespace compiled;

namespace {

// Close the list, draw it unless a point was lost (35 in a text mode),
// update the screen, and empty the list.
void draw_collected(void (*draw)(int32_t col)) {
    poly_append(kPolyEnd);
    if (!poly_point_lost) {
        if (!in_graphics_mode()) {
            error(kNotInGfxMode);
        } else {
            draw(g_inkcol);
            if (autoupdate) updatescreen();
        }
    }
    poly_release();
}

}  // namespace

extern "C" {

void push_poly_parm(long value) { poly_append(i32(value)); }
void s_Polygon(void) { draw_collected(poly_fill_fan); }
void s_Polyline(void) { draw_collected(poly_outline); }
void free_poly_parms(void) { poly_release(); }

}  // extern "C"
