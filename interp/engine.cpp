// The p-code engine's run: set-up of every run-time table, the fetch-and-
// execute loop (one flat switch over the opcodes), the poll after every
// instruction (Ctrl+Break, memory, Td errors, division by zero, the error and
// break handlers, the graphics-mode ticks), and the tear-down that frees
// everything the run created and returns the machine to a sane state.
#include <cmath>
#include <cstring>

#include "interp/driver.h"
#include "interp/engine.h"
#include "interp/engine_internal.h"
#include "interp/pcode.h"
#include "interp/report.h"
#include "platform/arena.h"
#include "platform/clock.h"
#include "platform/dpmi.h"
#include "platform/extender.h"
#include "platform/vpc.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/files.h"
#include "runtime/core/status.h"
#include "runtime/modes.h"
#include "runtime/run.h"
#include "runtime/runtime_stubs.h"

bool printer_on = false;
int32_t previous_mode = 1;

namespace {

// A handler set by 'j': kind 0 none, 'G' jump, 'g' call, 'c' continue;
// its target and the scope its label belongs to (a procedure's id, 0 the
// main program).
struct Handler {
    uint8_t kind;
    int32_t target;
    int32_t scope;
};
Handler err_handler = {0, 0, 0};
Handler brk_handler = {0, 0, 0};

// The position of the next DATA item.
int32_t data_pos = 0;
bool data_set = false;

// Zero bytes kept after the p-code so that operand reads stop inside the block.
constexpr int32_t kPcodePadding = 16;

// The virtual PC's time and interrupts move on every kPollBatch instructions,
// each instruction costing kInstructionCostNs of virtual time.
constexpr int32_t kPollBatch = 256;
constexpr uint64_t kInstructionCostNs = 1000;

// ---- Small helpers ---------------------------------------------------------------

// The numeric variable slot of scope digit S and number n, or none.
inline int32_t* num_var(uint8_t scope, int32_t n) {
    if (scope == '1') return static_cast<uint32_t>(n) < static_cast<uint32_t>(gnum_size) ? &gnum[n] : nullptr;
    return static_cast<uint32_t>(n) < static_cast<uint32_t>(lnum_size) ? &lnum[n] : nullptr;
}

// The string variable slot of scope digit S and number n, or none.
inline char** str_var(uint8_t scope, int32_t n) {
    if (scope == '1') return static_cast<uint32_t>(n) < static_cast<uint32_t>(gstr_size) ? &gstr[n] : nullptr;
    return static_cast<uint32_t>(n) < static_cast<uint32_t>(lstr_size) ? &lstr[n] : nullptr;
}

// Set system variable k (0 Err_No, 1 Err_Ln, 2 MaxBank, 3 PcodeBase, 4 Var_Base).
inline void set_sysvar(int k, int32_t v) {
    int32_t i = sysvar_index + k;
    if (sysvar_index >= 0 && i < gnum_size) gnum[i] = v;
}

// MaxBank, PcodeBase and Var_Base as a run (and Clear) sets them.
void set_run_sysvars() {
    set_sysvar(2, max_mem_bank);
    set_sysvar(3, static_cast<int32_t>(arena_addr(pcode_buf)));
    set_sysvar(4, static_cast<int32_t>(arena_addr(lnum)));
}

// The text block a string assignment replaced, kept to hold the next text
// the string accumulator starts with (assignments like A$=A$+"x" then need
// no new block each time).
char* spare_text = nullptr;

// Append a text to the string accumulator; 0, or 3 when memory runs out.
inline int append_text(const char* text) {
    if (!text || !*text) return 0;
    if (!str_acc && spare_text) {
        const size_t n = std::strlen(text);
        void* block = qel_realloc(spare_text, n + 2);
        if (block) {
            spare_text = nullptr;
            std::memcpy(block, text, n + 1);
            str_acc = static_cast<char*>(block);
            return 0;
        }
    }
    str_acc = str_append(str_acc, text);
    return str_acc ? 0 : 3;
}

// What copying a text (not empty) into the empty string accumulator and
// freeing the copy at once leaves behind, done without the copy: the kept
// block of a replaced text is gone, and the arena is as that copy and its
// release would leave it.
inline void as_if_copied(const char* text) {
    const size_t n = std::strlen(text) + 2;
    if (spare_text) {
        if (!arena_resizes_in_place(spare_text, n)) arena_keep_room(n);
        qfree(spare_text);
        spare_text = nullptr;
    } else {
        arena_keep_room(n);
    }
}

// Give up the old text of a string variable.
inline void drop_text(char* text) {
    if (!text) return;
    if (spare_text)
        qfree(text);
    else
        spare_text = text;
}

// The address of label n (the end of the p-code for an unknown one).
inline int32_t label_address(int32_t n) {
    return static_cast<uint32_t>(n) < static_cast<uint32_t>(rt.label_n) ? rt.label_addr[n] : pcode_len;
}

template <typename T>
inline T* by_id(T** table, int32_t n, int32_t id) {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(n) ? table[id] : nullptr;
}

// Step over 'L' and 'O' markers at p without taking their numbers.
inline int32_t past_markers(const uint8_t* code, int32_t p) {
    while (code[p] == op_line || code[p] == op_stmt) {
        ++p;
        read_num(code, p);
    }
    return p;
}

// A numeric comparison by its code (1 = 2 < 3 > 4 <= 5 >= 6 <>; others =).
inline bool compare_numbers(int32_t a, int32_t b, uint8_t code) {
    switch (code) {
        case '2': return a < b;
        case '3': return a > b;
        case '4': return a <= b;
        case '5': return a >= b;
        case '6': return a != b;
        default: return a == b;
    }
}

// ---- If -------------------------------------------------------------------------------

// A condition failed: find the next condition after an Or, or the 'Q' that
// ends the then-branch. Returns the position to go on from, negated minus
// one when it is right after that 'Q' (line markers and an Else may follow).
int32_t if_false_target(const uint8_t* code, int32_t pc) {
    int32_t nest = 0;
    bool cond_done = false;
    for (;;) {
        const uint8_t c = code[pc];
        if (c == op_end) return pc;
        ++pc;
        switch (c) {
            case op_if_mark: ++nest; break;
            case op_cond_end:
                if (nest == 0) cond_done = true;
                break;
            case op_numtest:
            case op_strtest:
                if (!cond_done) {
                    const uint8_t link = code[pc + 1];
                    pc += 2;
                    if (link == '1') return pc;
                }
                break;
            case op_branch_end:
                if (nest == 0) return -pc - 1;
                if (code[past_markers(code, pc)] != op_else) --nest;
                break;
            default: break;
        }
    }
}

// An Else reached after its then-branch: the position of the 'Q' that closes the else-branch.
int32_t else_target(const uint8_t* code, int32_t pc) {
    int32_t nest = 0;
    for (;;) {
        const uint8_t c = code[pc];
        if (c == op_end) return pc;
        if (c == op_if_mark) {
            ++nest;
        } else if (c == op_branch_end) {
            // A 'Q' followed by an Else ends the then-branch of an If nested
            // in ours; that If is closed by a later 'Q'.
            if (code[past_markers(code, pc + 1)] != op_else) {
                if (nest == 0) return pc;
                --nest;
            }
        }
        ++pc;
    }
}

// The p-code never changes during a run, so where a forward scan from a
// given position lands is found once: scan_cache[p] holds the result + 1
// (0 unknown) for the scan that starts at p. Each scan starts right after an
// instruction of its own kind, so one table serves them all.
int32_t* scan_cache = nullptr;

// The count of the program's writes into its p-code when the caches were last valid.
uint32_t pcode_writes_seen = 0;


// The cached result of a scan, computing it with `scan` the first time.
template <typename F>
inline int32_t cached_scan(const uint8_t* code, int32_t pc, F scan) {
    if (!scan_cache) return scan(code, pc);
    int32_t& slot = scan_cache[pc];
    if (slot == 0) {
        const int32_t r = scan(code, pc);
        slot = r >= 0 ? r + 1 : r;
    }
    return slot > 0 ? slot - 1 : slot;
}

// A condition failed: go on with the condition after an Or, with the
// else-branch, or after the end of the If. The line markers stepped over
// on the way say what the line and offset become: `set` bit 1 the line
// `line`, bit 2 the offset `offset` (a line marker sets both).
inline void if_false_scan(const uint8_t* code, int32_t& pc, uint8_t& set, int32_t& line, int32_t& offset) {
    const int32_t r = cached_scan(code, pc, if_false_target);
    if (r >= 0) {
        pc = r;
        return;
    }
    pc = -r - 1;
    while (code[pc] == op_line || code[pc] == op_stmt) {
        const uint8_t m = code[pc++];
        const int32_t n = read_num(code, pc);
        if (m == op_line) {
            line = n;
            offset = 0;
            set = 3;
        } else {
            offset = n;
            set |= 2;
        }
    }
    if (code[pc] == op_else) ++pc;
}

// An Else reached after its then-branch: skip to the 'Q' that closes the else-branch.
inline void skip_else(const uint8_t* code, int32_t& pc) { pc = cached_scan(code, pc, else_target); }

// ---- Switch -----------------------------------------------------------------------------

// A Case did not match: the next Case boundary of this Switch, jumping over
// nested Switches, or its end.
int32_t switch_target(const uint8_t* code, int32_t pc, const SwitchRecord* sw) {
    for (;;) {
        if (pc >= sw->end_address) return sw->end_address;
        const uint8_t c = code[pc];
        if (c == op_end) return pc;
        if (c != op_switch) {
            ++pc;
            continue;
        }
        const uint8_t d = code[pc + 1];
        if (d == '1' || d == '2' || d == '3') {
            int32_t p = pc + 2;
            const SwitchRecord* inner = by_id(rt.switches, rt.switch_n, read_num(code, p));
            pc = (inner && inner->end_address > p) ? inner->end_address : p;
            continue;
        }
        pc += 2;
        if (d == 's') return pc;
        if (d == 'x') {
            read_num(code, pc);
            return pc;
        }
    }
}

// A Case did not match: go to the next Case boundary of this Switch or its end.
inline void switch_scan(const uint8_t* code, int32_t& pc, const SwitchRecord* sw) {
    pc = cached_scan(code, pc, [sw](const uint8_t* c, int32_t p) { return switch_target(c, p, sw); });
}

// ---- Data ---------------------------------------------------------------------------------

// Read the next DATA item into a numeric or string variable.
int data_read(const uint8_t* code, bool text, uint8_t scope, int32_t slot) {
    if (!data_set) return kOutOfData;
    int32_t p = past_markers(code, data_pos);
    if (code[p] != op_data) return kOutOfData;
    const uint8_t kind = code[p + 1];
    if (kind == '"') {
        if (!text) return kIntDataExpected;
        p += 2;
        const int32_t n = read_num(code, p);
        char** var = str_var(scope, slot);
        if (!var) return 1;
        const char* lit = by_id(rt.lits, rt.lit_n, n);
        char* copy = nullptr;
        if (lit && *lit) {
            copy = qstrdup(lit);
            if (!copy) return kOutOfMemory;
            arena_share_text(copy);
        }
        qfree(*var);
        *var = copy;
        data_pos = p;
        return 0;
    }
    const bool negative = kind == '-' && code[p + 2] == op_number;
    if (kind != op_number && !negative) return kOutOfData;
    if (text) return kStringDataExpected;
    p += negative ? 3 : 2;
    int32_t v = read_num(code, p);
    int32_t frac = 0;
    if (code[p] == op_fraction) {
        ++p;
        frac = read_frac(code, p, fixed_scale);
    }
    if (fixed_mode) v = wrap_add(wrap_mul(v, fixed_scale), frac);
    if (negative) v = wrap_sub(0, v);
    int32_t* var = num_var(scope, slot);
    if (!var) return 1;
    *var = v;
    data_pos = p;
    return 0;
}

// ---- Clear and Run ---------------------------------------------------------------------------

// Arrays zeroed, the current locals and all globals emptied, the gosub stack
// freed, the accumulators cleared.
void clear_variables() {
    clear_arrays();
    if (lnum) std::memset(lnum, 0, static_cast<size_t>(lnum_size) * sizeof(int32_t));
    if (gnum) std::memset(gnum, 0, static_cast<size_t>(gnum_size) * sizeof(int32_t));
    for (int32_t i = 0; i < lstr_size; ++i) {
        qfree(lstr[i]);
        lstr[i] = nullptr;
    }
    for (int32_t i = 0; i < gstr_size; ++i) {
        qfree(gstr[i]);
        gstr[i] = nullptr;
    }
    gosub_depth = 0;
    clear_accumulators();
    set_run_sysvars();
}

// ---- Handlers -----------------------------------------------------------------------------------

// Take a Goto or Gosub handler. A Gosub handler runs on the locals of its
// own scope and keeps every procedure frame, so that its Return resumes
// right after the interrupted instruction, inside a procedure too. A Goto
// handler taken inside a procedure first returns from every procedure, so
// the main program runs on its own locals, and drops every open expression
// frame. 0, or 3 when the return position cannot be pushed.
int take_jump_handler(const Handler& h, int32_t& pc) {
    int status = kOk;
    if (h.kind == 'g') {
        status = enter_gosub_handler(h.scope, pc);
    } else {
        unwind_procedures(pc);
        unwind_eval_frames(0);
        unwind_index_stack(0);
    }
    pc = h.target;
    clear_accumulators();
    return status;
}

// The BIOS keyboard may hold the break key (key code 0): read it so the
// program never sees it. A key the user typed stays for the program.
void swallow_break_key() {
    DpmiRegs r{};
    r.set_ah(0x01);
    dpmi_simulate_real_mode_interrupt(0x16, &r);
    if (r.zero() || (r.eax & 0xFFFF) != 0) return;
    r = DpmiRegs{};
    r.set_ah(0x00);
    dpmi_simulate_real_mode_interrupt(0x16, &r);
}

// The rare part of the poll: breaks, memory, Td errors, division by zero and
// the error handler. Returns the status the run goes on with.
int32_t slow_poll(int32_t status, const uint8_t* code, int32_t& pc) {
    // The host asked the program to end: no handler takes that break.
    if (extender_termination_requested()) return kUserBreak;
    if (breakon && hadctrlbreak) {
        if (brk_handler.kind == 'G' || brk_handler.kind == 'g') {
            if (take_jump_handler(brk_handler, pc)) status = kOutOfMemory;
            hadctrlbreak = 0;
            if (!keyboard_installed) swallow_break_key();
        } else {
            status = kUserBreak;
        }
    }
    if (update_out_mem) {
        status = kOutOfMemory;
        update_out_mem = 0;
    }
    if (td_error.set) {
        status = 92 - td_error.code;
        td_clear_error();
    }
    if (str_out_of_mem) {
        str_out_of_mem = false;
        if (status == 0) status = kOutOfMemory;
    }
    if (status == 0 && div_zero_flag) {
        status = kDivisionByZero;
        div_zero_flag = false;
    }
    if (status != 0 && status != 2 && status != 7) {
        set_sysvar(0, status);
        set_sysvar(1, pcode_line - 1);
        if (err_handler.kind) {
            // An Lprint cut short by the error prints to the screen again.
            printer_on = false;
            status = kOk;
            if (err_handler.kind == 'c') {
                unwind_eval_frames(proc_base_eval_depth());
                unwind_index_stack(proc_base_index_depth());
                while (pc < pcode_len && code[pc] != op_line && code[pc] != op_stmt && code[pc] != op_end) ++pc;
            } else if (take_jump_handler(err_handler, pc)) {
                status = kOutOfMemory;
            }
        }
    }
    return status;
}

// ---- Decoded instructions ------------------------------------------------------------------------

// What the fetch loop executes: each instruction decoded once from its bytes
// into a kind and its operands, and laid out in traces: runs of the
// instructions that follow one another in the p-code, so the next
// instruction is the next entry and a jump finds its target once. The
// p-code changes during a run only where the program pokes it, and then
// every trace is forgotten (forget_pcode_caches), so executing the traces is
// executing the bytes.
enum Kind : uint8_t {
    k_continue = 0,   // not an instruction: the trace goes on at entry t (position pos)
    k_past_end,       // not an instruction: the position pos is past the end byte
    k_end,            // the end byte
    k_line,           // 'L': n the line
    k_stmt,           // 'O': n the statement offset
    k_nop,            // 'z', 'I', '+', 'Zs', a stray fraction, a DATA item, an 'f' of no effect
    k_mode_int,       // 'f0'
    k_mode_fixed,     // 'f1'
    k_mode_div,       // 'f2'
    k_mode_mul,       // 'f3'
    k_operator,       // 'm': a the operator
    k_number,         // 'n': n the value; a 1 when fraction digits start at m
    k_var,            // 'v': a the scope digit, b 1 for a real; n the slot
    k_strvar,         // 'V': a the scope digit, n the slot
    k_literal,        // '"': n the literal
    k_assign,         // 's': a the scope digit, n the slot
    k_strassign,      // 'S': a the scope digit, n the slot
    k_open,           // '('
    k_call_open,      // '['
    k_close_bracket,  // ')1'
    k_close_call,     // ')2': a the conversion
    k_close_other,    // ')' with another kind: a the kind
    k_arg,            // 'p': a the slot
    k_strarg,         // 'P': a the slot
    k_argcount,       // 'B': a the count
    k_command,        // 'c': n the command
    k_compare,        // 'F'
    k_numtest,        // 'e': a the comparison, b the link; n where a holding Or goes on
    k_strtest,        // 'E': as 'e'
    k_clear,          // 'q', 'Q'
    k_else,           // 'w'
    k_goto,           // 'G': n the target
    k_jump,           // 'x', 'K', 'y0', 'Zx', 'Zz': n the target
    k_gosub,          // 'g': n the target
    k_return,         // 'R'
    k_pop,            // 'r'
    k_for_first,      // 'H': n the For
    k_for_top,        // 'h': n the For, a the scope digit, m the slot
    k_for_step,       // 'X': as 'h'
    k_until_save,     // 'l2': n the Repeat
    k_until_test,     // 'l3', 'l4': a the form, b the comparison, n the Repeat
    k_switch_value,   // 'Z1', 'Z2', 'Z3': a the form, n the Switch
    k_case,           // 'Za', 'Zb', 'Zc': a the form, n the Switch
    k_default,        // 'Zv': n the Switch
    k_handler,        // 'j': a which handler, b its kind; n the target, m its scope
    k_proc_call,      // 'y3': n the procedure
    k_proc_return,    // 'y1', 'y2': a 1 with a value
    k_array_bound,    // 'M6': n the bound
    k_array,          // 'M' with an array: a the form, n the array, m the digit of 'M8' and 'M9'
    k_read,           // 'D0', 'D1': a the form, b the scope digit, n the slot
    k_restore,        // 'Dd': n the target
    k_input,          // 'J': a the source, b the type, c the scope digit, n the slot
    k_print,          // 'k': a the destination, b the item
    k_polygon,        // 'Y': a the form
    k_stop,           // 'o': a the form
    k_fail,           // the status n (a malformed instruction)
};

// What a run of instructions that only mark lines and statements, set the
// number mode or the pending operator does: `set` says which (kSetsMode
// with kModeFixed, kSetsOperator with `op`, kSetsLine with `line`,
// kSetsOffset with `offset`, kClears: the accumulators cleared first).
struct Effect {
    uint8_t set, op;
    int32_t line, offset;
};
constexpr uint8_t kSetsMode = 1, kModeFixed = 2, kSetsOperator = 4, kSetsLine = 8, kSetsOffset = 16, kClears = 32;

// An entry may also carry such instructions that come right before its own
// ('L', 'O', 'f0', 'm+', 'I', ...): `pre` of them, starting at `pos`; when
// no poll is due among them they run together with the entry's instruction
// (their effect is `pre_effect`), and otherwise only the first
// (`first_effect`), after which the entries that follow carry the rest.
struct Decoded {
    uint8_t kind;
    uint8_t a, b, c;
    uint8_t pre;
    Effect pre_effect, first_effect;
    int32_t n, m;
    int32_t t;    // the entry of the instruction's target once found, else -1
    // A number's fraction digits as a fixed-point fraction of the scale
    // frac_scale (0 until worked out): the scale may change during a run.
    int32_t frac, frac_scale;
    int32_t pos;  // the instruction's position; the next entry's is the position after it
};

// The value of a number instruction in the number mode in force: its
// integer, or in fixed point its integer scaled with the fraction digits
// that follow it (worked out again when the scale has changed).
[[gnu::always_inline]] inline int32_t number_value(Decoded& d) {
    int32_t v = d.n;
    if (fixed_mode) {
        int32_t frac = 0;
        if (d.a) {
            if (d.frac_scale != fixed_scale) {
                int32_t p = d.m;
                d.frac = read_frac(pcode_buf, p, fixed_scale);
                d.frac_scale = fixed_scale;
            }
            frac = d.frac;
        }
        v = wrap_add(wrap_mul(v, fixed_scale), frac);
    }
    return v;
}

// A numeric variable's stored value in the number mode in force: a real is
// stored scaled, an integer plain.
[[gnu::always_inline]] inline int32_t var_value(int32_t v, bool real) {
    if (real) {
        if (!fixed_mode) v = v / fixed_scale;
    } else if (fixed_mode) {
        v = wrap_mul(v, fixed_scale);
    }
    return v;
}


// True for the instructions that only mark a line or a statement, set the
// number mode or the pending operator, or do nothing.
inline bool sets_mode_or_operator(const Decoded& d) {
    return d.kind == k_nop || d.kind == k_mode_int || d.kind == k_mode_fixed || d.kind == k_operator ||
           d.kind == k_line || d.kind == k_stmt;
}

// What one such instruction does, added to the effect of those before it.
inline void add_effect(const Decoded& d, Effect& e) {
    switch (d.kind) {
        case k_mode_int: e.set = static_cast<uint8_t>((e.set & ~kModeFixed) | kSetsMode); break;
        case k_mode_fixed: e.set |= kSetsMode | kModeFixed; break;
        case k_operator:
            e.set |= kSetsOperator;
            e.op = d.a;
            break;
        case k_line:
        case k_stmt:
            // A marker clears the accumulators and the operator and
            // returns to integers; a line marker also starts offset 0.
            e.set = static_cast<uint8_t>((e.set & ~kModeFixed) | kSetsMode | kSetsOperator | kSetsOffset | kClears);
            e.op = 0;
            if (d.kind == k_line) {
                e.set |= kSetsLine;
                e.line = d.n;
                e.offset = 0;
            } else {
                e.offset = d.n;
            }
            break;
        default: break;
    }
}

// Carry out such an effect.
inline void apply_effect(const Effect& e) {
    const uint8_t set = e.set;
    if (set & kClears) {
        // Only markers clear, and each sets the offset.
        if (set & kSetsLine) pcode_line = e.line;
        pcode_offset = e.offset;
        clear_accumulators();
    }
    if (set & kSetsMode) fixed_mode = (set & kModeFixed) != 0;
    if (set & kSetsOperator) pending_op = e.op;
}

// True for the commands that only read their arguments and give an integer,
// allocating nothing and never failing: a call of one of them may hand it
// the texts of variables and literals in place of copies.
inline bool reads_only(int32_t command) {
    return command == kCmdLen || command == kCmdVal || command == kCmdAsc || command == kCmdInstr;
}

// True for the string functions, which neither poll the virtual PC, nor
// change the mode, the break state or the p-code: after one of them the
// poll has no news from outside to look at.
inline bool quiet_command(int32_t command) {
    return reads_only(command) || command == kCmdMid || command == kCmdLeft || command == kCmdRight ||
           command == kCmdChr || command == kCmdStr;
}

// Step over a number operand at p.
inline int32_t past_number(const uint8_t* code, int32_t p) {
    read_num(code, p);
    return p;
}

// An instruction that fails with `status`.
inline void decode_fail(Decoded& d, int32_t status) {
    d.kind = k_fail;
    d.n = status;
}

// Decode the instruction at pc, reading its operands as the fetch loop takes
// them; records are looked up once here, as the run tables do not change
// during a run. Returns the position after the instruction.
int32_t decode_at(const uint8_t* code, int32_t pc, Decoded& d) {
    d = Decoded{};
    d.t = -1;
    d.pos = pc;
    const uint8_t op = code[pc++];
    switch (op) {
        case op_end: d.kind = k_end; break;
        case op_line: d.kind = k_line; d.n = read_num(code, pc); break;
        case op_stmt: d.kind = k_stmt; d.n = read_num(code, pc); break;
        case op_nop:
        case op_if_mark:
        case op_join: d.kind = k_nop; break;
        case op_mode: {
            const uint8_t x = code[pc++];
            d.kind = x == '0' ? k_mode_int : x == '1' ? k_mode_fixed : x == '2' ? k_mode_div : x == '3' ? k_mode_mul : k_nop;
            break;
        }
        case op_operator: d.kind = k_operator; d.a = code[pc++]; break;
        case op_number:
            d.kind = k_number;
            d.n = read_num(code, pc);
            if (code[pc] == op_fraction) {
                d.a = 1;
                d.m = ++pc;
                pc = past_number(code, pc);
            }
            break;
        case op_fraction: d.kind = k_nop; pc = past_number(code, pc); break;
        case op_var:
            d.kind = k_var;
            d.a = code[pc++];
            d.b = code[pc++] == '2';
            d.n = read_num(code, pc);
            break;
        case op_strvar:
        case op_assign:
        case op_strassign:
            d.kind = op == op_strvar ? k_strvar : op == op_assign ? k_assign : k_strassign;
            d.a = code[pc++];
            d.n = read_num(code, pc);
            break;
        case op_literal: d.kind = k_literal; d.n = read_num(code, pc); break;
        case op_open: d.kind = k_open; break;
        case op_call_open: d.kind = k_call_open; break;
        case op_close: {
            const uint8_t kind = code[pc++];
            if (kind == '1') {
                d.kind = k_close_bracket;
            } else if (kind == '2') {
                d.kind = k_close_call;
                d.a = code[pc++];
            } else {
                d.kind = k_close_other;
                d.a = kind;
            }
            break;
        }
        case op_arg:
        case op_strarg: {
            int s = code[pc++] - '0';
            if (s < 0 || s >= kArgSlots) s = 0;
            d.kind = op == op_arg ? k_arg : k_strarg;
            d.a = static_cast<uint8_t>(s);
            break;
        }
        case op_argcount: {
            const int s = code[pc++] - '0';
            d.kind = k_argcount;
            d.a = static_cast<uint8_t>(s < 0 || s > kArgSlots ? 0 : s);
            break;
        }
        case op_command:
            d.kind = k_command;
            d.n = read_num(code, pc);
            d.c = quiet_command(d.n);
            break;
        case op_compare: d.kind = k_compare; break;
        case op_numtest:
        case op_strtest: {
            d.kind = op == op_numtest ? k_numtest : k_strtest;
            d.a = code[pc++];
            d.b = code[pc++];
            // A holding condition linked by Or: the whole condition holds,
            // so execution goes on at the 'q' that ends it.
            int32_t p = pc;
            if (d.b == '1')
                while (code[p] != op_cond_end && code[p] != op_end) ++p;
            d.n = p;
            break;
        }
        case op_cond_end:
        case op_branch_end: d.kind = k_clear; break;
        case op_else: d.kind = k_else; break;
        case op_goto:
        case op_gosub:
            d.kind = op == op_goto ? k_goto : k_gosub;
            d.n = label_address(read_num(code, pc));
            break;
        case op_return: d.kind = k_return; break;
        case op_pop: d.kind = k_pop; break;
        case op_for_first:
        case op_for_top:
        case op_for_step:
        case op_next: {
            const int32_t id = read_num(code, pc);
            const ForRecord* f = by_id(rt.fors, rt.for_n, id);
            if (op == op_for_top || op == op_for_step) {
                d.a = code[pc++];
                d.m = read_num(code, pc);
            }
            if (!f) {
                decode_fail(d, kUnknownCause);
            } else if (op == op_next) {
                d.kind = k_jump;
                d.n = f->top_address;
            } else {
                d.kind = op == op_for_first ? k_for_first : op == op_for_top ? k_for_top : k_for_step;
                d.n = id;
            }
            break;
        }
        case op_leave: {
            const uint8_t x = code[pc++];
            const int32_t id = read_num(code, pc);
            int32_t target = -1;
            if (x == '1') {
                if (const RepeatRecord* r = by_id(rt.repeats, rt.repeat_n, id)) target = r->exit_address;
            } else if (x == '2' || x == '4') {
                if (const DoRecord* r = by_id(rt.dos, rt.do_n, id)) target = x == '2' ? r->top_address : r->exit_address;
            } else if (x == '3') {
                if (const ForRecord* r = by_id(rt.fors, rt.for_n, id)) target = r->exit_address;
            }
            if (target < 0) {
                decode_fail(d, kUnknownCause);
            } else {
                d.kind = k_jump;
                d.n = target;
            }
            break;
        }
        case op_until: {
            const uint8_t x = code[pc++];
            if (x == '2' || x == '3' || x == '4') {
                if (x != '2') d.b = code[pc++];
                const int32_t id = read_num(code, pc);
                if (!by_id(rt.repeats, rt.repeat_n, id)) {
                    decode_fail(d, kUntilWithoutRepeat);
                } else {
                    d.kind = x == '2' ? k_until_save : k_until_test;
                    d.a = x;
                    d.n = id;
                }
            } else {
                decode_fail(d, kUnknownCause);
            }
            break;
        }
        case op_switch: {
            const uint8_t x = code[pc++];
            if (x == 's') {
                d.kind = k_nop;
                break;
            }
            const int32_t id = read_num(code, pc);
            const SwitchRecord* sw = by_id(rt.switches, rt.switch_n, id);
            d.a = x;
            d.n = id;
            if (!sw)
                decode_fail(d, kUnknownCause);
            else if (x == '1' || x == '2' || x == '3')
                d.kind = k_switch_value;
            else if (x == 'a' || x == 'b' || x == 'c')
                d.kind = k_case;
            else if (x == 'v')
                d.kind = k_default;
            else if (x == 'x' || x == 'z') {
                d.kind = k_jump;
                d.n = sw->end_address;
            } else
                decode_fail(d, kUnknownCause);
            break;
        }
        case op_handler: {
            const uint8_t x = code[pc++];
            const uint8_t y = code[pc++];
            d.kind = k_handler;
            d.a = x;
            d.b = y;
            if (y == 'G' || y == 'g') {
                const int32_t n = read_num(code, pc);
                d.n = label_address(n);
                d.m = static_cast<uint32_t>(n) < static_cast<uint32_t>(rt.label_n) ? rt.label_scope[n] : 0;
            } else if (y != 'c' || x != '1') {
                d.b = 0;
            }
            break;
        }
        case op_proc: {
            const uint8_t x = code[pc++];
            if (x == '0') {
                const Procedure* p = by_id(rt.procs, rt.proc_n, read_num(code, pc));
                if (p) {
                    d.kind = k_jump;
                    d.n = p->end_address;
                } else {
                    decode_fail(d, kUserProcNotFound);
                }
            } else if (x == '3') {
                d.kind = k_proc_call;
                d.n = read_num(code, pc);
            } else if (x == '1' || x == '2') {
                d.kind = k_proc_return;
                d.a = code[pc++] == '1';
            } else {
                decode_fail(d, kUnknownCause);
            }
            break;
        }
        case op_array: {
            const uint8_t x = code[pc++];
            if (x == '6') {
                d.kind = k_array_bound;
                d.n = code[pc++] - '0';
                break;
            }
            d.kind = k_array;
            d.a = x;
            d.n = read_num(code, pc);
            if (x == '8' || x == '9') d.m = code[pc++] - '0';
            break;
        }
        case op_data: {
            const uint8_t x = code[pc++];
            switch (x) {
                case '"': d.kind = k_nop; pc = past_number(code, pc); break;
                case '-':
                    if (code[pc] == op_number) ++pc;
                    [[fallthrough]];
                case 'n':
                    d.kind = k_nop;
                    pc = past_number(code, pc);
                    if (code[pc] == op_fraction) pc = past_number(code, pc + 1);
                    break;
                case '0':
                case '1':
                    d.kind = k_read;
                    d.a = x;
                    d.b = code[pc++];
                    d.n = read_num(code, pc);
                    break;
                case 'd':
                    d.kind = k_restore;
                    d.n = label_address(read_num(code, pc));
                    break;
                default: decode_fail(d, kUnknownCause); break;
            }
            break;
        }
        case op_input:
            d.kind = k_input;
            d.a = code[pc++];
            d.b = code[pc++];
            d.c = code[pc++];
            d.n = read_num(code, pc);
            break;
        case op_print:
            d.kind = k_print;
            d.a = code[pc++];
            d.b = code[pc++];
            break;
        case op_polygon: d.kind = k_polygon; d.a = code[pc++]; break;
        case op_stop: d.kind = k_stop; d.a = code[pc++]; break;
        default: decode_fail(d, kUnknownCause); break;
    }
    return pc;
}

// The traces: entries one after another, each run ended by a k_continue or
// a k_past_end entry, and for each position of the p-code the entry decoded
// from it (-1 none). Without room for them every instruction is decoded
// again each time it runs, into a trace of one instruction.
struct Traces {
    Decoded* entries = nullptr;
    int32_t count = 0, cap = 0;
    int32_t* entry_of = nullptr;
    int32_t last = 0;        // positions from here on are past the end byte
    uint32_t forgotten = 0;  // counts the times every trace was forgotten
};
Traces traces;
// The entry for a position past the end, and the trace of one instruction
// used without room for traces; each is followed by a spare entry, as the
// fetch loop reads the position of the entry after the one it executes.
Decoded past_end_entries[2];
Decoded& past_end = past_end_entries[0];
Decoded single[3];

// Forget every trace.
void forget_traces() {
    if (traces.entry_of) std::memset(traces.entry_of, 0xFF, static_cast<size_t>(traces.last + 1) * sizeof(int32_t));
    traces.count = 0;
    ++traces.forgotten;
}

// Room for two more entries: the traces grow, or are all forgotten when they cannot.
void make_room_for_trace() {
    if (traces.count + 2 <= traces.cap) return;
    const int32_t want = traces.cap * 2;
    void* grown = qel_realloc(traces.entries, static_cast<size_t>(want) * sizeof(Decoded));
    if (grown) {
        traces.entries = static_cast<Decoded*>(grown);
        traces.cap = want;
    } else {
        forget_traces();
    }
}

// In the entries [from, to) of a new trace, let each instruction that only
// marks a line or a statement, sets the mode or the operator carry the
// instruction that follows it (and
// up to two more such instructions between them): its entry becomes that
// instruction's, with these leading ones. The entries after it stay as they
// are, so a poll among them, and a jump to any of them, finds them there.
void carry_leading_instructions(int32_t from, int32_t to) {
    constexpr int32_t kMostLeading = 3;
    Decoded* e = traces.entries;
    for (int32_t i = from; i < to; ++i) {
        if (!sets_mode_or_operator(e[i])) continue;
        Effect all = {};
        int32_t j = i;
        while (j < to && j - i < kMostLeading && sets_mode_or_operator(e[j])) add_effect(e[j++], all);
        if (j >= to || sets_mode_or_operator(e[j])) continue;
        Effect first = {};
        add_effect(e[i], first);
        Decoded carrier = e[j];
        carrier.pos = e[i].pos;
        carrier.t = -1;
        carrier.pre = static_cast<uint8_t>(j - i);
        carrier.pre_effect = all;
        carrier.first_effect = first;
        e[i] = carrier;
    }
}


// In the entries [from, to) of a new trace, mark each '[' that opens a call
// of such a command whose arguments are each a variable, a number or a
// literal taken straight into its slot: c 1, m the entries to the ')2' that
// closes it, n the instructions after the '[' up to that one. Leading
// instructions may set the number mode there, never an operator. frac and
// frac_scale hold the numeric and string slots it reads (see run_reading_call).
void mark_reading_calls(int32_t from, int32_t to) {
    Decoded* e = traces.entries;
    for (int32_t i = from; i < to; ++i) {
        if (e[i].kind != k_call_open) continue;
        int32_t j = i + e[i].pre + 1;
        int32_t count = 0;
        bool shaped = false;
        while (j < to) {
            const Decoded& x = e[j];
            if (x.pre_effect.set & kSetsOperator) break;
            count += x.pre + 1;
            const int32_t after = j + x.pre + 1;
            if (x.kind == k_argcount) {
                j = after;
                continue;
            }
            if (x.kind == k_command) {
                if (!reads_only(x.n) || after >= to) break;
                const Decoded& close = e[after];
                if (close.kind != k_close_call || (close.pre_effect.set & kSetsOperator)) break;
                count += close.pre + 1;
                j = after;
                shaped = true;
                break;
            }
            // A value and the slot it goes into.
            const bool number = x.kind == k_var || x.kind == k_number;
            const bool text = x.kind == k_strvar || x.kind == k_literal;
            if ((!number && !text) || after >= to) break;
            const Decoded& slot = e[after];
            if (slot.kind != (number ? k_arg : k_strarg) || (slot.pre_effect.set & kSetsOperator)) break;
            count += slot.pre + 1;
            j = after + slot.pre + 1;
        }
        if (!shaped) continue;
        // The slots the call reads, as the count each array needs (global
        // in the upper half, local in the lower), so that a run checks them
        // all at once.
        uint32_t need_num = 0, need_str = 0;
        bool small = true;
        for (int32_t k = i + e[i].pre + 1; k < j; k += e[k].pre + 1) {
            if (e[k].kind != k_var && e[k].kind != k_strvar) continue;
            if (e[k].n < 0 || e[k].n >= 0xFFFF) {
                small = false;
                break;
            }
            uint32_t& need = e[k].kind == k_var ? need_num : need_str;
            const uint32_t want = static_cast<uint32_t>(e[k].n) + 1;
            const int shift = e[k].a == '1' ? 16 : 0;
            if (want > ((need >> shift) & 0xFFFF)) need = (need & ~(0xFFFFu << shift)) | (want << shift);
        }
        if (!small) continue;
        e[i].c = 1;
        e[i].m = j - i;
        e[i].n = count;
        e[i].frac = static_cast<int32_t>(need_num);
        e[i].frac_scale = static_cast<int32_t>(need_str);
    }
}

// In the entries [from, to) of a new trace, mark each string variable that
// is compared with a literal right after it (its value, 'F', the literal,
// 'E', with no leading instructions among them): c 1; and each that a
// literal is joined to right after it (only instructions of no effect
// between them): c 2.
void mark_literal_tests(int32_t from, int32_t to) {
    Decoded* e = traces.entries;
    for (int32_t i = from; i < to; ++i) {
        if (e[i].kind != k_strvar) continue;
        const int32_t j = i + e[i].pre + 1;
        if (j < to && e[j].kind == k_literal && e[j].pre_effect.set == 0) e[i].c = 2;
        if (j + 2 >= to) continue;
        if (e[j].kind == k_compare && e[j + 1].kind == k_literal && e[j + 2].kind == k_strtest && !e[j].pre &&
            !e[j + 1].pre && !e[j + 2].pre)
            e[i].c = 1;
    }
}

// A string variable's text t and the literal lit after it (neither empty)
// into the empty string accumulator as one block, when that block is the
// one that copying t and then appending lit makes: the kept block of a
// replaced text if both sizes leave it in place, else a new block when both
// sizes take the same size class. None (and nothing done) otherwise.
char* join_in_one_block(const char* t, const char* lit) {
    const size_t n = std::strlen(t), l = std::strlen(lit);
    char* block = nullptr;
    if (spare_text) {
        if (arena_resizes_in_place(spare_text, n + 2) && arena_resizes_in_place(spare_text, n + l + 2)) {
            block = static_cast<char*>(qel_realloc(spare_text, n + l + 2));
            if (block) spare_text = nullptr;
        }
    } else {
        const size_t room = arena_block_room(n + 2);
        if (room != 0 && room == arena_block_room(n + l + 2) && arena_free_bytes() >= n + l + 2)
            block = static_cast<char*>(qel_alloc_text(&malfreecntr, n + l + 2));
    }
    if (block) {
        std::memcpy(block, t, n);
        std::memcpy(block + n, lit, l + 1);
    }
    return block;
}

// Decode the trace that starts at pos (a position with no entry yet): the
// instructions from there on, up to one already decoded, the end of the
// p-code or the end of the room. Returns its first entry.
int32_t decode_trace(int32_t pos) {
    make_room_for_trace();
    const int32_t first = traces.count;
    for (;;) {
        const int32_t k = traces.count++;
        traces.entry_of[pos] = k;
        pos = decode_at(pcode_buf, pos, traces.entries[k]);
        Decoded& end = traces.entries[traces.count];
        end = Decoded{};
        end.pos = pos;
        end.t = -1;
        if (static_cast<uint32_t>(pos) >= static_cast<uint32_t>(traces.last)) {
            end.kind = k_past_end;
        } else if (traces.entry_of[pos] >= 0) {
            end.kind = k_continue;
            end.t = traces.entry_of[pos];
        } else if (traces.count + 2 <= traces.cap) {
            continue;
        } else {
            end.kind = k_continue;
        }
        ++traces.count;
        carry_leading_instructions(first, traces.count - 1);
        mark_reading_calls(first, traces.count - 1);
        mark_literal_tests(first, traces.count - 1);
        return first;
    }
}

// The entry of the instruction at pos, decoding its trace when it has none.
// May move or forget every other entry, so it is called last.
Decoded* trace_at(int32_t pos) {
    if (static_cast<uint32_t>(pos) >= static_cast<uint32_t>(traces.last)) {
        past_end = Decoded{};
        past_end.kind = k_past_end;
        past_end.pos = pos;
        return &past_end;
    }
    if (!traces.entry_of) {
        const int32_t after = decode_at(pcode_buf, pos, single[0]);
        single[1] = Decoded{};
        single[1].kind = k_continue;
        single[1].t = -1;
        single[1].pos = after;
        return single;
    }
    const int32_t k = traces.entry_of[pos];
    return traces.entries + (k >= 0 ? k : decode_trace(pos));
}

// The entry of the target (position `pos`) of instruction d the first time:
// it is kept in d. d itself may move, so it is told by its entry number.
Decoded* find_jump_target(Decoded* d, int32_t pos) {
    if (!traces.entry_of || d < traces.entries || d >= traces.entries + traces.cap) return trace_at(pos);
    const int32_t k = static_cast<int32_t>(d - traces.entries);
    const uint32_t forgotten = traces.forgotten;
    Decoded* target = trace_at(pos);
    if (target != &past_end && traces.forgotten == forgotten) traces.entries[k].t = static_cast<int32_t>(target - traces.entries);
    return target;
}

// The entry of the target (position `pos`) of instruction d.
inline Decoded* jump_target(Decoded* d, int32_t pos) {
    return d->t >= 0 ? traces.entries + d->t : find_jump_target(d, pos);
}

// Make room for the traces of a run; false when there is none.
bool alloc_traces() {
    // Fetching the end byte's position ends the run without executing it;
    // an empty p-code still runs its one end byte.
    traces.last = pcode_len > 0 ? pcode_len - 1 : 1;
    traces.cap = traces.last / 2 + 64;
    traces.count = 0;
    traces.entries = static_cast<Decoded*>(qmalloc(static_cast<size_t>(traces.cap) * sizeof(Decoded)));
    traces.entry_of = static_cast<int32_t*>(qmalloc(static_cast<size_t>(traces.last + 1) * sizeof(int32_t)));
    if (!traces.entries || !traces.entry_of) {
        qfree(traces.entries);
        qfree(traces.entry_of);
        traces.entries = nullptr;
        traces.entry_of = nullptr;
        traces.cap = 0;
        return false;
    }
    std::memset(traces.entry_of, 0xFF, static_cast<size_t>(traces.last + 1) * sizeof(int32_t));
    return true;
}

// Free the traces.
void free_traces() {
    qfree(traces.entries);
    qfree(traces.entry_of);
    traces = Traces{};
}

// Forget every decoded instruction and scan result: the program poked its
// own p-code, so they are worked out again from the new bytes.
void forget_pcode_caches() {
    const size_t n = static_cast<size_t>(pcode_len) + kPcodePadding;
    if (scan_cache) std::memset(scan_cache, 0, n * sizeof(int32_t));
    forget_traces();
    pcode_writes_seen = mem_watched_writes;
}

// Where a test goes on: d the test's entry, next the entry after it, holds
// what the test found.
[[gnu::always_inline]] inline Decoded* test_outcome(Decoded* d, Decoded* next, bool holds) {
    if (holds) {
        if (d->b == '1') next = jump_target(d, d->n);
    } else if (d->b != '1') {
        // Where a failed condition goes on depends only on where
        // it stands: found once, kept as the target.
        // The line markers taken on the way are kept with it:
        // c tells which of line n and offset m they set.
        if (d->t >= 0) {
            if (d->c) {
                if (d->c & 1) pcode_line = d->n;
                pcode_offset = d->m;
            }
            next = traces.entries + d->t;
        } else {
            int32_t to = next->pos;
            uint8_t set = 0;
            int32_t line = 0, offset = 0;
            if_false_scan(pcode_buf, to, set, line, offset);
            if (set & 1) pcode_line = line;
            if (set) pcode_offset = offset;
            d->c = set;
            d->n = line;
            d->m = offset;
            next = find_jump_target(d, to);
        }
    }
    return next;
}

// ---- Calls of commands that only read ------------------------------------------------------------------

// Run a call that mark_reading_calls marked, from its '[' entry d (its
// leading instructions done) through the ')2' that closes it, as its entries
// would run one by one with no poll due among them, except that the texts of
// its string arguments are lent to their slots instead of copied there and
// its frame is kept here: the command reads them, allocates nothing and
// never fails, so nothing it or the program sees differs. Sets `after` to
// the entry after the ')2'. False, with nothing done, when a variable it
// names is not there.
bool run_reading_call(Decoded* d, int32_t& status, Decoded*& after) {
    Decoded* const close = d + d->m;
    const auto need_num = static_cast<uint32_t>(d->frac), need_str = static_cast<uint32_t>(d->frac_scale);
    if ((need_num >> 16) > static_cast<uint32_t>(gnum_size) || (need_num & 0xFFFF) > static_cast<uint32_t>(lnum_size) ||
        (need_str >> 16) > static_cast<uint32_t>(gstr_size) || (need_str & 0xFFFF) > static_cast<uint32_t>(lstr_size))
        return false;
    // The frame '[' pushes: the accumulators and the slots in use.
    const int32_t frame_acc = acc;
    const uint8_t frame_pending = pending_op;
    char* const frame_str = str_acc;
    const int32_t high = arg_high;
    int32_t saved_int[kArgSlots];
    char* saved_str[kArgSlots];
    take_arg_slots(saved_int, saved_str);
    acc = 0;
    pending_op = 0;
    str_acc = nullptr;
    const char* text = nullptr;
    for (Decoded* x = d + d->pre + 1; x < close; x += x->pre + 1) {
        if (x->pre) apply_effect(x->pre_effect);
        switch (x->kind) {
            case k_var: {
                const int32_t v = var_value(*num_var(x->a, x->n), x->b);
                acc = v;
                break;
            }
            case k_number: {
                const int32_t v = number_value(*x);
                acc = v;
                break;
            }
            case k_arg:
                if (x->a >= arg_high) arg_high = x->a + 1;
                arg_int[x->a] = acc;
                acc = 0;
                break;
            case k_strvar:
                strvar_block = *str_var(x->a, x->n);
                text = strvar_block;
                break;
            case k_literal: text = by_id(rt.lits, rt.lit_n, x->n); break;
            case k_strarg:
                if (x->a >= arg_high) arg_high = x->a + 1;
                if (text && *text) {
                    // The copy the end of the call would have freed.
                    as_if_copied(text);
                    arg_str[x->a] = const_cast<char*>(text);
                }
                text = nullptr;
                break;
            case k_argcount: arg_count = x->a; break;
            case k_command:
                pcode_pc = (x + x->pre + 1)->pos;
                status = run_sysproc(x->n);
                break;
            default: break;
        }
    }
    if (close->pre) apply_effect(close->pre_effect);
    // The end of the call: the lent texts go back unfreed, the caller's
    // slots return, and the result joins the frame.
    for (int32_t k = 0; k < arg_high; ++k) arg_str[k] = nullptr;
    for (int32_t k = high; k < arg_high; ++k) arg_int[k] = 0;
    for (int32_t k = 0; k < high; ++k) {
        arg_int[k] = saved_int[k];
        arg_str[k] = saved_str[k];
    }
    arg_high = high;
    int32_t v = ret_int;
    if (close->a == '1')
        v = v / fixed_scale;
    else if (close->a == '2')
        v = wrap_mul(v, fixed_scale);
    acc = frame_pending ? combine(frame_acc, v, frame_pending, fixed_mode) : v;
    pending_op = 0;
    str_acc = frame_str;
    after = close + close->pre + 1;
    return true;
}

// ---- The fetch loop ---------------------------------------------------------------------------------

// Fetch and execute instructions until the status is not 0; the status.
int32_t run_loop() {
    const uint8_t* const code = pcode_buf;
    int32_t status = kOk;
    int32_t countdown = kPollBatch;
    bool outside_news = true;  // a command, an input or the printer ran, or the virtual PC was polled
    bool graphics = curmode >= 3;
    // Set by the poll when no poll is due after an instruction that only
    // sets the mode or the operator but at the end of a batch: not in a
    // graphics mode, no flag of the engine set. Cleared while unsure.
    bool quiet = false;
    Decoded* d = trace_at(0);
    for (;;) {
        // The entry after d is the instruction after it, or says where that is.
        Decoded* next = d + 1;
        if (d->pre) {
            // The leading instructions run together with d's own unless a
            // poll is due after one of them; then the first runs alone.
            if (countdown <= d->pre || !quiet) {
                apply_effect(d->first_effect);
                goto poll;
            }
            apply_effect(d->pre_effect);
            countdown -= d->pre;
            next = d + d->pre + 1;
        }
        {
        // The position after the instruction's operands.
        const int32_t pc = next->pos;
        switch (d->kind) {
            case k_continue:
                // Not an instruction: no poll.
                d = d->t >= 0 ? traces.entries + d->t : trace_at(d->pos);
                continue;
            case k_past_end:
                // Fetching at the end byte's position or beyond (a position
                // that a program poking its own p-code spoilt) ends the run
                // without executing anything there, and without a poll.
                pcode_pc = d->pos;
                return kEndOfProgram;
            case k_end: status = kEndOfProgram; break;
            case k_line:
                pcode_line = d->n;
                pcode_offset = 0;
                clear_accumulators();
                fixed_mode = false;
                break;
            case k_stmt:
                pcode_offset = d->n;
                clear_accumulators();
                fixed_mode = false;
                break;
            case k_nop: break;
            case k_mode_int: fixed_mode = false; break;
            case k_mode_fixed: fixed_mode = true; break;
            case k_mode_div: acc = acc / fixed_scale; break;
            case k_mode_mul: acc = wrap_mul(acc, fixed_scale); break;
            case k_operator: pending_op = d->a; break;
            case k_number: {
                const int32_t v = number_value(*d);
                acc = pending_op ? combine(acc, v, pending_op, fixed_mode) : v;
                pending_op = 0;
                break;
            }
            case k_var: {
                const int32_t* var = num_var(d->a, d->n);
                if (!var) {
                    status = kUnknownCause;
                    break;
                }
                const int32_t v = var_value(*var, d->b);
                acc = pending_op ? combine(acc, v, pending_op, fixed_mode) : v;
                pending_op = 0;
                break;
            }
            case k_strvar: {
                char** var = str_var(d->a, d->n);
                if (!var) {
                    status = kUnknownCause;
                    break;
                }
                strvar_block = *var;
                if (d->c == 2 && !str_acc && quiet && countdown > next->pre + 1 && *var && **var) {
                    // The literal joined right after it goes into the same
                    // block (the copy would have grown in place).
                    const char* lit = by_id(rt.lits, rt.lit_n, next->n);
                    if (lit && *lit) {
                        if (char* block = join_in_one_block(*var, lit)) {
                            str_acc = block;
                            countdown -= next->pre + 1;
                            next += next->pre + 1;
                            break;
                        }
                    }
                }
                status = append_text(*var);
                if (d->c == 1 && !status && quiet && countdown > 3) {
                    // Compared with a literal right away ('F', the literal,
                    // 'E'): the literal is compared where it stands, without
                    // the copy the test would have freed.
                    save_left_side();
                    Decoded* const test = next + 2;
                    const char* lit = by_id(rt.lits, rt.lit_n, next[1].n);
                    if (!lit || !*lit) lit = nullptr;
                    if (lit) as_if_copied(lit);
                    const bool eq = str_equal(saved_left_str, lit);
                    countdown -= 3;
                    next = test_outcome(test, test + 1, test->a == '6' ? !eq : eq);
                }
                break;
            }
            case k_literal: status = append_text(by_id(rt.lits, rt.lit_n, d->n)); break;
            case k_assign: {
                int32_t* var = num_var(d->a, d->n);
                if (!var) {
                    status = kUnknownCause;
                    break;
                }
                *var = acc;
                acc = 0;
                pending_op = 0;
                break;
            }
            case k_strassign: {
                char** var = str_var(d->a, d->n);
                if (!var) {
                    status = kUnknownCause;
                    break;
                }
                drop_text(*var);
                *var = str_acc;
                str_acc = nullptr;
                acc = 0;
                pending_op = 0;
                break;
            }
            case k_open:
                if (eval_depth < eval_cap) {
                    EvalFrame& f = eval_stack[eval_depth++];
                    f.pending = pending_op;
                    f.acc = acc;
                    f.str = str_acc;
                    f.has_args = 0;
                    acc = 0;
                    pending_op = 0;
                    str_acc = nullptr;
                } else {
                    status = push_eval_frame(false);
                }
                break;
            case k_call_open:
                if (d->c && quiet && countdown > d->n && eval_depth < eval_cap) {
                    Decoded* after = nullptr;
                    if (run_reading_call(d, status, after)) {
                        // Such a command changes nothing the poll after a
                        // command looks at: no news from outside.
                        countdown -= d->n;
                        next = after;
                        break;
                    }
                }
                status = push_eval_frame(true);
                break;
            case k_close_bracket:
                // A bracket around numbers closes in line; texts take the full way.
                if (eval_depth > 0) {
                    const EvalFrame& f = eval_stack[eval_depth - 1];
                    if (!f.has_args && !f.str) {
                        --eval_depth;
                        acc = f.pending ? combine(f.acc, acc, f.pending, fixed_mode) : acc;
                        pending_op = 0;
                        break;
                    }
                }
                status = close_eval_frame('1', 0);
                break;
            case k_close_call: status = close_eval_frame('2', d->a); break;
            case k_close_other: status = close_eval_frame(d->a, 0); break;
            case k_arg:
                if (d->a >= arg_high) arg_high = d->a + 1;
                arg_int[d->a] = acc;
                acc = 0;
                pending_op = 0;
                break;
            case k_strarg:
                if (d->a >= arg_high) arg_high = d->a + 1;
                qfree(arg_str[d->a]);
                arg_str[d->a] = str_acc;
                str_acc = nullptr;
                break;
            case k_argcount: arg_count = d->a; break;
            case k_command:
                pcode_pc = pc;
                status = run_sysproc(d->n);
                if (!d->c) outside_news = true;
                break;
            case k_compare: save_left_side(); break;
            case k_numtest:
            case k_strtest: {
                bool holds;
                if (d->kind == k_numtest) {
                    holds = compare_numbers(saved_left, acc, d->a);
                } else {
                    const bool eq = str_equal(saved_left_str, str_acc);
                    holds = d->a == '6' ? !eq : eq;
                }
                clear_accumulators();
                next = test_outcome(d, next, holds);
                break;
            }
            case k_clear: clear_accumulators(); break;
            case k_else: {
                if (d->t >= 0) {
                    next = traces.entries + d->t;
                } else {
                    int32_t to = pc;
                    skip_else(code, to);
                    next = find_jump_target(d, to);
                }
                break;
            }
            case k_goto:
                clear_accumulators();
                next = jump_target(d, d->n);
                break;
            case k_jump: next = jump_target(d, d->n); break;
            case k_gosub:
                if (push_gosub_at(pc, pcode_line, pcode_offset)) {
                    status = kOutOfMemory;
                    break;
                }
                clear_accumulators();
                next = jump_target(d, d->n);
                break;
            case k_return:
                if (gosub_depth == 0) {
                    status = kReturnWithoutGosub;
                    break;
                }
                --gosub_depth;
                pcode_line = gosub_stack[gosub_depth].line;
                pcode_offset = gosub_stack[gosub_depth].offset;
                if (gosub_stack[gosub_depth].resumes_scope) resume_scope(gosub_stack[gosub_depth]);
                clear_accumulators();
                next = trace_at(gosub_stack[gosub_depth].pc);
                break;
            case k_pop:
                if (gosub_depth == 0) {
                    status = kPopWithoutGosub;
                    break;
                }
                --gosub_depth;
                clear_accumulators();
                break;
            case k_for_first: rt.fors[d->n]->state = -1; break;
            case k_for_top: {
                const ForRecord* f = rt.fors[d->n];
                const int32_t* var = num_var(d->a, d->m);
                if (!var) {
                    status = kUnknownCause;
                    break;
                }
                if (f->state != -1 && (f->state == 1 ? *var >= acc : *var <= acc)) next = jump_target(d, f->exit_address);
                break;
            }
            case k_for_step: {
                ForRecord* f = rt.fors[d->n];
                int32_t* var = num_var(d->a, d->m);
                if (!var) {
                    status = kUnknownCause;
                    break;
                }
                if (f->state != -1) *var = wrap_add(*var, acc);
                f->state = acc >= 0 ? 1 : 0;
                acc = 0;
                pending_op = 0;
                break;
            }
            case k_until_save: {
                RepeatRecord* r = rt.repeats[d->n];
                r->left_value = acc;
                qfree(r->left_text);
                r->left_text = str_acc;
                str_acc = nullptr;
                acc = 0;
                pending_op = 0;
                break;
            }
            case k_until_test: {
                const RepeatRecord* r = rt.repeats[d->n];
                bool holds;
                if (d->a == '4') {
                    holds = compare_numbers(r->left_value, acc, d->b);
                } else {
                    const bool eq = str_equal(r->left_text, str_acc);
                    holds = d->b == '6' ? !eq : eq;
                }
                clear_accumulators();
                if (!holds) next = jump_target(d, r->top_address);
                break;
            }
            case k_switch_value: {
                SwitchRecord* sw = rt.switches[d->n];
                if (d->a == '2') {
                    qfree(sw->text);
                    sw->text = str_acc;
                    str_acc = nullptr;
                } else {
                    sw->value = acc;
                }
                sw->matched = 0;
                clear_accumulators();
                break;
            }
            case k_case: {
                SwitchRecord* sw = rt.switches[d->n];
                if (!sw->matched) {
                    const bool hit = d->a == 'b' ? str_equal(sw->text, str_acc) : acc == sw->value;
                    if (hit) {
                        sw->matched = 1;
                    } else {
                        if (d->t >= 0) {
                            next = traces.entries + d->t;
                        } else {
                            int32_t to = pc;
                            switch_scan(code, to, sw);
                            next = find_jump_target(d, to);
                        }
                    }
                }
                clear_accumulators();
                break;
            }
            case k_default: rt.switches[d->n]->matched = 1; break;
            case k_handler: {
                const Handler h = {d->b, d->n, d->m};
                if (d->a == '1')
                    err_handler = h;
                else if (d->a == '2')
                    brk_handler = h;
                break;
            }
            case k_proc_call: {
                int32_t to = pc;
                status = proc_call(d->n, to);
                if (to != pc) next = trace_at(to);
                break;
            }
            case k_proc_return: {
                int32_t to = pc;
                status = proc_return(d->a != 0, to);
                if (to != pc) next = trace_at(to);
                break;
            }
            case k_array_bound: array_keep_bound(d->n); break;
            case k_array: {
                const uint8_t x = d->a;
                const int32_t id = d->n;
                Array* a = by_id(rt.arrays, rt.array_n, id);
                // Numeric elements in range take the short way; every other
                // case (and every error) goes through the full checks.
                if ((x == '2' || x == '4') && a && a->ints && eval_depth > 0) {
                    EvalFrame& f = eval_stack[eval_depth - 1];
                    const int32_t e = x == '2' ? acc : f.acc;
                    if (!f.has_args && !f.str && static_cast<uint32_t>(e) < static_cast<uint32_t>(a->count)) {
                        --eval_depth;
                        if (x == '2') {
                            int32_t v = a->ints[e];
                            if (a->type == kTypeReal) {
                                if (!fixed_mode) v = v / fixed_scale;
                            } else if (fixed_mode) {
                                v = wrap_mul(v, fixed_scale);
                            }
                            acc = f.pending ? combine(f.acc, v, f.pending, fixed_mode) : v;
                            pending_op = 0;
                        } else {
                            int32_t v = acc;
                            if (a->type == kTypeReal) {
                                if (!fixed_mode) v = wrap_mul(v, fixed_scale);
                            } else if (fixed_mode) {
                                v = v / fixed_scale;
                            }
                            a->ints[e] = v;
                            clear_accumulators();
                        }
                        break;
                    }
                }
                switch (x) {
                    case '1': status = array_dim(id); break;
                    case '2': status = array_read(id, false); break;
                    case '3': status = array_read(id, true); break;
                    case '4': status = array_store(id, false); break;
                    case '5': status = array_store(id, true); break;
                    case '7': status = array_first_index(id); break;
                    case '8': status = array_next_index(id, d->m); break;
                    case '9': status = array_combine(id, d->m); break;
                    default: status = kUnknownCause; break;
                }
                break;
            }
            case k_read: status = data_read(code, d->a == '1', d->b, d->n); break;
            case k_restore:
                data_pos = d->n;
                data_set = true;
                break;
            case k_input:
                status = input_op(d->a, d->b, d->c, d->n);
                // A Ctrl+Break that ended the input is taken right after it.
                outside_news = true;
                break;
            case k_print:
                status = print_op(d->a, d->b);
                // The printer is reached through the BIOS, a poll point of the virtual PC.
                if (printer_on && d->a != 'a') outside_news = true;
                break;
            case k_polygon: {
                const uint8_t x = d->a;
                if (x == '1') {
                    if (push_poly_parm(acc)) status = kOutOfMemory;
                    acc = 0;
                    pending_op = 0;
                } else if (x == '2' || x == '5') {
                    if (push_poly_parm(-1000))
                        status = kOutOfMemory;
                    else
                        status = run_sysproc(x == '2' ? kCmdPolygonFill : kCmdPolygonOutline);
                    free_poly_parms();
                    outside_news = true;
                } else if (x == '3') {
                    printer_on = true;
                } else if (x == '4') {
                    printer_on = false;
                } else {
                    status = kUnknownCause;
                }
                break;
            }
            case k_stop: {
                const uint8_t x = d->a;
                if (x == '2') {
                    clear_variables();
                } else if (x == '3') {
                    int32_t to = pc;
                    unwind_procedures(to);
                    unwind_eval_frames(0);
                    unwind_index_stack(0);
                    clear_variables();
                    pcode_line = 0;
                    pcode_offset = 0;
                    next = trace_at(0);
                } else {
                    status = kEndOfProgram;
                }
                break;
            }
            case k_fail: status = d->n; break;
            default: __builtin_unreachable();
        }
        }

    poll:
        // The poll. Ctrl+Break, Td errors and the compositor's memory flag
        // change only inside commands, keyboard input and printing, and at
        // the virtual PC's poll points, so they are looked at after those
        // and after each batch; the engine's own flags are tested after
        // every instruction.
        if (--countdown == 0) {
            countdown = kPollBatch;
            vclock_spend(kPollBatch * kInstructionCostNs);
            vpc_poll();
            outside_news = true;
        }
        if (status | outside_news | any_engine_alert()) {
            if (outside_news) {
                outside_news = false;
                take_ctrl_break();
                graphics = curmode >= 3;
                if (mem_watched_writes != pcode_writes_seen) {
                    // The program poked its p-code: the next instruction is decoded again.
                    const int32_t at = next->pos;
                    forget_pcode_caches();
                    next = trace_at(at);
                }
            }
            if (status | hadctrlbreak | update_out_mem | td_error.set | div_zero_flag | str_out_of_mem) {
                const int32_t at = next->pos;
                int32_t to = at;
                status = slow_poll(status, code, to);
                if (to != at) next = trace_at(to);
            }
            quiet = !graphics && !div_zero_flag && !str_out_of_mem;
        }
        if (graphics) graphics_poll();
        if (status) {
            pcode_pc = next->pos;
            return status;
        }
        d = next;
    }
}

// ---- Set-up and tear-down ------------------------------------------------------------------------------

// Pad the p-code with zero bytes so that every operand read stops inside the block.
bool pad_pcode() {
    if (!pcode_buf) {
        if (emit_byte(op_end)) return false;
        --pcode_len;
    }
    const size_t want = static_cast<size_t>(pcode_len) + kPcodePadding + 2;
    if (static_cast<size_t>(pcode_size) + 2 < want) {
        void* grown = qel_realloc(pcode_buf, want);
        if (!grown) return false;
        pcode_buf = static_cast<uint8_t*>(grown);
        pcode_size = pcode_len + kPcodePadding;
    }
    std::memset(pcode_buf + pcode_len, 0, static_cast<size_t>(pcode_size) + 2 - static_cast<size_t>(pcode_len));
    return true;
}

// Every run-time table of a run, in order; 0 or status 3.
int32_t set_up() {
    td_clear_error();
    clear_accumulators();
    fixed_mode = false;
    data_set = data_start >= 0;
    data_pos = data_set ? data_start : 0;
    div_zero_flag = false;
    str_out_of_mem = false;
    printer_on = false;
    err_handler = {0, 0, 0};
    brk_handler = {0, 0, 0};
    pcode_pc = 0;
    pcode_line = 0;
    pcode_offset = 0;
    ret_int = 0;
    qfree(ret_str);
    ret_str_shared = nullptr;
    ret_str = nullptr;
    if (!pad_pcode()) return kOutOfMemory;
    if (data_pos > pcode_len) data_pos = pcode_len;

    gnum_size = global_numeric_count + 2;
    gstr_size = global_string_count + 2;
    lnum_size = local_numeric_count + 2;
    lstr_size = local_string_count + 2;
    gnum = alloc_num_slots(global_numeric_count);
    gstr = alloc_str_slots(global_string_count);
    lnum = alloc_num_slots(local_numeric_count);
    lstr = alloc_str_slots(local_string_count);
    if (!gnum || !gstr || !lnum || !lstr) return kOutOfMemory;
    clear_arg_slots();
    std::memset(arg_int, 0, sizeof arg_int);
    arg_high = 0;
    if (build_run_tables()) return kOutOfMemory;
    // Without room for the scan results or the decoded instructions the
    // scans simply run, and the instructions are decoded, every time.
    scan_cache = static_cast<int32_t*>(qcalloc(static_cast<size_t>(pcode_len) + kPcodePadding, sizeof(int32_t)));
    alloc_traces();
    // Programs may address the variables' values and the p-code up to its
    // end byte, never the string slots (host pointers) or the zero bytes
    // after the p-code that end every operand read and forward scan.
    arena_share(gnum, kArenaWholeBlock);
    arena_share(lnum, kArenaWholeBlock);
    arena_share(pcode_buf, static_cast<uint32_t>(pcode_len));
    mem_watch_writes(arena_addr(pcode_buf), static_cast<uint32_t>(pcode_len));
    pcode_writes_seen = mem_watched_writes;
    set_run_sysvars();
    engine_defaults();
    const RunLimits limits = {max_mem_bank, total_sam, total_mod, total_sprites, total_object, total_anim};
    if (int32_t s = runtime_run_start(&limits, true)) return s;
    previous_mode = curmode;
    return 0;
}

// Free everything the run created, in order, and return the machine to a sane state.
int32_t tear_down(int32_t status) {
    if (td_error.set) {
        status = 92 - td_error.code;
        td_clear_error();
    }
    if (curmode >= 3 && autoupdate) updatescreen();
    free_eval_machinery();
    free_gosub_stack();
    free_input_result();
    free_run_tables();
    mem_watch_writes(0, 0);
    qfree(scan_cache);
    scan_cache = nullptr;
    free_traces();
    free_str_slots(lstr, lstr_size);
    free_str_slots(gstr, gstr_size);
    qfree(lnum);
    qfree(gnum);
    lstr = gstr = nullptr;
    lnum = gnum = nullptr;
    lnum_size = lstr_size = gnum_size = gstr_size = 0;
    for (RepeatRecord* r = repeat_list; r; r = r->link) {
        qfree(r->left_text);
        r->left_text = nullptr;
    }
    for (SwitchRecord* s = switch_list; s; s = s->link) {
        qfree(s->text);
        s->text = nullptr;
    }
    qfree(saved_left_str);
    saved_left_str = nullptr;
    qfree(spare_text);
    spare_text = nullptr;
    free_poly_parms();
    qfree(ret_str);
    ret_str_shared = nullptr;
    ret_str = nullptr;
    clear_accumulators();
    clear_arg_slots();
    previous_mode = curmode;
    runtime_run_end();
    printer_on = false;
    strvar_block = nullptr;
    return status;
}

}  // namespace

// Set up, run the fetch loop (unless set-up failed or a Td error is latched), tear down.
int32_t run_pcode() {
    int32_t status = set_up();
    if (status == 0 && !td_error.set) status = run_loop();
    return tear_down(status);
}
