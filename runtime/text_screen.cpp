// The text-screen and mode commands over the console library (text modes)
// and the graphics cursor, window, colours and text printer (graphics
// modes). Rectangles of text are checked against the screen before the
// console copies any cell, and text banks against their length.
#include "runtime/text_screen.h"

#include <cstring>
#include <utility>

#include "platform/conio.h"
#include "runtime/compositor.h"
#include "runtime/console_output.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/break_state.h"
#include "runtime/core/status.h"
#include "runtime/modex/modex.h"
#include "runtime/graphics_text.h"
#include "runtime/runtime_stubs.h"
#include "runtime/screens.h"

namespace {

// The kind byte of a text bank.
constexpr uint8_t kTextBankKind = 7;

// Put a rectangle in order: x1 <= x2 and y1 <= y2.
void testandrev(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    // Each axis is ordered separately, so two corners given in any arrangement name the same
    // rectangle: (10, 2) to (3, 5) becomes (3, 2) to (10, 5).
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

// True when column x lies on the text screen, and row y.
bool column_ok(int32_t x) { return x >= 1 && x <= text_columns(); }
bool row_ok(int32_t y) { return y >= 1 && y <= text_rows(); }
bool position_ok(int32_t x, int32_t y) { return column_ok(x) && row_ok(y); }

// 52 unless an ordered rectangle lies on the text screen (the columns
// first, then the rows).
int text_rect_check(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Both ends of each axis are tested, which is enough for every cell between them to be on the
    // screen. The callers here order the corners with testandrev first.
    if (!column_ok(x1) || !column_ok(x2)) return kBadWindowParameter;
    if (!row_ok(y1) || !row_ok(y2)) return kBadWindowParameter;
    return kOk;
}

// The attribute of the cell under the text cursor.
int32_t attribute_at_cursor() {
    text_info ti;
    gettextinfo(&ti);
    uint8_t cell[4] = {};
    // The cursor is counted from 1 inside the console window and the window's corner from 1 on the
    // screen, so one is taken off the sum: a window starting at column 10 with the cursor at 3
    // gives column 12.
    const int x = ti.winleft + ti.curx - 1, y = ti.wintop + ti.cury - 1;
    // A rectangle of one cell yields two bytes, the character and then its attribute.
    gettext(x, y, x, y, cell);
    return cell[1];
}

// Paper and ink of an attribute: the blink bit (only above 128) adds to the ink.
void split_attribute(int32_t a, int32_t* paper, int32_t* ink) {
    // Example: 158 is above 128, so blink is 128 and 30 remains; paper is 30 / 16 = 1 and ink is
    // 30 - 16 + 128 = 142.
    int32_t blink = 0;
    if (a > 128) {
        blink = 128;
        a -= 128;
    }
    *paper = a / 16;
    *ink = a - 16 * *paper + blink;
}

// The common body of Cls and DCls; `direct` fills the display itself.
int clear(bool direct, int32_t count, int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const bool graphics = in_graphics_mode();
    // `count` tells which arguments were really given, so the colour is looked at from one
    // argument on and the rectangle from two on.
    if (count >= 1 && (colour < 0 || colour > (graphics ? 255 : 7))) return kOutOfRange;
    if (count > 1) testandrev(x1, y1, x2, y2);
    if (!graphics) {
        // The rectangle is checked before the background changes, so a refused clear leaves the
        // console's colour and window as they were.
        if (count > 1)
            if (int s = text_rect_check(x1, y1, x2, y2)) return s;
        if (count >= 1) textbackground(colour);
        if (count > 1) {
            // clrscr clears the active console window, so the window is narrowed to the rectangle
            // for the clear and then set back to the corners text_window stored in twin_x1 to
            // twin_y2.
            window(x1, y1, x2, y2);
            clrscr();
            window(twin_x1, twin_y1, twin_x2, twin_y2);
        } else {
            clrscr();
        }
        // The colour holds for this one clear; the paper last stored by text_paper becomes the
        // background again.
        if (count >= 1) textbackground(t_paper);
        return kOk;
    }
    // The fill reads its colour from g_papercol, so a given colour is put there for the moment and
    // the old paper is restored at the end.
    const int32_t kept = g_papercol;
    if (count >= 1) g_papercol = colour;
    // Without a rectangle the current graphics window is cleared; its corners replace the
    // arguments, so the cursor below also goes to the window's corner.
    if (count <= 1) {
        x1 = g_winx;
        y1 = g_winy;
        x2 = g_winx2;
        y2 = g_winy2;
    }
    if (!direct) {
        gqel_cls(x1, y1, x2, y2, g_papercol);
    } else {
        // Straight onto the page the compositor puts frames on, inside the mode.
        auto cut = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
        // Each corner is held to 0 up to the mode's size, so in a mode 320 wide a rectangle from
        // -5 to 400 is filled from 0 to 320. With double buffering the hidden page is filled,
        // otherwise page 0.
        x_rect_fill(cut(x1, g_winresx), cut(y1, g_winresy), cut(x2, g_winresx), cut(y2, g_winresy),
                    our_doublebuff ? HiddenPageOffs : Page0_Offs, g_papercol);
    }
    // The graphics cursor goes to the rectangle's top left as it was given, not as cut for the
    // direct fill.
    g_cursx = x1;
    g_cursy = y1;
    g_papercol = kept;
    return kOk;
}

}  // namespace

int32_t text_columns() { return curmode == 0 ? 40 : 80; }
int32_t text_rows() { return curmode == 2 ? 50 : 25; }

int text_set_mode(int32_t mode) { return set_screen_mode(mode); }

int text_cls(int32_t count, int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    last_pixel_x = last_pixel_y = 0;
    return clear(false, count, colour, x1, y1, x2, y2);
}

int text_dcls(int32_t count, int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The direct fill goes through the Mode-X page routine, so it is refused in a VESA mode before
    // any argument is looked at.
    if (in_vesa_mode()) return kNotInSvga;
    return clear(true, count, colour, x1, y1, x2, y2);
}

int text_clear_line() {
    if (in_graphics_mode()) return kOnlyInTextModes;
    clreol();
    return kOk;
}

int text_delete_line() {
    if (in_graphics_mode()) return kOnlyInTextModes;
    delline();
    return kOk;
}

int text_insert_line() {
    if (in_graphics_mode()) return kOnlyInTextModes;
    insline();
    return kOk;
}

int text_get(int32_t bank, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (in_graphics_mode()) return kOnlyInTextModes;
    if (!bank_exists(bank)) return kOutOfRange;
    testandrev(x1, y1, x2, y2);
    // All argument checks come before bank_free, so a refused call leaves the bank's old contents
    // alone.
    if (int s = text_rect_check(x1, y1, x2, y2)) return s;
    // The corners are ordered and inclusive, so the count is at least 1 and at most 80 x 50 = 4000
    // cells, each taking two bytes.
    const int32_t cells = (x2 - x1 + 1) * (y2 - y1 + 1);
    bank_free(bank);
    auto* block = static_cast<uint8_t*>(qcalloc(size_t(2 * cells + 5), 1));
    // The old block is already gone at this point, so the bank's change is reported even though
    // nothing replaces it.
    if (!block) {
        bank_block_changed(bank);
        return kOutOfMemory;
    }
    block[0] = kTextBankKind;
    // Width and height are stored less one, and text_put adds the one back. A rectangle of 10 by 2
    // stores 9 and 1, and its bank is 3 + 2 * 20 = 43 bytes long.
    block[1] = static_cast<uint8_t>(x2 - x1);
    block[2] = static_cast<uint8_t>(y2 - y1);
    gettext(x1, y1, x2, y2, block + 3);
    // The header and every cell, the last attribute too.
    bank_set_block(bank, block, 3 + 2 * cells);
    return bank_rename(bank, "Text");
}

int text_put(int32_t bank, int32_t x, int32_t y) {
    if (in_graphics_mode()) return kOnlyInTextModes;
    // Banks are numbered from 1 and the tables from 0, so the number must pass this check before
    // bank - 1 is used as an index.
    if (int s = bank_check(bank)) return s;
    const uint8_t* block = mem_bank[bank - 1];
    const int32_t length = mem_bsize[bank - 1];
    // The length is tested first, so the three header bytes are read only from a block that has
    // them.
    if (length < 3 || block[0] != kTextBankKind) return kNotTextBank;
    const int32_t w = block[1] + 1, h = block[2] + 1;
    // The size in the header must be covered by the bank's real length, or puttext would read past
    // the block: 80 by 25 cells need 4003 bytes.
    if (3 + 2 * w * h > length) return kNotTextBank;
    // The far corner is inclusive: on 80 columns a block 10 wide fits at x = 71, ending at column
    // 80, and is refused at 72.
    if (!position_ok(x, y) || !position_ok(x + w - 1, y + h - 1)) return kBadScreenParameter;
    puttext(x, y, x + w - 1, y + h - 1, block + 3);
    return kOk;
}

int text_copy(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
    if (in_graphics_mode()) return kOnlyInTextModes;
    testandrev(x1, y1, x2, y2);
    if (int s = text_rect_check(x1, y1, x2, y2)) return s;
    // The source's extent is carried over to (x, y), so the copy must fit whole; it is refused
    // rather than cut at the screen's edge.
    if (!position_ok(x, y) || !position_ok(x + x2 - x1, y + y2 - y1)) return kBadScreenParameter;
    movetext(x1, y1, x2, y2, x, y);
    return kOk;
}

int text_locate(int32_t x, int32_t y) {
    if (in_graphics_mode()) {
        // The graphics cursor is taken unchecked and may lie outside the screen.
        g_cursx = x;
        g_cursy = y;
        return kOk;
    }
    if (!position_ok(x, y)) return kBadScreenParameter;
    gotoxy(x, y);
    return kOk;
}

int text_cmove(int32_t dx, int32_t dy) {
    if (in_graphics_mode()) {
        // The sum is made unsigned because signed overflow is undefined in C++; a huge step wraps
        // round instead.
        g_cursx = static_cast<int32_t>(static_cast<uint32_t>(g_cursx) + static_cast<uint32_t>(dx));
        g_cursy = static_cast<int32_t>(static_cast<uint32_t>(g_cursy) + static_cast<uint32_t>(dy));
        return kOk;
    }
    // The sum is made in 64 bits and checked before it is narrowed, so a huge step fails the range
    // test instead of wrapping onto a valid position.
    const int64_t x = int64_t(wherex()) + dx, y = int64_t(wherey()) + dy;
    if (x < 1 || x > text_columns() || y < 1 || y > text_rows()) return kBadScreenParameter;
    gotoxy(int(x), int(y));
    return kOk;
}

int text_cursor_shape(int32_t shape) {
    if (in_graphics_mode()) return kOnlyInTextModes;
    if (shape < 0 || shape > 2) return kOutOfRange;
    // The console numbers the shapes 0 none, 1 solid, 2 normal.
    static constexpr int kConsoleShape[3] = {_NOCURSOR, _NORMALCURSOR, _SOLIDCURSOR};
    _setcursortype(kConsoleShape[shape]);
    // The console's number is kept here, not the argument: shape 1 stores the value of
    // _NORMALCURSOR.
    curs_type = static_cast<uint8_t>(kConsoleShape[shape]);
    return kOk;
}

int text_get_paper(int32_t* value) {
    if (in_graphics_mode()) {
        *value = g_papercol;
        return kOk;
    }
    int32_t paper = 0, ink = 0;
    // In a text mode the answer comes from the cell under the cursor, not from t_paper, so it can
    // differ from the paper last set.
    split_attribute(attribute_at_cursor(), &paper, &ink);
    *value = paper;
    return kOk;
}

int text_get_ink(int32_t* value) {
    if (in_graphics_mode()) {
        *value = g_inkcol;
        return kOk;
    }
    int32_t paper = 0, ink = 0;
    // A blinking cell reports its ink with 128 added, the same form text_ink accepts as 128 to
    // 143.
    split_attribute(attribute_at_cursor(), &paper, &ink);
    *value = ink;
    return kOk;
}

int text_paper(int32_t colour) {
    if (in_graphics_mode()) {
        if (colour < 0 || colour > 255) return kOutOfRange;
        g_papercol = colour;
        return kOk;
    }
    if (colour < 0 || colour > 7) return kOutOfRange;
    textbackground(colour);
    // Kept so that clear can return to this paper after a clear in another colour.
    t_paper = static_cast<uint8_t>(colour);
    return kOk;
}

int text_ink(int32_t count, int32_t ink, int32_t paper) {
    const bool graphics = in_graphics_mode();
    const bool ink_ok = graphics ? ink >= 0 && ink <= 255 : (ink >= 0 && ink <= 15) || (ink >= 128 && ink <= 143);
    if (!ink_ok) return kOutOfRange;
    // The paper is checked before the ink is stored, so a bad paper leaves both colours unchanged
    // and the closing text_paper call cannot fail on its range.
    if (count >= 2 && (paper < 0 || paper > (graphics ? 255 : 7))) return kOutOfRange;
    if (graphics) {
        g_inkcol = ink;
    } else {
        textcolor(ink);
        t_ink = static_cast<uint8_t>(ink);
    }
    return count >= 2 ? text_paper(paper) : kOk;
}

int text_cursor_x(int32_t* value) {
    *value = in_graphics_mode() ? g_cursx : wherex();
    return kOk;
}

int text_cursor_y(int32_t* value) {
    *value = in_graphics_mode() ? g_cursy : wherey();
    return kOk;
}

int text_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    testandrev(x1, y1, x2, y2);
    if (in_graphics_mode()) {
        // The window is kept as given: a screen bank larger than the mode
        // is drawn on through a window of its own size. Every writer also
        // holds to the size of the screen it writes, and the Mode-X clips,
        // which reach video memory, are cut to the mode.
        g_winx = x1;
        g_winy = y1;
        g_winx2 = x2;
        g_winy2 = y2;
        auto cut = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
        const int32_t left = cut(x1, g_winresx), top = cut(y1, g_winresy);
        const int32_t x_end = cut(x2, g_winresx), y_end = cut(y2, g_winresy);
        // The Mode-X clips are inclusive: the window's last column and line.
        const int32_t right = x_end > left ? x_end - 1 : left;
        // A window with no height inside the mode still gets a clip one line high, as the bottom
        // never goes above the top.
        const int32_t bottom = y_end > top ? y_end - 1 : top;
        // Mode X packs four pixels to an address, so the clip columns are divided by 4: a window
        // from 0 to 320 in a mode 320 wide gives columns 0 to 79.
        x_set_cliptext(left / 4, top, right / 4, bottom);
        x_set_cliprect(left / 4, top, right / 4, bottom);
        return kOk;
    }
    if (int s = text_rect_check(x1, y1, x2, y2)) return s;
    // The corners passed the screen check, so they are at most 80 and fit a byte. They are stored
    // for clear, which narrows the console window and needs them to set it back.
    twin_x1 = static_cast<uint8_t>(x1);
    twin_y1 = static_cast<uint8_t>(y1);
    twin_x2 = static_cast<uint8_t>(x2);
    twin_y2 = static_cast<uint8_t>(y2);
    window(x1, y1, x2, y2);
    return kOk;
}

int text_get_char(int32_t x, int32_t y, char* out) {
    if (in_graphics_mode()) return kOnlyInTextModes;
    if (!position_ok(x, y)) return kBadScreenParameter;
    uint8_t cell[4] = {};
    gettext(x, y, x, y, cell);
    *out = static_cast<char>(cell[0]);
    return kOk;
}

// The console window's corners, or the graphics window's.
int text_window_right(int32_t* value) {
    text_info ti;
    if (in_graphics_mode()) {
        *value = g_winx2;
    } else {
        // The console is asked for its window directly; the graphics branch returns the corner as
        // text_window kept it, uncut.
        gettextinfo(&ti);
        *value = ti.winright;
    }
    return kOk;
}

int text_window_bottom(int32_t* value) {
    text_info ti;
    if (in_graphics_mode()) {
        *value = g_winy2;
    } else {
        gettextinfo(&ti);
        *value = ti.winbottom;
    }
    return kOk;
}

int text_window_left(int32_t* value) {
    text_info ti;
    if (in_graphics_mode()) {
        *value = g_winx;
    } else {
        gettextinfo(&ti);
        *value = ti.winleft;
    }
    return kOk;
}

int text_window_top(int32_t* value) {
    text_info ti;
    if (in_graphics_mode()) {
        *value = g_winy;
    } else {
        gettextinfo(&ti);
        *value = ti.wintop;
    }
    return kOk;
}

int text_screen_x(int32_t* value) {
    *value = in_graphics_mode() ? g_winresx : text_columns();
    return kOk;
}

int text_screen_y(int32_t* value) {
    *value = in_graphics_mode() ? g_winresy : text_rows();
    return kOk;
}

int text_center(const char* text) {
    if (!text) text = "";
    if (in_graphics_mode()) {
        // The text is centred on the mode's width, not on the graphics window, and the row stays:
        // 320 wide with a text of 50 pixels gives 160 - 25 = 135.
        g_cursx = g_winresx / 2 - getlenofgstr(text) / 2;
        g_printstr(text);
        return kOk;
    }
    const int32_t half = static_cast<int32_t>(std::strlen(text) / 2);
    int32_t x = (curmode == 0 ? 20 : 40) - half, skip = 0;
    // A text too long for the line loses its start so that its middle stays centred: 100
    // characters on 80 columns give x = 40 - 50 = -10, so 10 are skipped and printing starts at
    // column 1.
    if (x <= 0) {
        skip = -x;
        x = 1;
    }
    gotoxy(x, wherey());
    // The text goes through "%s", so percent signs in it are printed and not taken as formats.
    cprintf("%s", text + skip);
    return kOk;
}

int32_t text_cursor_key(CursorKey key) {
    // The own handler delivers scan codes; the console 256 plus the scan code.
    static constexpr int32_t kScan[4] = {72, 80, 75, 77};
    // The table follows the order of CursorKey (up, down, left, right), so the two must change
    // together. Up gives 72 with the own keyboard handler and 328 without it.
    const int32_t scan = kScan[static_cast<int>(key)];
    return keyboard_installed ? scan : 256 + scan;
}

int text_style(TextStyle style, int32_t on) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    const uint8_t v = static_cast<uint8_t>(on);
    switch (style) {
        case TextStyle::shadow: shadow_on = v; break;
        case TextStyle::bold: bold_on = v; break;
        case TextStyle::underline: under_on = v; break;
        case TextStyle::italic: italic_on = v; break;
    }
    return kOk;
}

int text_shadow_colour(int32_t colour) {
    if (!in_graphics_mode()) return kNotInGfxMode;
    if (colour < 0 || colour > 255) return kOutOfRange;
    g_shadowcol = colour;
    return kOk;
}

int text_at(int32_t x, int32_t y, const char* text) {
    // A null text counts as an empty one, so the cursor still moves to (x, y).
    if (!text) text = "";
    if (in_graphics_mode()) {
        g_cursx = x;
        g_cursy = y;
        g_printstr(text);
        return kOk;
    }
    if (!position_ok(x, y)) return kBadScreenParameter;
    gotoxy(x, y);
    cprintf("%s", text);
    return kOk;
}

int text_char_len(const char* text, int32_t* value) {
    *value = getlenofgstr(text ? text : "");
    return kOk;
}

int text_set_clip(int32_t on) {
    if (on != 0 && on != 1) return kOutOfRange;
    text_clip = static_cast<uint8_t>(on);
    return kOk;
}
