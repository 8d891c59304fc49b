// Entry points of the linked-list commands for translated programs, over
// the runtime's 65 lists. A list number outside 0 to 64 calls error(12).
#include "compiled/entry.h"
#include "runtime/core/lists.h"

using namespace compiled;

extern "C" {

long s_LLGetTotal(long list) {
    int32_t n = 0;
    // ll_get_total fills n before int_result runs, because a call's arguments are complete before
    // its body starts. Passing &n lets int_result read the stored value; the getters below use the
    // same pattern.
    return int_result(ll_get_total(i32(list), &n), &n);
}
// ll_get_next reports through moved whether there was a step, but the command has no result, so
// the value is dropped. A program that needs to know asks s_LLIsNext first.
void s_LLGetNext(long list) {
    int32_t moved = 0;
    failed(ll_get_next(i32(list), &moved));
}
void s_LLGetPrev(long list) {
    int32_t moved = 0;
    failed(ll_get_prev(i32(list), &moved));
}
void s_LLGetStart(long list) { failed(ll_get_start(i32(list))); }
void s_LLGetEnd(long list) { failed(ll_get_end(i32(list))); }
void s_LLInsert(long list, long length) { failed(ll_insert(i32(list), i32(length))); }
void s_LLDelete(long list) { failed(ll_delete(i32(list))); }
void s_LLClear1(long list) { failed(ll_clear(i32(list))); }
// Of the two clearing forms only this one passes a length, through ll_clear_resize; s_LLClear1 has
// none to give.
void s_LLClear2(long list, long length) { failed(ll_clear_resize(i32(list), i32(length))); }
void s_LLDeleteAll(long list) { failed(ll_delete_all(i32(list))); }
void s_LLSwapPrev(long list) { failed(ll_swap_prev(i32(list))); }
void s_LLSwapNext(long list) { failed(ll_swap_next(i32(list))); }
// The three setters share the order list, offset, value and differ only in the runtime function
// called; the matching getters take the same list and offset.
void s_LLSetB(long list, long offset, long value) { failed(ll_set_b(i32(list), i32(offset), i32(value))); }
void s_LLSetW(long list, long offset, long value) { failed(ll_set_w(i32(list), i32(offset), i32(value))); }
void s_LLSetD(long list, long offset, long value) { failed(ll_set_d(i32(list), i32(offset), i32(value))); }
long s_LLGetB(long list, long offset) {
    int32_t v = 0;
    return int_result(ll_get_b(i32(list), i32(offset), &v), &v);
}
long s_LLGetW(long list, long offset) {
    int32_t v = 0;
    return int_result(ll_get_w(i32(list), i32(offset), &v), &v);
}
long s_LLGetD(long list, long offset) {
    int32_t v = 0;
    return int_result(ll_get_d(i32(list), i32(offset), &v), &v);
}
long s_LLGetDataLength(long list) {
    int32_t n = 0;
    return int_result(ll_get_data_length(i32(list), &n), &n);
}
// Asks about the next entry through ll_is_next and returns the answer, where s_LLGetNext makes the
// step.
long s_LLIsNext(long list) {
    int32_t r = 0;
    return int_result(ll_is_next(i32(list), &r), &r);
}
long s_LLIsPrev(long list) {
    int32_t r = 0;
    return int_result(ll_is_prev(i32(list), &r), &r);
}

}  // extern "C"
