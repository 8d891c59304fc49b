// Entry points of the mode and text-screen commands for translated
// programs, over the runtime's text-screen functions: the mode switch,
// clearing, the cursor, colours, windows, text rectangles and the text
// styles. A failed check calls error(); after OnErrorContinue the entry
// returns 0 or "".
#include "compiled/entry.h"
#include "runtime/core/status.h"
#include "runtime/screens.h"
#include "runtime/text_screen.h"

using namespace compiled;

extern "C" {

// The i32 conversion keeps the low 32 bits, so 4294967299 arrives as 3. A status other than kOk
// goes to error(), which comes back only while end_error is 0; otherwise the program exits there.
void s_Mode(long mode) { failed(text_set_mode(i32(mode))); }
void s_Cls0(void) { failed(text_cls(0, 0, 0, 0, 0, 0)); }
// The first argument tells text_cls how many values the program gave (0, 1 or 5); the zeros only
// fill the places left over.
void s_Cls1(long colour) { failed(text_cls(1, i32(colour), 0, 0, 0, 0)); }
void s_Cls5(long colour, long x1, long y1, long x2, long y2) {
    failed(text_cls(5, i32(colour), i32(x1), i32(y1), i32(x2), i32(y2)));
}
// DCls without arguments is Cls in translated programs, once the VESA
// modes are refused: the screen buffer is cleared, not the display page.
void s_DCls0(void) {
    if (in_vesa_mode()) {
        error(kNotInSvga);
        // Needed because error() returns under OnErrorContinue, and the clear below would then
        // still run.
        return;
    }
    failed(text_cls(0, 0, 0, 0, 0, 0));
}
// Unlike the form without arguments, this one makes no mode test here; a refusal can only come
// back as the status of text_dcls.
void s_DCls1(long colour) { failed(text_dcls(1, i32(colour), 0, 0, 0, 0)); }
void s_DCls5(long colour, long x1, long y1, long x2, long y2) {
    failed(text_dcls(5, i32(colour), i32(x1), i32(y1), i32(x2), i32(y2)));
}
void s_Cline(void) { failed(text_clear_line()); }
void s_DelLine(void) { failed(text_delete_line()); }
void s_InsLine(void) { failed(text_insert_line()); }
void s_GetText(long bank, long x1, long y1, long x2, long y2) {
    failed(text_get(i32(bank), i32(x1), i32(y1), i32(x2), i32(y2)));
}
void s_PutText(long bank, long x, long y) { failed(text_put(i32(bank), i32(x), i32(y))); }
void s_CopyText(long x1, long y1, long x2, long y2, long x, long y) {
    failed(text_copy(i32(x1), i32(y1), i32(x2), i32(y2), i32(x), i32(y)));
}
void s_Locate(long x, long y) { failed(text_locate(i32(x), i32(y))); }
void s_Cmove(long dx, long dy) { failed(text_cmove(i32(dx), i32(dy))); }
void s_Cursor(long type) { failed(text_cursor_shape(i32(type))); }
// int_of passes the address of a zeroed 32-bit value and reads it after the call. A failed check
// also gives 0, so under OnErrorContinue the result alone does not tell a failure from a real 0.
long s_GetPaper(void) { return int_of(text_get_paper); }
long s_GetInk(void) { return int_of(text_get_ink); }
void s_Paper(long colour) { failed(text_paper(i32(colour))); }
void s_Ink1(long colour) { failed(text_ink(1, i32(colour), 0)); }
void s_Ink2(long ink, long paper) { failed(text_ink(2, i32(ink), i32(paper))); }
long s_CursX(void) { return int_of(text_cursor_x); }
long s_CursY(void) { return int_of(text_cursor_y); }
void s_Window(long x1, long y1, long x2, long y2) { failed(text_window(i32(x1), i32(y1), i32(x2), i32(y2))); }
char* s_GetChar(long x, long y) {
    // Room for one character and the 0 byte that ends it as a string.
    char c[2] = {0, 0};
    if (failed(text_get_char(i32(x), i32(y), c))) return no_str();
    // The buffer is local, so the character must move to a string temporary that outlives this
    // call.
    return give_str(c);
}
long s_GetWinRight(void) { return int_of(text_window_right); }
long s_GetWinBottom(void) { return int_of(text_window_bottom); }
long s_GetWinLeft(void) { return int_of(text_window_left); }
long s_GetWinTop(void) { return int_of(text_window_top); }
long s_GetScrX(void) { return int_of(text_screen_x); }
long s_GetScrY(void) { return int_of(text_screen_y); }
void s_Center(const char* s) {
    // Polled before printing: a pending break ends the program in prog_end2 and the text is not
    // shown.
    check_break();
    failed(text_center(text(s)));
}
// The key state is returned as it comes, with no status check, so these four entries do not call
// error() themselves.
long s_Cup(void) { return text_cursor_key(CursorKey::up); }
long s_Cdown(void) { return text_cursor_key(CursorKey::down); }
long s_Cleft(void) { return text_cursor_key(CursorKey::left); }
long s_Cright(void) { return text_cursor_key(CursorKey::right); }
void s_Shadow(long on) { failed(text_style(TextStyle::shadow, i32(on))); }
void s_Bold(long on) { failed(text_style(TextStyle::bold, i32(on))); }
void s_Underline(long on) { failed(text_style(TextStyle::underline, i32(on))); }
void s_Italic(long on) { failed(text_style(TextStyle::italic, i32(on))); }
void s_ShadowColour(long colour) { failed(text_shadow_colour(i32(colour))); }
// A null string prints as empty; unlike s_Center, no break poll is made here.
void s_Text(long x, long y, const char* s) { failed(text_at(i32(x), i32(y), text(s))); }

}  // extern "C"
