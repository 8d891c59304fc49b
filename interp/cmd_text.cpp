// Text screen and modes: the adapters of these commands. Each reads the
// argument slots, calls the runtime's text-screen function and leaves its
// result.
#include "interp/dispatch.h"
#include "runtime/text_screen.h"

namespace {

int cmd_Mode(int32_t) { return text_set_mode(arg_int[0]); }
// Cls and DCls pass arg_count ahead of the five slots, so the runtime chooses the form of the
// command from the number of arguments. The slots alone would not do: an argument of 0 and one
// left out could look the same.
int cmd_Cls(int32_t) { return text_cls(arg_count, arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]); }
int cmd_DCls(int32_t) { return text_dcls(arg_count, arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]); }
int cmd_Cline(int32_t) { return text_clear_line(); }
int cmd_DelLine(int32_t) { return text_delete_line(); }
int cmd_InsLine(int32_t) { return text_insert_line(); }
int cmd_GetText(int32_t) { return text_get(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4]); }
int cmd_PutText(int32_t) { return text_put(arg_int[0], arg_int[1], arg_int[2]); }
int cmd_CopyText(int32_t) {
    return text_copy(arg_int[0], arg_int[1], arg_int[2], arg_int[3], arg_int[4], arg_int[5]);
}
int cmd_Locate(int32_t) { return text_locate(arg_int[0], arg_int[1]); }
int cmd_Cmove(int32_t) { return text_cmove(arg_int[0], arg_int[1]); }
int cmd_Cursor(int32_t) { return text_cursor_shape(arg_int[0]); }
int cmd_GetPaper(int32_t) { return text_get_paper(&ret_int); }
int cmd_GetInk(int32_t) { return text_get_ink(&ret_int); }
int cmd_Paper(int32_t) { return text_paper(arg_int[0]); }
// The count tells whether the second number was given, so that an explicit 0 in slot 1 remains
// distinct from a call with one argument.
int cmd_Ink(int32_t) { return text_ink(arg_count, arg_int[0], arg_int[1]); }
int cmd_CursX(int32_t) { return text_cursor_x(&ret_int); }
int cmd_CursY(int32_t) { return text_cursor_y(&ret_int); }
int cmd_Window(int32_t) { return text_window(arg_int[0], arg_int[1], arg_int[2], arg_int[3]); }
int cmd_GetChar(int32_t) {
    // Room for one character and its terminating 0. The runtime is not told the size, so it may
    // write no more than these two bytes, and the second has to stay 0. If the first is left at 0,
    // the result is an empty string.
    char text[2] = {0, 0};
    // On an error the command ends before the result is set, so no half-made text reaches the
    // program.
    if (int s = text_get_char(arg_int[0], arg_int[1], text)) return s;
    // The buffer lives on this function's stack and is gone on return, so the result must be a
    // copy and never a pointer into it.
    return set_ret_str(text);
}
int cmd_GetWinRight(int32_t) { return text_window_right(&ret_int); }
int cmd_GetWinBottom(int32_t) { return text_window_bottom(&ret_int); }
int cmd_GetWinLeft(int32_t) { return text_window_left(&ret_int); }
int cmd_GetWinTop(int32_t) { return text_window_top(&ret_int); }
int cmd_GetScrX(int32_t) { return text_screen_x(&ret_int); }
int cmd_GetScrY(int32_t) { return text_screen_y(&ret_int); }
int cmd_Center(int32_t) { return text_center(arg_text(0)); }
int cmd_Cup(int32_t) {
    // Unlike most text functions, text_cursor_key returns its answer directly and has no status.
    // The value is therefore stored in ret_int and 0 returned for success; returning the call
    // itself would turn a non-zero answer into an error. The three other cursor keys work the same
    // way.
    ret_int = text_cursor_key(CursorKey::up);
    return 0;
}
int cmd_Cdown(int32_t) {
    ret_int = text_cursor_key(CursorKey::down);
    return 0;
}
int cmd_Cleft(int32_t) {
    ret_int = text_cursor_key(CursorKey::left);
    return 0;
}
int cmd_Cright(int32_t) {
    ret_int = text_cursor_key(CursorKey::right);
    return 0;
}
// The four styles share one runtime function and differ in the enumerator; slot 0 carries the
// setting. The colour of the shadow is a separate command with its own function.
int cmd_Shadow(int32_t) { return text_style(TextStyle::shadow, arg_int[0]); }
int cmd_Bold(int32_t) { return text_style(TextStyle::bold, arg_int[0]); }
int cmd_Underline(int32_t) { return text_style(TextStyle::underline, arg_int[0]); }
int cmd_Italic(int32_t) { return text_style(TextStyle::italic, arg_int[0]); }
int cmd_ShadowColour(int32_t) { return text_shadow_colour(arg_int[0]); }
// The text is in slot 2, after the two numbers, whereas Center takes its text from slot 0.
int cmd_Text(int32_t) { return text_at(arg_int[0], arg_int[1], arg_text(2)); }
int cmd_GetCharLen(int32_t) { return text_char_len(arg_text(0), &ret_int); }
int cmd_TextClip(int32_t) { return text_set_clip(arg_int[0]); }

}  // namespace

// Each row carries its own command number, so the rows need not follow the order of the adapters,
// and they don't: DCls is defined right after Cls but listed after Cmove. What counts is that
// number and function match within a row, which the compiler can't check, and that the -1 row
// stays last.
const SysprocBinding cmd_text_bindings[] = {
    {kCmdMode, cmd_Mode},
    {kCmdCls, cmd_Cls},
    {kCmdCline, cmd_Cline},
    {kCmdDelLine, cmd_DelLine},
    {kCmdGetText, cmd_GetText},
    {kCmdLocate, cmd_Locate},
    {kCmdInsLine, cmd_InsLine},
    {kCmdCopyText, cmd_CopyText},
    {kCmdPutText, cmd_PutText},
    {kCmdCursor, cmd_Cursor},
    {kCmdGetPaper, cmd_GetPaper},
    {kCmdGetInk, cmd_GetInk},
    {kCmdPaper, cmd_Paper},
    {kCmdInk, cmd_Ink},
    {kCmdCursX, cmd_CursX},
    {kCmdCursY, cmd_CursY},
    {kCmdWindow, cmd_Window},
    {kCmdGetChar, cmd_GetChar},
    {kCmdGetWinRight, cmd_GetWinRight},
    {kCmdGetWinBottom, cmd_GetWinBottom},
    {kCmdGetWinLeft, cmd_GetWinLeft},
    {kCmdGetWinTop, cmd_GetWinTop},
    {kCmdGetScrX, cmd_GetScrX},
    {kCmdGetScrY, cmd_GetScrY},
    {kCmdCenter, cmd_Center},
    {kCmdCmove, cmd_Cmove},
    {kCmdDCls, cmd_DCls},
    {kCmdCup, cmd_Cup},
    {kCmdCdown, cmd_Cdown},
    {kCmdCleft, cmd_Cleft},
    {kCmdCright, cmd_Cright},
    {kCmdShadow, cmd_Shadow},
    {kCmdShadowColour, cmd_ShadowColour},
    {kCmdBold, cmd_Bold},
    {kCmdUnderline, cmd_Underline},
    {kCmdItalic, cmd_Italic},
    {kCmdText, cmd_Text},
    {kCmdGetCharLen, cmd_GetCharLen},
    {kCmdTextClip, cmd_TextClip},
    {-1, nullptr},
};
