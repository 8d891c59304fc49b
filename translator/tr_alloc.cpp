// Counted heap blocks of the translator. Every list entry and copied name
// goes through here: each allocation adds one to `malfreecntr`, each release
// takes one away, and a failed allocation sets `out_of_mem` for the report.
#include <cstdlib>
#include <cstring>

#include "translator/qel2c.h"

namespace qel2c {

// Allocates n zeroed bytes and counts the block; null (and out_of_mem) on failure.
void* tr_alloc(size_t n) {
    if (S.fail_alloc_after == 0) {
        S.out_of_mem = true;
        return nullptr;
    }
    if (S.fail_alloc_after > 0) S.fail_alloc_after--;
    void* p = std::calloc(1, n ? n : 1);
    if (!p) {
        S.out_of_mem = true;
        return nullptr;
    }
    S.malfreecntr++;
    return p;
}

// Releases a counted block (null is ignored).
void tr_release(void* p) {
    if (!p) return;
    std::free(p);
    S.malfreecntr--;
}

// Copies a string into a counted block.
char* tr_strdup(const char* s) {
    size_t n = std::strlen(s);
    char* p = static_cast<char*>(tr_alloc(n + 1));
    if (p) std::memcpy(p, s, n + 1);
    return p;
}

}  // namespace qel2c
