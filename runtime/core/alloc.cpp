// The counted allocator over the arena, and the end-of-run counter report.
#include "runtime/core/alloc.h"

#include <cstring>

#include "platform/arena.h"
#include "platform/dos_stdio.h"

int32_t malfreecntr = 0;
int32_t bmp_malfree = 0;
int32_t f_req_malfreecnt = 0;
int32_t td_mem_count = 0;
unsigned char out_of_mem = 0;

namespace {
int32_t fail_countdown = 0;

// True when failure injection says this allocation must fail.
bool injected_failure() {
    if (fail_countdown <= 0) return false;
    return --fail_countdown == 0;
}

// A failed allocation: recorded, and none returned.
void* failed() {
    out_of_mem = 1;
    return nullptr;
}
}  // namespace

void* qel_alloc(int32_t* counter, size_t n) {
    if (injected_failure()) return failed();
    void* p = arena_alloc(n);
    if (!p) return failed();
    ++*counter;
    return p;
}

void* qel_alloc_text(int32_t* counter, size_t n) {
    if (injected_failure()) return failed();
    void* p = arena_alloc_text(n);
    if (!p) return failed();
    ++*counter;
    return p;
}

void* qel_calloc(int32_t* counter, size_t n, size_t size) {
    if (size != 0 && n > SIZE_MAX / size) return failed();
    void* p = qel_alloc(counter, n * size);
    if (p) std::memset(p, 0, n * size);
    return p;
}

void* qel_realloc(void* p, size_t n) {
    if (injected_failure()) return failed();
    void* grown = arena_realloc(p, n);
    return grown ? grown : failed();
}

void qel_free(int32_t* counter, void* p) {
    if (!p) return;
    // Uncounted first, so the release is the last call: a release the
    // arena refuses ends the program before the count matters.
    --*counter;
    arena_free(p);
}

char* qel_strdup(int32_t* counter, const char* s) {
    size_t n = std::strlen(s);
    char* p = static_cast<char*>(qel_alloc(counter, n + 1));
    if (p) std::memcpy(p, s, n + 1);
    return p;
}

void qel_alloc_fail_after(int32_t n) { fail_countdown = n; }

void report_alloc_counters(void) {
    const struct {
        char tag;
        int32_t value;
    } counters[] = {{'i', malfreecntr}, {'b', bmp_malfree}, {'f', f_req_malfreecnt}, {'t', td_mem_count}};
    for (const auto& c : counters)
        if (c.value != 0) dos_printf("\nQEL MemoryError Magic No: %c%d\n", c.tag, c.value);
}
