// String and number helpers shared by the command bodies and the compiled
// runtime. Bytes are read as unsigned char and converted explicitly, so the
// results do not depend on the host's `char` signedness.
#include "runtime/core/strings_util.h"

#include <cstring>

// Order two integers in place.
void testandrev(int32_t* a, int32_t* b) {
    if (*a > *b) {
        int32_t t = *a;
        *a = *b;
        *b = t;
    }
}

// Bit pos of a byte, from the top.
int bin_in(uint8_t value, int pos) {
    if (pos < 0 || pos > 7) return 0;
    return (value >> (7 - pos)) & 1;
}

// Bit pos of a 16-bit word, from the top.
int bin_in16(uint16_t value, int pos) {
    if (pos < 0 || pos > 15) return 0;
    return (value >> (15 - pos)) & 1;
}

// Bit pos of a 32-bit word, from the top.
int bin_in32(uint32_t value, int pos) {
    if (pos < 0 || pos > 31) return 0;
    return static_cast<int>((value >> (31 - pos)) & 1u);
}

namespace {

// The C locale's upper-case table: a to z become A to Z, nothing else moves.
inline uint8_t upper_byte(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// A byte as the signed 8-bit value the collation compares.
inline int signed_byte(uint8_t c) { return c < 128 ? c : c - 256; }

}  // namespace

// 1 when a sorts after b.
int str_collate_gt(const char* a, const char* b) {
    if (!a || !*a) return 0;
    if (!b || !*b) return 1;
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0;; ++i) {
        uint8_t ca = upper_byte(pa[i]);
        uint8_t cb = upper_byte(pb[i]);
        if (ca == 0) return 0;
        if (cb == 0) return 1;
        int sa = signed_byte(ca), sb = signed_byte(cb);
        if (sb < sa) return 1;
        if (sb > sa) return 0;
    }
}

// The number Val reads from a text.
int32_t qel_val(const char* text) {
    if (!text || !*text) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || *p == '\n' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return *p;
    uint32_t value = 0;  // unsigned, so overflow wraps without undefined behaviour
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(value);
}

// The naive search of Instr from a 1-based start.
int32_t qel_instr(int32_t start, const char* text, const char* sought) {
    size_t p = start > 0 ? static_cast<size_t>(start) - 1 : 0;
    size_t m = sought ? std::strlen(sought) : 0;
    if (m == 0) return 1;
    size_t n = text ? std::strlen(text) : 0;
    if (n == 0 || n < m + p) return 0;
    for (; p + m <= n; ++p)
        if (std::memcmp(text + p, sought, m) == 0) return static_cast<int32_t>(p + 1);
    return 0;
}

// The digits of Bin$ for a value.
int qel_bin_digits(int32_t value, char out[33]) {
    uint32_t v = static_cast<uint32_t>(value);
    int digits = value <= 255 ? 8 : value <= 65535 ? 16 : 32;
    if (digits == 8) v &= 0xFFu;
    for (int i = 0; i < digits; ++i) out[i] = ((v >> (digits - 1 - i)) & 1u) ? '1' : '0';
    out[digits] = 0;
    return digits;
}
