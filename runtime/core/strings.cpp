// The string functions. Bytes are read as unsigned char and converted
// explicitly, so no result depends on the host's `char` signedness, and
// lengths and positions are checked before any pointer moves, so no count
// or position a program gives reads outside its text.
#include "runtime/core/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The text's bytes, a null text as the empty one.
inline const unsigned char* bytes_of(const char* text) {
    return reinterpret_cast<const unsigned char*>(text ? text : "");
}

inline size_t length_of(const char* text) { return text ? std::strlen(text) : 0; }

// The C locale's upper-case table: a to z become A to Z, nothing else moves.
inline uint8_t upper_byte(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// A byte as the signed 8-bit value the collation compares.
inline int signed_byte(uint8_t c) { return c < 128 ? c : c - 256; }

// The number of characters snprintf wrote into a buffer of kNumberTextSize.
inline size_t written(int n) { return n < 0 ? 0 : std::min(static_cast<size_t>(n), kNumberTextSize - 1); }

}  // namespace

// ---- Characters ---------------------------------------------------------------

int32_t str_getc(const char* text, int32_t position) {
    if (position < 0) return 0;
    size_t i = position == 0 ? 0 : static_cast<size_t>(position) - 1;
    if (i >= length_of(text)) return 0;
    return bytes_of(text)[i];
}

int32_t str_asc(const char* text) { return bytes_of(text)[0]; }

int32_t str_len(const char* text) { return static_cast<int32_t>(length_of(text)); }

// ---- Texts made from numbers ----------------------------------------------------

size_t str_chr(int32_t code, char out[kNumberTextSize]) {
    out[0] = static_cast<char>(static_cast<uint32_t>(code) & 0xFFu);
    out[1] = 0;
    return out[0] ? 1 : 0;
}

size_t str_hex(int32_t value, char out[kNumberTextSize]) {
    return written(std::snprintf(out, kNumberTextSize, "%x", static_cast<unsigned>(static_cast<uint32_t>(value))));
}

size_t str_oct(int32_t value, char out[kNumberTextSize]) {
    return written(std::snprintf(out, kNumberTextSize, "%o", static_cast<unsigned>(static_cast<uint32_t>(value))));
}

size_t str_decimal(int32_t value, char out[kNumberTextSize]) {
    return written(std::snprintf(out, kNumberTextSize, "%d", static_cast<int>(value)));
}

size_t str_bin(int32_t value, char out[kNumberTextSize]) {
    uint32_t v = static_cast<uint32_t>(value);
    int digits = value <= 255 ? 8 : value <= 65535 ? 16 : 32;
    if (digits == 8) v &= 0xFFu;
    for (int i = 0; i < digits; ++i) out[i] = ((v >> (digits - 1 - i)) & 1u) ? '1' : '0';
    out[digits] = 0;
    return static_cast<size_t>(digits);
}

// ---- Reading and searching ------------------------------------------------------

int32_t str_val(const char* text) {
    const unsigned char* p = bytes_of(text);
    while (*p == ' ' || *p == '\n' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return *p;
    uint32_t value = 0;  // unsigned, so overflow wraps without undefined behaviour
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(value);
}

// The first place at or after `start` where `sought` stands in the text, from 1; 0 when none (an empty sought is found at 1).
int32_t str_instr(int32_t start, const char* text, const char* sought) {
    size_t p = start > 0 ? static_cast<size_t>(start) - 1 : 0;
    size_t m = length_of(sought);
    if (m == 0) return 1;
    // The text must reach past the start by the length sought (measured
    // only that far); then the first place at or after the start.
    if (!text || strnlen(text, p + m) < p + m) return 0;
    const char* hit = std::strstr(text + p, sought);
    return hit ? static_cast<int32_t>(hit - text + 1) : 0;
}

// ---- Cuts and repetition ------------------------------------------------------

TextView str_left(const char* text, int32_t count) {
    size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    const char* t = reinterpret_cast<const char*>(bytes_of(text));
    return {t, strnlen(t, n)};
}

TextView str_right(const char* text, int32_t count) {
    const char* t = reinterpret_cast<const char*>(bytes_of(text));
    size_t len = length_of(text);
    size_t n = count <= 0 ? 0 : std::min(len, static_cast<size_t>(count));
    return {t + len - n, n};
}

TextView str_mid(const char* text, int32_t start, int32_t count) {
    const char* t = reinterpret_cast<const char*>(bytes_of(text));
    size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
    size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    // The text is measured only as far as the cut reaches.
    const size_t len = strnlen(t, from + n);
    if (from >= len) return {t + len, 0};
    return {t + from, std::min(n, len - from)};
}

uint64_t str_repeat(int32_t count, const char* text, char* out, size_t capacity) {
    uint64_t len = length_of(text);
    if (len == 0 || count <= 0) return 0;
    uint64_t total = len * static_cast<uint64_t>(count);  // at most 2^31 x 2^32: fits
    uint64_t keep = std::min<uint64_t>(total, capacity);
    for (uint64_t done = 0; done < keep; done += len)
        std::memcpy(out + done, text, static_cast<size_t>(std::min(len, keep - done)));
    return total;
}

// ---- Letter case and collation ----------------------------------------------------

void str_to_lower(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
}

void str_to_upper(char* text) {
    if (!text) return;
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

int str_equal_nocase(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        const uint8_t x = upper_byte(static_cast<uint8_t>(*a)), y = upper_byte(static_cast<uint8_t>(*b));
        if (x != y) return 0;
        if (!x) return 1;
    }
}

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
