// Entry points of the zone, tile-map, alert-window, file-requester and
// printer commands for translated programs, over the runtime's zone, map,
// dialog and printer functions. MapDraw and MapMove show the screen at
// once when automatic update is on; a Ctrl+Break taken while a dialog
// waits ends the program after the dialog has closed.
#include "compiled/entry.h"
#include "runtime/core/break_state.h"
#include "runtime/core/printer.h"
#include "runtime/ui_commands.h"
#include "runtime/zones.h"

using namespace compiled;

namespace {

// After a dialog: a break it took ends the program, then the usual poll.
void break_after_dialog() {
    if (hadctrlbreak) {
        hadctrlbreak = 0;
        prog_end2();
    }
    check_break();
}

}  // namespace

extern "C" {

void s_ReserveZone(long count) { failed(reserve_zone(i32(count))); }
void s_SetZone(long zone, long x1, long y1, long x2, long y2) {
    failed(set_zone(i32(zone), i32(x1), i32(y1), i32(x2), i32(y2)));
}
long s_Zone(long x, long y) { return int_of(zone_at, i32(x), i32(y)); }
long s_MouseZone(void) { return int_of(mouse_zone); }

void s_MapBank(long bank) { failed(map_bank_command(i32(bank))); }
void s_MapDraw(long x, long y) { updated(map_draw_command(i32(x), i32(y))); }
void s_MapMove(long dx, long dy) { updated(map_move_command(i32(dx), i32(dy))); }
long s_GetMapX(void) { return int_of(map_get_x); }
long s_GetMapY(void) { return int_of(map_get_y); }

long s_Win(long x, long y, long type, const char* message) {
    int32_t answer = 0;
    const int status = win_command(i32(x), i32(y), i32(type), text(message), &answer);
    if (failed(status)) return 0;
    break_after_dialog();
    return answer;
}
// The requester takes its place, then the wildcard, then the title.
char* s_Fsel(long x, long y, const char* wildcard, const char* title) {
    const char* path = "";
    const int status = fsel_command(i32(x), i32(y), text(wildcard), text(title), &path);
    if (failed(status)) return no_str();
    char* result = give_str(path);
    break_after_dialog();
    return result;
}

void s_SetPrinter(long printer) { failed(set_printer(i32(printer))); }
long s_GetPrinterStatus(void) { return int_of(get_printer_status); }

}  // extern "C"
