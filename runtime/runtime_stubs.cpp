// The runtime services the p-code engine calls before their subsystems are
// built: display and compositor, mouse, palette cycling, sprite slots, the
// keyboard driver and the BIOS printer. Each keeps its runtime name and
// does the least that keeps a text-mode run correct.
#include "runtime/runtime_stubs.h"

#include <cstring>

#include "runtime/core/alloc.h"

// ---- Display -----------------------------------------------------------------

uint8_t* vdu_scr = nullptr;
uint8_t* pvdu_scr = nullptr;
uint8_t screen_dirty = 0;
int32_t update_count = 0;
int32_t update_every = 2500;
uint8_t update_out_mem = 0;
uint8_t autoupdate = 1;
uint8_t our_doublebuff = 0;

int32_t g_cursx = 0, g_cursy = 0;
int32_t g_winx = 0, g_winy = 0, g_winx2 = 319, g_winy2 = 199;
int32_t g_inkcol = 77, g_papercol = 0, g_shadowcol = 0;
int32_t g_charw = 7, g_charh = 10;
uint8_t shadow_on = 0, bold_on = 0, under_on = 0, italic_on = 0, text_clip = 0;

uint8_t twin_x1 = 1, twin_y1 = 1, twin_x2 = 80, twin_y2 = 25;
uint8_t t_ink = 7, t_paper = 0;
uint8_t curs_type = 2;

// Nothing is shown until the compositor exists.
void updatescreen() {}

// No glyphs are drawn until the font renderer exists; the cursor still advances.
int32_t qelg_print_char(int32_t, int32_t, uint8_t, int32_t) { return g_charw; }

// No lines are drawn until the drawing library exists.
void qel_line(int32_t, int32_t, int32_t, int32_t, int32_t) {}

// No polygons are filled until the drawing library exists.
int32_t p_startx = 0, p_starty = 0;
void cpoly_line(int32_t, int32_t, int32_t, int32_t, int32_t) {}

// Back to the main screen, no double buffering, the built-in font metrics.
void reset_screen_state() {
    cur_screen = 0;
    cur_vis_screen = 0;
    g_winx = g_winy = 0;
    g_cursx = g_cursy = 0;
    g_inkcol = 77;
    g_charw = 7;
    g_charh = 10;
    our_doublebuff = 0;
    autoupdate = 1;
    mousevis = 0;
    shadow_on = bold_on = under_on = italic_on = 0;
}

// One deferred-update tick: after update_every ticks of a changed screen, show it.
void check_auto_update() {
    if (!screen_dirty) return;
    if (++update_count > update_every) {
        screen_dirty = 0;
        update_count = 0;
        updatescreen();
    }
}

// One cycling tick: every our_little_cycle_de + 1 ticks rotate the range once.
void check_cycle_update() {
    if (our_little_cycle <= 0) return;
    if (++cycle_counter > our_little_cycle_de) {
        cycle_counter = 0;
        int32_t count = our_little_cycle_ed - our_little_cycle_st + 1;
        if (our_little_cycle == 2)
            x_part_cycleL(our_little_cycle_st, count, our_pal);
        else
            x_part_cycleR(our_little_cycle_st, count, our_pal);
        x_set_palette(our_pal);
    }
}

uint8_t mouseavail = 0;
uint8_t mousevis = 0;

// No mouse driver answers yet: the position stays at the origin.
void read_mouse_position(int32_t* x, int32_t* y) {
    *x = 0;
    *y = 0;
}

uint8_t our_pal[768];
// The sixteen standard colours of the VGA text palette; the rest black.
const uint8_t default_palette[768] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};
int32_t our_little_cycle = 0;
int32_t our_little_cycle_st = 0;
int32_t our_little_cycle_ed = 0;
int32_t our_little_cycle_de = 0;
int32_t cycle_counter = 0;

namespace {
uint8_t* sprite_slots = nullptr;  // one block standing for the slot arrays
}

// Allocate the sprite slot arrays (one byte per slot stands in for them).
int alloc_sprite_slots(int32_t count) {
    free_sprite_slots();
    sprite_slots = static_cast<uint8_t*>(qcalloc(static_cast<size_t>(count > 0 ? count : 1), 1));
    return sprite_slots ? 0 : 1;
}

// Free the sprite slot arrays.
void free_sprite_slots() {
    qfree(sprite_slots);
    sprite_slots = nullptr;
}

// The sprite store, 3D objects, zones and work buffers hold nothing yet.
void free_sprites() {}
void free_3d_objects() {}
void free_zones() {}
void free_sprite_col_table() {}
void free_image_buffer() {}

int32_t object_picture_width = 0;
int32_t object_picture_height = 0;

// No 3D object is loaded yet, so none is found.
int find_3d_object(const char*) { return 0; }


// ---- Keyboard driver ---------------------------------------------------------


// The own handler's ring is empty while the handler is not installed.
void clear_key() {}
void remove_keyboard() { keyboard_installed = 0; }
bool keypressed() { return false; }
int32_t readkey() { return 0; }
