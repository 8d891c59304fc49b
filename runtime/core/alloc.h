/* The counted allocator. Every heap allocation of the interpreter, the
   runtime, the image-file code, the file requester and the Td engine goes
   through here and adds one to its counter; every release subtracts one. At
   the end of a run each counter that is not zero is reported, so a leak or a
   double release shows. Blocks come from the 32-bit arena; a block stays
   its owner's own until the owner shares it with programs (arena_share,
   arena_share_text in platform/arena.h), which is what Peek and Poke then
   reach: a module that hands programs an address (a bank's Start, sprite
   or sample data) shares that block. Usable from C (the compiled runtime)
   and C++. */
#ifndef QEL_ALLOC_H
#define QEL_ALLOC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The four counters: interpreter and runtime (i), image files (b),
   file requester (f), Td engine (t). */
extern int32_t malfreecntr;
extern int32_t bmp_malfree;
extern int32_t f_req_malfreecnt;
extern int32_t td_mem_count;
/* Set by every allocation that fails; translated programs report it at
   their end. */
extern unsigned char out_of_mem;

/* Allocate n bytes and count it in *counter; NULL when memory runs out
   (nothing is counted then). */
void* qel_alloc(int32_t* counter, size_t n);
/* As qel_alloc, with the block zeroed; n*size is checked for overflow. */
void* qel_calloc(int32_t* counter, size_t n, size_t size);
/* As qel_alloc, for a text programs may address (its characters before
   its first 0 byte): the strings that variables hold. */
void* qel_alloc_text(int32_t* counter, size_t n);
/* Resize a counted block (the count is unchanged); NULL leaves p intact. */
void* qel_realloc(void* p, size_t n);
/* Release a counted block and uncount it; NULL is ignored. */
void qel_free(int32_t* counter, void* p);
/* A counted copy of a text. */
char* qel_strdup(int32_t* counter, const char* s);

/* The interpreter's own counter, the common case. */
static inline void* qmalloc(size_t n) { return qel_alloc(&malfreecntr, n); }
static inline void* qcalloc(size_t n, size_t size) { return qel_calloc(&malfreecntr, n, size); }
static inline void qfree(void* p) {
    if (p) qel_free(&malfreecntr, p);
}
static inline char* qstrdup(const char* s) { return qel_strdup(&malfreecntr, s); }

/* Tests: make the n-th next counted allocation fail (1 = the next one);
   0 switches failure injection off. */
void qel_alloc_fail_after(int32_t n);

/* Print "\nQEL MemoryError Magic No: i%d\n" (b, f, t) for each counter that
   is not zero, in the order i, b, f, t. */
void report_alloc_counters(void);

#ifdef __cplusplus
}
#endif

#endif
