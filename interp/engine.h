// The p-code engine's state and entry points: the accumulators and number
// mode that the value opcodes work on, the variable slot arrays, the run-time
// switches that commands read and change (Ctrl+Break checking, the printer
// switch, the polygon point list), and the helpers that commands share with
// the engine (fixed-point arithmetic, string joining and comparison).
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/core/break_state.h"

// ---- Accumulators and number mode -------------------------------------------

// The accumulator: an integer in integer mode, a real scaled by `fixed_scale`
// in fixed-point mode.
extern int32_t acc;
// The pending operator (one of & * + - / ^ | ~), or 0 for none.
extern uint8_t pending_op;
// The string accumulator: a counted heap text, or none for the empty text.
extern char* str_acc;
// Number mode: false integer, true fixed-point.
extern bool fixed_mode;
// What the arithmetic and the string joining raise for the poll after the
// instruction, side by side so that the poll reads both at once.
struct EngineAlerts {
    // Set by a division or remainder by zero; the poll turns it into status 9.
    bool div_zero;
    // Set when appending to a string runs out of memory; the engine turns it into status 3.
    bool str_out_of_mem;
};
extern EngineAlerts engine_alerts;
inline bool& div_zero_flag = engine_alerts.div_zero;
inline bool& str_out_of_mem = engine_alerts.str_out_of_mem;
// True when either alert is raised.
inline bool any_engine_alert() {
    uint16_t both;
    static_assert(sizeof(EngineAlerts) == sizeof both);
    std::memcpy(&both, &engine_alerts, sizeof both);
    return both != 0;
}

// ---- Variables ---------------------------------------------------------------

// The four slot arrays: global numerics and strings, and the local ones of
// the main program or of the procedure being executed. Sizes are entries.
extern int32_t* gnum;
extern char** gstr;
extern int32_t* lnum;
extern char** lstr;
extern int32_t gnum_size, gstr_size, lnum_size, lstr_size;

// The text block of the string variable named last by the program (Varptr).
extern char* strvar_block;

// ---- Run-time switches ------------------------------------------------------

// Lprint: while set, every screen print goes to the printer.
extern bool printer_on;
// The mode the previous run (or the start of this one) left.
extern int32_t previous_mode;

// ---- The polygon point list --------------------------------------------------

// x, y pairs in order, ended by -1000, collected by Polygon and Polyline
// (the list itself is the runtime's). Append a value; 0, or 1 when memory
// runs out.
int push_poly_parm(int32_t value);
// Free the polygon point list.
void free_poly_parms();

// ---- Arithmetic and strings -------------------------------------------------

// Combine two operands by an operator in integer or fixed-point mode.
int32_t apply_operator(int32_t left, int32_t right, uint8_t op, bool fixed);
// fixed_scale = 10 to the power of fixed_decimals; returns the decimals.
int32_t set_fixed_scale();
// A real scaled by the fixed scale, from a single-precision value truncated
// toward zero; values outside 32 bits (and NaN) give -2147483648.
int32_t float_to_fixed(float value);
// A float truncated toward zero to 32 bits; out of range gives -2147483648.
int32_t float_to_int32(float value);
// Append `more` to the counted heap text `text` (none makes a new block);
// returns the text, or none with `str_out_of_mem` set when memory runs out.
char* str_append(char* text, const char* more);
// Two texts are equal when their characters match without regard to case;
// an absent text counts as empty.
bool str_equal(const char* a, const char* b);

// ---- Runs --------------------------------------------------------------------

// Execute the p-code once from its first byte; the status the run ended with.
int32_t run_pcode();
// Push {current position, line, offset} on the gosub stack; 1 when out of memory.
int push_gosub();
// Free the whole gosub stack.
void free_gosub_stack();
// Build the label table from the compile-time labels; 1 when out of memory.
int build_label_table();
