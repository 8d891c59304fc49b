// Screens, copies and updating: the adapters of these commands. Each reads
// the argument slots, calls the runtime's screen function and leaves its
// result.
#include "interp/dispatch.h"
#include "runtime/screen_commands.h"

namespace {

// arg_count goes along so that the runtime can tell a call without an argument from one that
// passes 0; slot 0 alone cannot show the difference.
int cmd_DoubleBuffer(int32_t) { return screen_double_buffer(arg_count, arg_int[0]); }
int cmd_Update(int32_t) { return screen_update(); }
int cmd_GetScreen(int32_t) { return screen_current(&ret_int); }
int cmd_GetScreenInFront(int32_t) { return screen_in_front(&ret_int); }
int cmd_ScreenSwap(int32_t) { return screen_swap(); }
// The flag gives the direction: true copies front to back, and CopyBackToFront below passes false
// to the same function.
int cmd_CopyFrontToBack(int32_t) { return screen_copy_pages(true); }
int cmd_CopyBackToFront(int32_t) { return screen_copy_pages(false); }
// ScreenCopy and ScreenMCopy share a body; the masked one skips the mask colour.
int cmd_ScreenCopy(int32_t number) {
    // number is the command being run, which is why this handler names its parameter while most
    // here ignore it. ScreenMCopy makes the last argument true and ScreenCopy makes it false; the
    // eight slots before it are the same for both.
    return screen_copy(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5], arg_int[6], arg_int[7],
                       number == kCmdScreenMCopy);
}
int cmd_ScreenDCopy(int32_t) {
    // Takes the same eight slots as ScreenCopy but has a runtime function of its own and no mask
    // flag.
    return screen_dcopy(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5], arg_int[6], arg_int[7]);
}
int cmd_ScreenDualCopy(int32_t) {
    // Slots 0 to 8 are passed in order, one more than the other copies take.
    return screen_dual_copy(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5], arg_int[6],
                            arg_int[7], arg_int[8]);
}
int cmd_WaitVbl(int32_t) { return screen_wait_vbl(); }
int cmd_ReserveAsScreen(int32_t) { return reserve_as_screen(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_Screen(int32_t) { return screen_select(arg_int[0]); }
int cmd_SetMask(int32_t) { return screen_set_mask(arg_int[0]); }
int cmd_AutoUpdate(int32_t) { return screen_auto_update(arg_int[0]); }
int cmd_ScreenToFront(int32_t) { return screen_to_front(arg_int[0]); }
int cmd_UpDateEvery(int32_t) { return screen_update_every(arg_int[0]); }
int cmd_ScreenOffset(int32_t) { return screen_offset(arg_int[0], arg_int[1]); }
// The three mirror commands differ only in the mode chosen here: 1 for ScreenHrev, 2 for
// ScreenVrev and 3 for ScreenRev. The program supplies just slot 0.
int cmd_ScreenHrev(int32_t) { return screen_mirror(arg_int[0], 1); }
int cmd_ScreenVrev(int32_t) { return screen_mirror(arg_int[0], 2); }
int cmd_ScreenRev(int32_t) { return screen_mirror(arg_int[0], 3); }
int cmd_ScreenRemap(int32_t) { return screen_remap_bank(arg_int[0], arg_int[1]); }
int cmd_Shift(int32_t) { return palette_shift(arg_int[0]); }
// ShiftDown and ShiftUp share a body: leftwards (2) or rightwards (1).
int cmd_ShiftUp(int32_t number) {
    // Only kCmdShiftDown selects 2; any other number falls to 1. The handler should therefore be
    // bound to these two commands alone, as a third would silently cycle rightwards.
    return palette_cycle(number == kCmdShiftDown ? 2 : 1, arg_int[0], arg_int[1], arg_int[2]);
}

}  // namespace

// ScreenCopy and ScreenMCopy are both bound to cmd_ScreenCopy, and ShiftDown and ShiftUp both to
// cmd_ShiftUp. Those handlers tell their commands apart by number, so each pair needs both of its
// rows. The -1 row closes the table.
const SysprocBinding cmd_screens_bindings[] = {
    {kCmdDoubleBuffer, cmd_DoubleBuffer},
    {kCmdUpdate, cmd_Update},
    {kCmdScreenCopy, cmd_ScreenCopy},
    {kCmdShift, cmd_Shift},
    {kCmdShiftDown, cmd_ShiftUp},
    {kCmdGetScreen, cmd_GetScreen},
    {kCmdScreenSwap, cmd_ScreenSwap},
    {kCmdCopyFrontToBack, cmd_CopyFrontToBack},
    {kCmdCopyBackToFront, cmd_CopyBackToFront},
    {kCmdWaitVbl, cmd_WaitVbl},
    {kCmdShiftUp, cmd_ShiftUp},
    {kCmdReserveAsScreen, cmd_ReserveAsScreen},
    {kCmdScreenMCopy, cmd_ScreenCopy},
    {kCmdScreen, cmd_Screen},
    {kCmdSetMask, cmd_SetMask},
    {kCmdScreenDCopy, cmd_ScreenDCopy},
    {kCmdAutoUpdate, cmd_AutoUpdate},
    {kCmdScreenToFront, cmd_ScreenToFront},
    {kCmdGetScreenInFront, cmd_GetScreenInFront},
    {kCmdUpDateEvery, cmd_UpDateEvery},
    {kCmdScreenOffset, cmd_ScreenOffset},
    {kCmdScreenHrev, cmd_ScreenHrev},
    {kCmdScreenVrev, cmd_ScreenVrev},
    {kCmdScreenRev, cmd_ScreenRev},
    {kCmdScreenRemap, cmd_ScreenRemap},
    {kCmdScreenDualCopy, cmd_ScreenDualCopy},
    {-1, nullptr},
};
