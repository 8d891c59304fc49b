// The pull-down menus: the table of titles and options, the bar and the
// open pull-down in both renderings, the keyboard steps and the modal loop.
// A pull-down saves what it covers before it is first drawn (text cells, or
// pixels in the shared background store) and puts it back when it closes
// or another menu opens.
#include "runtime/menus.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/compositor.h"
#include "runtime/core/status.h"
#include "runtime/keyboard.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "runtime/graphics_text.h"
#include "runtime/screens.h"

MenuState menus;

namespace {

constexpr int32_t kKeyLeft = 256 + 75, kKeyRight = 256 + 77, kKeyDown = 256 + 80, kKeyUp = 256 + 72;

// The text of entry e of menu m (1-based).
const char* entry_text(int32_t m, int32_t e) { return menus.table[m - 1][e]; }

bool is_separator(int32_t m, int32_t option) { return entry_text(m, option + 1)[0] == '-'; }

// The width of the blank around a graphics title and option.
int32_t blank_width() { return getlenofgstr(" "); }

// The width of a title on the bar: its characters and two blanks, or its
// pixels and two blanks' width.
int32_t title_width(int32_t m) {
    const char* t = entry_text(m, 0);
    if (in_graphics_mode()) return getlenofgstr(t) + getlenofgstr("  ");
    return int32_t(std::strlen(t)) + 2;
}

// The left edge of menu m's title on the bar.
int32_t title_left(int32_t m) {
    int32_t x = in_graphics_mode() ? 0 : 1;
    for (int32_t k = 1; k < m; ++k) x += title_width(k);
    return x;
}

// The menu whose title lies under column or pixel x on the bar; 0 for none.
int32_t title_at(int32_t x) {
    int32_t left = in_graphics_mode() ? 0 : 1;
    for (int32_t m = 1; m <= menus.count; ++m) {
        const int32_t w = title_width(m);
        if (x >= left && x < left + w) return m;
        left += w;
    }
    return 0;
}

// The pointer lies on the bar: text row 1, graphics rows up to 10.
bool pointer_on_bar() {
    const int32_t y = pointer_y();
    return in_graphics_mode() ? y <= 10 : y == 1;
}

// The widest option of the open menu, in characters or pixels.
int32_t options_width(int32_t m) {
    int32_t w = 0;
    const int32_t n = menu_option_count(m);
    for (int32_t o = 0; o < n; ++o) {
        const char* t = entry_text(m, o + 1);
        w = std::max(w, in_graphics_mode() ? getlenofgstr(t) : int32_t(std::strlen(t)));
    }
    return w;
}

// Graphics: the top row of option o's band and its height (11 rows, 1 for a
// separator); the first band starts below the line at row 10.
int32_t band_top(int32_t m, int32_t o) {
    int32_t top = 11;
    for (int32_t k = 0; k < o; ++k) top += is_separator(m, k) ? 1 : 11;
    return top;
}
int32_t band_height(int32_t m, int32_t o) { return is_separator(m, o) ? 1 : 11; }

// The pull-down's frame of the open menu: its columns (text) or pixels
// (graphics) left to right and its last row; the saved rectangle with it.
void pulldown_geometry() {
    const int32_t m = menus.open;
    const int32_t n = menu_option_count(m);
    menus.left = title_left(m);
    if (in_graphics_mode()) {
        const int32_t inner = options_width(m) + 2 * blank_width();
        menus.right = menus.left + inner + 1;
        menus.bottom = band_top(m, n);  // the closing line
        menus.save_x1 = menus.left;
        menus.save_y1 = 10;
        menus.save_x2 = menus.right + 1;
        menus.save_y2 = menus.bottom + 1;
    } else {
        menus.right = menus.left + options_width(m) + 1;
        menus.bottom = n + 3;  // the closing row
        menus.save_x1 = menus.left;
        menus.save_y1 = 2;
        menus.save_x2 = menus.right;
        menus.save_y2 = menus.bottom;
    }
}

// The option under the pointer inside the open pull-down below its top
// row; -1 outside it.
int32_t option_at_pointer() {
    const int32_t m = menus.open;
    const int32_t n = menu_option_count(m);
    const int32_t px = pointer_x(), py = pointer_y();
    if (px < menus.left || px > menus.right) return -1;
    if (in_graphics_mode()) {
        for (int32_t o = 0; o < n; ++o) {
            const int32_t top = band_top(m, o);
            if (py >= top && py < top + band_height(m, o)) return o;
        }
        return -1;
    }
    const int32_t o = py - 3;
    return o >= 0 && o < n ? o : -1;
}

// The bar: every title from the left, the open one in the highlight colour.
void draw_bar() {
    int32_t x = in_graphics_mode() ? 0 : 1;
    for (int32_t m = 1; m <= menus.count; ++m) {
        const char* t = entry_text(m, 0);
        const std::string label = std::string(" ") + t + " ";
        const bool open = m == menus.open;
        const int32_t w = title_width(m);
        if (in_graphics_mode()) {
            dialog_fill(x, 0, x + w, 11, open ? menus.menu_select_paper : g_papercol);
            dialog_print_at(x, 0, label.c_str(), g_inkcol);
        } else {
            put_text_row(x, 1, label.c_str(), text_attr(t_ink, open ? menus.menu_select_paper : t_paper));
        }
        x += w;
    }
}

// The open pull-down: its frame the first time (saving what it covers
// first), then every option, the current one highlighted.
void draw_pulldown() {
    const int32_t m = menus.open;
    const int32_t n = menu_option_count(m);
    pulldown_geometry();
    if (!menus.drawn) {
        if (in_graphics_mode()) {
            menu_save_back();
        } else {
            save_text_cells(menus.save_x1, menus.save_y1, menus.save_x2, menus.save_y2, &menus.saved_cells);
        }
    }
    const int32_t left = menus.left, right = menus.right;
    if (in_graphics_mode()) {
        const int32_t ink = g_inkcol;
        if (!menus.drawn) {
            dialog_fill(left, 10, right + 1, 11, ink);
            dialog_fill(left, 10, left + 1, menus.bottom + 1, ink);
            dialog_fill(right, 10, right + 1, menus.bottom + 1, ink);
        }
        for (int32_t o = 0; o < n; ++o) {
            const int32_t top = band_top(m, o);
            if (is_separator(m, o)) {
                dialog_fill(left + 1, top, right, top + 1, ink);
                continue;
            }
            dialog_fill(left + 1, top, right, top + 11, o == menus.option ? menus.menu_select_paper : g_papercol);
            dialog_print_at(left + 1 + blank_width(), top + 2, entry_text(m, o + 1), ink);
        }
        dialog_fill(left, menus.bottom, right + 1, menus.bottom + 1, ink);
    } else {
        const uint8_t normal = text_attr(t_ink, t_paper), high = text_attr(t_ink, menus.menu_select_paper);
        const int32_t width = right - left - 1;
        if (!menus.drawn) {
            put_text_cell(left, 2, 218, normal);
            for (int32_t c = 1; c <= width; ++c) put_text_cell(left + c, 2, 196, normal);
            put_text_cell(right, 2, 191, normal);
        }
        for (int32_t o = 0; o < n; ++o) {
            const int32_t row = o + 3;
            const bool sep = is_separator(m, o);
            const uint8_t attr = o == menus.option ? high : normal;
            put_text_cell(left, row, sep ? 195 : 179, normal);
            const char* t = entry_text(m, o + 1);
            const int32_t len = int32_t(std::strlen(t));
            for (int32_t c = 0; c < width; ++c) {
                const uint8_t ch = c < len ? static_cast<uint8_t>(t[c]) : (sep ? 196 : ' ');
                put_text_cell(left + 1 + c, row, ch, sep ? normal : attr);
            }
            put_text_cell(right, row, sep ? 180 : 179, normal);
        }
        put_text_cell(left, menus.bottom, 192, normal);
        for (int32_t c = 1; c <= width; ++c) put_text_cell(left + c, menus.bottom, 196, normal);
        put_text_cell(right, menus.bottom, 217, normal);
    }
    menus.drawn = 1;
}

// Put back what the open pull-down covers and mark it for a fresh draw.
void close_pulldown() {
    if (menus.drawn) {
        if (in_graphics_mode()) menu_restore_back();
        else restore_text_cells(&menus.saved_cells);
    }
    menus.drawn = 0;
}

// Wait until the mouse buttons are released, showing frames in graphics
// modes; false when a Ctrl+Break came meanwhile.
bool wait_release() {
    while (pointer_buttons()) {
        if (in_graphics_mode()) updatescreen();
        if (dialog_turn()) return false;
    }
    return true;
}

}  // namespace

void menus_run_start() {
    menus_run_end();
    std::memset(menus.table, 0, sizeof menus.table);
    menus.count = 0;
    menus.open = 0;
    menus.option = 0;
    menus.drawn = 0;
    menus.chosen_menu = 0;
    menus.chosen_option = 0;
    menus.menus_defined = 0;
    menus.menu_select_paper = 1;
}

void menus_run_end() { restore_text_cells(&menus.saved_cells); }

int32_t menu_option_count(int32_t m) {
    if (m < 1 || m > kMenuRecords) return 0;
    int32_t n = 0;
    while (n < kMenuEntries - 1 && entry_text(m, n + 1)[0]) ++n;
    return n;
}

void menu_set(const char* const titles[8]) {
    std::memset(menus.table, 0, sizeof menus.table);
    for (int k = 0; k < 8; ++k)
        if (titles[k]) std::strncpy(menus.table[k][0], titles[k], kMenuTextMax);
    menus.count = 0;
    while (menus.count < 8 && menus.table[menus.count][0][0]) ++menus.count;
}

int menu_add(int32_t index, const char* text) {
    if (index < 0 || index > 8) return 1;
    const int32_t n = menu_option_count(index + 1);
    if (n >= kMenuEntries - 1) return 2;
    std::strncpy(menus.table[index][n + 1], text ? text : "", kMenuTextMax);
    menus.table[index][n + 1][kMenuTextMax] = 0;
    return 0;
}

void menu_draw() {
    if (!menus.drawn) draw_bar();
    if (menus.open) draw_pulldown();
}

void menu_save_back() {
    back_store_save(menus.save_x1, menus.save_y1, menus.save_x2, menus.save_y2, kBackStoreColumns, kBackStoreRows);
}

void menu_restore_back() {
    back_store_restore(menus.save_x1, menus.save_y1, menus.save_x2, menus.save_y2, kBackStoreColumns,
                       kBackStoreRows);
}

void menu_move(int32_t how) {
    const int32_t n = menu_option_count(menus.open) - 1;
    switch (how) {
        case 1:
        case 2:
            close_pulldown();
            if (how == 1) menus.open = menus.open <= 1 ? menus.count : menus.open - 1;
            else menus.open = menus.open >= menus.count ? 1 : menus.open + 1;
            menus.option = 0;
            break;
        case 3:
        case 4:
            if (n < 0) break;
            for (int step = 0; step < 2; ++step) {
                if (how == 3) menus.option = menus.option + 1 > n ? 0 : menus.option + 1;
                else menus.option = menus.option - 1 < 0 ? n : menus.option - 1;
                if (!is_separator(menus.open, menus.option)) break;
            }
            break;
        default: break;
    }
    menu_draw();
    clear_key();
}

int32_t menu_activate(int32_t m) {
    const uint8_t kept_update = autoupdate;
    autoupdate = 0;
    menus.open = m >= 1 && m <= menus.count ? m : 1;
    menus.option = 0;
    menus.drawn = 0;
    if (pointer_buttons() && pointer_on_bar())
        if (const int32_t t = title_at(pointer_x())) menus.open = t;
    menu_draw();
    int32_t result = wait_release() ? -1 : 0;

    bool choose_next = false;
    while (result < 0) {
        if (in_graphics_mode()) updatescreen();
        if (choose_next) {
            result = 1;
            break;
        }
        switch (dialog_key_256()) {
            case kKeyLeft: menu_move(1); break;
            case kKeyRight: menu_move(2); break;
            case kKeyDown: menu_move(3); break;
            case kKeyUp: menu_move(4); break;
            case 13: result = 1; break;
            case 27: result = 0; break;
            default: break;
        }
        if (result >= 0) break;
        if (pointer_buttons()) {
            if (pointer_on_bar()) {
                const int32_t t = title_at(pointer_x());
                if (t && t != menus.open) {
                    close_pulldown();
                    menus.open = t;
                    menus.option = 0;
                    menu_draw();
                }
            } else if (pointer_y() > (in_graphics_mode() ? 10 : 2) && option_at_pointer() >= 0) {
                const int32_t o = option_at_pointer();
                if (!is_separator(menus.open, o)) {
                    menus.option = o;
                    menu_draw();
                    choose_next = true;
                }
            } else {
                result = 0;
                break;
            }
        }
        if (dialog_turn()) result = 0;
    }

    wait_release();
    menus.chosen_menu = menus.open;
    menus.chosen_option = menus.option;
    close_pulldown();
    menus.open = 0;
    draw_bar();
    if (in_graphics_mode()) updatescreen();
    autoupdate = kept_update;
    return result;
}

// ---- Commands --------------------------------------------------------------------

int menu_set_command(int32_t count, const char* const titles[8]) {
    if (count < 1 || count > 8) return kOutOfRange;
    menu_set(titles);
    menus.menus_defined = 1;
    return kOk;
}

int menu_add_command(int32_t index, const char* text) {
    if (index < 0 || index > 8) return kOutOfRange;
    if (!menus.menus_defined) return kMenuNotDefined;
    if (menu_add(index, text)) return kMenuOptionFull;
    return kOk;
}

int menu_draw_command() {
    if (!menus.menus_defined) return kMenuNotDefined;
    menus.drawn = 0;
    menu_draw();
    return kOk;
}

int menu_activate_command(int32_t m, int32_t* out) {
    *out = 0;
    if (m < 0 || m > 8) return kOutOfRange;
    if (!menus.menus_defined) return kMenuNotDefined;
    *out = menu_activate(m);
    return kOk;
}

int menu_get_option(int32_t* out) {
    *out = 0;
    if (!menus.menus_defined) return kMenuNotDefined;
    *out = menus.chosen_menu;
    return kOk;
}

int menu_get_selection(int32_t* out) {
    *out = 0;
    if (!menus.menus_defined) return kMenuNotDefined;
    *out = menus.chosen_option + 1;
    return kOk;
}

int menu_select_paper_command(int32_t colour) {
    if (colour < 0 || colour > (in_graphics_mode() ? 255 : 7)) return kOutOfRange;
    menus.menu_select_paper = colour;
    return kOk;
}
