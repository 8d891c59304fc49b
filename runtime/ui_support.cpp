// The pieces the modal dialogs share: the pointer in the mode's units, the
// turn of a modal loop and its key reads, text cells written straight into
// text memory through the console library's cell copies (so a dialog never
// scrolls a window or reaches the transcript), graphics fills and text,
// and the shared background store.
#include "runtime/ui_support.h"

#include <algorithm>
#include <cstring>

#include "platform/conio.h"
#include "platform/vpc.h"
#include "runtime/compositor.h"
#include "runtime/console_output.h"
#include "runtime/core/alloc.h"
#include "runtime/core/break_state.h"
#include "runtime/keyboard.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "runtime/screens.h"

// Gives modal dialogs pointer, key, text-cell and pixel access that follows the current mode. A
// graphics dialog saves the area it will cover here with back_store_save and puts it back with
// back_store_restore, using the same arguments; the array is shared, so a second save overwrites
// the first. Text dialogs instead hold a SavedCells block, which restore_text_cells writes back
// and frees. The pointer functions bracket a graphics dialog in the same way, and its loop takes
// turns with dialog_turn and a key reader.
uint8_t dialog_back_store[kBackStoreColumns * kBackStoreRows];

// ---- Mouse pointer -------------------------------------------------------------

int32_t pointer_x() {
    if (!mouseavail) return 0;
    const int32_t dx = mouse(1, 0, 0);
    if (in_graphics_mode()) return dx / 2;
    // Driver x 632 gives 632 / 8 + 1 = 80, the last of 80 columns; in mode 0, 624 / 16 + 1 = 40.
    return dx / (curmode == 0 ? 16 : 8) + 1;
}

int32_t pointer_y() {
    if (!mouseavail) return 0;
    const int32_t dy = mouse(2, 0, 0);
    return in_graphics_mode() ? dy : dy / 8 + 1;
}

int32_t pointer_buttons() { return mouseavail ? mouse(3, 0, 0) : 0; }

// Without a mouse the point tested is (0, 0), which lies outside a box whose left and top edges
// are 1 or more.
int32_t pointer_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return ms_box(x1, y1, x2, y2, pointer_x(), pointer_y());
}

void pointer_show_text() {
    if (mouseavail) mouse(5, 0, 0);
}

void pointer_hide_text() {
    if (mouseavail) mouse(6, 0, 0);
}

// ---- Modal loops ---------------------------------------------------------------

uint8_t dialog_own_pointer = 0;

DialogPointerKeep dialog_pointer_begin() {
    DialogPointerKeep keep{};
    // The early return leaves kept false, which makes dialog_pointer_end do nothing.
    if (!dialog_own_pointer || !in_graphics_mode() || !sprite_on || !sprite_imageno || !sprite_rotate) return keep;
    // The old values must be copied before the slot is overwritten below; they follow the field
    // order of DialogPointerKeep.
    keep = {true, sprite_on[0], mousevis, sprite_imageno[0], sprite_rotate[0]};
    if (mouseavail) {
        sprite_on[0] = 1;
        sprite_imageno[0] = -1;
        sprite_rotate[0] = 0;
        mousevis = 1;
    }
    return keep;
}

void dialog_pointer_end(const DialogPointerKeep& keep) {
    if (!keep.kept || !sprite_on || !sprite_imageno || !sprite_rotate) return;
    sprite_on[0] = keep.on;
    mousevis = keep.visible;
    sprite_imageno[0] = keep.image;
    sprite_rotate[0] = keep.rotate;
    // The dialog's last frame showed the arrow: the program's pointer again.
    if (mouseavail) updatescreen();
}

bool dialog_turn() {
    // Idling comes first, so a break that arrives during it is noticed in the same turn.
    vpc_idle();
    return take_ctrl_break() != 0;
}

namespace {

// The next key as the dialogs read it: `extended_base` + scan code for a
// key without a character (0 keeps only the character byte).
int32_t dialog_key(int32_t extended_base) {
    if (keyboard_installed) {
        if (!keypressed()) return 0;
        const int32_t code = readkey();
        const int32_t ch = code & 0xFF;
        // The low byte is the character and the next byte the scan code: 0x4800 gives 200 + 72 =
        // 272 with base 200, and 328 with base 256. With base 0 it gives 0, the same as no key,
        // although the key has been consumed.
        if (ch || extended_base == 0) return ch;
        return extended_base + ((code >> 8) & 0xFF);
    }
    if (!kbhit()) return 0;
    if (extended_base == 256) return getkey();
    const int32_t v = getch();
    if (v) return v;
    // The console delivers an extended key as 0 and then its scan code. Both must be read in this
    // call, or the second would be taken for the next key. With base 0 the bare scan code is
    // returned.
    return extended_base + getch();
}

}  // namespace

int32_t dialog_key_char() { return dialog_key(0); }
int32_t dialog_key_200() { return dialog_key(200); }
int32_t dialog_key_256() { return dialog_key(256); }

// ---- Text cells ----------------------------------------------------------------

int32_t screen_columns() { return text_screen_cols(); }
int32_t screen_rows() { return text_screen_rows(); }

void put_text_cell(int32_t x, int32_t y, uint8_t ch, uint8_t attr) {
    if (x < 1 || y < 1 || x > screen_columns() || y > screen_rows()) return;
    const uint8_t cell[2] = {ch, attr};
    puttext(x, y, x, y, cell);
}

// The row does not wrap. Cells off the screen are skipped but still advance x, so a text starting
// at column -1 shows from its third character.
void put_text_row(int32_t x, int32_t y, const char* text, uint8_t attr) {
    for (; *text; ++text, ++x) put_text_cell(x, y, static_cast<uint8_t>(*text), attr);
}

uint8_t get_text_cell_char(int32_t x, int32_t y) {
    if (x < 1 || y < 1 || x > screen_columns() || y > screen_rows()) return 0;
    return console_char_at(x, y);
}

bool save_text_cells(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SavedCells* out) {
    *out = SavedCells{};
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, screen_columns());
    y2 = std::min(y2, screen_rows());
    // A rectangle wholly off the screen is empty after clipping and counts as not saved.
    if (x2 < x1 || y2 < y1) return false;
    // Two bytes a cell, character and attribute: 10 columns by 3 rows take 60 bytes.
    const size_t n = size_t(x2 - x1 + 1) * size_t(y2 - y1 + 1) * 2;
    uint8_t* cells = static_cast<uint8_t*>(qmalloc(n));
    if (!cells) return false;
    if (!gettext(x1, y1, x2, y2, cells)) {
        qfree(cells);
        return false;
    }
    *out = SavedCells{x1, y1, x2, y2, cells};
    return true;
}

void restore_text_cells(SavedCells* saved) {
    // A failed save leaves cells null, and so does a finished restore, so calling this again does
    // nothing.
    if (!saved->cells) return;
    puttext(saved->x1, saved->y1, saved->x2, saved->y2, saved->cells);
    qfree(saved->cells);
    *saved = SavedCells{};
}

void restore_text_state(int32_t cursor_x, int32_t cursor_y) {
    // The window goes first: setting a conio window homes the cursor, which the next call then
    // positions.
    window(twin_x1, twin_y1, twin_x2, twin_y2);
    text_screen_set_cursor(cursor_x, cursor_y);
    _setcursortype(curs_type);
    textbackground(t_paper);
    textcolor(t_ink);
}

// ---- Graphics ------------------------------------------------------------------

void dialog_fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    // Clipping keeps the right and bottom edges exclusive: columns -5 to 10 become 0 to 9.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, cur_winresx);
    y2 = std::min(y2, cur_winresy);
    for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x) qelg_put_pixel(x, y, colour);
}

void dialog_print_at(int32_t x, int32_t y, const char* text, int32_t colour) {
    // g_printstr takes position and ink from these globals, so they are borrowed for one call and
    // then returned.
    const int32_t cx = g_cursx, cy = g_cursy, ink = g_inkcol;
    g_cursx = x;
    g_cursy = y;
    g_inkcol = colour;
    g_printstr(text);
    g_cursx = cx;
    g_cursy = cy;
    g_inkcol = ink;
}

// ---- Background store ------------------------------------------------------------

void back_store_save(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t max_cols, int32_t max_rows) {
    // These limits keep the index inside the store: the last pixel is 299 * 215 + 214 = 64499, of
    // 64500 entries. Fewer than 215 rows leave gaps between columns, never overlap.
    max_cols = std::min(max_cols, kBackStoreColumns);
    max_rows = std::min(max_rows, kBackStoreRows);
    for (int32_t r = y1; r < y2 && r < y1 + max_rows && r < cur_winresy; ++r)
        for (int32_t c = x1; c < x2 && c < x1 + max_cols && c < cur_winresx; ++c)
            dialog_back_store[(c - x1) * kBackStoreRows + (r - y1)] = static_cast<uint8_t>(qelg_get_pixel(c, r));
}

void back_store_restore(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t max_cols, int32_t max_rows) {
    // The limits and corner must match those of the save, since the index counts from the corner.
    max_cols = std::min(max_cols, kBackStoreColumns);
    max_rows = std::min(max_rows, kBackStoreRows);
    for (int32_t r = y1; r < y2 && r < y1 + max_rows && r < cur_winresy; ++r)
        for (int32_t c = x1; c < x2 && c < x1 + max_cols && c < cur_winresx; ++c)
            qelg_put_pixel(c, r, dialog_back_store[(c - x1) * kBackStoreRows + (r - y1)]);
}
