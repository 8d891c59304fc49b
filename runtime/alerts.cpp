// The alert windows of both renderings. Each saves what it covers, draws
// its box, loops on the keyboard and the mouse until a button is chosen,
// then puts the screen back. The loops turn through the virtual PC's idle
// hook, so scripted input reaches them and a run without input meets the
// machine's dead end instead of hanging.
#include "runtime/alerts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/conio.h"
#include "runtime/compositor.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "runtime/screen_commands.h"
#include "runtime/screens.h"
#include "runtime/ui_support.h"

namespace {

// The colours of the graphics window, looked up in the current palette.
struct WinColours {
    // Palette indexes: `high` and `shadow` are the light and dark edges that make a box look
    // raised, `drop` fills the shadow behind the window.
    int32_t face, high, shadow, drop, text;
};

// `win` looks these up once, before its loop, and hands the same indexes to every button redraw.
WinColours win_colours() {
    return WinColours{find_closest(47, 47, 47), find_closest(63, 63, 63), find_closest(29, 31, 29),
                      find_closest(11, 1, 2), find_closest(0, 0, 0)};
}

// One pass of a graphics loop: palette cycling, then the frame.
void graphics_pass() {
    if (our_little_cycle) check_cycle_update();
    updatescreen();
}

// A graphics button: a face-coloured box, its frame, its label.
void win_button(int32_t pressed, int32_t x, int32_t y, int32_t width, const char* label, int32_t face, int32_t high,
                int32_t shadow, int32_t text) {
    // Fill, frame, label, in that order: the fill wipes the label of the previous state, which sat
    // one pixel away.
    dialog_fill(x, y, x + width, y + 10, face);
    // Swapping the two edge colours turns the raised button into a sunken one.
    if (pressed) win_box(x, y, x + width, y + 10, shadow, high);
    else win_box(x, y, x + width, y + 10, high, shadow);
    const int32_t d = pressed ? 1 : 0;
    dialog_print_at(x + 2 + d, y + 2 + d, label, text);
}

// Strictly inside a button box of the given size at (x, y).
bool pointer_strictly_in(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The edges themselves miss: a button at x = 50 with width 20 is hit from 51 to 69. Callers
    // pass height 11, so rows y + 1 to y + 10 count.
    const int32_t px = pointer_x(), py = pointer_y();
    return px > x && px < x + width && py > y && py < y + height;
}

}  // namespace

int32_t win_fit_length(int32_t length) {
    // The 19 is the box's 14 pixels beyond its text plus 5 of drop shadow: 46 characters take 6 *
    // 46 + 19 = 295 columns, 47 would take 301. In text, 80 columns allow 76 characters, which
    // with borders and shadow fill the row from column 1.
    const int32_t most = in_graphics_mode() ? (kBackStoreColumns - 19) / 6 : screen_columns() - 4;
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds
    // in order.
    return std::clamp(length, 0, std::max(most, 0));
}

void win_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tl, int32_t br) {
    // Only the rows are cut, to the last one on the screen; the columns go on as given. A frame
    // reaching past the bottom gets its lower edge on that last row.
    const int32_t bottom = cur_winresy - 1;
    y1 = std::min(y1, bottom);
    y2 = std::min(y2, bottom);
    for (int32_t x = x1; x <= x2; ++x) {
        qelg_put_pixel(x, y1, tl);
        qelg_put_pixel(x, y2, br);
    }
    // The columns come second and so own the corners: bottom left ends up in `tl`, top right in
    // `br`.
    for (int32_t y = y1; y <= y2; ++y) {
        qelg_put_pixel(x1, y, tl);
        qelg_put_pixel(x2, y, br);
    }
}

void win_button_ok(int32_t pressed, int32_t x, int32_t y, int32_t face, int32_t high, int32_t shadow, int32_t text) {
    win_button(pressed, x, y, 20, "OK", face, high, shadow, text);
}

void win_button_cancel(int32_t pressed, int32_t x, int32_t y, int32_t face, int32_t high, int32_t shadow,
                       int32_t text) {
    win_button(pressed, x, y, 43, "CANCEL", face, high, shadow, text);
}

void win_save_back(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { back_store_save(x1, y1, x2, y2, 300, 200); }

void win_restore_back(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { back_store_restore(x1, y1, x2, y2, 300, 200); }

// Saves the background, draws the window, then loops until `result` leaves -1. Every way out of
// the loop falls through to the restore at the end, so the covered pixels and `autoupdate` are put
// back.
int32_t win(int32_t x, int32_t y, int32_t two, const char* text) {
    const WinColours col = win_colours();
    // With automatic update off, drawing neither marks the screen changed nor shows a frame by
    // that route; the loop puts its own frames.
    const uint8_t kept_update = autoupdate;
    autoupdate = 0;
    // A null text becomes an empty message, and a long one is cut to what the box can hold.
    const std::string message(text ? text : "", static_cast<size_t>(win_fit_length(text ? int32_t(std::strlen(text)) : 0)));

    int32_t w = 6 * int32_t(message.size()) + 14;
    int32_t indent = 0;
    // Short messages are centred in a minimum width that holds the buttons. Ten characters give w
    // = 74, so with two buttons indent = 18 and w = 110.
    if (two && w <= 108) {
        indent = (110 - w) / 2;
        w = 110;
    } else if (!two && w <= 59) {
        indent = (60 - w) / 2;
        w = 60;
    }
    const int32_t b = std::min(y + 40, g_winresy);
    const int32_t r = x + w;

    // The face covers x .. r - 1 and y .. b - 1, its frame x .. r and
    // y .. b; the drop shadow reaches r + 4 and b + 4, the last column and
    // row the store saves.
    win_save_back(x, y, r + 5, b + 5);
    // The shadow goes first, shifted by 5, and the face then covers all of it but a strip on the
    // right and below.
    dialog_fill(x + 5, y + 5, r + 5, b + 5, col.drop);
    dialog_fill(x, y, r, b, col.face);
    win_box(x, y, r, b, col.high, col.shadow);
    dialog_print_at(x + indent + 7, y + 7, message.c_str(), col.text);

    const int32_t yb = std::min(g_winresy, y + 22);
    // With x = 0 and w = 110 the centre is 55: OK spans 15 to 35 and CANCEL 55 to 98. A lone OK is
    // centred, 10 pixels to each side.
    const int32_t c = x + w / 2;
    const int32_t ok_x = two ? c - 40 : c - 10;
    const int32_t cancel_x = c;
    win_button_ok(0, ok_x, yb, col.face, col.high, col.shadow, col.text);
    if (two) win_button_cancel(0, cancel_x, yb, col.face, col.high, col.shadow, col.text);

    int32_t result = -1;
    while (result < 0) {
        // The frame comes before the first key test, so the window is shown even if a key is
        // already waiting.
        graphics_pass();
        const int32_t k = dialog_key_char();
        // Enter is OK and Escape is CANCEL, which also holds for a window with only the OK button.
        if (k == 13) result = 1;
        else if (k == 27) result = 0;
        if (result >= 0) break;
        if (mouseavail && pointer_buttons()) {
            // A press on a button holds it down until the release; it counts
            // only when the pointer is still on it then.
            int32_t bx = -1, bw = 0, value = 0;
            if (pointer_strictly_in(ok_x, yb, 20, 11)) {
                bx = ok_x;
                bw = 20;
                value = 1;
            } else if (two && pointer_strictly_in(cancel_x, yb, 43, 11)) {
                bx = cancel_x;
                bw = 43;
                value = 0;
            }
            if (bx >= 0) {
                auto draw = [&](int32_t pressed) {
                    // The width doubles as the button's identity: 20 is OK, anything else CANCEL.
                    if (bw == 20) win_button_ok(pressed, bx, yb, col.face, col.high, col.shadow, col.text);
                    else win_button_cancel(pressed, bx, yb, col.face, col.high, col.shadow, col.text);
                };
                draw(1);
                bool broke = false;
                while (pointer_buttons()) {
                    graphics_pass();
                    // A true result means waiting must stop; the button is drawn released and the
                    // window ends as CANCEL.
                    if (dialog_turn()) {
                        broke = true;
                        break;
                    }
                }
                draw(0);
                if (broke) {
                    result = 0;
                    break;
                }
                // Released elsewhere, `result` stays -1 and the window goes on waiting.
                if (pointer_strictly_in(bx, yb, bw, 11)) result = value;
                continue;
            }
        }
        if (dialog_turn()) result = 0;
    }

    // The compositor draws the pointer only while slot 0 is on, so it is switched on before the
    // last frame. `sprite_on` is null when there are no slot arrays.
    if (mouseavail && mousevis && sprite_on) sprite_on[0] = 1;
    win_restore_back(x, y, r + 5, b + 5);
    updatescreen();
    autoupdate = kept_update;
    return result;
}

uint8_t f_req_gettextchar(int32_t x, int32_t y) { return get_text_cell_char(x, y); }

void f_req_draw_shadow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const uint8_t attr = text_attr(8, 0);
    // The row below includes the corner, so the column loop stops at y2. A box of columns 10 to 30
    // and rows 5 to 10 shades columns 11 to 31 of row 11 and rows 6 to 10 of column 31.
    for (int32_t x = x1 + 1; x <= x2 + 1; ++x) put_text_cell(x, y2 + 1, f_req_gettextchar(x, y2 + 1), attr);
    for (int32_t y = y1 + 1; y <= y2; ++y) put_text_cell(x2 + 1, y, f_req_gettextchar(x2 + 1, y), attr);
}

// Both labels are 8 cells wide, and the offsets here and the hit tests in `twin` rely on that.
// Either state rewrites the same nine cells of row y, so nothing of the other state is left.
void draw_button(int32_t x, int32_t y, int32_t cancel, int32_t pressed) {
    const uint8_t face = text_attr(15, 4), back = text_attr(0, 7);
    const char* label = cancel ? " CANCEL " : "  OKAY  ";
    const int32_t at = pressed ? x + 1 : x;
    put_text_row(at, y, label, face);
    // Pressed, the label moves right over the half-block shadow at x + 8 and frees cell x;
    // released, that shadow is drawn again.
    if (pressed) {
        put_text_cell(x, y, ' ', back);
    } else {
        put_text_cell(x + 8, y, 220, back);
    }
    put_text_cell(x, y + 1, ' ', back);
    for (int32_t i = 1; i <= 8; ++i) put_text_cell(x + i, y + 1, 223, back);
}

// The text counterpart of `win`, with the same keys and press-and-release rule. It puts no frames,
// as it writes straight to text cells.
int32_t twin(int32_t x, int32_t y, int32_t two, const char* text) {
    const int32_t cursor_x = text_screen_cursor_x(), cursor_y = text_screen_cursor_y();
    _setcursortype(_NOCURSOR);
    // Every column of the mode's screen, 40 or 80, on the rows the box and
    // its shadow take.
    SavedCells saved;
    save_text_cells(1, y, screen_columns(), y + 6, &saved);

    const std::string message(text ? text : "", static_cast<size_t>(win_fit_length(text ? int32_t(std::strlen(text)) : 0)));
    // `w` is the distance between the side borders, so the box is w + 1 columns wide. Ten
    // characters with two buttons give w = 12, then indent = 5 and w = 23.
    int32_t w = int32_t(message.size()) + 2;
    int32_t indent = 0;
    if (two && w <= 22) {
        indent = (23 - w) / 2;
        w = 23;
    } else if (!two && w <= 14) {
        indent = (15 - w) / 2;
        w = 15;
    }

    f_req_draw_shadow(x, y, x + w, y + 5);
    const uint8_t attr = text_attr(0, 7);
    for (int32_t row = y; row <= y + 5; ++row)
        for (int32_t col = x; col <= x + w; ++col) put_text_cell(col, row, ' ', attr);
    put_text_cell(x, y, 201, attr);
    put_text_cell(x + w, y, 187, attr);
    put_text_cell(x, y + 5, 200, attr);
    put_text_cell(x + w, y + 5, 188, attr);
    for (int32_t col = x + 1; col < x + w; ++col) {
        put_text_cell(col, y, 205, attr);
        put_text_cell(col, y + 5, 205, attr);
    }
    for (int32_t row = y + 1; row <= y + 4; ++row) {
        put_text_cell(x, row, 186, attr);
        put_text_cell(x + w, row, 186, attr);
    }
    put_text_row(x + indent + 1, y + 1, message.c_str(), attr);

    const int32_t d = y + 3;
    // At w = 23 OK takes x + 3 to x + 10 and CANCEL x + 13 to x + 20, each with its shadow one
    // cell further. A lone OK at w = 15 starts at x + 4.
    const int32_t ok_x = two ? x + w / 2 - 8 : x + w / 2 - 3;
    const int32_t cancel_x = x + w / 2 + 2;
    draw_button(ok_x, d, 0, 0);
    if (two) draw_button(cancel_x, d, 1, 0);
    pointer_show_text();

    int32_t result = -1;
    while (result < 0) {
        const int32_t k = dialog_key_200();
        if (k == 13) result = 1;
        else if (k == 27) result = 0;
        if (result >= 0) break;
        if (mouseavail && pointer_buttons()) {
            const int32_t px = pointer_x(), py = pointer_y();
            int32_t bx = -1, cancel = 0;
            // Only the 8 label cells count, not the shadow beside or below them.
            if (py == d && px >= ok_x && px < ok_x + 8) bx = ok_x;
            else if (two && py == d && px >= cancel_x && px < cancel_x + 8) {
                bx = cancel_x;
                cancel = 1;
            }
            if (bx >= 0) {
                // The pointer stays hidden for the whole press and returns once the button is
                // drawn released.
                pointer_hide_text();
                draw_button(bx, d, cancel, 1);
                bool broke = false;
                while (pointer_buttons())
                    if (dialog_turn()) {
                        broke = true;
                        break;
                    }
                draw_button(bx, d, cancel, 0);
                pointer_show_text();
                if (broke) {
                    result = 0;
                    break;
                }
                const int32_t qx = pointer_x(), qy = pointer_y();
                if (qy == d && qx >= bx && qx < bx + 8) result = cancel ? 0 : 1;
                continue;
            }
        }
        if (dialog_turn()) result = 0;
    }

    // The pointer is taken off before the cells under it are replaced, and comes back only if the
    // program had it visible.
    pointer_hide_text();
    restore_text_cells(&saved);
    if (mousevis) pointer_show_text();
    restore_text_state(cursor_x, cursor_y);
    return result;
}
