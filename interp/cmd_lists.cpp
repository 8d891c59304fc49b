// Linked lists: the adapters of the linked-list commands over the
// runtime's 65 lists.
#include "interp/dispatch.h"
#include "runtime/core/lists.h"

namespace {

int cmd_LLGetTotal(int32_t) { return ll_get_total(arg_int[0], &ret_int); }
// LLGetNext and LLGetPrev are statements here: whether they moved is dropped.
int cmd_LLGetNext(int32_t) {
    // The runtime needs somewhere to write its flag. A local takes it, because passing &ret_int
    // would overwrite the integer result slot from a command that gives no result. Errors still
    // come back through the status.
    int32_t moved = 0;
    return ll_get_next(arg_int[0], &moved);
}
int cmd_LLGetPrev(int32_t) {
    // Same as in LLGetNext: the flag goes to a local so that ret_int keeps its value.
    int32_t moved = 0;
    return ll_get_prev(arg_int[0], &moved);
}
int cmd_LLGetStart(int32_t) { return ll_get_start(arg_int[0]); }
int cmd_LLGetEnd(int32_t) { return ll_get_end(arg_int[0]); }
int cmd_LLInsert(int32_t) { return ll_insert(arg_int[0], arg_int[1]); }
int cmd_LLDelete(int32_t) { return ll_delete(arg_int[0]); }
// LLClear list [, length]: with a length the node first gets a new block.
int cmd_LLClear(int32_t) { return arg_count >= 2 ? ll_clear_resize(arg_int[0], arg_int[1]) : ll_clear(arg_int[0]); }
int cmd_LLDeleteAll(int32_t) { return ll_delete_all(arg_int[0]); }
int cmd_LLSwapPrev(int32_t) { return ll_swap_prev(arg_int[0]); }
int cmd_LLSwapNext(int32_t) { return ll_swap_next(arg_int[0]); }
// The three setters pass slots 0 to 2 and leave no result. The getters below pass slots 0 and 1
// and receive the value in ret_int, so a getter's call has the shape of its setter's without the
// last argument.
int cmd_LLSetB(int32_t) { return ll_set_b(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_LLSetW(int32_t) { return ll_set_w(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_LLSetD(int32_t) { return ll_set_d(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_LLGetB(int32_t) { return ll_get_b(arg_int[0], arg_int[1], &ret_int); }
int cmd_LLGetW(int32_t) { return ll_get_w(arg_int[0], arg_int[1], &ret_int); }
int cmd_LLGetD(int32_t) { return ll_get_d(arg_int[0], arg_int[1], &ret_int); }
int cmd_LLGetDataLength(int32_t) { return ll_get_data_length(arg_int[0], &ret_int); }
// Unlike LLGetNext, which drops its flag, this leaves an answer in ret_int that the program can
// test. LLIsPrev does the same beside LLGetPrev.
int cmd_LLIsNext(int32_t) { return ll_is_next(arg_int[0], &ret_int); }
int cmd_LLIsPrev(int32_t) { return ll_is_prev(arg_int[0], &ret_int); }

}  // namespace

// Each row ties a command number to its handler, and the -1 row ends the table. LLClear needs only
// one row, since its handler tells the two forms apart by arg_count.
const SysprocBinding cmd_lists_bindings[] = {
    {kCmdLLGetTotal, cmd_LLGetTotal},
    {kCmdLLGetNext, cmd_LLGetNext},
    {kCmdLLGetPrev, cmd_LLGetPrev},
    {kCmdLLGetStart, cmd_LLGetStart},
    {kCmdLLGetEnd, cmd_LLGetEnd},
    {kCmdLLInsert, cmd_LLInsert},
    {kCmdLLDelete, cmd_LLDelete},
    {kCmdLLClear, cmd_LLClear},
    {kCmdLLDeleteAll, cmd_LLDeleteAll},
    {kCmdLLSwapPrev, cmd_LLSwapPrev},
    {kCmdLLSwapNext, cmd_LLSwapNext},
    {kCmdLLSetB, cmd_LLSetB},
    {kCmdLLSetW, cmd_LLSetW},
    {kCmdLLSetD, cmd_LLSetD},
    {kCmdLLGetB, cmd_LLGetB},
    {kCmdLLGetW, cmd_LLGetW},
    {kCmdLLGetD, cmd_LLGetD},
    {kCmdLLGetDataLength, cmd_LLGetDataLength},
    {kCmdLLIsNext, cmd_LLIsNext},
    {kCmdLLIsPrev, cmd_LLIsPrev},
    {-1, nullptr},
};
