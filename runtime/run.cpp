// The run lifecycle: the runtime's modules in the order their run state is
// made, each with its start and end. A run starts them in this order and
// ends them in the reverse order.
#include "runtime/run.h"

#include <cstring>

#include "platform/conio.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/break_state.h"
#include "runtime/core/dos_files.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/files.h"
#include "runtime/core/lists.h"
#include "runtime/core/serial.h"
#include "runtime/core/status.h"
#include "runtime/core/tables.h"
#include "runtime/core/wait_loop.h"
#include "runtime/builtin_data.h"
#include "runtime/file_requester.h"
#include "runtime/graphics_text.h"
#include "runtime/image_files.h"
#include "runtime/input_commands.h"
#include "runtime/maps.h"
#include "runtime/menus.h"
#include "runtime/modes.h"
#include "runtime/modex/modex.h"
#include "runtime/objects3d.h"
#include "runtime/poll.h"
#include "runtime/polygon.h"
#include "runtime/runtime_stubs.h"
#include "runtime/sound/sound.h"
#include "runtime/sprite_store.h"
#include "runtime/svga.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/trig_tables.h"
#include "runtime/zones.h"

RunLimits run_limits = default_run_limits();

RunLimits default_run_limits() {
    return RunLimits{
        setmax_words[kSetMaxBank].default_value,   setmax_words[kSetMaxSam].default_value,
        setmax_words[kSetMaxMod].default_value,    setmax_words[kSetMaxSprite].default_value,
        setmax_words[kSetMaxObject].default_value, setmax_words[kSetMaxAnim].default_value,
    };
}

namespace {

// The display: the buffers and switches a run starts from, the run-time
// defaults, and the wait loops' tick. At the end the screen buffers go and
// a graphics mode returns to text.
int display_run_start(const RunLimits&) {
    free_video_buffers();
    our_doublebuff = 0;
    autoupdate = 1;
    mouseavail = 0;
    wait_tick_hook = runtime_poll_tick;
    runtime_defaults(true, true);
    return kOk;
}

void display_run_end() {
    free_video_buffers();
    if (in_graphics_mode()) runtime_defaults(false, false);
    clear_key();
    if (keyboard_installed) remove_keyboard();
    clear_key();
}

// The Mode-X library and the VESA driver start from a machine they have
// not programmed yet.
int video_start(const RunLimits&) {
    modex_reset();
    svga_reset();
    return kOk;
}

int lists_start(const RunLimits&) {
    lists_run_start();
    return kOk;
}

int serial_start(const RunLimits&) {
    serial_run_start();
    return kOk;
}

// Input: no mouse driver known yet and no joystick detected.
int input_start(const RunLimits&) {
    input_run_start();
    return kOk;
}

int break_start(const RunLimits&) {
    break_run_start();
    return kOk;
}

// DOS services: no FindFirst called yet, the register block cleared and
// the drive table to be probed again.
int dos_start(const RunLimits&) {
    find_run_start();
    dos_services_run_start();
    return kOk;
}

int files_start(const RunLimits&) { return files_run_start(); }

int banks_start(const RunLimits& limits) { return banks_run_start(limits.banks); }

// Sound: the sample and MOD slots, the driver not installed; at the end
// every sample and module is freed and the driver uninstalled.
int sound_start(const RunLimits& limits) {
    return alloc_sound_slots(limits.samples, limits.mods) ? kOutOfMemory : kOk;
}

// Sprites: the active sprite slots (slot 0 the mouse pointer) and no
// palette of an earlier run's sprite file; at the end the sprite store, the
// 3D objects and the work buffers go too.
int sprites_start(const RunLimits& limits) {
    std::memset(sprite_pal, 0, sizeof sprite_pal);
    return alloc_sprite_slots(limits.sprites) ? kOutOfMemory : kOk;
}

void sprites_end() {
    free_3d_objects();
    free_sprites();
    free_sprite_col_table();
    free_image_buffer();
    free_sprite_slots();
}

// The tile map: no map bank chosen, at the map's top-left corner.
int maps_start(const RunLimits&) {
    map_run_start();
    return kOk;
}

// The sine and cosine tables, filled afresh.
int trig_start(const RunLimits&) {
    fill_trig_tables();
    return kOk;
}

// The polygon point list, empty at the start and emptied at the end.
int polygon_start(const RunLimits&) {
    poly_release();
    return kOk;
}

// The Td engine: its object and animation tables and its start-up, unless
// an error is latched; a failure latches "TdInitMem" rather than ending the
// start (the run then reports it).
int td_start(const RunLimits& limits) {
    td_max_objects = limits.objects;
    td_max_anims = limits.anims;
    if (!td_error.set && td_alloc_tables()) td_latch(-2, "TdInitMem");
    if (!td_error.set) td_init();
    return kOk;
}

// Zones, maps and the dialogs: no zones reserved, no menus defined; at
// the end the zone arrays are freed.
int ui_start(const RunLimits&) {
    free_zones();
    menus_run_start();
    file_requester_run_start();
    return kOk;
}

void ui_end() {
    file_requester_run_end();
    menus_run_end();
    free_zones();
}

// Graphics text: the built-in font current at the start and after the end.
int graphics_text_start(const RunLimits&) {
    reset_graphics_text();
    return kOk;
}

// Image files: no BMP picture held at the start or after the end.
int image_files_start(const RunLimits&) {
    image_files_reset();
    return kOk;
}

struct RunModule {
    const char* name;
    int (*start)(const RunLimits& limits);
    void (*end)();
};

constexpr RunModule kRunModules[] = {
    {"serial ports", serial_start, serial_run_end},
    {"linked lists", lists_start, lists_run_end},
    {"Mode-X and VESA", video_start, nullptr},
    {"display", display_run_start, display_run_end},
    {"graphics text", graphics_text_start, reset_graphics_text},
    {"image files", image_files_start, image_files_reset},
    {"keyboard, mouse and joystick", input_start, nullptr},
    {"Ctrl+Break", break_start, nullptr},
    {"DOS services", dos_start, nullptr},
    {"file channels", files_start, files_run_end},
    {"memory banks", banks_start, banks_run_end},
    {"sound", sound_start, kill_soundb},
    {"sprites", sprites_start, sprites_end},
    {"zones, maps and dialogs", ui_start, ui_end},
    {"polygon points", polygon_start, poly_release},
    {"tile map", maps_start, nullptr},
    {"sine tables", trig_start, nullptr},
    {"Td engine", td_start, td_shutdown},
};
constexpr int kRunModuleCount = sizeof kRunModules / sizeof kRunModules[0];

// The status a limit gives: 12 ("Out of Range") for a negative count, 3
// ("Out of Memory") for one too large for any table; the limit becomes 0
// then, so no module sizes a table by it.
int bound_limit(int32_t& limit) {
    if (limit >= 0 && limit <= QEL_MAX_RUN_LIMIT) return kOk;
    const int status = limit < 0 ? kOutOfRange : kOutOfMemory;
    limit = 0;
    return status;
}

// Bound every limit; the status of the first that is out of bounds, else 0.
int bound_limits(RunLimits& limits) {
    int status = kOk;
    for (int32_t* limit : {&limits.banks, &limits.samples, &limits.mods, &limits.sprites, &limits.objects,
                           &limits.anims}) {
        const int s = bound_limit(*limit);
        if (status == kOk) status = s;
    }
    return status;
}

}  // namespace

int runtime_run_start(const RunLimits* limits, bool stop_at_failure) {
    run_limits = *limits;
    int status = bound_limits(run_limits);
    if (status != kOk && stop_at_failure) return status;
    for (const RunModule& m : kRunModules) {
        int s = m.start(run_limits);
        if (s == kOk) continue;
        if (stop_at_failure) return s;
        if (status == kOk) status = s;
    }
    return status;
}

void runtime_run_end() {
    for (int i = kRunModuleCount - 1; i >= 0; --i)
        if (kRunModules[i].end) kRunModules[i].end();
}

void runtime_defaults(bool reset_palette, bool reset_cycling) {
    text_clip = 0;
    twin_x1 = 1;
    twin_y1 = 1;
    twin_x2 = 80;
    twin_y2 = 25;
    curs_type = 2;
    if (in_graphics_mode()) x_set_text_mode();
    curmode = 1;
    textmode(C80);
    window(1, 1, 80, 25);
    textcolor(7);
    textbackground(0);
    _setcursortype(_NORMALCURSOR);
    t_ink = 7;
    t_paper = 0;
    reset_screen_state();
    reset_graphics_text();
    update_count = 0;
    update_every = 2500;
    screen_dirty = 0;
    update_out_mem = 0;
    sound.default_freq = 11000;
    if (reset_cycling) {
        our_little_cycle = 0;
        cycle_counter = 0;
        our_little_cycle_de = 0;
        our_little_cycle_st = 0;
        our_little_cycle_ed = 0;
    }
    if (reset_palette) std::memcpy(our_pal, default_palette, sizeof our_pal);
    if (keyboard_installed) remove_keyboard();
}
