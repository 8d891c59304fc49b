// Strings, numbers and program arguments: the adapters of the string
// functions, the integer and real functions and the program's own command
// line over the runtime's string and number functions, and the commands
// bound to the engine: Varptr, DimTop and Sort over the program's variables
// and arrays, and the fixed-point scale of the reals (SetPercission and the
// conversion around the real functions). Each adapter reads the argument
// slots, calls the runtime and leaves its result in `ret_int` or `ret_str`.
#include <algorithm>
#include <cstring>

#include "interp/ctables.h"
#include "interp/dispatch.h"
#include "interp/driver.h"
#include "interp/engine.h"
#include "interp/pcode.h"
#include "platform/arena.h"
#include "runtime/core/alloc.h"
#include "runtime/core/numbers.h"
#include "runtime/core/program_args.h"
#include "runtime/core/status.h"
#include "runtime/core/strings.h"

namespace {

// QELrt's command line starts with the interpreter and the source file.
constexpr int kInterpreterArgs = 2;

// Make `ret_str` a counted copy of the `len` bytes at `bytes`; 0 or 3.
int ret_bytes(const char* bytes, size_t len) {
    // Made shared as a text right away, as taking it as the result would.
    char* s = static_cast<char*>(qel_alloc_text(&malfreecntr, len + 1));
    if (!s) return kOutOfMemory;
    if (len) std::memcpy(s, bytes, len);
    s[len] = 0;
    qfree(ret_str);
    ret_str = s;
    ret_str_shared = s;
    return 0;
}
int ret_view(TextView v) { return ret_bytes(v.bytes, v.length); }

// The string of slot k, which the slot no longer owns (none for an empty
// slot). `ret_str` is none when a body starts, so it can take it over.
char* take_arg_str(int k) {
    char* s = arg_str[k];
    arg_str[k] = nullptr;
    return s;
}

// A real function on a fixed-point argument: the argument as a float, the
// function's double-precision result scaled back, rounded to single
// precision and truncated.
int fixed_apply(RealFunction fn) {
    float x = static_cast<float>(arg_int[0]) / static_cast<float>(fixed_scale);
    double r = real_function_wide(fn, x);
    ret_int = float_to_int32(static_cast<float>(r * static_cast<double>(fixed_scale)));
    return 0;
}

int cmd_Randomize(int32_t) {
    num_randomize(arg_int[0]);
    return 0;
}
int cmd_Getc(int32_t) {
    ret_int = str_getc(arg_text(0), arg_int[1]);
    return 0;
}
int cmd_Chr(int32_t) {
    char buf[kNumberTextSize];
    return ret_bytes(buf, str_chr(arg_int[0], buf));
}
int cmd_Len(int32_t) {
    ret_int = str_len(arg_text(0));
    return 0;
}
int cmd_Hex(int32_t) {
    char buf[kNumberTextSize];
    return ret_bytes(buf, str_hex(arg_int[0], buf));
}
int cmd_Oct(int32_t) {
    char buf[kNumberTextSize];
    return ret_bytes(buf, str_oct(arg_int[0], buf));
}
int cmd_Str(int32_t) {
    char buf[kNumberTextSize];
    return ret_bytes(buf, str_decimal(arg_int[0], buf));
}
int cmd_Val(int32_t) {
    ret_int = str_val(arg_text(0));
    return 0;
}
int cmd_Abs(int32_t) {
    ret_int = num_abs(arg_int[0]);
    return 0;
}
int cmd_Sgn(int32_t) {
    ret_int = num_sgn(arg_int[0]);
    return 0;
}
int cmd_Asc(int32_t) {
    ret_int = str_asc(arg_text(0));
    return 0;
}
int cmd_Rnd(int32_t) {
    ret_int = num_rnd(arg_int[0]);
    return 0;
}
// String$: the whole repetition on the heap; no result when it is empty,
// and a size beyond 32 bits is "Out of Memory", never a short block.
int cmd_String(int32_t) {
    uint64_t total = str_repeat(arg_int[0], arg_text(1), nullptr, 0);
    if (total == 0) return 0;
    if (total >= UINT32_MAX) return kOutOfMemory;
    char* s = static_cast<char*>(qmalloc(static_cast<size_t>(total) + 1));
    if (!s) return kOutOfMemory;
    str_repeat(arg_int[0], arg_text(1), s, static_cast<size_t>(total));
    s[total] = 0;
    ret_str = s;
    return 0;
}
// ToLower$ and ToUpper$ convert the argument's own string in place and hand
// it over as the result: the slot no longer holds it.
int cmd_ToLower(int32_t) {
    ret_str = take_arg_str(0);
    str_to_lower(ret_str);
    return 0;
}
int cmd_ToUpper(int32_t) {
    ret_str = take_arg_str(0);
    str_to_upper(ret_str);
    return 0;
}
int cmd_Instr(int32_t) {
    ret_int = str_instr(arg_int[0], arg_text(1), arg_text(2));
    return 0;
}
int cmd_Right(int32_t) { return ret_view(str_right(arg_text(0), arg_int[1])); }
int cmd_Left(int32_t) { return ret_view(str_left(arg_text(0), arg_int[1])); }
int cmd_Mid(int32_t) { return ret_view(str_mid(arg_text(0), arg_int[1], arg_int[2])); }

// Varptr(name$): the address of the string variable's text block, which the
// engine recorded when the compiled code named the variable (0 when the
// variable holds no text).
int cmd_Varptr(int32_t) {
    ret_int = static_cast<int32_t>(arena_addr(strvar_block));
    return 0;
}

int cmd_Bin(int32_t) {
    char buf[kNumberTextSize];
    return ret_bytes(buf, str_bin(arg_int[0], buf));
}
int cmd_GetMaxArg(int32_t) {
    ret_int = program_arg_count(g_argc, kInterpreterArgs);
    return 0;
}
int cmd_GetArg(int32_t) {
    const char* a = program_arg(g_argc, g_argv, kInterpreterArgs, arg_int[0]);
    return ret_bytes(a, std::strlen(a));
}

// DimTop(array, dimension): the highest index of that dimension. The
// compiler passes the dimension in slot 0 and the array's id in slot 1.
int cmd_DimTop(int32_t) {
    Array* a = find_array_by_id(arg_int[1]);
    if (!a || a->count == 0) return kNotDimensioned;
    int32_t d = arg_int[0];
    if (d < 1 || d > a->dims || d > 3) return kOutOfRange;
    ret_int = a->size[d - 1] - 1;
    return 0;
}

int cmd_Max(int32_t) {
    ret_int = num_max(arg_int[0], arg_int[1]);
    return 0;
}
int cmd_Min(int32_t) {
    ret_int = num_min(arg_int[0], arg_int[1]);
    return 0;
}
int cmd_Sqrt(int32_t) { return fixed_apply(RealFunction::sqrt); }
int cmd_Cos(int32_t) { return fixed_apply(RealFunction::cos); }
int cmd_Tan(int32_t) { return fixed_apply(RealFunction::tan); }
int cmd_Sin(int32_t) { return fixed_apply(RealFunction::sin); }
int cmd_Log(int32_t) { return fixed_apply(RealFunction::log); }

// SetPercission decimals: 1 to 8 decimals for the reals computed from now on.
int cmd_SetPercission(int32_t) {
    if (int s = real_decimals_check(arg_int[0])) return s;
    fixed_decimals = arg_int[0];
    set_fixed_scale();
    return 0;
}

// Sort array: ascending, in place. The order is the one a bubble sort that
// exchanges neighbours only when the first is greater gives; that sort is
// stable and the comparisons are a strict weak order, so a stable merge sort
// yields exactly the same array in O(n log n). The compiler passes the
// array's id in slot 0.
int cmd_Sort(int32_t) {
    Array* a = find_array_by_id(arg_int[0]);
    if (!a || a->count == 0) return kNotDimensioned;
    if (a->dims > 1) return kSingleDimensionOnly;
    size_t n = static_cast<size_t>(a->count);
    if (a->type == kTypeString) {
        if (!a->texts) return 0;
        std::stable_sort(a->texts, a->texts + n,
                         [](const char* x, const char* y) { return str_collate_gt(y, x) != 0; });
    } else if (a->ints) {
        std::stable_sort(a->ints, a->ints + n);
    }
    return 0;
}

int cmd_GetBit(int32_t) { return num_get_bit(arg_int[0], arg_int[1], &ret_int); }

}  // namespace

const SysprocBinding cmd_strings_bindings[] = {
    {kCmdRandomize, cmd_Randomize},
    {kCmdGetc, cmd_Getc},
    {kCmdChr, cmd_Chr},
    {kCmdLen, cmd_Len},
    {kCmdHex, cmd_Hex},
    {kCmdOct, cmd_Oct},
    {kCmdStr, cmd_Str},
    {kCmdVal, cmd_Val},
    {kCmdAbs, cmd_Abs},
    {kCmdSgn, cmd_Sgn},
    {kCmdAsc, cmd_Asc},
    {kCmdRnd, cmd_Rnd},
    {kCmdString, cmd_String},
    {kCmdToLower, cmd_ToLower},
    {kCmdToUpper, cmd_ToUpper},
    {kCmdInstr, cmd_Instr},
    {kCmdRight, cmd_Right},
    {kCmdLeft, cmd_Left},
    {kCmdMid, cmd_Mid},
    {kCmdVarptr, cmd_Varptr},
    {kCmdBin, cmd_Bin},
    {kCmdGetMaxArg, cmd_GetMaxArg},
    {kCmdGetArg, cmd_GetArg},
    {kCmdDimTop, cmd_DimTop},
    {kCmdMax, cmd_Max},
    {kCmdMin, cmd_Min},
    {kCmdSqrt, cmd_Sqrt},
    {kCmdCos, cmd_Cos},
    {kCmdTan, cmd_Tan},
    {kCmdSin, cmd_Sin},
    {kCmdLog, cmd_Log},
    {kCmdSetPercission, cmd_SetPercission},
    {kCmdSort, cmd_Sort},
    {kCmdGetBit, cmd_GetBit},
    {-1, nullptr},
};
