// The user-interface commands over the dialogs: where each dialog opens,
// what it returns, and the checks before it runs.
#include "runtime/ui_commands.h"

#include <cstring>
#include <string>

#include "runtime/alerts.h"
#include "runtime/compositor.h"
#include "runtime/file_requester.h"
#include "runtime/core/banks.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/keyboard.h"
#include "runtime/maps.h"
#include "runtime/sprite_store.h"
#include "runtime/modes.h"
#include "runtime/ui_support.h"

// Turns user-interface commands into dialog and map calls that answer with a status, results going
// through out parameters. The two dialog commands call clear_key, clamp the position in pixels or
// character cells according to the mode, then run the dialog; in graphics modes the pointer pair
// from ui_support brackets it. The map commands share map_bank, a zero-based index that
// map_bank_command must set first, and the position in map_posx and map_posy. Drawing and moving
// check the bank again on each call, because it may have been released or refilled since it was
// chosen.
int win_command(int32_t x, int32_t y, int32_t two, const char* message, int32_t* out) {
    *out = 0;
    if (two != 0 && two != 1) return kOutOfRange;
    clear_key();
    // A message too long for the box is cut first, so the box is placed by
    // the width it is drawn with.
    const std::string text(message ? message : "",
                           static_cast<size_t>(win_fit_length(message ? int32_t(std::strlen(message)) : 0)));
    const int32_t len = int32_t(text.size());
    if (in_graphics_mode()) {
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        // Ten characters give 6 * 10 + 14 = 74 pixels: one button keeps 74, two buttons raise it
        // to 110.
        int32_t w = 6 * len + 14;
        if (w < (two ? 110 : 60)) w = two ? 110 : 60;
        // The width must be final before this clamp: on a screen 320 wide, a box of 110 starts at
        // 205 at the latest.
        if (x + w + 5 > g_winresx) x = g_winresx - w - 5;
        if (y + 45 > g_winresy) y = g_winresy - 45;
        const DialogPointerKeep pointer = dialog_pointer_begin();
        *out = win(x, y, two, text.c_str());
        dialog_pointer_end(pointer);
    } else {
        if (x <= 0) x = 1;
        if (y <= 0) y = 1;
        int32_t w = len + 2;
        // Thirty characters give 32 cells, above both minimums, so in 80 columns x is at most 80 -
        // 32 - 1 = 47.
        if (w < (two ? 23 : 15)) w = two ? 23 : 15;
        const int32_t columns = curmode == 0 ? 40 : 80, rows = curmode == 2 ? 50 : 25;
        if (x + w + 1 > columns) x = columns - w - 1;
        if (y + 7 > rows) y = rows - 7;
        *out = twin(x, y, two, text.c_str());
    }
    return kOk;
}

int fsel_command(int32_t x, int32_t y, const char* wildcard, const char* title, const char** out) {
    *out = "";
    clear_key();
    int32_t chosen;
    if (in_graphics_mode()) {
        screen_dirty = 0;
        update_count = 0;
        updatescreen();
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        // The requester has a fixed size, so on a 320 x 200 screen the corner is held to (166, 64)
        // at most.
        if (x + 154 > g_winresx) x = g_winresx - 154;
        if (y + 136 > g_winresy) y = g_winresy - 136;
        const DialogPointerKeep pointer = dialog_pointer_begin();
        chosen = call_f_req(x, y, 1, wildcard, title);
        dialog_pointer_end(pointer);
    } else {
        if (x <= 0) x = 1;
        if (y <= 0) y = 1;
        const int32_t columns = curmode == 0 ? 40 : 80, rows = curmode == 2 ? 50 : 25;
        if (x + 31 > columns) x = columns - 31;
        if (y + 15 > rows) y = rows - 15;
        chosen = call_f_req(x, y, 0, wildcard, title);
    }
    // Tested before the choice, so running out of memory is reported as such and *out stays "".
    if (f_req_out_of_mem) return kOutOfMemory;
    // Only the pointer is handed over; no copy of the path is made here.
    if (chosen) *out = freq.f_req_ret_file;
    return kOk;
}

namespace {

// The map bank holds a map still: reserved, and its kind byte and tile
// size are there; the tile size in *tile.
int map_bank_check(int32_t* tile) {
    if (map_bank < 0) return kNoMapBank;
    const int32_t n = map_bank + 1;
    if (!bank_reserved(n)) return kNotReserved;
    // The size test must come first: it proves that byte 0 and the byte at kMapTileSizeAt both lie
    // inside the bank.
    if (mem_bsize[n - 1] <= kMapTileSizeAt || mem_bank[n - 1][0] != kMapKind) return kNotMapBank;
    *tile = mem_bank[n - 1][kMapTileSizeAt];
    return kOk;
}

// The checks MapDraw and MapMove share, in their order.
int map_command_checks(int32_t* tile) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (int s = map_bank_check(tile)) return s;
    if (top_sprite_no == 0) return kNoSprites;
    return kOk;
}

}  // namespace

int map_bank_command(int32_t bank) {
    if (!bank_exists(bank)) return kOutOfRange;
    if (!bank_reserved(bank)) return kNotReserved;
    // Only the kind byte is required here; the tile size is checked when the map is drawn or
    // moved.
    if (mem_bsize[bank - 1] < 1 || mem_bank[bank - 1][0] != kMapKind) return kNotMapBank;
    map_bank = static_cast<int16_t>(bank - 1);
    return kOk;
}

int map_draw_command(int32_t x, int32_t y) {
    int32_t tile = 0;
    if (int s = map_command_checks(&tile)) return s;
    if (x < 0 || y < 0) return kBadWindowParameter;
    // Stored before drawing, and not put back here if draw_map fails.
    map_posx = x;
    map_posy = y;
    if (int s = draw_map()) return s;
    mark_screen_changed();
    return kOk;
}

int map_move_command(int32_t dx, int32_t dy) {
    int32_t tile = 0;
    if (int s = map_command_checks(&tile)) return s;
    // A tile size of 16 allows steps from -16 to 16; 17 is refused before anything moves.
    if (dx < -tile || dx > tile) return kOutOfRange;
    if (dy < -tile || dy > tile) return kOutOfRange;
    if (int s = move_map_xy(dx, dy)) return s;
    mark_screen_changed();
    return kOk;
}

int map_get_x(int32_t* out) {
    *out = map_posx;
    return kOk;
}

int map_get_y(int32_t* out) {
    *out = map_posy;
    return kOk;
}
