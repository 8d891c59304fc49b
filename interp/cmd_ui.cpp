// Zones, maps, windows, the file selector, menus and the printer: the dispatcher bodies of these commands.
#include "interp/dispatch.h"

const SysprocBinding cmd_ui_bindings[] = {
    {-1, nullptr},
};
