// The runtime services the p-code engine calls before their subsystems are
// built: the glyph drawer and lines, the mouse, the keyboard driver and the
// work buffers. Each keeps its runtime name and does the least that keeps a
// run correct.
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

uint8_t mouseavail = 0;
uint8_t mousevis = 0;

// The driver's position (function 3).
void read_mouse_position(int32_t* x, int32_t* y) {
    *x = mouse(1, 0, 0);
    *y = mouse(2, 0, 0);
}

int32_t mouse(int32_t type, int32_t a, int32_t b) {
    static constexpr uint16_t kFunction[10] = {3, 3, 3, 3, 0, 1, 2, 4, 7, 8};
    DpmiRegs r{};
    r.set_ax(type >= 1 && type <= 9 ? kFunction[type] : 3);
    r.set_cx(static_cast<uint16_t>(a));
    r.set_dx(static_cast<uint16_t>(b));
    dpmi_simulate_real_mode_interrupt(0x33, &r);
    if (type == 5)
        for (int i = 0; i < 3; ++i) {
            DpmiRegs again{};
            again.set_ax(1);
            dpmi_simulate_real_mode_interrupt(0x33, &again);
        }
    switch (type) {
        case 1: return static_cast<int16_t>(r.cx());
        case 2: return static_cast<int16_t>(r.dx());
        case 3: return r.bx();
        case 4: return r.carry() ? 0 : r.ax();
        default: return 0;
    }
}

// The sixteen standard colours of the VGA text palette; the rest black.
const uint8_t default_palette[768] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};

// The 3D objects, zones and work buffers hold nothing yet.
void free_3d_objects() {}
void free_zones() {}
void free_sprite_col_table() {}
void free_image_buffer() {}


// ---- Keyboard driver ---------------------------------------------------------


// The own handler's ring is empty while the handler is not installed.
void clear_key() {}
void remove_keyboard() { keyboard_installed = 0; }
bool keypressed() { return false; }
int32_t readkey() { return 0; }
