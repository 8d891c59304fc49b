// Argument slots, results and the routing of command numbers to bodies.
#include "dispatch.h"

#include <cstring>

#include "runtime/core/alloc.h"
#include "runtime/modes.h"
#include "runtime/core/tables.h"

int32_t arg_int[kArgSlots];
char* arg_str[kArgSlots];
uint8_t arg_count = 0;
int32_t ret_int = 0;
char* ret_str = nullptr;

const char* arg_text(int k) {
    if (k < 0 || k >= kArgSlots || !arg_str[k]) return "";
    return arg_str[k];
}

int set_ret_str(const char* text) {
    qfree(ret_str);
    ret_str = qstrdup(text ? text : "");
    return ret_str ? 0 : 3;
}

void clear_arg_slots() {
    for (char*& s : arg_str) {
        qfree(s);
        s = nullptr;
    }
}

namespace {

constexpr int32_t kPolygonFill = 9999;
constexpr int32_t kPolygonOutline = 10000;

// Every body by number, gathered once from the binding tables.
struct BodyTable {
    SysprocBody body[kSysprocCount] = {};
    SysprocBody polygon_fill = nullptr;
    SysprocBody polygon_outline = nullptr;

    BodyTable() {
        const SysprocBinding* lists[] = {
            cmd_strings_bindings, cmd_dos_bindings,     cmd_banks_bindings,  cmd_lists_bindings,
            cmd_text_bindings,    cmd_input_bindings,   cmd_sprites_bindings, cmd_screens_bindings,
            cmd_drawing_bindings, cmd_ui_bindings,      cmd_sound_bindings,  cmd_modcells_bindings,
            cmd_td_bindings,      cmd_pack_bindings,    cmd_serial_bindings, cmd_palette_bindings,
        };
        for (const SysprocBinding* list : lists) {
            for (const SysprocBinding* b = list; b->body; ++b) {
                if (b->number >= 0 && b->number < kSysprocCount)
                    body[b->number] = b->body;
                else if (b->number == kPolygonFill)
                    polygon_fill = b->body;
                else if (b->number == kPolygonOutline)
                    polygon_outline = b->body;
            }
        }
    }
};

const BodyTable& bodies() {
    static const BodyTable table;
    return table;
}

int run_body(int32_t number) {
    SysprocBody b = bodies().body[number];
    return b ? b(number) : 18;
}

}  // namespace

int run_sysproc_ext(int32_t number) {
    if (number > 428) return 0;
    return run_body(number);
}

int run_sysproc_td(int32_t number) {
    if (curmode <= 2) return 35;
    return run_body(number);
}

int run_sysproc(int32_t number) {
    ret_int = 0;
    if (ret_str) {
        qfree(ret_str);
        ret_str = nullptr;
    }
    if (number > 358 && number <= 8999) return run_sysproc_ext(number);
    if (number > 287 && number <= 8999) return run_sysproc_td(number);
    if (number >= 0 && number <= 287) return run_body(number);
    if (number == kPolygonFill) return bodies().polygon_fill ? bodies().polygon_fill(number) : 18;
    if (number == kPolygonOutline) return bodies().polygon_outline ? bodies().polygon_outline(number) : 18;
    return 18;
}

bool sysproc_is_bound(int32_t number) {
    if (number >= 0 && number < kSysprocCount) return bodies().body[number] != nullptr;
    if (number == kPolygonFill) return bodies().polygon_fill != nullptr;
    if (number == kPolygonOutline) return bodies().polygon_outline != nullptr;
    return false;
}
