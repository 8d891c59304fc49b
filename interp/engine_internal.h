// What the engine's source files share among themselves: the id-indexed run
// tables built after compiling, the expression, index and procedure frame
// stacks, and the opcode helpers that live outside the fetch loop.
#pragma once

#include <cstdint>

#include "interp/ctables.h"
#include "interp/dispatch.h"
#include "interp/engine.h"
#include "runtime/core/alloc.h"

// ---- Operand readers ---------------------------------------------------------

// Read a decimal operand ended by 'z' at `pc`. The p-code is followed by
// zero bytes, so the digit scan always stops inside the buffer.
inline int32_t read_num(const uint8_t* code, int32_t& pc) {
    uint32_t v = 0;
    uint8_t c;
    while ((c = code[pc]) >= '0' && c <= '9') {
        v = v * 10u + static_cast<uint32_t>(c - '0');
        ++pc;
    }
    if (c == 'z') ++pc;
    return static_cast<int32_t>(v);
}

// Read fraction digits ended by 'z': digit k adds digit * (scale div 10^k).
inline int32_t read_frac(const uint8_t* code, int32_t& pc, int32_t scale) {
    int32_t v = 0;
    int32_t place = scale;
    uint8_t c;
    while ((c = code[pc]) >= '0' && c <= '9') {
        place /= 10;
        v += static_cast<int32_t>(c - '0') * place;
        ++pc;
    }
    if (c == 'z') ++pc;
    return v;
}

// Wrapping 32-bit arithmetic.
inline int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// apply_operator with the common integer operators done in line.
inline int32_t combine(int32_t left, int32_t right, uint8_t op, bool fixed) {
    if (!fixed) {
        switch (op) {
            case '+': return wrap_add(left, right);
            case '-': return wrap_sub(left, right);
            case '*': return wrap_mul(left, right);
            case '&': return left & right;
            case '|': return left | right;
            case '^': return left ^ right;
            case '/':
                if (right != 0 && right != -1) return left / right;
                break;
            case '~':
                if (right != 0 && right != -1) return left % right;
                break;
            default: break;
        }
    }
    return apply_operator(left, right, op, fixed);
}

// ---- Run tables ----------------------------------------------------------------

// Records by id, built from the compile-time lists at run start.
struct RunTables {
    int32_t* label_addr = nullptr;  // the label table: address of label id i
    int32_t* label_scope = nullptr; // the scope of label id i: its procedure's id, 0 the main program
    int32_t label_n = 0;
    Procedure** procs = nullptr;
    int32_t proc_n = 0;
    Array** arrays = nullptr;
    int32_t array_n = 0;
    ForRecord** fors = nullptr;
    int32_t for_n = 0;
    DoRecord** dos = nullptr;
    int32_t do_n = 0;
    RepeatRecord** repeats = nullptr;
    int32_t repeat_n = 0;
    SwitchRecord** switches = nullptr;
    int32_t switch_n = 0;
    const char** lits = nullptr;
    int32_t lit_n = 0;
};
extern RunTables rt;

// Build every run table; 1 when memory runs out.
int build_run_tables();
// Free every run table.
void free_run_tables();

// ---- Expression frames -----------------------------------------------------------

struct EvalFrame {
    uint8_t pending;
    uint8_t has_args;   // pushed by '[': the argument slots are saved here
    uint8_t saved_high; // the slots saved: those below the caller's arg_high
    int32_t acc;
    char* str;
    int32_t args_int[kArgSlots];
    char* args_str[kArgSlots];
};
extern EvalFrame* eval_stack;
extern int32_t eval_depth;
extern int32_t eval_cap;

// Push a frame with the accumulators ('[' also moves the argument slots in);
// 0, or 3 when memory runs out.
int push_eval_frame(bool with_args);
// ')' X Y: close a bracket ('1') or take a call result ('2' with conversion Y).
int close_eval_frame(uint8_t kind, uint8_t conversion);
// Drop the frames above `depth`, freeing what they hold.
void unwind_eval_frames(int32_t depth);
// Free the texts of the argument slots a '[' frame saved.
void free_saved_args(const EvalFrame& f);

// ---- Arrays ------------------------------------------------------------------------

extern int32_t index_depth;
// The 'M' opcodes; each returns 0 or a status.
int array_dim(int32_t id);
void array_keep_bound(int32_t d);
int array_first_index(int32_t id);
int array_next_index(int32_t id, int32_t d);
int array_combine(int32_t id, int32_t d);
int array_read(int32_t id, bool text);
int array_store(int32_t id, bool text);
// Drop the index records above `depth`.
void unwind_index_stack(int32_t depth);
// Free the index stack.
void free_index_stack();
// Clear and Run: numeric elements 0 and texts freed, sizes kept.
void clear_arrays();

// ---- Procedures ----------------------------------------------------------------------

extern int32_t proc_depth;
// 'y3' N: call procedure N returning to `ret_pc`; sets `pc` to its body.
int proc_call(int32_t id, int32_t& pc);
// 'y1' / 'y2': return, with a value when `with_value`; sets `pc` to the caller.
int proc_return(bool with_value, int32_t& pc);
// Return from every procedure without a value, back to the main program:
// `pc`, line and offset become the outermost call's; afterwards the eval
// frames, index records and gosub entries are those of the call site.
void unwind_procedures(int32_t& pc);
// A Gosub handler whose label lies in scope `scope`: push the return
// position and run the handler on that scope's locals (the main program's,
// or those of the innermost open call of that procedure), keeping every
// procedure frame, so that Return resumes where the run was interrupted.
// When that procedure has no open call, every procedure returns first and
// the handler runs in the main program. 0, or 3 when out of memory.
int enter_gosub_handler(int32_t scope, int32_t& pc);
// The eval, index and gosub depths at which the running procedure was
// called (0 in the main program).
int32_t proc_base_eval_depth();
int32_t proc_base_index_depth();
// Free every procedure frame still open with the local slots it holds, and
// the kept blocks of returned procedures.
void free_proc_frames();
void free_locals_cache();
// Free the expression frames, the index stack and the procedure frames.
void free_eval_machinery();

// ---- Gosub stack -----------------------------------------------------------------------

// The local variables a scope runs on: the slot arrays, whose scope they
// are (a procedure's id, 0 the main program) and which procedure frame owns
// them (-1: the main program's).
struct LocalScope {
    int32_t* lnum;
    char** lstr;
    int32_t lnum_size, lstr_size;
    int32_t scope;
    int32_t owner;
};

struct GosubEntry {
    int32_t pc, line, offset;
    // Pushed by a Gosub handler that switched to its own scope's locals:
    // Return gives back the locals it interrupted (while the frame that
    // owns them, told by its serial number, is still open), and the number
    // mode.
    bool resumes_scope;
    bool fixed;
    LocalScope resume;
    uint32_t owner_serial;
};
extern GosubEntry* gosub_stack;
extern int32_t gosub_depth;
// Push a return position; 1 when memory runs out.
int push_gosub_at(int32_t pc, int32_t line, int32_t offset);
// Drop the entries above `depth`.
void truncate_gosub_stack(int32_t depth);
// Return from a Gosub handler's entry: the interrupted locals come back
// when the procedure frame that owns them is still open.
void resume_scope(const GosubEntry& e);

// ---- Variables ---------------------------------------------------------------------------

// Allocate a zeroed block for n numeric slots (+2) or n string slots (+2).
int32_t* alloc_num_slots(int32_t n);
char** alloc_str_slots(int32_t n);
// Free a string slot array with its texts.
void free_str_slots(char** slots, int32_t size);

// The comparison's saved left operand (opcode 'F').
extern int32_t saved_left;
extern char* saved_left_str;

// 'F': the accumulators become the comparison's left operand (the text
// kept before replaces the one kept last), and are cleared.
inline void save_left_side() {
    saved_left = acc;
    qfree(saved_left_str);
    saved_left_str = str_acc;
    str_acc = nullptr;
    acc = 0;
    pending_op = 0;
}

// Move the argument slots in use (those below arg_high) into `ints` and
// `strs`, leaving every slot empty, as a call's '[' does.
inline void take_arg_slots(int32_t* ints, char** strs) {
    for (int32_t k = 0; k < arg_high; ++k) {
        ints[k] = arg_int[k];
        strs[k] = arg_str[k];
        arg_int[k] = 0;
        arg_str[k] = nullptr;
    }
    arg_high = 0;
}

// Clear the accumulators and the pending operator.
inline void clear_accumulators() {
    acc = 0;
    pending_op = 0;
    if (str_acc) {
        qfree(str_acc);
        str_acc = nullptr;
    }
}

// ---- Console -----------------------------------------------------------------------------

// 'k' X Y: print to the file channel (X 'a') or the screen/printer.
int print_op(uint8_t dest, uint8_t item);
// 'J' X T S N: read a value into a variable.
int input_op(uint8_t source, uint8_t type, uint8_t scope, int32_t slot);
// Free the last input result.
void free_input_result();
// The engine's part of the run-time defaults, applied at every run start.
void engine_defaults();
// The graphics-mode work of the per-instruction poll.
void graphics_poll();
