// The DOS console library of the virtual PC: text windows, colours, the
// cursor, cell rectangles and direct key reads over the text screen, whose
// character and attribute cells live in text memory at B8000h. Text modes
// 40x25, 80x25 and 80x50. Coordinates are 1-based; wherex/wherey and
// gotoxy are relative to the current window. What the library writes also
// goes to the console backend: a plain transcript on standard output when
// it is not a terminal, the screen drawn with escape sequences on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Text modes of textmode().
enum text_modes { LASTMODE = -1, BW40 = 0, C40 = 1, BW80 = 2, C80 = 3, MONO = 7, C4350 = 64 };
// Cursor shapes of _setcursortype().
enum { _NOCURSOR = 0, _SOLIDCURSOR = 1, _NORMALCURSOR = 2 };
// The sixteen text colours; BLINK added to a foreground makes it blink.
enum COLORS {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};
constexpr int BLINK = 128;

// What gettextinfo() reports.
struct text_info {
    unsigned char winleft, wintop, winright, winbottom;
    unsigned char attribute, normattr;
    unsigned char currmode;
    unsigned char screenheight, screenwidth;
    unsigned char curx, cury;  // window-relative
};

// Set the text window (ignored when it does not fit the screen); the cursor
// goes to its top left corner.
void window(int left, int top, int right, int bottom);
// Clear the window in the current attribute; cursor to (1, 1).
void clrscr();
// Clear from the cursor to the window's right edge.
void clreol();
// Insert a blank line at the cursor's row; the lines below move down.
void insline();
// Delete the cursor's row; the lines below move up, a blank one enters.
void delline();
// Move the cursor within the window (ignored outside it).
void gotoxy(int x, int y);
// The cursor's column and row relative to the window.
int wherex();
int wherey();
// Foreground 0-15 (+128 blinks), background 0-7, or the whole attribute.
void textcolor(int color);
void textbackground(int color);
void textattr(int attr);
// Foreground intensity on, off, or the attribute at start-up.
void highvideo();
void lowvideo();
void normvideo();
// Cursor shape: _NOCURSOR, _SOLIDCURSOR, _NORMALCURSOR.
void _setcursortype(int type);
// Write a character at the cursor: BEL, backspace (moves left), CR, LF; the
// window wraps and scrolls. Returns the character.
int putch(int c);
// Write a text; returns its last character.
int cputs(const char* s);
// Formatted output to the window; the number of characters written.
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// True when a key waits. The test costs a BIOS call's time and is a poll
// point but not an idle turn: a loop that waits for a key calls the idle
// hook itself (getch does while it waits).
int kbhit();
// Read a key without echo, waiting for one; extended keys give 0, then
// their scan code on the next call.
int getch();
// Read a key without echo, waiting for one, as one value: its character,
// or 256 + its scan code for a key without one (cursor up 328); a key code
// of 0 (Alt with keypad 0) gives 0.
int getkey();
// getch() with the character echoed.
int getche();
// Push a character back for the next getch().
int ungetch(int c);
// Copy the cells of a rectangle to dest (2 bytes each, character then
// attribute, row by row); 0 and nothing copied when the rectangle is not
// on the screen, else 1.
int gettext(int left, int top, int right, int bottom, void* dest);
// Write cells from src into a rectangle; 0 when it is not on the screen.
int puttext(int left, int top, int right, int bottom, const void* src);
// Copy a rectangle so that its top left corner lands at (destleft,
// desttop); 0 when either rectangle is not on the screen.
int movetext(int left, int top, int right, int bottom, int destleft, int desttop);
// The window, attribute, mode, screen size and cursor.
void gettextinfo(text_info* r);
// Switch text mode: BW40/C40 (40x25), BW80/C80/MONO (80x25), C4350 (80x50)
// or LASTMODE; the window becomes the screen, cleared in attribute 7.
void textmode(int mode);

// The text screen outside the library's own calls.
// Size of the screen in cells.
int text_screen_cols();
int text_screen_rows();
// The BIOS video mode number (0-3 text, others set by graphics devices).
int text_screen_bios_mode();
// Set a BIOS text mode (0-3, 7) with 25 rows, or 80x50 with rows = 50.
void text_screen_set_mode(int bios_mode, int rows);
// Record a non-text mode number set through the video BIOS.
void text_screen_note_graphics_mode(int bios_mode);
// Called after every text mode set (the display adapter loads the mode's
// registers); nullptr for none.
void text_screen_set_mode_hook(void (*hook)(int bios_mode, int rows));
// The cursor's absolute position (1-based).
int text_screen_cursor_x();
int text_screen_cursor_y();
void text_screen_set_cursor(int x, int y);
// The cursor shape in the library's numbering.
int text_screen_cursor_type();

// Standard output as DOS's console device writes it: at the cursor,
// wrapping and scrolling over the whole screen, "\n" as CR LF, tabs to the
// next multiple of 8; the characters keep the cells' attributes.
void console_write_stdout(const char* text, size_t len);
// Show pending output: flush the transcript or redraw the terminal.
void console_flush();

// Tests and captures: the text of a screen row (1-based, all columns),
// one cell, and a dump of the whole screen.
std::string console_row_text(int row);
uint8_t console_char_at(int x, int y);
uint8_t console_attr_at(int x, int y);
std::string console_dump();
// Capture the transcript in a string instead of standard output (nullptr stops).
void console_capture_transcript(std::string* sink);
