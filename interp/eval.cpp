// The value side of the p-code engine: integer and fixed-point arithmetic,
// string joining and comparison, expression frames, arrays with up to three
// dimensions, user procedures with their frames and results, the run tables
// that find records by id, and the polygon point list.
#include <cmath>
#include <cstring>

#include "interp/engine.h"
#include "interp/engine_internal.h"
#include "interp/pcode.h"
#include "platform/arena.h"
#include "runtime/core/alloc.h"
#include "runtime/core/counted_list.h"
#include "runtime/core/status.h"
#include "runtime/core/strings.h"
#include "runtime/polygon.h"

int32_t acc = 0;
uint8_t pending_op = 0;
char* str_acc = nullptr;
bool fixed_mode = false;
EngineAlerts engine_alerts = {false, false};

int32_t* gnum = nullptr;
char** gstr = nullptr;
int32_t* lnum = nullptr;
char** lstr = nullptr;
int32_t gnum_size = 0, gstr_size = 0, lnum_size = 0, lstr_size = 0;
char* strvar_block = nullptr;

int32_t saved_left = 0;
char* saved_left_str = nullptr;

RunTables rt;

// ---- Arithmetic ------------------------------------------------------------------

// A float truncated toward zero to 32 bits; out of range (or NaN) gives -2147483648.
int32_t float_to_int32(float value) {
    // The range test also refuses NaN, whose comparisons are all false.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t float_to_fixed(float value) { return float_to_int32(value * static_cast<float>(fixed_scale)); }

// fixed_scale = 10 to the power of fixed_decimals.
int32_t set_fixed_scale() {
    int32_t s = 1;
    for (int32_t i = 0; i < fixed_decimals; ++i) s *= 10;
    fixed_scale = s;
    return fixed_decimals;
}

// Combine two operands by an operator in integer or fixed-point mode.
int32_t apply_operator(int32_t left, int32_t right, uint8_t op, bool fixed) {
    if (!fixed) {
        switch (op) {
            case '&': return left & right;
            case '|': return left | right;
            case '^': return left ^ right;
            case '*': return wrap_mul(left, right);
            case '+': return wrap_add(left, right);
            case '-': return wrap_sub(left, right);
            case '/':
                if (right == 0) {
                    div_zero_flag = true;
                    return 0;
                }
                // The one quotient that does not fit wraps to itself.
                if (left == INT32_MIN && right == -1) return INT32_MIN;
                return left / right;
            case '~':
                if (right == 0) {
                    div_zero_flag = true;
                    return 0;
                }
                if (right == -1) return 0;
                return left % right;
            default: return right;
        }
    }
    // Fixed point: both operands as single-precision values, the result
    // scaled back and truncated toward zero.
    const float s = static_cast<float>(fixed_scale);
    const float a = static_cast<float>(left) / s;
    const float b = static_cast<float>(right) / s;
    switch (op) {
        case '+': return float_to_int32((a + b) * s);
        case '-': return float_to_int32((a - b) * s);
        case '*': return float_to_int32((a * b) * s);
        case '/':
            if (right == 0 || b == 0.0f) {
                div_zero_flag = true;
                return 0;
            }
            return float_to_int32((a / b) * s);
        case '~':
            if (right == 0 || b == 0.0f) {
                div_zero_flag = true;
                return 0;
            }
            if (right == -1) return 0;
            return left % right;
        case '^': return wrap_mul(float_to_int32(a) ^ float_to_int32(b), fixed_scale);
        case '&': return wrap_mul(float_to_int32(a) & float_to_int32(b), fixed_scale);
        case '|': return wrap_mul(float_to_int32(a) | float_to_int32(b), fixed_scale);
        default: return right;
    }
}

// ---- Strings ---------------------------------------------------------------------------

// Append a text to a counted heap text, growing it to the combined length + 2.
// A new block is shared with programs as a text (a resized one stays
// shared): every text the string accumulator builds may become a
// variable's, whose characters programs may address.
char* str_append(char* text, const char* more) {
    if (!more || !*more) return text;
    const size_t la = text ? std::strlen(text) : 0;
    const size_t lb = std::strlen(more);
    char* grown = static_cast<char*>(text ? qel_realloc(text, la + lb + 2) : qel_alloc_text(&malfreecntr, la + lb + 2));
    if (!grown) {
        qfree(text);
        str_out_of_mem = true;
        return nullptr;
    }
    std::memcpy(grown + la, more, lb + 1);
    return grown;
}

// Equal texts without regard to letter case; an absent text is empty.
bool str_equal(const char* a, const char* b) { return str_equal_nocase(a, b) != 0; }

// ---- Polygon point list --------------------------------------------------------------

// Append a value at the end of the polygon point list.
int push_poly_parm(int32_t value) { return poly_append(value); }

// Free the polygon point list.
void free_poly_parms() { poly_release(); }

// ---- Growable stacks ---------------------------------------------------------------------

namespace {

// Make room for one more entry in a counted stack block; false when out of memory.
template <typename T>
bool reserve_one(T*& stack, int32_t depth, int32_t& cap) {
    if (depth < cap) return true;
    int32_t want = cap ? cap * 2 : 16;
    void* p = stack ? qel_realloc(stack, sizeof(T) * static_cast<size_t>(want)) : qmalloc(sizeof(T) * static_cast<size_t>(want));
    if (!p) return false;
    stack = static_cast<T*>(p);
    cap = want;
    return true;
}

// Free a counted stack block and forget its entries.
template <typename T>
void release_stack(T*& stack, int32_t& depth, int32_t& cap) {
    qfree(stack);
    stack = nullptr;
    cap = 0;
    depth = 0;
}

}  // namespace

// ---- Expression frames -------------------------------------------------------------------

EvalFrame* eval_stack = nullptr;
int32_t eval_depth = 0;
int32_t eval_cap = 0;
namespace {

// Join the frame's text and the current one into the string accumulator.
int join_frame_text(char* frame_text) {
    if (!frame_text) return 0;
    if (!str_acc) {
        str_acc = frame_text;
        return 0;
    }
    char* joined = str_append(frame_text, str_acc);
    qfree(str_acc);
    str_acc = joined;
    return joined ? 0 : 3;
}
}  // namespace

// Push the accumulators ('[' also the argument slots) and clear them.
int push_eval_frame(bool with_args) {
    if (!reserve_one(eval_stack, eval_depth, eval_cap)) return kOutOfMemory;
    EvalFrame& f = eval_stack[eval_depth++];
    f.pending = pending_op;
    f.acc = acc;
    f.str = str_acc;
    f.has_args = with_args;
    if (with_args) {
        // Only the slots below arg_high may hold anything.
        f.saved_high = static_cast<uint8_t>(arg_high);
        take_arg_slots(f.args_int, f.args_str);
    }
    acc = 0;
    pending_op = 0;
    str_acc = nullptr;
    return 0;
}

namespace {
// Give the argument slots a '[' frame saved back to the caller; the slots
// below arg_high are empty (their texts freed), those above it were.
void restore_args(const EvalFrame& f) {
    const int32_t high = f.saved_high;
    for (int32_t k = high; k < arg_high; ++k) arg_int[k] = 0;
    for (int32_t k = 0; k < high; ++k) {
        arg_int[k] = f.args_int[k];
        arg_str[k] = f.args_str[k];
    }
    arg_high = high;
}
}  // namespace

void free_saved_args(const EvalFrame& f) {
    for (int32_t k = 0; k < f.saved_high; ++k) qfree(f.args_str[k]);
}

// ')': take a call result or close a bracket, combine with the frame, pop it.
int close_eval_frame(uint8_t kind, uint8_t conversion) {
    if (eval_depth == 0) return 1;
    EvalFrame& f = eval_stack[--eval_depth];
    if (kind == '2') {
        qfree(str_acc);
        int32_t v = ret_int;
        if (conversion == '1')
            v = v / fixed_scale;
        else if (conversion == '2')
            v = wrap_mul(v, fixed_scale);
        acc = v;
        str_acc = ret_str;
        ret_str = nullptr;
        if (str_acc && !*str_acc) {
            qfree(str_acc);
            str_acc = nullptr;
        }
        // A command's text result may become a variable's.
        if (str_acc && str_acc != ret_str_shared) arena_share_text(str_acc);
        ret_str_shared = nullptr;
        for (int32_t k = 0; k < arg_high; ++k) {
            if (arg_str[k]) {
                qfree(arg_str[k]);
                arg_str[k] = nullptr;
            }
        }
        if (f.has_args) restore_args(f);
    } else if (f.has_args) {
        free_saved_args(f);
    }
    if (f.pending) acc = combine(f.acc, acc, f.pending, fixed_mode);
    pending_op = 0;
    return join_frame_text(f.str);
}

// Drop the frames above depth, freeing their texts and giving back saved slots.
void unwind_eval_frames(int32_t depth) {
    if (depth < 0) depth = 0;
    while (eval_depth > depth) {
        EvalFrame& f = eval_stack[--eval_depth];
        qfree(f.str);
        if (f.has_args) {
            clear_arg_slots();
            restore_args(f);
        }
    }
}

namespace {
// Free every frame and the stack block.
void free_eval_stack() {
    unwind_eval_frames(0);
    release_stack(eval_stack, eval_depth, eval_cap);
}
}  // namespace

// ---- Variables ------------------------------------------------------------------------------

// A zeroed block of n + 2 numeric slots.
int32_t* alloc_num_slots(int32_t n) {
    if (n < 0) n = 0;
    return static_cast<int32_t*>(qcalloc(static_cast<size_t>(n) + 2, sizeof(int32_t)));
}

// A zeroed block of n + 2 string slots.
char** alloc_str_slots(int32_t n) {
    if (n < 0) n = 0;
    return static_cast<char**>(qcalloc(static_cast<size_t>(n) + 2, sizeof(char*)));
}

// Free a string slot block with its texts.
void free_str_slots(char** slots, int32_t size) {
    if (!slots) return;
    for (int32_t i = 0; i < size; ++i) qfree(slots[i]);
    qfree(slots);
}

// ---- Arrays ----------------------------------------------------------------------------------

namespace {

struct IndexRecord {
    int32_t first, second;
};
IndexRecord* index_stack = nullptr;
int32_t index_cap = 0;
int32_t dim_bound[3] = {0, 0, 0};

// The array with this id, or none.
inline Array* array_by_id(int32_t id) { return (id >= 0 && id < rt.array_n) ? rt.arrays[id] : nullptr; }

// A value converted between an element's type and the current number mode.
inline int32_t element_to_mode(const Array* a, int32_t v) {
    if (a->type == kTypeReal && !fixed_mode) return v / fixed_scale;
    if (a->type == kTypeInt && fixed_mode) return wrap_mul(v, fixed_scale);
    return v;
}

}  // namespace

int32_t index_depth = 0;

// 'M6' D: keep the accumulator as bound D of a Dim.
void array_keep_bound(int32_t d) {
    if (d >= 1 && d <= 2) dim_bound[d] = acc;
    acc = 0;
    pending_op = 0;
}

// 'M1' N: Dim array N with the kept bounds and the last one in the accumulator.
int array_dim(int32_t id) {
    Array* a = array_by_id(id);
    if (!a) return 1;
    const int dims = a->dims >= 2 && a->dims <= 3 ? a->dims : 1;
    int64_t bounds[3] = {acc, 0, 0};
    if (dims == 2) {
        bounds[0] = dim_bound[1];
        bounds[1] = acc;
    } else if (dims == 3) {
        bounds[0] = dim_bound[1];
        bounds[1] = dim_bound[2];
        bounds[2] = acc;
    }
    acc = 0;
    pending_op = 0;
    for (int i = 0; i < dims; ++i)
        if (bounds[i] < (i == dims - 1 ? 1 : 0)) return kElementMustBePositive;
    // The element count and the block's byte size must fit 32 bits.
    int64_t count = 1;
    for (int i = 0; i < dims; ++i) {
        count *= bounds[i] + 1;
        if (count > INT32_MAX - 2) return kOutOfMemory;
    }
    const size_t elem = a->type == kTypeString ? sizeof(char*) : sizeof(int32_t);
    if ((static_cast<uint64_t>(count) + 2) * elem > 0xFFFFFFF0u) return kOutOfMemory;
    const int32_t n = static_cast<int32_t>(count);
    if (a->count != 0 && dims > 1) return kCannotRedimMulti;

    if (a->type == kTypeString) {
        char** texts = alloc_str_slots(n);
        if (!texts) return kOutOfMemory;
        if (a->texts) {
            const int32_t keep = a->count < n ? a->count : n;
            for (int32_t i = 0; i < a->count + 2; ++i) {
                if (i < keep)
                    texts[i] = a->texts[i];
                else
                    qfree(a->texts[i]);
            }
            qfree(a->texts);
        }
        a->texts = texts;
    } else if (!a->ints) {
        a->ints = alloc_num_slots(n);
        if (!a->ints) return kOutOfMemory;
        // Programs may address the elements' values.
        arena_share(a->ints, kArenaWholeBlock);
    } else {
        void* grown = qel_realloc(a->ints, (static_cast<size_t>(n) + 2) * sizeof(int32_t));
        if (!grown) return kOutOfMemory;
        a->ints = static_cast<int32_t*>(grown);
        if (n > a->count)
            std::memset(a->ints + a->count + 2, 0, static_cast<size_t>(n - a->count) * sizeof(int32_t));
        a->ints[n] = a->ints[n + 1] = 0;
    }
    for (int i = 0; i < 3; ++i) a->size[i] = i < dims ? static_cast<int32_t>(bounds[i] + 1) : 0;
    a->count = n;
    if (!a->dims) a->dims = 1;
    return 0;
}

// 'M7' N: check the first index and push an index record.
int array_first_index(int32_t id) {
    Array* a = array_by_id(id);
    if (!a) return 1;
    if (!reserve_one(index_stack, index_depth, index_cap)) return kOutOfMemory;
    const int32_t i = acc;
    index_stack[index_depth++] = {i, 0};
    acc = 0;
    pending_op = 0;
    return (i < 0 || i >= a->size[0]) ? kOutOfRange : kOk;
}

// 'M8' N D: check the second index and keep it in the top record.
int array_next_index(int32_t id, int32_t d) {
    Array* a = array_by_id(id);
    if (!a) return 1;
    const int32_t i = acc;
    acc = 0;
    pending_op = 0;
    if (index_depth == 0) return kOutOfRange;
    index_stack[index_depth - 1].second = i;
    return (i < 0 || i >= a->size[1]) ? kOutOfRange : kOk;
}

// 'M9' N D: check the last index and turn the indexes into the element number.
int array_combine(int32_t id, int32_t d) {
    Array* a = array_by_id(id);
    if (!a) return 1;
    const int32_t last = acc;
    pending_op = 0;
    if (index_depth == 0) {
        acc = -1;
        return kOutOfRange;
    }
    const IndexRecord r = index_stack[--index_depth];
    int64_t e;
    int bad;
    if (d == 3) {
        e = (static_cast<int64_t>(r.first) * a->size[1] + r.second) * a->size[2] + last;
        bad = last < 0 || last >= a->size[2];
    } else {
        e = static_cast<int64_t>(r.first) * a->size[1] + last;
        bad = last < 0 || last >= a->size[1];
    }
    acc = (e < INT32_MIN || e > INT32_MAX) ? -1 : static_cast<int32_t>(e);
    return bad ? kOutOfRange : kOk;
}

// 'M2' / 'M3' N: combine an element with the frame pushed before the indexes.
int array_read(int32_t id, bool text) {
    Array* a = array_by_id(id);
    if (!a || eval_depth == 0) return 1;
    const EvalFrame f = eval_stack[--eval_depth];
    if (f.has_args) free_saved_args(f);
    const int32_t e = acc;
    int status = kOk;
    if (a->count == 0)
        status = kNotDimensioned;
    else if (e < 0 || e >= a->count)
        status = kOutOfRange;
    else if (text ? !a->texts : !a->ints)
        status = kUnknownCause;
    if (status) {
        // The element never arrives: the expression goes on from the frame.
        qfree(str_acc);
        str_acc = f.str;
        acc = f.acc;
        pending_op = f.pending;
        return status;
    }
    if (text) {
        acc = f.acc;
        pending_op = 0;
        qfree(str_acc);
        str_acc = nullptr;
        const char* t = a->texts[e];
        if (t && *t) {
            str_acc = str_append(f.str, t);
            return str_acc ? 0 : 3;
        }
        str_acc = f.str;
        return 0;
    }
    acc = apply_operator(f.acc, element_to_mode(a, a->ints[e]), f.pending, fixed_mode);
    pending_op = 0;
    return join_frame_text(f.str);
}

// 'M4' / 'M5' N: store the value in the element numbered by the frame's accumulator.
int array_store(int32_t id, bool text) {
    Array* a = array_by_id(id);
    if (!a || eval_depth == 0) return 1;
    const EvalFrame f = eval_stack[--eval_depth];
    qfree(f.str);
    if (f.has_args) free_saved_args(f);
    const int32_t e = f.acc;
    int status = kOk;
    if (a->count == 0)
        status = kNotDimensioned;
    else if (e < 0 || e >= a->count)
        status = kOutOfRange;
    else if (text ? !a->texts : !a->ints)
        status = kUnknownCause;
    if (status == 0) {
        if (text) {
            qfree(a->texts[e]);
            a->texts[e] = str_acc;
            str_acc = nullptr;
        } else {
            int32_t v = acc;
            if (a->type == kTypeReal && !fixed_mode)
                v = wrap_mul(v, fixed_scale);
            else if (a->type == kTypeInt && fixed_mode)
                v = v / fixed_scale;
            a->ints[e] = v;
        }
    }
    clear_accumulators();
    return status;
}

// Drop the index records above depth.
void unwind_index_stack(int32_t depth) {
    if (depth >= 0 && depth < index_depth) index_depth = depth;
}

// Free the index stack.
void free_index_stack() { release_stack(index_stack, index_depth, index_cap); }

// Zero every numeric element and free every text, keeping the sizes.
void clear_arrays() {
    for (int32_t i = 0; i < rt.array_n; ++i) {
        Array* a = rt.arrays[i];
        if (!a || a->count == 0) continue;
        if (a->ints) std::memset(a->ints, 0, (static_cast<size_t>(a->count) + 2) * sizeof(int32_t));
        if (a->texts) {
            for (int32_t k = 0; k < a->count + 2; ++k) {
                qfree(a->texts[k]);
                a->texts[k] = nullptr;
            }
        }
    }
}

// ---- Procedures --------------------------------------------------------------------------------

namespace {

// The two blocks of a call's local slots, with their sizes in bytes.
struct LocalsPair {
    char** strings;
    int32_t* numerics;
    size_t string_bytes, numeric_bytes;
};

// A call of a procedure: where it returns to with what the caller had in
// hand, and the locals the call owns. The locals in use are the caller's
// again when it returns; a Gosub handler may run on another scope's locals
// meanwhile, and the frame still frees its own.
struct ProcFrame {
    int32_t line, offset, ret_pc;
    uint8_t result_type;
    bool caller_fixed;
    uint8_t pending;
    int32_t acc;
    char* str;
    LocalScope caller;  // the locals in use at the call
    LocalScope own;     // the call's own locals
    LocalsPair blocks;  // the blocks that hold them, with their sizes
    uint32_t serial;    // tells this call from a later one at the same depth
    int32_t eval_depth, index_depth, gosub_depth;
    int32_t saved_left;
    char* saved_left_str;
};
ProcFrame* proc_frames = nullptr;
int32_t proc_cap = 0;
uint32_t next_serial = 0;

// The scope whose locals are in use (a procedure's id, 0 the main program)
// and the frame that owns them (-1: the main program's).
int32_t cur_scope = 0;
int32_t cur_owner = -1;

// The locals in use now.
LocalScope current_locals() { return {lnum, lstr, lnum_size, lstr_size, cur_scope, cur_owner}; }

// Make these locals the ones in use.
void use_locals(const LocalScope& l) {
    lnum = l.lnum;
    lstr = l.lstr;
    lnum_size = l.lnum_size;
    lstr_size = l.lstr_size;
    cur_scope = l.scope;
    cur_owner = l.owner;
}

// The system variables Param, Param# and Param$, when they exist.
int32_t* param_slot(int k) {
    int32_t i = sysvar_index + 5 + k;
    return (sysvar_index >= 0 && i < gnum_size) ? &gnum[i] : nullptr;
}
char** param_str_slot() { return (sysvar_param_str >= 0 && sysvar_param_str < gstr_size) ? &gstr[sysvar_param_str] : nullptr; }

}  // namespace

int32_t proc_depth = 0;

namespace {

// A procedure's local slots live in two blocks: the string slots (host
// pointers, the interpreter's own) and the numeric slots, which programs may
// address. The blocks of returned calls are kept in pairs, with their sizes,
// for the next calls.
LocalsPair locals_cache[8];
int32_t locals_cached = 0;

// True when a kept block of `have` bytes serves a need of `need` bytes
// without wasting more than half of it.
inline bool fits(size_t have, size_t need) { return have >= need && have <= need * 2; }

// Zeroed blocks for a call's locals, a kept pair when one fits; false (and
// nothing taken) when out of memory. A new numeric block is shared with
// programs.
bool take_locals(size_t string_bytes, size_t numeric_bytes, LocalsPair* out) {
    for (int32_t i = locals_cached - 1; i >= 0; --i) {
        const LocalsPair& k = locals_cache[i];
        if (fits(k.string_bytes, string_bytes) && fits(k.numeric_bytes, numeric_bytes)) {
            *out = k;
            locals_cache[i] = locals_cache[--locals_cached];
            std::memset(out->strings, 0, string_bytes);
            std::memset(out->numerics, 0, numeric_bytes);
            return true;
        }
    }
    auto* strings = static_cast<char**>(qmalloc(string_bytes));
    auto* numerics = static_cast<int32_t*>(qmalloc(numeric_bytes));
    if (!strings || !numerics) {
        qfree(strings);
        qfree(numerics);
        return false;
    }
    std::memset(strings, 0, string_bytes);
    std::memset(numerics, 0, numeric_bytes);
    arena_share(numerics, kArenaWholeBlock);
    *out = {strings, numerics, string_bytes, numeric_bytes};
    return true;
}

// Free a call's local texts and give its blocks back.
void release_locals(const LocalScope& l, const LocalsPair& blocks) {
    for (int32_t i = 0; i < l.lstr_size; ++i) qfree(l.lstr[i]);
    if (locals_cached < 8) {
        locals_cache[locals_cached++] = blocks;
        return;
    }
    qfree(blocks.strings);
    qfree(blocks.numerics);
}

}  // namespace

// Free the kept locals blocks.
void free_locals_cache() {
    while (locals_cached > 0) {
        const LocalsPair& k = locals_cache[--locals_cached];
        qfree(k.strings);
        qfree(k.numerics);
    }
}

// 'y3' N: push a procedure frame, give the procedure fresh locals with its parameters, jump to its body.
int proc_call(int32_t id, int32_t& pc) {
    if (id < 0 || id >= rt.proc_n || !rt.procs[id]) return kUserProcNotFound;
    const Procedure* p = rt.procs[id];
    if (!reserve_one(proc_frames, proc_depth, proc_cap)) return kOutOfMemory;
    const int32_t nstr = (p->local_strings > 0 ? p->local_strings : 0) + 2;
    const int32_t nnum = (p->local_numerics > 0 ? p->local_numerics : 0) + 2;
    LocalsPair blocks;
    if (!take_locals(static_cast<size_t>(nstr) * sizeof(char*), static_cast<size_t>(nnum) * sizeof(int32_t), &blocks))
        return kOutOfMemory;
    const int32_t frame = proc_depth++;
    const LocalScope own = {blocks.numerics, blocks.strings, nnum, nstr, p->id, frame};
    proc_frames[frame] = {pcode_line, pcode_offset, pc, p->type, fixed_mode, pending_op, acc, str_acc,
                          current_locals(), own, blocks, ++next_serial, eval_depth, index_depth, gosub_depth,
                          saved_left, saved_left_str};
    acc = 0;
    pending_op = 0;
    str_acc = nullptr;
    saved_left = 0;
    saved_left_str = nullptr;
    use_locals(own);
    int32_t ni = 0, si = 0;
    for (int k = 0; k < kMaxProcParams && p->param_types[k]; ++k) {
        if (p->param_types[k] == '1') {
            if (si < lstr_size) {
                lstr[si++] = arg_str[k];
                arena_share_text(arg_str[k]);
                arg_str[k] = nullptr;
            }
        } else if (ni < lnum_size) {
            lnum[ni++] = arg_int[k];
        }
    }
    pc = p->body_address;
    return 0;
}

// 'y1' / 'y2': return to the caller with or without a value, setting Param, Param# and Param$.
int proc_return(bool with_value, int32_t& pc) {
    if (proc_depth == 0) return kNotInUserProc;
    // The frame stays in place while it is read: nothing pushes one meanwhile.
    const ProcFrame& f = proc_frames[--proc_depth];
    pcode_line = f.line;
    pcode_offset = f.offset;
    pc = f.ret_pc;
    int status = kOk;
    char** pstr = param_str_slot();
    if (pstr) {
        qfree(*pstr);
        *pstr = nullptr;
    }
    int32_t* param = param_slot(0);
    int32_t* param_real = param_slot(1);
    if (param) *param = 0;
    if (param_real) *param_real = 0;
    if (with_value) {
        ret_int = acc;
        if (pstr && str_acc) {
            *pstr = qstrdup(str_acc);
            if (!*pstr) status = kOutOfMemory;
            arena_share_text(*pstr);
        }
        qfree(ret_str);
        ret_str_shared = nullptr;
        ret_str = str_acc;
        str_acc = nullptr;
        qfree(f.str);
        if (f.result_type == kTypeReal) {
            if (param_real) *param_real = fixed_mode ? acc : wrap_mul(acc, fixed_scale);
        } else if (param) {
            *param = fixed_mode ? acc / fixed_scale : acc;
        }
        acc = 0;
        pending_op = 0;
    } else {
        qfree(str_acc);
        acc = f.acc;
        pending_op = f.pending;
        str_acc = f.str;
    }
    release_locals(f.own, f.blocks);
    use_locals(f.caller);
    fixed_mode = f.caller_fixed;
    qfree(saved_left_str);
    saved_left = f.saved_left;
    saved_left_str = f.saved_left_str;
    return status;
}

// Return from every procedure without a value, back to the main program.
void unwind_procedures(int32_t& pc) {
    if (proc_depth == 0) return;
    const int32_t ed = proc_frames[0].eval_depth;
    const int32_t id = proc_frames[0].index_depth;
    const int32_t gd = proc_frames[0].gosub_depth;
    while (proc_depth > 0) proc_return(false, pc);
    unwind_eval_frames(ed);
    unwind_index_stack(id);
    truncate_gosub_stack(gd);
    ret_int = 0;
    qfree(ret_str);
    ret_str_shared = nullptr;
    ret_str = nullptr;
}

// Push a Gosub handler's return position and run it on its own scope's locals.
int enter_gosub_handler(int32_t scope, int32_t& pc) {
    LocalScope target{};
    bool found = scope == cur_scope;
    if (!found && scope == 0 && proc_depth > 0) {
        target = proc_frames[0].caller;
        found = true;
    }
    for (int32_t k = proc_depth - 1; !found && k >= 0; --k) {
        if (proc_frames[k].own.scope == scope) {
            target = proc_frames[k].own;
            found = true;
        }
    }
    if (!found) {
        // No call of the handler's procedure is open: the handler runs in
        // the main program, never on another procedure's locals.
        unwind_procedures(pc);
        return push_gosub_at(pc, pcode_line, pcode_offset) ? kOutOfMemory : kOk;
    }
    if (push_gosub_at(pc, pcode_line, pcode_offset)) return kOutOfMemory;
    if (scope == cur_scope) return kOk;
    GosubEntry& e = gosub_stack[gosub_depth - 1];
    e.resumes_scope = true;
    e.fixed = fixed_mode;
    e.resume = current_locals();
    e.owner_serial = cur_owner >= 0 ? proc_frames[cur_owner].serial : 0;
    use_locals(target);
    return kOk;
}

// Give back the locals a Gosub handler interrupted, while their frame is open.
void resume_scope(const GosubEntry& e) {
    const LocalScope& l = e.resume;
    const bool open = l.owner < 0 || (l.owner < proc_depth && proc_frames[l.owner].serial == e.owner_serial);
    if (open) use_locals(l);
    fixed_mode = e.fixed;
}

int32_t proc_base_eval_depth() { return proc_depth ? proc_frames[proc_depth - 1].eval_depth : 0; }
int32_t proc_base_index_depth() { return proc_depth ? proc_frames[proc_depth - 1].index_depth : 0; }

// Free the procedure frames still open and the locals they hold.
void free_proc_frames() {
    while (proc_depth > 0) {
        const ProcFrame& f = proc_frames[--proc_depth];
        release_locals(f.own, f.blocks);
        use_locals(f.caller);
        qfree(f.str);
        qfree(saved_left_str);
        saved_left_str = f.saved_left_str;
    }
    release_stack(proc_frames, proc_depth, proc_cap);
    free_locals_cache();
    cur_scope = 0;
    cur_owner = -1;
}

// ---- Gosub stack -----------------------------------------------------------------------------

GosubEntry* gosub_stack = nullptr;
int32_t gosub_depth = 0;
namespace {
int32_t gosub_cap = 0;
}

// Push a return position on the gosub stack.
int push_gosub_at(int32_t pc, int32_t line, int32_t offset) {
    if (!reserve_one(gosub_stack, gosub_depth, gosub_cap)) return 1;
    GosubEntry& e = gosub_stack[gosub_depth++];
    e.pc = pc;
    e.line = line;
    e.offset = offset;
    e.resumes_scope = false;
    return 0;
}

int push_gosub() { return push_gosub_at(pcode_pc, pcode_line, pcode_offset); }

// Drop the gosub entries above depth.
void truncate_gosub_stack(int32_t depth) {
    if (depth >= 0 && depth < gosub_depth) gosub_depth = depth;
}

// Free the gosub stack.
void free_gosub_stack() { release_stack(gosub_stack, gosub_depth, gosub_cap); }

// ---- Run tables ------------------------------------------------------------------------------

namespace {

// An address inside the p-code (anything beyond it ends the run).
inline int32_t clamp_address(int32_t a) { return (a < 0 || a > pcode_len) ? pcode_len : a; }

// Allocate an id-indexed table of n zeroed pointers; false when out of memory.
template <typename T>
bool alloc_table(T**& table, int32_t& n, int32_t max_id) {
    n = max_id + 1;
    table = static_cast<T**>(qcalloc(static_cast<size_t>(n) + 1, sizeof(T*)));
    return table != nullptr;
}

// Fill an id-indexed table from a list, clamping each record's addresses.
template <typename T, typename F>
bool table_from_list(T* head, T**& table, int32_t& n, F fix) {
    int32_t max_id = -1;
    for (T* r = head; r; r = r->link)
        if (r->id > max_id) max_id = r->id;
    if (!alloc_table(table, n, max_id)) return false;
    for (T* r = head; r; r = r->link) {
        if (r->id < 0) continue;
        fix(r);
        table[r->id] = r;
    }
    return true;
}

}  // namespace

// The label table: label count + 2 entries, entry i the address of label i.
int build_label_table() {
    int32_t max_id = label_count - 1;
    for (Label* l = labels; l; l = l->link)
        if (l->id > max_id) max_id = l->id;
    rt.label_n = max_id + 3;
    rt.label_addr = static_cast<int32_t*>(qcalloc(static_cast<size_t>(rt.label_n), sizeof(int32_t)));
    rt.label_scope = static_cast<int32_t*>(qcalloc(static_cast<size_t>(rt.label_n), sizeof(int32_t)));
    if (!rt.label_addr || !rt.label_scope) {
        qfree(rt.label_addr);
        qfree(rt.label_scope);
        rt.label_addr = rt.label_scope = nullptr;
        rt.label_n = 0;
        return 1;
    }
    for (int32_t i = 0; i < rt.label_n; ++i) rt.label_addr[i] = pcode_len;
    for (Label* l = labels; l; l = l->link) {
        if (l->id < 0 || !l->defined) continue;
        rt.label_addr[l->id] = clamp_address(l->address);
        rt.label_scope[l->id] = l->scope;
    }
    return 0;
}

// Every id-indexed run table, from the compile-time lists.
int build_run_tables() {
    if (build_label_table()) return 1;
    if (!table_from_list(procedures, rt.procs, rt.proc_n, [](Procedure* p) {
            p->body_address = clamp_address(p->body_address);
            p->end_address = clamp_address(p->end_address);
        }))
        return 1;
    if (!table_from_list(arrays, rt.arrays, rt.array_n, [](Array*) {})) return 1;
    if (!table_from_list(for_list, rt.fors, rt.for_n, [](ForRecord* r) {
            r->top_address = clamp_address(r->top_address);
            r->exit_address = clamp_address(r->exit_address);
        }))
        return 1;
    if (!table_from_list(do_list, rt.dos, rt.do_n, [](DoRecord* r) {
            r->top_address = clamp_address(r->top_address);
            r->exit_address = clamp_address(r->exit_address);
        }))
        return 1;
    if (!table_from_list(repeat_list, rt.repeats, rt.repeat_n, [](RepeatRecord* r) {
            r->top_address = clamp_address(r->top_address);
            r->exit_address = clamp_address(r->exit_address);
        }))
        return 1;
    if (!table_from_list(switch_list, rt.switches, rt.switch_n,
                         [](SwitchRecord* r) { r->end_address = clamp_address(r->end_address); }))
        return 1;
    int32_t max_lit = -1;
    for (Literal* l = literals; l; l = l->link)
        if (l->number > max_lit) max_lit = l->number;
    rt.lit_n = max_lit + 1;
    rt.lits = static_cast<const char**>(qcalloc(static_cast<size_t>(rt.lit_n) + 1, sizeof(char*)));
    if (!rt.lits) return 1;
    for (Literal* l = literals; l; l = l->link)
        if (l->number >= 0) rt.lits[l->number] = l->text;
    return 0;
}

// Free every run table.
void free_run_tables() {
    qfree(rt.label_addr);
    qfree(rt.label_scope);
    qfree(rt.procs);
    qfree(rt.arrays);
    qfree(rt.fors);
    qfree(rt.dos);
    qfree(rt.repeats);
    qfree(rt.switches);
    qfree(const_cast<char**>(rt.lits));
    rt = RunTables{};
}

// Release what the expression machinery still holds at run end.
void free_eval_machinery() {
    free_eval_stack();
    free_index_stack();
    free_proc_frames();
}
