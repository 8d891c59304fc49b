// The file requester's dialog: its text rendering (character cells) and
// its graphics rendering (the built-in skin with graphics text), the event
// loop that turns clicks into keys, the name-line editing, the directory
// walk and the message box for wrong entries. The dialog restores what it
// covered and, when cancelled, the directory it started in.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/conio.h"
#include "platform/dos_file.h"
#include "runtime/alerts.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/dos_files.h"
#include "runtime/core/dos_services.h"
#include "runtime/file_requester.h"
#include "runtime/fsel_skin.h"
#include "runtime/keyboard.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "runtime/graphics_text.h"
#include "runtime/screens.h"
#include "runtime/ui_support.h"

namespace {

// Keys as the loop reads them: extended keys as 200 + scan code.
constexpr int32_t kEsc = 27, kTab = 9, kEnter = 13, kBackspace = 8;
constexpr int32_t kUp = 272, kDown = 280, kPgUp = 273, kPgDn = 281, kIns = 282, kDel = 283, kHome = 271,
                  kEnd = 279, kLeft = 275, kRight = 277;
// The highest line position a key is typed at.
constexpr int32_t kTypeLimit = 93;
// The width of the name line's view in characters; set_position scrolls by it and f_req_print_ed
// copies this many.
constexpr int32_t kVisible = 25;

// Text colours.
constexpr uint8_t kTextBox = 11, kTextFrame = 0, kTextList = 7, kTextListInk = 0, kTextHigh = 6;
// Graphics colours.
constexpr int32_t kGfxFrame = 143, kGfxList = 35, kGfxHigh = 143, kGfxBox = 170, kGfxNameBack = 35, kGfxInk = 0;

FileRequester& q = freq;
// Points at the caller's text, not a copy, so that text has to last as long as the dialog. Kept
// here so that f_req_errwin, rebuild and take_click can redraw the window.
const char* g_title = "";

bool graphics() { return q.f_req_mode == 1; }

// ---- Drawing pieces ---------------------------------------------------------------

// Copy a part of the skin to (x, y) of the current screen.
void skin_blit(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y) {
    // The screen side is clipped pixel by pixel, but the skin side is not checked, so the source
    // rectangle must lie inside fsel_skin.
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) qelg_put_pixel(x + c, y + r, fsel_skin[sy + r][sx + c]);
}

void f_req_print_at(int32_t x, int32_t y, const char* text, int32_t colour) { dialog_print_at(x, y, text, colour); }

// 1 when the pointer lies inside the pixel rectangle, edges included.
int32_t f_req_g_ms_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return ms_box(x1, y1, x2, y2, f_req_mouse(1), f_req_mouse(2));
}

// A text button of the dialog (also the message box's OKAY).
void f_req_draw_button(int32_t x, int32_t y, int32_t cancel, int32_t pressed) { draw_button(x, y, cancel, pressed); }

// A graphics button image: 0 up arrow, 1 down arrow, 2 OKAY, 3 CANCEL.
void f_req_gfx_draw_button(int32_t which, int32_t pressed) {
    // Each button has a normal and a pressed image side by side in the skin. The places used here
    // are repeated as hit boxes in hold_button and take_click: 12 pixels from x + 90 end at x +
    // 101. Moving a button means changing all three.
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    switch (which) {
        case 0: skin_blit(pressed ? 12 : 0, 136, 12, 15, x + 90, y + 17); break;
        case 1: skin_blit(pressed ? 36 : 24, 136, 12, 15, x + 90, y + 87); break;
        case 2: skin_blit(pressed ? 91 : 48, 136, 43, 15, x + 105, y + 38); break;
        default: skin_blit(pressed ? 43 : 0, 151, 43, 15, x + 105, y + 62); break;
    }
}

// The path line: the directory and the wildcard, only the last 26 (text)
// or 30 (graphics) characters when longer.
void f_req_print_cur_dir(const char* directory, const char* wildcard) {
    std::string path = directory;
    const char last = path.empty() ? 0 : path.back();
    // A directory that already ends in a separator or colon gets no further one: "C:\" gives
    // "C:\*.*", while "C:\DOS" gives "C:\DOS\*.*".
    if (last != ':' && last != '\\' && last != '/') path += '\\';
    path += wildcard;
    std::replace(path.begin(), path.end(), '/', '\\');
    const size_t most = graphics() ? 30 : 26;
    // The front is cut off rather than the end, so the wildcard stays in sight.
    if (path.size() > most) path = path.substr(path.size() - most);
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    if (graphics()) {
        dialog_fill(x + 6, y + 121, x + 148, y + 121 + g_charh + 1, kGfxBox);
        f_req_print_at(x + 6, y + 122, path.c_str(), kGfxInk);
    } else {
        const uint8_t attr = text_attr(0, kTextBox);
        for (int32_t c = x + 2; c <= x + 28; ++c) put_text_cell(c, y + 13, ' ', attr);
        put_text_row(x + 2, y + 13, path.c_str(), attr);
    }
}

// The list: the visible rows from the top entry, the highlighted one marked.
void f_req_list_files() {
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    for (int32_t r = 0; r < q.rows; ++r) {
        const int32_t i = q.top + r;
        const bool high = r == q.high && i < q.f_req_file_cnt;
        // Rows past the end of the list are still painted, with no entry, so that texts left from
        // a longer list or another scroll position disappear.
        const FreqEntry* e = i < q.f_req_file_cnt ? &q.list[i] : nullptr;
        if (graphics()) {
            const int32_t ry = y + 19 + 9 * r;
            dialog_fill(x + 6, ry, x + 87, ry + 9, high ? kGfxHigh : kGfxList);
            if (!e) continue;
            f_req_print_at(x + 7, ry, e->name, kGfxInk);
            if (e->kind == kFreqKindDir) f_req_print_at(x + 70, ry, "(dir)", kGfxInk);
        } else {
            const uint8_t attr = text_attr(kTextListInk, high ? kTextHigh : kTextList);
            char cells[17];
            std::memset(cells, ' ', 16);
            cells[16] = 0;
            if (e) {
                // The row is exactly 16 cells. Longer names are cut, and "<dir>" takes cells 11 to
                // 15, covering whatever a directory name of more than 11 characters had there.
                const size_t n = std::min<size_t>(std::strlen(e->name), 16);
                std::memcpy(cells, e->name, n);
                if (e->kind == kFreqKindDir) std::memcpy(cells + 11, "<dir>", 5);
            }
            put_text_row(x + 2, y + 1 + r, cells, attr);
        }
    }
}

// The name line: 25 characters from the scroll offset, and the cursor.
void f_req_print_ed() {
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    char view[kVisible + 1];
    // Relies on set_position: the offset is at most 99 - 25 + 1 = 75, so the copy ends at position
    // 99, the last of the line.
    std::memcpy(view, q.line + q.offset, kVisible);
    view[kVisible] = 0;
    if (graphics()) {
        dialog_fill(x + 6, y + 108, x + 145, y + 119, kGfxNameBack);
        // As many characters as the field's 138 pixels hold.
        std::string shown;
        for (int32_t k = 0; k < kVisible; ++k) {
            std::string more = shown + view[k];
            if (getlenofgstr(more.c_str()) > 138) break;
            shown = more;
        }
        f_req_print_at(x + 7, y + 109, shown.c_str(), kGfxInk);
    } else {
        const uint8_t attr = text_attr(15, 1);
        put_text_cell(x + 2 + kVisible, y + 12, ' ', attr);
        put_text_row(x + 2, y + 12, view, attr);
        // Focus and insert mode show only in the cursor's shape here, which is why Tab and Ins
        // need no more than a redraw of this line.
        if (!q.list_focus) {
            text_screen_set_cursor(x + 2 + q.cursor, y + 12);
            _setcursortype(q.insert ? _NORMALCURSOR : _SOLIDCURSOR);
        } else {
            _setcursortype(_NOCURSOR);
        }
    }
}

// The graphics cursor of the name line: an underline (insert) or a block
// (overwrite) at the cursor, drawn or erased.
void draw_gfx_cursor(bool on) {
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    std::string before(q.line + q.offset, size_t(q.cursor));
    // The characters can differ in width, so the cursor's place is the measured width of the text
    // before it. One that would run past the field is not drawn at all.
    const int32_t cx = x + 7 + getlenofgstr(before.c_str());
    if (cx + 5 > x + 145) return;
    const int32_t colour = on ? kGfxInk : kGfxNameBack;
    // The underline can be painted out with the background colour. The block covers a character,
    // so erasing it means drawing the whole field again.
    if (q.insert) {
        dialog_fill(cx, y + 117, cx + 5, y + 118, colour);
    } else if (on) {
        dialog_fill(cx, y + 109, cx + 5, y + 118, colour);
    } else {
        f_req_print_ed();
    }
}

// The list, the path and the name line.
void f_req_update() {
    f_req_list_files();
    f_req_print_cur_dir(q.cur_dir, q.wildcard);
    f_req_print_ed();
}

// The frame, the list area, the title and the buttons, then the contents.
void f_req_draw_window(const char* title) {
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    if (graphics()) {
        skin_blit(0, 0, kFselSkinWidth, 136, x, y);
        f_req_print_at(x + 6, y + 6, title, kGfxFrame);
        for (int32_t b = 0; b < 4; ++b) f_req_gfx_draw_button(b, 0);
    } else {
        // The shadow comes before the box, whose cells then cover x to x + 30 and y to y + 14.
        f_req_draw_shadow(x, y, x + 30, y + 14);
        const uint8_t attr = text_attr(kTextFrame, kTextBox);
        for (int32_t r = y; r <= y + 14; ++r)
            for (int32_t c = x; c <= x + 30; ++c) put_text_cell(c, r, ' ', attr);
        for (int32_t c = x + 1; c < x + 30; ++c) {
            put_text_cell(c, y, 205, attr);
            put_text_cell(c, y + 14, 205, attr);
        }
        for (int32_t r = y + 1; r < y + 14; ++r) {
            put_text_cell(x, r, 186, attr);
            put_text_cell(x + 30, r, 186, attr);
        }
        put_text_cell(x, y, 201, attr);
        put_text_cell(x + 30, y, 187, attr);
        put_text_cell(x, y + 14, 200, attr);
        put_text_cell(x + 30, y + 14, 188, attr);
        const std::string label = std::string(" ") + title + " ";
        // The title is centred by half its length: ten letters put the label's leading blank at x
        // + 13 - 5 = x + 8.
        put_text_row(x + 13 - int32_t(std::strlen(title)) / 2, y, label.c_str(), attr);
        put_text_cell(x + 18, y + 1, 30, text_attr(kTextListInk, kTextList));
        put_text_cell(x + 18, y + 10, 31, text_attr(kTextListInk, kTextList));
        for (int32_t r = y + 2; r < y + 10; ++r) put_text_cell(x + 18, r, 176, text_attr(kTextListInk, kTextList));
        f_req_draw_button(x + 20, y + 4, 0, 0);
        f_req_draw_button(x + 20, y + 7, 1, 0);
    }
    // The contents come last because the skin or the blank box painted above would wipe them out.
    f_req_update();
}

// Wait for the mouse buttons' release, showing frames in graphics; false
// when a Ctrl+Break came meanwhile.
bool wait_release() {
    while (f_req_mouse(3)) {
        // call_f_req turns automatic updating off, so a waiting loop has to show its own frames in
        // graphics.
        if (graphics()) updatescreen();
        if (dialog_turn()) return false;
    }
    return true;
}

// ---- The message box ----------------------------------------------------------------

// Show a message until Enter, Esc or a completed click on its button; the
// dialog is drawn again afterwards. False when a Ctrl+Break ended it.
bool f_req_errwin(const char* message) {
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    bool ok = true;
    if (graphics()) {
        // Nothing is saved in graphics: the box lies inside the dialog, which f_req_draw_window
        // paints again at the end.
        dialog_fill(x + 37, y + 50, x + 134, y + 98, kGfxBox);
        skin_blit(0, 166, 99, 48, x + 30, y + 45);
        f_req_print_at(x + 33, y + 54, message, kGfxInk);
        for (;;) {
            updatescreen();
            const int32_t k = dialog_key_200();
            if (k == kEnter || k == kEsc) break;
            if (f_req_mouse(3) && f_req_g_ms_box(x + 58, y + 71, x + 100, y + 86)) {
                // A click counts only if the button is both pressed and released on the image; a
                // release elsewhere keeps the message up. The inner assignment carries a
                // Ctrl+Break out to the caller.
                if (!(ok = wait_release())) break;
                if (f_req_g_ms_box(x + 58, y + 71, x + 100, y + 86)) break;
            }
            if (dialog_turn()) {
                ok = false;
                break;
            }
        }
    } else {
        SavedCells saved;
        save_text_cells(1, 1, screen_columns(), screen_rows(), &saved);
        const uint8_t attr = text_attr(0, 7), shade = text_attr(0, 0);
        const int32_t x1 = x + 2, y1 = y + 4, x2 = x + 29, y2 = y + 11;
        for (int32_t r = y1; r <= y2; ++r)
            for (int32_t c = x1; c <= x2; ++c) put_text_cell(c, r, ' ', attr);
        std::string top = "\xC9\xCD\xCD\xCD\xCD Error ";
        top += std::string(14, '\xCD');
        top += '\xBB';
        put_text_row(x1, y1, top.c_str(), attr);
        for (int32_t r = y1 + 1; r < y2; ++r) {
            put_text_cell(x1, r, 186, attr);
            put_text_cell(x2, r, 186, attr);
        }
        put_text_cell(x1, y2, 200, attr);
        for (int32_t c = x1 + 1; c < x2; ++c) put_text_cell(c, y2, 205, attr);
        put_text_cell(x2, y2, 188, attr);
        for (int32_t r = y1 + 1; r <= y2; ++r) put_text_cell(x2 + 1, r, 219, shade);
        for (int32_t c = x1 + 1; c <= x2 + 1; ++c) put_text_cell(c, y2 + 1, 223, shade);
        put_text_row(x1 + 2, y1 + 2, message, attr);
        const int32_t bx = x1 + 10, by = y1 + 4;
        f_req_draw_button(bx, by, 0, 0);
        for (;;) {
            const int32_t k = dialog_key_200();
            if (k == kEnter || k == kEsc) break;
            if (f_req_mouse(3) && f_req_mouse(2) == by && f_req_mouse(1) >= bx && f_req_mouse(1) < bx + 8) {
                f_req_draw_button(bx, by, 0, 1);
                ok = wait_release();
                // The button is drawn normal again before the break test, so both ways on leave it
                // unpressed.
                f_req_draw_button(bx, by, 0, 0);
                if (!ok) break;
                if (f_req_mouse(2) == by && f_req_mouse(1) >= bx && f_req_mouse(1) < bx + 8) break;
            }
            if (dialog_turn()) {
                ok = false;
                break;
            }
        }
        restore_text_cells(&saved);
    }
    f_req_draw_window(g_title);
    return ok;
}

// ---- State changes ------------------------------------------------------------------

// Read the current directory again ("%c:" of the current drive when it
// cannot be read).
void read_current_dir(char* out) {
    current_dir(out);
    // Leaves a text that is not empty, which matters because enter_name and enter_entry take the
    // drive letter from its first character.
    if (!out[0]) std::snprintf(out, kFreqDirLength + 1, "%c:", current_drive_letter());
}

// The lists rebuilt for the current directory, the view at its start.
void rebuild() {
    read_current_dir(q.cur_dir);
    // This frees the old entries, so a name pointer taken from the list before the call is no
    // longer valid after it. The drives are not probed again; their labels are copied from the
    // list made when the dialog opened.
    f_req_get_directory(q.wildcard);
    q.top = q.high = q.cursor = q.offset = 0;
    f_req_draw_window(g_title);
}

// The line position of the cursor, moved to p: the view scrolls so that
// the cursor stays within the 25 visible columns.
void set_position(int32_t p) {
    p = std::clamp(p, 0, kFreqLineLength - 1);
    if (p < q.offset) q.offset = p;
    // For example, with offset 0 a move to 30 gives offset 30 - 25 + 1 = 6 and cursor 24. A move
    // back to 3 then gives offset 3 and cursor 0.
    if (p >= q.offset + kVisible) q.offset = p - kVisible + 1;
    q.cursor = p - q.offset;
}
int32_t position() { return q.offset + q.cursor; }

// Just after the last character that is not a blank; 0 for a blank line.
int32_t end_position() {
    bool blank = true;
    for (int32_t i = 0; i < kFreqLineLength; ++i) blank = blank && q.line[i] == ' ';
    // The blank line needs its own test because f_req_strlen gives 0 for it as well as for a
    // single character. A full line gives 100, which set_position brings down to 99.
    return blank ? 0 : f_req_strlen(q.line) + 1;
}

// The name as typed: the line without its trailing blanks.
std::string typed_name() {
    // The line is held at a fixed 100 characters, so the length comes from the constant and only
    // the padding at the end is removed; blanks inside a name stay.
    std::string s(q.line, kFreqLineLength);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void set_line(const char* text) {
    // The padding matters: the editing routines and f_req_print_ed expect 100 characters before
    // the terminator. The cursor is not moved, so callers reset it themselves.
    std::memset(q.line, ' ', kFreqLineLength);
    q.line[kFreqLineLength] = 0;
    const size_t n = std::min<size_t>(std::strlen(text), kFreqLineLength);
    std::memcpy(q.line, text, n);
}

// The highlighted entry shown within the view.
void show_entry(int32_t i) {
    // An entry already in view moves only the highlight. Otherwise it becomes the top row unless
    // the list ends sooner: with 50 entries and 10 rows, entry 45 gives top 40 and row 5. Lists
    // shorter than the view keep top 0.
    if (i < q.top || i >= q.top + q.rows) q.top = std::max(0, std::min(i, q.f_req_file_cnt - q.rows));
    q.high = i - q.top;
}

// Keep the highlight on an entry of the list.
void clamp_highlight() {
    // An empty list leaves row 0 highlighted, so enter_entry has to check for an entry itself.
    if (q.top + q.high >= q.f_req_file_cnt) q.high = std::max(0, q.f_req_file_cnt - 1 - q.top);
}

// Outcome of Enter.
enum class Outcome { stay, chosen, broke };

// Enter on the name line: a directory change or the chosen file.
Outcome enter_name() {
    const std::string name = typed_name();
    if (name.empty()) return f_req_errwin("Must Enter Filename") ? Outcome::stay : Outcome::broke;
    std::string path;
    // Three forms lead to a full path. A name with a drive is taken as typed, one that starts at
    // the root gets the current drive, and any other is put behind the current directory: in
    // "C:\DOS", "A.TXT" becomes "C:\DOS\A.TXT".
    if (name.size() >= 2 && name[1] == ':') {
        path = name;
    } else if (name[0] == '\\' || name[0] == '/') {
        path = std::string(1, q.cur_dir[0]) + ":" + name;
    } else {
        path = q.cur_dir;
        if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
        path += name;
    }
    // Tested before the attributes are asked for, so no file call goes to a drive that is not in
    // the list.
    if (path.size() >= 2 && path[1] == ':' && f_req_illegal_drive(path[0]))
        return f_req_errwin("Illegal Drive") ? Outcome::stay : Outcome::broke;
    const char last = name.back();
    // A negative result means no attributes. It must be ruled out before the mask below, since -1
    // has every bit set and would look like a directory. A name without attributes can still be
    // chosen as a file.
    const int attrib = dos_get_attributes(path.c_str());
    const bool wild = f_req_check_wild(name.c_str());
    if (wild || name.compare(0, 2, "..") == 0 || last == '\\' || last == '/' || last == ':' ||
        (attrib >= 0 && (attrib & kAttrDirectory))) {
        char target[kFreqPathLength + 1];
        char pattern[kFreqPathLength + 1];
        std::snprintf(target, sizeof target, "%s", path.c_str());
        if (wild) {
            f_req_copy_wildcard(pattern, path.c_str());
            f_req_copy_dir(target, path.c_str());
            // "C:\*.*" names the root: the separator after the drive stays.
            const size_t n = std::strlen(target);
            // With "C:" alone f_req_change_dir would select the drive and leave its current
            // directory as it is, not go to the root.
            if (n == 2 && target[1] == ':' && path.size() > 2 && (path[2] == '\\' || path[2] == '/')) {
                target[2] = '\\';
                target[3] = 0;
            }
        }
        if ((target[0] && f_req_change_dir(target) != 0))
            return f_req_errwin("Illegal Directory") ? Outcome::stay : Outcome::broke;
        // The new pattern is taken over only after the directory change worked, so a wrong entry
        // leaves the list, its wildcard and the typed line as they were.
        if (wild) std::snprintf(q.wildcard, sizeof q.wildcard, "%s", pattern);
        set_line("");
        rebuild();
        return Outcome::stay;
    }
    // The whole path is tested, so its directory parts have to fit the name rules too. Wildcards
    // have been dealt with above and do not get here.
    if (f_req_illegal_filename(path.c_str()))
        return f_req_errwin("Illegal Filename") ? Outcome::stay : Outcome::broke;
    std::snprintf(q.f_req_ret_file, sizeof q.f_req_ret_file, "%s", path.c_str());
    return Outcome::chosen;
}

// Enter on the highlighted list entry.
Outcome enter_entry() {
    const int32_t i = q.top + q.high;
    if (i >= q.f_req_file_cnt) return Outcome::stay;
    // Copies the entry but not its text: e.name still belongs to the list and must not be used
    // after rebuild.
    const FreqEntry e = q.list[i];
    if (e.kind == kFreqKindDrive || e.kind == kFreqKindDir) {
        char target[kFreqPathLength + 1];
        if (e.kind == kFreqKindDrive) {
            std::snprintf(target, sizeof target, "%c:", e.name[0]);
        } else {
            const size_t n = std::strlen(q.cur_dir);
            const char last = n ? q.cur_dir[n - 1] : 0;
            // At a root such as "C:\" the target is relative, "C:GAMES", which avoids a doubled
            // separator. Elsewhere it is the full path, and the entry ".." gives "C:\DOS\.." and
            // so leads up.
            if (last == '\\' || last == '/' || last == ':')
                std::snprintf(target, sizeof target, "%c:%s", q.cur_dir[0], e.name);
            else
                std::snprintf(target, sizeof target, "%s\\%s", q.cur_dir, e.name);
        }
        if (f_req_change_dir(target) != 0) return f_req_errwin("Directory Error") ? Outcome::stay : Outcome::broke;
        rebuild();
        return Outcome::stay;
    }
    // The first Enter or click on a file only copies its name to the line. The second finds the
    // line equal and goes on to choose it.
    if (f_req_stricmp(q.line, e.name) != 0) {
        set_line(e.name);
        q.cursor = q.offset = 0;
        f_req_print_ed();
        return Outcome::stay;
    }
    return enter_name();
}

// A typed key on the name line or the list.
void type_key(int32_t key) {
    if (q.list_focus) {
        // The search starts at the top each time, so pressing the same letter again stays on the
        // same file.
        const int32_t i = f_req_find_letter(key);
        if (i >= 0) {
            show_entry(i);
            f_req_list_files();
        }
        return;
    }
    const int32_t p = position();
    if (p > kTypeLimit) return;
    if (q.insert) {
        // Inserting moves the text one place right. Stopping once the last character is at 93
        // keeps typed text from being pushed off the end of the line.
        if (f_req_strlen(q.line) >= kTypeLimit) return;
        f_req_insert_char(p, key, q.line);
    } else {
        q.line[p] = static_cast<char>(key);
    }
    set_position(p + 1);
    f_req_print_ed();
}

// The list's view scrolled by the visible rows, clamped to the list.
void page(int32_t dir) {
    const int32_t most = std::max(0, q.f_req_file_cnt - q.rows);
    // With 50 entries and 10 rows the top stops at 40, so paging down from 35 shows the last ten.
    // The highlight keeps its row and so marks another entry.
    q.top = std::clamp(q.top + dir * q.rows, 0, most);
    clamp_highlight();
    f_req_list_files();
}

// Move the highlight (list focus) or scroll the list (name-line focus).
void step(int32_t dir) {
    if (q.list_focus) {
        const int32_t i = q.top + q.high + dir;
        // The highlight stops at both ends of the list and does not wrap round.
        if (i < 0 || i >= q.f_req_file_cnt) return;
        show_entry(i);
    } else {
        const int32_t most = std::max(0, q.f_req_file_cnt - q.rows);
        q.top = std::clamp(q.top + dir, 0, most);
        clamp_highlight();
    }
    f_req_list_files();
}

// ---- Clicks ---------------------------------------------------------------------------

// What a click did: no key, or the key it stands for; `picked` when a list
// row was chosen.
struct Click {
    int32_t key;
    // Sends the Enter of a row click to enter_entry even while the name line has the focus.
    bool picked;
    // Set when a Ctrl+Break came during the hold; f_req then cancels and ignores the key.
    bool broke;
};

// A pressed button of the dialog held until the release: shown pressed,
// then normal; true when the pointer is still on it.
bool hold_button(int32_t which, Click* c) {
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    // Asked again after the release, because the pointer may have left the button by then. The
    // areas have to agree with those in take_click.
    auto on_it = [&]() -> bool {
        if (graphics()) {
            switch (which) {
                case 0: return f_req_g_ms_box(x + 90, y + 17, x + 101, y + 31);
                case 1: return f_req_g_ms_box(x + 90, y + 87, x + 101, y + 101);
                case 2: return f_req_g_ms_box(x + 105, y + 38, x + 147, y + 52);
                default: return f_req_g_ms_box(x + 105, y + 62, x + 147, y + 76);
            }
        }
        const int32_t px = f_req_mouse(1), py = f_req_mouse(2);
        switch (which) {
            case 0: return px == x + 18 && py == y + 1;
            case 1: return px == x + 18 && py == y + 10;
            case 2: return py == y + 4 && px >= x + 20 && px <= x + 27;
            default: return py == y + 7 && px >= x + 20 && px <= x + 27;
        }
    };
    if (graphics()) {
        f_req_gfx_draw_button(which, 1);
    } else if (which >= 2) {
        // In text the pointer is hidden while the button is shown pressed and comes back after the
        // normal one is drawn. The arrows, 0 and 1, have no pressed look in text.
        f_req_mouse(6);
        f_req_draw_button(x + 20, which == 2 ? y + 4 : y + 7, which == 3, 1);
    }
    c->broke = !wait_release();
    const bool still = on_it();
    if (graphics()) {
        f_req_gfx_draw_button(which, 0);
    } else if (which >= 2) {
        f_req_draw_button(x + 20, which == 2 ? y + 4 : y + 7, which == 3, 0);
        f_req_mouse(5);
    }
    return still;
}

// Turn a held mouse button into the key it stands for.
Click take_click() {
    Click c{0, false, false};
    const int32_t x = q.f_req_winX, y = q.f_req_winY;
    const int32_t px = f_req_mouse(1), py = f_req_mouse(2);
    bool on_list = false, on_name = false;
    int32_t row = -1, button = -1;
    if (graphics()) {
        if (f_req_g_ms_box(x + 6, y + 19, x + 86, y + 19 + 9 * q.rows - 1)) {
            on_list = true;
            // Rows are 9 pixels high from y + 19: a click at y + 40 is 21 pixels down, and 21 / 9
            // gives row 2.
            row = (py - (y + 19)) / 9;
        } else if (f_req_g_ms_box(x + 90, y + 17, x + 101, y + 31)) {
            button = 0;
        } else if (f_req_g_ms_box(x + 90, y + 87, x + 101, y + 101)) {
            button = 1;
        } else if (f_req_g_ms_box(x + 105, y + 38, x + 147, y + 52)) {
            button = 2;
        } else if (f_req_g_ms_box(x + 105, y + 62, x + 147, y + 76)) {
            button = 3;
        } else if (f_req_g_ms_box(x + 6, y + 108, x + 144, y + 118)) {
            on_name = true;
        }
    } else {
        // Every drawn row of the list, the first one's too, takes clicks.
        if (px >= x + 2 && px <= x + 17 && py >= y + 1 && py <= y + 10) {
            on_list = true;
            row = py - (y + 1);
        } else if (px == x + 18 && py == y + 1) {
            button = 0;
        } else if (px == x + 18 && py == y + 10) {
            button = 1;
        } else if (px >= x + 20 && px <= x + 27 && py == y + 4) {
            button = 2;
        } else if (px >= x + 20 && px <= x + 27 && py == y + 7) {
            button = 3;
        } else if (px >= x + 2 && px <= x + 27 && py == y + 12) {
            on_name = true;
        }
    }
    if (on_list) {
        // A click below the last entry picks nothing, but its release is still awaited.
        if (q.top + row < q.f_req_file_cnt) {
            q.high = row;
            f_req_list_files();
            c.key = kEnter;
            c.picked = true;
        }
        c.broke = !wait_release();
    } else if (button == 0 || button == 1) {
        c.key = button == 0 ? kUp : kDown;
        // The result is ignored: an arrow scrolls once per click even if the pointer slides off,
        // unlike OKAY and CANCEL, which need the release on the button.
        hold_button(button, &c);
    } else if (button >= 2) {
        if (hold_button(button, &c)) c.key = button == 2 ? kEnter : kEsc;
    } else if (on_name) {
        if (graphics()) {
            // Tab switches the focus back and forth, so it is sent only when the list has it;
            // otherwise the click would take the focus away from the name.
            if (q.list_focus) c.key = kTab;
        } else {
            q.list_focus = false;
            const int32_t col = px - (x + 2);
            const int32_t p = q.offset + col;
            // A click past the text puts the cursor just behind it: with "ABC" typed, column 10
            // becomes position 3.
            set_position(std::min(p, end_position()));
        }
        c.broke = !wait_release();
    } else {
        // Like every branch here, this waits for the release, so one long press is not taken for
        // several clicks by the loop in f_req.
        c.broke = !wait_release();
    }
    if (!c.broke) f_req_draw_window(g_title);
    return c;
}

}  // namespace

// ---- The dialog ---------------------------------------------------------------------

int32_t f_req(int32_t x, int32_t y, const char* wildcard, const char* title) {
    // The rendering and the number of rows are not set here; call_f_req has to store them in the
    // state first.
    q.f_req_winX = x;
    q.f_req_winY = y;
    g_title = title ? title : "";
    // Read before anything can change the directory, since cancelling goes back to this one.
    read_current_dir(q.start_dir);
    std::memcpy(q.cur_dir, q.start_dir, sizeof q.cur_dir);
    std::snprintf(q.wildcard, sizeof q.wildcard, "%s", wildcard && *wildcard ? wildcard : "*.*");
    q.use_mouse = mouseavail != 0;
    f_req_get_drives();
    f_req_get_directory(q.wildcard);
    set_line("");
    q.cursor = q.offset = q.top = q.high = 0;
    q.insert = true;
    q.list_focus = false;
    q.blink = 0;
    q.f_req_ret_file[0] = 0;
    f_req_draw_window(g_title);

    Outcome outcome = Outcome::stay;
    bool cancelled = false;
    while (outcome == Outcome::stay && !cancelled) {
        if (graphics()) {
            // The count runs from 0 to 50. The cursor appears at 25 and is erased when the count
            // is back at 0, so it shows for 26 rounds and is gone for 25.
            if (q.blink == 25 && !q.list_focus) draw_gfx_cursor(true);
            if (q.blink == 0 && !q.list_focus) draw_gfx_cursor(false);
            q.blink = (q.blink + 1) % 51;
            updatescreen();
        }
        int32_t key = dialog_key_200();
        bool picked = false;
        // The mouse is looked at only when no key is waiting, so keys go first.
        if (!key && f_req_mouse(3)) {
            const Click c = take_click();
            if (c.broke) {
                cancelled = true;
                break;
            }
            key = c.key;
            picked = c.picked;
        }
        switch (key) {
            case 0:
                // Rounds without a key take the dialog's turn here, and a true result, a
                // Ctrl+Break, ends the dialog like Esc.
                if (dialog_turn()) cancelled = true;
                break;
            case kEsc: cancelled = true; break;
            case kTab:
                q.list_focus = !q.list_focus;
                f_req_print_ed();
                break;
            case kUp: step(-1); break;
            case kDown: step(1); break;
            case kPgUp: page(-1); break;
            case kPgDn: page(1); break;
            case kIns:
                q.insert = !q.insert;
                f_req_print_ed();
                break;
            case kDel:
                f_req_delchar(position(), q.line);
                f_req_print_ed();
                break;
            case kBackspace:
                if (position() > 0) {
                    // The cursor moves first, so the deletion below takes the character that was
                    // to its left.
                    set_position(position() - 1);
                    f_req_delchar(position(), q.line);
                    f_req_print_ed();
                }
                break;
            case kHome:
                set_position(0);
                f_req_print_ed();
                break;
            case kEnd:
                set_position(end_position());
                f_req_print_ed();
                break;
            case kLeft:
                set_position(position() - 1);
                f_req_print_ed();
                break;
            case kRight:
                // The cursor may go one place past the text and no further: with "ABC" it stops at
                // 3. The inner maximum keeps it from jumping back if it already stands beyond the
                // end.
                set_position(std::min(position() + 1, std::max(end_position(), position())));
                f_req_print_ed();
                break;
            case kEnter:
                outcome = (q.list_focus || picked) ? enter_entry() : enter_name();
                if (outcome == Outcome::broke) cancelled = true;
                break;
            default:
                if (f_req_legal_key(key)) type_key(key);
                break;
        }
    }

    // Must come before the lists are freed: f_req_change_dir checks the drive letter against the
    // drive list and would refuse any path with a drive once it is empty. After a choice the
    // directory stays where the user went.
    if (cancelled) f_req_change_dir(q.start_dir);
    f_req_free_all();
    for (char* p = q.f_req_ret_file; *p; ++p)
        if (*p == '/') *p = '\\';
    if (!graphics()) f_req_mouse(6);
    return cancelled ? 0 : 1;
}

int32_t call_f_req(int32_t x, int32_t y, int32_t rendering, const char* wildcard, const char* title) {
    const bool had_handler = keyboard_installed != 0;
    // The handler is out for the whole dialog and goes back in at the end only if it was there
    // before.
    if (had_handler) remove_keyboard();
    const uint8_t kept_update = autoupdate;
    autoupdate = 0;
    // The count can start from zero because f_req frees both lists before it returns.
    f_req_malfreecnt = 0;
    f_req_out_of_mem = 0;
    // Both 0 and -1 give the text rendering; the difference matters only when the screen is put
    // back below.
    q.f_req_mode = rendering == 1 ? 1 : 0;
    q.rows = q.f_req_mode ? 9 : 10;

    SavedCells saved{};
    int32_t cursor_x = 0, cursor_y = 0;
    if (q.f_req_mode) {
        back_store_save(x, y, x + kFselSkinWidth, y + kFselSkinHeight, kFselSkinWidth, kFselSkinHeight);
    } else {
        // The pointer is hidden before the cells are saved, so that one drawn in them cannot be
        // saved along with the text.
        if (mouseavail) mouse(6, 0, 0);
        cursor_x = text_screen_cursor_x();
        cursor_y = text_screen_cursor_y();
        // Full rows are saved, down to y + 15, one row below the box.
        save_text_cells(1, y, screen_columns(), y + 15, &saved);
    }

    const int32_t result = f_req(x, y, wildcard, title);

    if (q.f_req_mode) {
        back_store_restore(x, y, x + kFselSkinWidth, y + kFselSkinHeight, kFselSkinWidth, kFselSkinHeight);
        if (mouseavail && mousevis && sprite_on) sprite_on[0] = 1;
        updatescreen();
    } else {
        if (mouseavail) mouse(6, 0, 0);
        restore_text_cells(&saved);
        if (rendering != -1) {
            if (mouseavail && mousevis) mouse(5, 0, 0);
            restore_text_state(cursor_x, cursor_y);
        }
    }
    // Put back after the closing updatescreen, so the program's own setting is in force again only
    // once the covered area has been restored.
    autoupdate = kept_update;
    if (had_handler) install_keyboard();
    return result;
}
