// The p-code buffer, its operand writers and readers.
#include "interp/pcode.h"

#include <cstring>

#include "runtime/core/alloc.h"

// Keeps one growable byte buffer that the emit functions extend at pcode_len and the read
// functions consume at pcode_pc. A number is stored as decimal digits closed by 'z', the form both
// sides rely on. Growing may move the block, so positions must be held as indexes, not pointers.
uint8_t* pcode_buf = nullptr;
int32_t pcode_len = 0;
int32_t pcode_size = 0;
int32_t pcode_pc = 0;
int32_t pcode_line = 0;
int32_t pcode_offset = 0;
int32_t fixed_scale = 1000000;
int32_t fixed_decimals = 6;

int grow_pcode() {
    if (!pcode_buf) {
        pcode_buf = static_cast<uint8_t*>(qmalloc(1002));
        if (!pcode_buf) return 1;
        pcode_size = 1000;
        pcode_len = 0;
        return 0;
    }
    // Two bytes beyond the new capacity are requested: at capacity 1000 this asks for 2002 and the
    // capacity becomes 2000.
    void* bigger = qel_realloc(pcode_buf, static_cast<size_t>(pcode_size) + 1002);
    if (!bigger) {
        free_pcode();
        return 1;
    }
    pcode_buf = static_cast<uint8_t*>(bigger);
    pcode_size += 1000;
    return 0;
}

int emit_byte(int byte) {
    if (!pcode_buf || pcode_len + 1 >= pcode_size) {
        if (grow_pcode()) return 1;
    }
    pcode_buf[pcode_len++] = static_cast<uint8_t>(byte);
    return 0;
}

// Digits are collected lowest first and copied out backwards, so 305 becomes "305z"; the do loop
// makes zero "0z".
int emit_number(uint32_t value) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    // The growth test counts the digits and the 'z'; a long number may need
    // more than one step of growth.
    while (!pcode_buf || pcode_len + n + 1 >= pcode_size) {
        if (grow_pcode()) return 1;
    }
    while (n) pcode_buf[pcode_len++] = static_cast<uint8_t>(digits[--n]);
    pcode_buf[pcode_len++] = 'z';
    return 0;
}

void free_pcode() {
    qfree(pcode_buf);
    pcode_buf = nullptr;
    pcode_len = 0;
    pcode_size = 0;
}

// The end of the buffer also ends a number. Values from 2147483648 up come back negative.
int32_t read_pcode_number() {
    uint32_t value = 0;
    while (pcode_pc < pcode_len) {
        uint8_t c = pcode_buf[pcode_pc++];
        if (c == 'z') break;
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    return static_cast<int32_t>(value);
}

// With scale 1000000, "25z" gives 2 * 100000 + 5 * 10000 = 250000.
int32_t read_pcode_fraction() {
    // The k-th digit adds digit * (scale div 10^k): digits beyond the number
    // of decimals add nothing.
    int32_t value = 0;
    int32_t place = fixed_scale;
    while (pcode_pc < pcode_len) {
        uint8_t c = pcode_buf[pcode_pc++];
        if (c == 'z') break;
        place /= 10;
        value += static_cast<int32_t>(c - '0') * place;
    }
    return value;
}

void skip_line_marks() {
    while (pcode_pc < pcode_len) {
        uint8_t c = pcode_buf[pcode_pc];
        // The opcode is only peeked at here, so the first one that is no mark stays unread for the
        // caller.
        if (c != op_line && c != op_stmt) break;
        ++pcode_pc;
        int32_t n = read_pcode_number();
        if (c == op_line) {
            pcode_line = n;
            pcode_offset = 0;
        } else {
            pcode_offset = n;
        }
    }
}

void skip_line_marks_quiet() {
    while (pcode_pc < pcode_len) {
        uint8_t c = pcode_buf[pcode_pc];
        if (c != op_line && c != op_stmt) break;
        ++pcode_pc;
        read_pcode_number();
    }
}
