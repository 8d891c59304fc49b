// Entry points of the string, number and program-argument commands for
// translated programs, over the runtime's string and number functions.
// Where translated programs differ from the interpreter the entry does the
// difference: Asc and Getc give bytes above 127 as negative numbers, reals
// are floats with no fixed-point scale (SetPercission only checks its
// argument), string results are cut to what `ret_str` holds, and the
// program's arguments are counted after the program's own name, a negative
// argument number giving that name. A failed check calls error(); after
// OnErrorContinue the entry returns 0.
#include <algorithm>
#include <cstring>

#include "compiled/entry.h"
#include "runtime/core/numbers.h"
#include "runtime/core/program_args.h"
#include "runtime/core/strings.h"

using namespace compiled;

namespace {

// A translated program's command line starts with the program's own name.
constexpr int kProgramNameArgs = 1;

// A byte 0 to 255 as the signed character translated programs read.
long signed_char(int32_t byte) { return byte < 128 ? byte : byte - 256; }

char* give_view(TextView v) { return give_bytes(v.bytes, v.length); }

// A copy of the text changed in place by `change`, as the string result.
char* give_changed(const char* s, void (*change)(char*)) {
    char buf[kTempTextMax + 1];
    const size_t n = std::min(std::strlen(text(s)), kTempTextMax);
    std::memcpy(buf, text(s), n);
    buf[n] = '\0';
    change(buf);
    return give_bytes(buf, n);
}

}  // namespace

extern "C" {

void s_Randomize(long seed) { num_randomize(i32(seed)); }
long s_Getc(const char* s, long position) { return signed_char(str_getc(text(s), i32(position))); }
char* s_Chr(long code) {
    char buf[kNumberTextSize];
    return give_bytes(buf, str_chr(i32(code), buf));
}
long s_Len(const char* s) { return str_len(text(s)); }
char* s_Hex(long value) {
    char buf[kNumberTextSize];
    return give_bytes(buf, str_hex(i32(value), buf));
}
char* s_Oct(long value) {
    char buf[kNumberTextSize];
    return give_bytes(buf, str_oct(i32(value), buf));
}
char* s_Str(long value) {
    char buf[kNumberTextSize];
    return give_bytes(buf, str_decimal(i32(value), buf));
}
long s_Val(const char* s) { return str_val(text(s)); }
long s_Abs(long value) { return num_abs(i32(value)); }
long s_Sgn(long value) { return num_sgn(i32(value)); }
long s_Asc(const char* s) { return signed_char(str_asc(text(s))); }
long s_Rnd(long n) { return num_rnd(i32(n)); }
// String$: the repetition built in a buffer of its own, since the text may
// be a string temporary.
char* s_String(long count, const char* s) {
    char buf[kTempTextMax + 1];
    uint64_t total = str_repeat(i32(count), text(s), buf, sizeof buf - 1);
    return give_bytes(buf, total < sizeof buf - 1 ? static_cast<size_t>(total) : sizeof buf - 1);
}
char* s_ToLower(const char* s) { return give_changed(s, str_to_lower); }
char* s_ToUpper(const char* s) { return give_changed(s, str_to_upper); }
long s_Instr(long start, const char* s, const char* find) { return str_instr(i32(start), text(s), text(find)); }
char* s_Right(const char* s, long n) { return give_view(str_right(text(s), i32(n))); }
char* s_Left(const char* s, long n) { return give_view(str_left(text(s), i32(n))); }
char* s_Mid(const char* s, long start, long n) { return give_view(str_mid(text(s), i32(start), i32(n))); }
char* s_Bin(long value) {
    char buf[kNumberTextSize];
    return give_bytes(buf, str_bin(i32(value), buf));
}

long s_GetMaxArg(void) { return program_arg_count(g_argc, kProgramNameArgs); }
char* s_GetArg(long n) {
    int32_t k = i32(n);
    return give_str(program_arg(g_argc, g_argv, kProgramNameArgs, k < 0 ? -1 : k));
}

long s_Max(long a, long b) { return num_max(i32(a), i32(b)); }
long s_Min(long a, long b) { return num_min(i32(a), i32(b)); }
float s_Sqrt(float x) { return real_function(RealFunction::sqrt, x); }
float s_Cos(float x) { return real_function(RealFunction::cos, x); }
float s_Tan(float x) { return real_function(RealFunction::tan, x); }
float s_Sin(float x) { return real_function(RealFunction::sin, x); }
float s_Log(float x) { return real_function(RealFunction::log, x); }
void s_SetPercission(long decimals) { failed(real_decimals_check(i32(decimals))); }
long s_GetBit(long value, long bit) {
    int32_t b = 0;
    return int_result(num_get_bit(i32(value), i32(bit), &b), &b);
}

}  // extern "C"
