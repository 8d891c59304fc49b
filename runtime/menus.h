// Pull-down menus for interpreted programs: a bar of up to eight titles on
// the top row of the screen, each with up to fifteen options, drawn with
// characters in text modes and with graphics text and lines in graphics
// modes, and the modal loop that lets the user choose with the mouse or
// the cursor keys.
#pragma once

#include <cstdint>

#include "runtime/ui_support.h"

inline constexpr int kMenuRecords = 9;
inline constexpr int kMenuEntries = 16;
inline constexpr int kMenuTextMax = 20;

// The menu table and its state. Record k holds the title of menu k + 1 in
// entry 0 and its options in entries 1 to 15; record 8 only takes options.
// An option beginning with '-' is a separator.
struct MenuState {
    char table[kMenuRecords][kMenuEntries][kMenuTextMax + 1];
    int32_t count;          // titles before the first empty one
    int32_t open;           // the open menu, 1-based; 0 none
    int32_t option;         // the current option, 0-based
    uint8_t drawn;          // the open pull-down is drawn and its background saved
    int32_t left;           // its left edge (column or pixel)
    int32_t right, bottom;  // its right edge and bottom row, for hit tests
    int32_t save_x1, save_y1, save_x2, save_y2;  // the saved rectangle
    SavedCells saved_cells; // text modes: the cells under it
    int32_t chosen_menu;    // the last choice: menu (1-based) and option (0-based)
    int32_t chosen_option;
    uint8_t menus_defined;  // MenuSet has run
    int32_t menu_select_paper;  // the highlight colour
};
extern MenuState menus;

// Run start and end: no menus, nothing open, the highlight colour 1.
void menus_run_start();
void menus_run_end();

// Clear every title and option, store the titles (cut to 20 characters;
// null for a missing one) and count the menus.
void menu_set(const char* const titles[8]);
// Append an option to record `index`: 0; 1 for an index outside 0 to 8,
// 2 when the record holds 15 options already.
int menu_add(int32_t index, const char* text);
// Draw the bar and, when a menu is open, its pull-down.
void menu_draw();
// A keyboard step: 1 previous menu, 2 next menu, 3 next option, 4 previous
// option; then draw and empty the keyboard.
void menu_move(int32_t how);
// The modal loop on menu m: 1 when an option was chosen, 0 when cancelled.
int32_t menu_activate(int32_t m);
// Save and restore the graphics background under the pull-down.
void menu_save_back();
void menu_restore_back();
// The number of options of menu m (1-based).
int32_t menu_option_count(int32_t m);

// The menu commands: 89 ("Menu Not Defined") before MenuSet, 90 ("Menu
// Option Full") for a full menu, 12 for numbers out of range.
int menu_set_command(int32_t count, const char* const titles[8]);
int menu_add_command(int32_t index, const char* text);
int menu_draw_command();
int menu_activate_command(int32_t m, int32_t* out);
int menu_get_option(int32_t* out);
int menu_get_selection(int32_t* out);
int menu_select_paper_command(int32_t colour);
