// Strings, numbers and program arguments: the dispatcher bodies of the string
// functions, the integer and real mathematics, the bit helpers, Sort and
// DimTop over the program's arrays, and the program's own command line.
// Every body reads the argument slots, leaves its result in `ret_int` or
// `ret_str`, and returns 0 or a run-time message number.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/alloc.h"
#include "ctables.h"
#include "dispatch.h"
#include "driver.h"
#include "engine.h"
#include "pcode.h"
#include "platform/arena.h"
#include "runtime/core/status.h"
#include "runtime/core/strings_util.h"

namespace {

// Make `ret_str` a counted copy of the `len` bytes at `bytes`; 0 or 3.
int ret_bytes(const char* bytes, size_t len) {
    char* s = static_cast<char*>(qmalloc(len + 1));
    if (!s) return kOutOfMemory;
    if (len) std::memcpy(s, bytes, len);
    s[len] = 0;
    qfree(ret_str);
    ret_str = s;
    return 0;
}

// The length of string slot k (an empty slot is 0).
size_t arg_len(int k) { return std::strlen(arg_text(k)); }

// A real function on a fixed-point argument: the argument as a float, the
// library's double-precision function, the result scaled back, rounded to
// single precision and truncated.
int32_t fixed_apply(int32_t arg, double (*fn)(double)) {
    float x = static_cast<float>(arg) / static_cast<float>(fixed_scale);
    double r = fn(static_cast<double>(x));
    return float_to_int32(static_cast<float>(r * static_cast<double>(fixed_scale)));
}

// Randomize seed: seeds the standard library's generator.
int s_randomize(int32_t) {
    std::srand(static_cast<unsigned>(arg_int[0]));
    return 0;
}

// Getc(text, position): the byte at the 1-based position (0 counts as 1).
int s_getc(int32_t) {
    const char* t = arg_text(0);
    int32_t pos = arg_int[1];
    if (pos < 0) return 0;
    size_t i = pos == 0 ? 0 : static_cast<size_t>(pos) - 1;
    if (i >= std::strlen(t)) return 0;
    ret_int = static_cast<unsigned char>(t[i]);
    return 0;
}

// Chr$(code): the one-character string of the code's low byte.
int s_chr(int32_t) {
    char c = static_cast<char>(arg_int[0] & 0xFF);
    return ret_bytes(&c, c ? 1 : 0);
}

// Len(text): the length in bytes.
int s_len(int32_t) {
    ret_int = static_cast<int32_t>(arg_len(0));
    return 0;
}

// Hex$, Oct$ and Str$ of a 32-bit value: lower-case hexadecimal, octal, decimal.
int s_hex_oct_str(int32_t number) {
    char buf[16];
    uint32_t u = static_cast<uint32_t>(arg_int[0]);
    int n;
    if (number == kCmdHex)
        n = std::snprintf(buf, sizeof buf, "%x", u);
    else if (number == kCmdOct)
        n = std::snprintf(buf, sizeof buf, "%o", u);
    else
        n = std::snprintf(buf, sizeof buf, "%d", arg_int[0]);
    return ret_bytes(buf, static_cast<size_t>(n));
}

// Val(text): the leading decimal number, or the code of the first other byte.
int s_val(int32_t) {
    ret_int = qel_val(arg_text(0));
    return 0;
}

// Abs(value); the most negative value stays as it is.
int s_abs(int32_t) {
    int32_t v = arg_int[0];
    ret_int = (v < 0 && v != INT32_MIN) ? -v : v;
    return 0;
}

// Sgn(value): 1, 0 or -1.
int s_sgn(int32_t) {
    ret_int = (arg_int[0] > 0) - (arg_int[0] < 0);
    return 0;
}

// Asc(text): the first byte, 0 to 255; 0 for the empty text.
int s_asc(int32_t) {
    ret_int = static_cast<unsigned char>(arg_text(0)[0]);
    return 0;
}

// Rnd(n): the next random number modulo n (signed remainder); 0 for n = 0.
int s_rnd(int32_t) {
    int32_t n = arg_int[0];
    if (n == 0) return 0;
    int32_t r = static_cast<int32_t>(std::rand() & 0x7FFFFFFF);
    ret_int = r % n;  // r is never negative, so no division overflows
    return 0;
}

// String$(count, text): the text repeated count times; the size is computed
// in 64 bits, so a huge count is "Out of Memory", never a short block.
int s_string(int32_t) {
    int32_t count = arg_int[0];
    const char* t = arg_text(1);
    uint64_t len = std::strlen(t);
    if (len == 0 || count <= 0) return 0;
    uint64_t total = len * static_cast<uint64_t>(count);
    if (total >= UINT32_MAX) return kOutOfMemory;
    char* s = static_cast<char*>(qmalloc(static_cast<size_t>(total) + 1));
    if (!s) return kOutOfMemory;
    for (int32_t i = 0; i < count; ++i) std::memcpy(s + static_cast<size_t>(i) * len, t, len);
    s[total] = 0;
    ret_str = s;
    return 0;
}

// ToLower$ and ToUpper$: convert the argument's own string in place and hand
// it over as the result; only the letters A to Z and a to z change.
int s_case(int32_t number) {
    char* s = arg_str[0];
    arg_str[0] = nullptr;
    ret_str = s;
    if (!s) return 0;
    for (char* p = s; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (number == kCmdToLower && c >= 'A' && c <= 'Z') *p = static_cast<char>(c + 32);
        if (number == kCmdToUpper && c >= 'a' && c <= 'z') *p = static_cast<char>(c - 32);
    }
    return 0;
}

// Instr(start, text, sought): the 1-based position of sought, or 0.
int s_instr(int32_t) {
    ret_int = qel_instr(arg_int[0], arg_text(1), arg_text(2));
    return 0;
}

// Right$(text, count): the last count characters.
int s_right(int32_t) {
    const char* t = arg_text(0);
    size_t len = std::strlen(t);
    int32_t count = arg_int[1];
    if (count <= 0) return ret_bytes("", 0);
    size_t n = std::min(len, static_cast<size_t>(count));
    return ret_bytes(t + len - n, n);
}

// Left$(text, count): the first count characters (a negative count is 0).
int s_left(int32_t) {
    const char* t = arg_text(0);
    int32_t count = std::max<int32_t>(arg_int[1], 0);
    size_t n = std::min(std::strlen(t), static_cast<size_t>(count));
    return ret_bytes(t, n);
}

// Mid$(text, start, count): count characters from the 1-based start.
int s_mid(int32_t) {
    const char* t = arg_text(0);
    size_t len = std::strlen(t);
    size_t start = arg_int[1] < 1 ? 0 : static_cast<size_t>(arg_int[1]) - 1;
    size_t count = arg_int[2] < 0 ? 0 : static_cast<size_t>(arg_int[2]);
    if (start >= len) return ret_bytes("", 0);
    return ret_bytes(t + start, std::min(count, len - start));
}

// Varptr(name$): the address of the string variable's text block, which the
// engine recorded when the compiled code named the variable (0 when the
// variable holds no text).
int s_varptr(int32_t) {
    ret_int = static_cast<int32_t>(arena_addr(strvar_block));
    return 0;
}

// Bin$(value): the binary digits, 8, 16 or 32 of them.
int s_bin(int32_t) {
    char buf[33];
    int n = qel_bin_digits(arg_int[0], buf);
    return ret_bytes(buf, static_cast<size_t>(n));
}

// GetMaxArg: the program's arguments after the interpreter and the source.
int s_getmaxarg(int32_t) {
    ret_int = g_argc > 2 ? g_argc - 2 : 0;
    return 0;
}

// GetArg$(n): program argument n, counted from 0; empty beyond the last.
int s_getarg(int32_t) {
    int64_t i = static_cast<int64_t>(arg_int[0]) + 2;
    if (i < 0 || i >= g_argc || !g_argv || !g_argv[i]) return ret_bytes("", 0);
    return ret_bytes(g_argv[i], std::strlen(g_argv[i]));
}

// DimTop(array, dimension): the highest index of that dimension. The
// compiler passes the dimension in slot 0 and the array's id in slot 1.
int s_dimtop(int32_t) {
    Array* a = find_array_by_id(arg_int[1]);
    if (!a || a->count == 0) return kNotDimensioned;
    int32_t d = arg_int[0];
    if (d < 1 || d > a->dims || d > 3) return kOutOfRange;
    ret_int = a->size[d - 1] - 1;
    return 0;
}

// Max(a, b): the greater.
int s_max(int32_t) {
    ret_int = std::max(arg_int[0], arg_int[1]);
    return 0;
}
// Min(a, b): the smaller.
int s_min(int32_t) {
    ret_int = std::min(arg_int[0], arg_int[1]);
    return 0;
}

// Sqrt#(real): the square root.
int s_sqrt(int32_t) {
    ret_int = fixed_apply(arg_int[0], [](double x) { return std::sqrt(x); });
    return 0;
}
// Cos#(radians): the cosine.
int s_cos(int32_t) {
    ret_int = fixed_apply(arg_int[0], [](double x) { return std::cos(x); });
    return 0;
}
// Tan#(radians): the tangent.
int s_tan(int32_t) {
    ret_int = fixed_apply(arg_int[0], [](double x) { return std::tan(x); });
    return 0;
}
// Sin#(radians): the sine.
int s_sin(int32_t) {
    ret_int = fixed_apply(arg_int[0], [](double x) { return std::sin(x); });
    return 0;
}
// Log#(real): the natural logarithm.
int s_log(int32_t) {
    ret_int = fixed_apply(arg_int[0], [](double x) { return std::log(x); });
    return 0;
}

// Sort array: ascending, in place. The order is the one a bubble sort that
// exchanges neighbours only when the first is greater gives; that sort is
// stable and the comparisons are a strict weak order, so a stable merge sort
// yields exactly the same array in O(n log n). The compiler passes the
// array's id in slot 0.
int s_sort(int32_t) {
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

// GetBit(value, bit): bit 0 has weight 1; the bit must be 0 to 31.
int s_getbit(int32_t) {
    int32_t bit = arg_int[1];
    if (bit < 0 || bit > 31) return kOutOfRange;
    ret_int = static_cast<int32_t>((static_cast<uint32_t>(arg_int[0]) >> bit) & 1u);
    return 0;
}

// SetPercission decimals: 1 to 8 decimals for the reals computed from now on.
int s_setpercission(int32_t) {
    if (arg_int[0] < 1 || arg_int[0] > 8) return kOutOfRange;
    fixed_decimals = arg_int[0];
    set_fixed_scale();
    return 0;
}

}  // namespace

const SysprocBinding cmd_strings_bindings[] = {
    {kCmdRandomize, s_randomize},
    {kCmdGetc, s_getc},
    {kCmdChr, s_chr},
    {kCmdLen, s_len},
    {kCmdHex, s_hex_oct_str},
    {kCmdOct, s_hex_oct_str},
    {kCmdStr, s_hex_oct_str},
    {kCmdVal, s_val},
    {kCmdAbs, s_abs},
    {kCmdSgn, s_sgn},
    {kCmdAsc, s_asc},
    {kCmdRnd, s_rnd},
    {kCmdString, s_string},
    {kCmdToLower, s_case},
    {kCmdToUpper, s_case},
    {kCmdInstr, s_instr},
    {kCmdRight, s_right},
    {kCmdLeft, s_left},
    {kCmdMid, s_mid},
    {kCmdVarptr, s_varptr},
    {kCmdBin, s_bin},
    {kCmdGetMaxArg, s_getmaxarg},
    {kCmdGetArg, s_getarg},
    {kCmdDimTop, s_dimtop},
    {kCmdMax, s_max},
    {kCmdMin, s_min},
    {kCmdSqrt, s_sqrt},
    {kCmdCos, s_cos},
    {kCmdTan, s_tan},
    {kCmdSin, s_sin},
    {kCmdLog, s_log},
    {kCmdSetPercission, s_setpercission},
    {kCmdSort, s_sort},
    {kCmdGetBit, s_getbit},
    {-1, nullptr},
};
