// Argument slots, results and the routing of command numbers to bodies.
#include "interp/dispatch.h"

#include <cstring>

#include "runtime/core/alloc.h"
#include "runtime/core/status.h"
#include "runtime/core/tables.h"
#include "runtime/modes.h"

// Routes a command number to the function bound to it and holds the argument slots and results
// that the engine and the command bodies share. The binding tables are gathered on first use into
// one array indexed by number, with two separate pointers for the polygon commands. A call drops
// the previous result, picks a dispatcher by number range and runs the body, which returns a
// status. The two checking functions at the end only read the tables and run nothing.
int32_t arg_int[kArgSlots];
char* arg_str[kArgSlots];
// Starts at the full count, so every slot counts as possibly filled until the engine's set-up
// empties them and lowers this to 0.
int32_t arg_high = kArgSlots;
uint8_t arg_count = 0;
int32_t ret_int = 0;
char* ret_str = nullptr;
const char* ret_str_shared = nullptr;

const char* arg_text(int k) {
    if (k < 0 || k >= kArgSlots || !arg_str[k]) return "";
    return arg_str[k];
}

// The old result is freed before the copy is made, so `text` must not point into `ret_str`. Null
// is stored as an empty text; on failure `ret_str` stays null.
int set_ret_str(const char* text) {
    qfree(ret_str);
    ret_str_shared = nullptr;
    ret_str = qstrdup(text ? text : "");
    return ret_str ? 0 : 3;
}

// Leaves `arg_int` and `arg_high` alone; the engine's set-up resets those itself.
void clear_arg_slots() {
    for (char*& s : arg_str) {
        qfree(s);
        s = nullptr;
    }
}

namespace {

// The binding table of each group's file.
struct GroupBindings {
    CmdGroup group;
    const SysprocBinding* list;
};
constexpr GroupBindings kGroupBindings[] = {
    {CmdGroup::strings, cmd_strings_bindings}, {CmdGroup::dos, cmd_dos_bindings},
    {CmdGroup::banks, cmd_banks_bindings},     {CmdGroup::lists, cmd_lists_bindings},
    {CmdGroup::text, cmd_text_bindings},       {CmdGroup::input, cmd_input_bindings},
    {CmdGroup::sprites, cmd_sprites_bindings}, {CmdGroup::screens, cmd_screens_bindings},
    {CmdGroup::drawing, cmd_drawing_bindings}, {CmdGroup::ui, cmd_ui_bindings},
    {CmdGroup::sound, cmd_sound_bindings},     {CmdGroup::modcells, cmd_modcells_bindings},
    {CmdGroup::td, cmd_td_bindings},           {CmdGroup::pack, cmd_pack_bindings},
    {CmdGroup::serial, cmd_serial_bindings},   {CmdGroup::palette, cmd_palette_bindings},
};

// Every body by number, gathered once from the binding tables.
struct BodyTable {
    SysprocBody body[kSysprocCount] = {};
    SysprocBody polygon_fill = nullptr;
    SysprocBody polygon_outline = nullptr;

    BodyTable() {
        for (const GroupBindings& g : kGroupBindings) {
            // The null body ends a table, not the number -1.
            for (const SysprocBinding* b = g.list; b->body; ++b) {
                // If two tables bind one number, the later one silently wins here;
                // sysproc_bindings_agree is what reports it.
                if (b->number >= 0 && b->number < kSysprocCount)
                    body[b->number] = b->body;
                else if (b->number == kCmdPolygonFill)
                    polygon_fill = b->body;
                else if (b->number == kCmdPolygonOutline)
                    polygon_outline = b->body;
            }
        }
    }
};

const BodyTable& bodies() {
    static const BodyTable table;
    return table;
}

// Indexes without a range check, so callers must pass 0 to kSysprocCount - 1.
int run_body(int32_t number) {
    SysprocBody b = bodies().body[number];
    return b ? b(number) : kMissingSysProc;
}

// The Td commands are numbered from TdMove to TdGetCeilTexture; the numbers
// after the last command up to 8999 are reserved and do nothing.
constexpr int32_t kFirstTdCommand = kCmdTdMove;
constexpr int32_t kLastTdCommand = kCmdTdGetCeilTexture;
constexpr int32_t kLastReservedNumber = 8999;

}  // namespace

int run_sysproc_ext(int32_t number) {
    if (number >= kSysprocCount) return kOk;
    return run_body(number);
}

int run_sysproc_td(int32_t number) {
    // Tested before the lookup, so in a text mode even an unbound Td command gives this status.
    if (curmode <= 2) return kNotInGfxMode;
    return run_body(number);
}

int run_sysproc(int32_t number) {
    ret_int = 0;
    if (ret_str) {
        qfree(ret_str);
        ret_str_shared = nullptr;
        ret_str = nullptr;
    }
    if (number >= 0 && number < kFirstTdCommand) return run_body(number);
    // Must precede the next test, whose range also reaches 8999: 359 goes to run_sysproc_ext here,
    // while 358 falls through to run_sysproc_td.
    if (number > kLastTdCommand && number <= kLastReservedNumber) return run_sysproc_ext(number);
    if (number >= kFirstTdCommand && number <= kLastReservedNumber) return run_sysproc_td(number);
    if (number == kCmdPolygonFill) return bodies().polygon_fill ? bodies().polygon_fill(number) : kMissingSysProc;
    if (number == kCmdPolygonOutline)
        return bodies().polygon_outline ? bodies().polygon_outline(number) : kMissingSysProc;
    return kMissingSysProc;
}

// Reserved numbers give false here, although running them returns kOk.
bool sysproc_is_bound(int32_t number) {
    if (number >= 0 && number < kSysprocCount) return bodies().body[number] != nullptr;
    if (number == kCmdPolygonFill) return bodies().polygon_fill != nullptr;
    if (number == kCmdPolygonOutline) return bodies().polygon_outline != nullptr;
    return false;
}

bool sysproc_bindings_agree(std::string* why) {
    bool seen[kSysprocCount] = {};
    for (const GroupBindings& g : kGroupBindings) {
        for (const SysprocBinding* b = g.list; b->body; ++b) {
            std::string at = "command " + std::to_string(b->number);
            if (b->number == kCmdPolygonFill || b->number == kCmdPolygonOutline) {
                if (g.group == CmdGroup::drawing) continue;
                if (why) *why = at + " is bound outside the drawing group";
                return false;
            }
            // Must come before the lookups below, which use the number as an index.
            if (b->number < 0 || b->number >= kSysprocCount) {
                if (why) *why = at + " is not a command";
                return false;
            }
            if (kCommandGroup[b->number] != g.group) {
                if (why) *why = at + " (" + sysprocs[b->number].name + ") is bound by another group's table";
                return false;
            }
            if (seen[b->number]) {
                if (why) *why = at + " (" + sysprocs[b->number].name + ") is bound twice";
                return false;
            }
            seen[b->number] = true;
        }
    }
    return true;
}
