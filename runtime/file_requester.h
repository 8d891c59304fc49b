// The file requester behind the Fsel command: its model (the drives, the
// subdirectories and the matching files of the current directory, sorted),
// the checks on typed names, drive letters and keys, the editing of the
// 100-character name line, and the dialog itself in a text rendering and a
// graphics one. Every allocation of the requester is counted in
// `f_req_malfreecnt`; one that fails sets `f_req_out_of_mem` and the entry
// is left out.
#pragma once

#include <cstdint>

// ---- Model -----------------------------------------------------------------------

inline constexpr int32_t kFreqKindFile = 0, kFreqKindDir = 1, kFreqKindDrive = 9;
inline constexpr int32_t kFreqLineLength = 100;
inline constexpr int32_t kFreqDirLength = 80;
inline constexpr int32_t kFreqPathLength = 260;

// One entry of the directory list: a name (or a drive's label) and its kind.
struct FreqEntry {
    char* name;
    int32_t kind;
};

// The requester's state: its lists, the dialog's place and rendering, the
// name line, the directories and the result.
struct FileRequester {
    char** drives;
    int32_t drive_cnt, drive_cap;
    FreqEntry* list;
    int32_t f_req_file_cnt, list_cap;

    int32_t f_req_winX, f_req_winY;
    int32_t f_req_mode;   // 0 text, 1 graphics
    int32_t rows;         // visible list rows: 10 text, 9 graphics
    int32_t top, high;    // the first entry shown, the highlighted view row
    bool list_focus;
    bool insert;
    char line[kFreqLineLength + 1];
    int32_t cursor, offset;
    char cur_dir[kFreqDirLength + 1];
    char start_dir[kFreqDirLength + 1];
    char wildcard[kFreqPathLength + 1];
    bool use_mouse;
    int32_t blink;
    char f_req_ret_file[kFreqPathLength + 1];
};
extern FileRequester freq;
// Set when an allocation of the requester failed.
extern uint8_t f_req_out_of_mem;

// The drive list, from the drive table the DOS services probe.
void f_req_get_drives();
void f_req_add_drive(const char* label);
void f_req_add_name(const char* name, int32_t kind);
// Append every drive label to the directory list as kind 9.
void f_req_copy_drives();
// Rebuild the directory list: the drives, the directories, then the files
// that match the wildcard.
void f_req_get_directory(const char* wildcard);
// Bubble-sort the neighbouring entries of one kind by collation order.
void f_req_sort_list(int32_t kind);
void f_req_free_drives();
void f_req_free_dir();
void f_req_free_all();

// 0 when a drive of that letter is in the drive list, else 1.
int32_t f_req_illegal_drive(int32_t letter);
// 1 when the path breaks the name rules, else 0 (0 also for no path).
int32_t f_req_illegal_filename(const char* path);
// 1 when the key may be typed into a name.
int32_t f_req_legal_key(int32_t key);
// 1 when s holds '*' or '?'.
int32_t f_req_check_wild(const char* s);
// The part after the last ':', '\' or '/' (all of path without one), and
// the part before it (empty without one); dst holds kFreqPathLength + 1.
void f_req_copy_wildcard(char* dst, const char* path);
void f_req_copy_dir(char* dst, const char* path);
// 0 when the name equals the line up to its first space or end, case
// folded; else 1 (also for a missing text).
int32_t f_req_stricmp(const char* line, const char* name);
// The index of the first file entry whose name starts with the key (case
// folded); -1 when none does.
int32_t f_req_find_letter(int32_t key);
// The index of the line's last character that is neither a space nor 0
// (0 for an empty line).
int32_t f_req_strlen(const char* line);
// Insert ch at pos, the characters from pos moving one place right (the
// last one drops off); delete at pos, the characters after it moving left
// (the last one stays).
void f_req_insert_char(int32_t pos, int32_t ch, char* line);
void f_req_delchar(int32_t pos, char* line);
// The mouse for the requester: 1 x, 2 y (in the mode's units), 3 buttons;
// in text modes 5 shows and 6 hides the pointer; 0 without a mouse.
int32_t f_req_mouse(int32_t what);
// Change to a DOS directory, a drive letter with a colon changing the
// current drive too; 0, or -1 when it fails.
int32_t f_req_change_dir(const char* path);

// ---- Dialog ------------------------------------------------------------------------

// The requester at (x, y) in rendering 1 (graphics), 0 (text) or -1 (text,
// leaving the text window and cursor as the dialog left them): 1 with the
// chosen path in f_req_ret_file, 0 when cancelled.
int32_t call_f_req(int32_t x, int32_t y, int32_t rendering, const char* wildcard, const char* title);
// The dialog itself.
int32_t f_req(int32_t x, int32_t y, const char* wildcard, const char* title);
// Run start and end: nothing listed, nothing allocated.
void file_requester_run_start();
void file_requester_run_end();
