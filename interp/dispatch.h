// The command call interface: the argument slots the engine fills, the
// results the bodies leave, and the three dispatchers that route a command
// number to its body. The bodies live in the cmd_*.cpp files, one per group
// of commands; each file lists its bodies by number in a binding table.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/commands.h"

inline constexpr int kArgSlots = 14;

// Argument place k of a signature uses slot k of `arg_int` (integers, and
// reals scaled by `fixed_scale`) or of `arg_str` (heap texts owned by the slot).
extern int32_t arg_int[kArgSlots];
extern char* arg_str[kArgSlots];
// Every slot from `arg_high` on holds 0 and no text: the engine raises it as
// it fills slots, so a call saves, clears and gives back only the slots below.
extern int32_t arg_high;
extern uint8_t arg_count;
// Results: `ret_int` is 0 and the previous `ret_str` is freed at the start of
// every command, so a string result lives until the next command call.
extern int32_t ret_int;
extern char* ret_str;
// The result text a body made already shared with programs as a text
// (ret_bytes in the strings group), or none: taking it as the call's result
// need not share it again. Forgotten wherever `ret_str` is freed.
extern const char* ret_str_shared;

// The text of string slot k; an empty slot reads as "".
const char* arg_text(int k);
// Make `ret_str` a counted copy of `text`; 0, or 3 when memory runs out.
int set_ret_str(const char* text);
// Free every string argument slot.
void clear_arg_slots();

// A command body: given its command number (several numbers share a body),
// returns 0 or a run-time message number.
using SysprocBody = int (*)(int32_t number);
struct SysprocBinding {
    int32_t number;  // a kCmd number, or kCmdPolygonFill / kCmdPolygonOutline
    SysprocBody body;
};

// The engine's only entry: run command `number` with the slots as filled.
int run_sysproc(int32_t number);
// Commands 288..358 (the Td commands, refused in text modes).
int run_sysproc_td(int32_t number);
// Commands 359 and above (429..8999 do nothing).
int run_sysproc_ext(int32_t number);

// True when a body is bound to `number` (tests use it).
bool sysproc_is_bound(int32_t number);
// Check every group's binding table against the command list: each number
// bound by the table of group G is a command of group G (the polygon
// numbers belong to drawing), and no number is bound twice. True when they
// agree; otherwise false with the first disagreement in *why.
bool sysproc_bindings_agree(std::string* why);

// The binding tables of the command files, each ended by {-1, nullptr}.
extern const SysprocBinding cmd_strings_bindings[];   // strings, numbers, program arguments
extern const SysprocBinding cmd_dos_bindings[];       // files, directories, DOS services, time, ports
extern const SysprocBinding cmd_banks_bindings[];     // memory banks
extern const SysprocBinding cmd_lists_bindings[];     // linked lists
extern const SysprocBinding cmd_text_bindings[];      // text screen and modes
extern const SysprocBinding cmd_input_bindings[];     // keyboard, mouse, joystick
extern const SysprocBinding cmd_sprites_bindings[];   // sprites
extern const SysprocBinding cmd_screens_bindings[];   // screens, copies, updating
extern const SysprocBinding cmd_drawing_bindings[];   // drawing, polygons, triangles, 3D objects
extern const SysprocBinding cmd_ui_bindings[];        // zones, maps, windows, file selector, menus, printer
extern const SysprocBinding cmd_sound_bindings[];     // sound
extern const SysprocBinding cmd_modcells_bindings[];  // MOD pattern cells
extern const SysprocBinding cmd_td_bindings[];        // Td commands
extern const SysprocBinding cmd_pack_bindings[];      // Pack and UnPack
extern const SysprocBinding cmd_serial_bindings[];    // serial ports
extern const SysprocBinding cmd_palette_bindings[];   // palette, fonts, image files
