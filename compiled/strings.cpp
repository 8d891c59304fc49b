// The strings of translated programs: variables that own heap copies, and
// the ring of temporaries that every string argument, join and string
// result is built in, so that strings nested in one expression never
// overwrite each other. Every built string holds at most 255 characters.
#include <algorithm>
#include <cstring>

#include "compiled/entry.h"
#include "platform/arena.h"
#include "runtime/core/alloc.h"
#include "runtime/core/strings.h"

char ret_str[256];
char tmp_str[QEL_STRING_TEMPS][256];

using compiled::kTempTextMax;

namespace {

// The ring position of the temporary handed out last.
unsigned ring_at = 0;

// Copy `len` bytes (cut to 255) into a buffer of 256 and end them with a 0 byte.
void put_text(char* to, const char* s, size_t len) {
    if (len > kTempTextMax) len = kTempTextMax;
    if (len) std::memmove(to, s, len);
    to[len] = '\0';
}

}  // namespace

namespace compiled {

char* next_temp() {
    ring_at = (ring_at + 1) % QEL_STRING_TEMPS;
    return tmp_str[ring_at];
}

char* give_bytes(const char* s, size_t len) {
    if (!s) len = 0;
    char* t = next_temp();
    put_text(t, s, len);
    std::memcpy(ret_str, t, std::strlen(t) + 1);
    return t;
}

char* give_str(const char* s) { return give_bytes(s, s ? std::strlen(s) : 0); }

char* no_str() { return give_bytes(nullptr, 0); }

char* give_temp(const char* s, size_t len) {
    char* t = next_temp();
    put_text(t, s, len);
    return t;
}

}  // namespace compiled

using compiled::give_temp;

extern "C" {

char* set_str(char** variable, const char* value) {
    // The copy is made before the old value goes, so a value that is the
    // variable's own text survives.
    char* copy = nullptr;
    if (value) {
        copy = qstrdup(value);
        if (copy)
            arena_share_text(copy);  // the program's own text, for Peek and Poke
        else
            out_of_mem = 1;
    }
    qfree(*variable);
    *variable = copy;
    return copy;
}

void str_free(char** variable) {
    qfree(*variable);
    *variable = nullptr;
}

char* str_ps(int, const char* s) { return give_temp(s, s ? std::strlen(s) : 0); }

char* str_pc(int, const char* a, const char* b) {
    char joined[kTempTextMax + 1];
    const size_t la = std::min(a ? std::strlen(a) : 0, kTempTextMax);
    const size_t lb = std::min(b ? std::strlen(b) : 0, kTempTextMax - la);
    if (la) std::memcpy(joined, a, la);
    if (lb) std::memcpy(joined + la, b, lb);
    return give_temp(joined, la + lb);
}

long str_pm(int, const char* a, const char* b) {
    if (!a || !b) return !a && !b;
    return str_equal_nocase(a, b);
}

}  // extern "C"
