// Zones, maps, windows, the file selector, menus and the printer: the
// adapters that read the argument slots, call the runtime's function and
// leave its result.
#include "interp/dispatch.h"
#include "runtime/core/printer.h"
#include "runtime/menus.h"
#include "runtime/ui_commands.h"
#include "runtime/zones.h"

namespace {

int cmd_ReserveZone(int32_t) { return reserve_zone(arg_int[0]); }
int cmd_SetZone(int32_t) { return set_zone(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]); }
// MouseZone passes no position, while Zone takes one from slots 0 and 1; both leave the answer in
// ret_int.
int cmd_MouseZone(int32_t) { return mouse_zone(&ret_int); }
int cmd_Zone(int32_t) { return zone_at(arg_int[0], arg_int[1], &ret_int); }

int cmd_MapBank(int32_t) { return map_bank_command(arg_int[0]); }
int cmd_MapDraw(int32_t) { return map_draw_command(arg_int[0], arg_int[1]); }
int cmd_MapMove(int32_t) { return map_move_command(arg_int[0], arg_int[1]); }
int cmd_GetMapX(int32_t) { return map_get_x(&ret_int); }
int cmd_GetMapY(int32_t) { return map_get_y(&ret_int); }

// Both an action and a function: the number for the program goes into ret_int, while the returned
// int remains the status.
int cmd_Win(int32_t) { return win_command(arg_int[0], arg_int[1], arg_int[2], arg_text(3), &ret_int); }

int cmd_Fsel(int32_t) {
    // Starts as an empty text and not as null, so a successful call that leaves the pointer alone
    // still gives a valid, empty result.
    const char* path = "";
    // Slots 2 and 3 are texts. An error returns here, before any result is set.
    if (int s = fsel_command(arg_int[0], arg_int[1], arg_text(2), arg_text(3), &path)) return s;
    return set_ret_str(path);
}

int cmd_SetPrinter(int32_t) { return set_printer(arg_int[0]); }
int cmd_GetPrinterStatus(int32_t) { return get_printer_status(&ret_int); }

int cmd_MenuSet(int32_t) {
    // The initializer makes all eight entries null, so a title that was not given can be told from
    // an empty one.
    const char* titles[8] = {};
    // Both limits are needed: arg_count keeps the loop off slots that were not given, and 8 keeps
    // it inside the array. With three arguments, entries 0 to 2 are filled and 3 to 7 stay null.
    for (int k = 0; k < arg_count && k < 8; ++k) titles[k] = arg_text(k);
    return menu_set_command(arg_count, titles);
}
int cmd_MenuAdd(int32_t) { return menu_add_command(arg_int[0], arg_text(1)); }
int cmd_MenuDraw(int32_t) { return menu_draw_command(); }
int cmd_MenuActivate(int32_t) { return menu_activate_command(arg_int[0], &ret_int); }
int cmd_MenuGetOption(int32_t) { return menu_get_option(&ret_int); }
int cmd_MenuGetSelection(int32_t) { return menu_get_selection(&ret_int); }
int cmd_MenuSelectPaper(int32_t) { return menu_select_paper_command(arg_int[0]); }

}  // namespace

// The -1 row ends the table and must remain the last, as no length goes with it. A new adapter
// above also needs its row here, since its name is not visible outside this file.
const SysprocBinding cmd_ui_bindings[] = {
    {kCmdReserveZone, cmd_ReserveZone},
    {kCmdSetZone, cmd_SetZone},
    {kCmdMouseZone, cmd_MouseZone},
    {kCmdZone, cmd_Zone},
    {kCmdMapBank, cmd_MapBank},
    {kCmdMapDraw, cmd_MapDraw},
    {kCmdMapMove, cmd_MapMove},
    {kCmdGetMapX, cmd_GetMapX},
    {kCmdGetMapY, cmd_GetMapY},
    {kCmdWin, cmd_Win},
    {kCmdFsel, cmd_Fsel},
    {kCmdSetPrinter, cmd_SetPrinter},
    {kCmdGetPrinterStatus, cmd_GetPrinterStatus},
    {kCmdMenuSet, cmd_MenuSet},
    {kCmdMenuAdd, cmd_MenuAdd},
    {kCmdMenuDraw, cmd_MenuDraw},
    {kCmdMenuActivate, cmd_MenuActivate},
    {kCmdMenuGetOption, cmd_MenuGetOption},
    {kCmdMenuGetSelection, cmd_MenuGetSelection},
    {kCmdMenuSelectPaper, cmd_MenuSelectPaper},
    {-1, nullptr},
};
