// The file requester's model: the drive and directory lists built through
// the DOS services of the PC stand-in, their sorting, the name, drive and
// key checks, and the editing primitives of the name line. The lists are
// arrays of counted names, grown as entries arrive.
#include "runtime/file_requester.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/dos_file.h"
#include "runtime/core/alloc.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/strings.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "runtime/ui_support.h"

// Holds the lists a file dialog shows and the routines that fill, test and edit its data, with
// `freq` as the state they share. The drive list has to be filled first: f_req_get_directory
// copies its labels to the front of each new directory list, and f_req_illegal_drive and
// f_req_change_dir accept a drive letter only when it is found there. A rebuild frees the old
// entries, then appends drives, directories and files, sorting the last two groups apart. A failed
// allocation sets a flag and leaves its entry out, so the counts cover filled slots only. The line
// editors keep the length of the line unchanged.
FileRequester freq;
uint8_t f_req_out_of_mem = 0;

namespace {

// The standard library's upper-case mapping, which every comparison of the
// requester folds through.
int fold(int c) { return std::toupper(static_cast<unsigned char>(c)); }

bool is_separator(char c) { return c == ':' || c == '\\' || c == '/'; }

// A counted copy of a text in the requester's counter; null (and the flag
// set) when memory runs out.
char* freq_strdup(const char* s) {
    char* copy = qel_strdup(&f_req_malfreecnt, s);
    if (!copy) f_req_out_of_mem = 1;
    return copy;
}

// Make room for one more element in a grown array; false when memory ran out.
template <typename T>
bool grow(T** items, int32_t count, int32_t* cap) {
    if (count < *cap) return true;
    // Capacities run 16, 32, 64 and so on. The pointer and the capacity are replaced only after
    // the allocation worked, so a failure leaves the caller's array and count matching.
    const int32_t want = *cap ? *cap * 2 : 16;
    T* bigger = *items ? static_cast<T*>(qel_realloc(*items, sizeof(T) * size_t(want)))
                       : static_cast<T*>(qel_alloc(&f_req_malfreecnt, sizeof(T) * size_t(want)));
    if (!bigger) {
        f_req_out_of_mem = 1;
        return false;
    }
    *items = bigger;
    *cap = want;
    return true;
}

}  // namespace

// ---- Lists -------------------------------------------------------------------------

void f_req_add_drive(const char* label) {
    if (!grow(&freq.drives, freq.drive_cnt, &freq.drive_cap)) return;
    // The slot is secured before the text is copied, so a failed grow leaves no copy without an
    // owner, and the count rises only once the slot is filled.
    char* copy = freq_strdup(label);
    if (!copy) return;
    freq.drives[freq.drive_cnt++] = copy;
}

void f_req_add_name(const char* name, int32_t kind) {
    if (!grow(&freq.list, freq.f_req_file_cnt, &freq.list_cap)) return;
    char* copy = freq_strdup(name);
    if (!copy) return;
    freq.list[freq.f_req_file_cnt++] = FreqEntry{copy, kind};
}

void f_req_get_drives() {
    f_req_free_drives();
    get_drive_types();
    // Drive numbers start at 1 for A, so drive 3 becomes 'A' + 2 = 'C'. The `continue` for other
    // types belongs to the for loop and skips the drive.
    for (int drive = 1; drive <= 26; ++drive) {
        const char* format = nullptr;
        switch (drive_types[drive]) {
            case 1: format = "%c: (Floppy)"; break;
            case 2: format = "%c: (Drive)"; break;
            case 3: format = "%c: (CD-ROM)"; break;
            default: continue;
        }
        char label[16];
        std::snprintf(label, sizeof label, format, 'A' + drive - 1);
        f_req_add_drive(label);
    }
}

void f_req_copy_drives() {
    // Each label is copied again, so the directory list owns its texts and f_req_free_dir can
    // release them while the drive list lives on.
    for (int32_t i = 0; i < freq.drive_cnt; ++i) f_req_add_name(freq.drives[i], kFreqKindDrive);
}

void f_req_get_directory(const char* wildcard) {
    f_req_free_dir();
    f_req_copy_drives();
    // Directories: exactly the directory attribute, so a read-only or
    // hidden one is left out; the first match is taken only when it is not
    // a dot entry, which leaves out "." and keeps "..".
    DosFindData f{};
    if (dos_findfirst("*.*", kAttrDirectory, &f) == 0) {
        if (f.name[0] != '.' && f.attrib == kAttrDirectory) f_req_add_name(f.name, kFreqKindDir);
        while (dos_findnext(&f) == 0)
            if (f.attrib == kAttrDirectory) f_req_add_name(f.name, kFreqKindDir);
    }
    f_req_sort_list(kFreqKindDir);
    if (dos_findfirst(wildcard && *wildcard ? wildcard : "*.*", 0, &f) == 0) {
        f_req_add_name(f.name, kFreqKindFile);
        while (dos_findnext(&f) == 0) f_req_add_name(f.name, kFreqKindFile);
    }
    f_req_sort_list(kFreqKindFile);
}

void f_req_sort_list(int32_t kind) {
    // Passes repeat until one makes no swap. Pairs of different or other kinds are passed over, so
    // entries cannot leave their group. The loop ends only because str_collate_gt is false for
    // equal names; a true there would swap them forever.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < freq.f_req_file_cnt; ++i) {
            FreqEntry& a = freq.list[i];
            FreqEntry& b = freq.list[i + 1];
            if (a.kind != kind || b.kind != kind) continue;
            if (str_collate_gt(a.name, b.name)) {
                const FreqEntry t = a;
                a = b;
                b = t;
                swapped = true;
            }
        }
    }
}

void f_req_free_drives() {
    for (int32_t i = 0; i < freq.drive_cnt; ++i) qel_free(&f_req_malfreecnt, freq.drives[i]);
    qel_free(&f_req_malfreecnt, freq.drives);
    freq.drives = nullptr;
    freq.drive_cnt = freq.drive_cap = 0;
}

void f_req_free_dir() {
    for (int32_t i = 0; i < freq.f_req_file_cnt; ++i) qel_free(&f_req_malfreecnt, freq.list[i].name);
    qel_free(&f_req_malfreecnt, freq.list);
    freq.list = nullptr;
    freq.f_req_file_cnt = freq.list_cap = 0;
}

void f_req_free_all() {
    f_req_free_dir();
    f_req_free_drives();
}

// ---- Checks ------------------------------------------------------------------------

int32_t f_req_illegal_drive(int32_t letter) {
    // The first character of each label is its drive letter. With an empty drive list every letter
    // is illegal.
    for (int32_t i = 0; i < freq.drive_cnt; ++i)
        if (fold(freq.drives[i][0]) == fold(letter)) return 0;
    return 1;
}

int32_t f_req_illegal_filename(const char* path) {
    if (!path) return 0;
    static const char kAllowed[] = "@!#$%&'()-^_`{}~.";
    int32_t before = 0, after = 0, dots = 0;
    for (int32_t i = 0; path[i]; ++i) {
        const int c = fold(path[i]);
        if ((c == ':' && i == 1) || c == '/' || c == '\\') {
            // A new name part; its separator counts as its first character.
            before = 1;
            after = 0;
            dots = 0;
            continue;
        }
        const bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit && (c == 0 || !std::strchr(kAllowed, c))) return 1;
        if (c == '.') {
            if (++dots > 1) return 1;
            continue;
        }
        if (dots == 0) {
            // A separator has already counted as 1, so after "C:\" eight characters bring the
            // count to 9 and pass, and a ninth makes 10 and fails. Past the dot a fourth character
            // fails.
            if (++before > 9) return 1;
        } else if (++after > 3) {
            return 1;
        }
    }
    return 0;
}

int32_t f_req_legal_key(int32_t key) {
    // Only codes 33 to 126 can pass, so a space and the extended keys are refused. '*', '?', ':'
    // and '\' are let through, as the name line accepts patterns and paths.
    if (key < 0 || key > 255) return 0;
    const int c = fold(key);
    if (c <= 32 || c >= 127) return 0;
    return std::strchr("\"+,/;<=>[]|", c) ? 0 : 1;
}

int32_t f_req_check_wild(const char* s) { return s && (std::strchr(s, '*') || std::strchr(s, '?')) ? 1 : 0; }

void f_req_copy_wildcard(char* dst, const char* path) {
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (is_separator(*p)) part = p + 1;
    std::snprintf(dst, kFreqPathLength + 1, "%s", part);
}

void f_req_copy_dir(char* dst, const char* path) {
    int32_t last = -1;
    for (int32_t i = 0; path[i]; ++i)
        if (is_separator(path[i])) last = i;
    // The separator itself is dropped: "C:\DOS\*.TXT" gives "C:\DOS", and "C:\*.*" gives just
    // "C:".
    const int32_t n = last < 0 ? 0 : (last < kFreqPathLength ? last : kFreqPathLength);
    std::memcpy(dst, path, size_t(n));
    dst[n] = 0;
}

int32_t f_req_stricmp(const char* line, const char* name) {
    if (!line || !name) return 1;
    int32_t i = 0;
    // A name shorter than the line's text meets its own terminator here, which differs from the
    // line's character, so the walk stops before reading past it.
    for (; line[i] && line[i] != ' '; ++i)
        if (fold(line[i]) != fold(name[i])) return 1;
    return name[i] ? 1 : 0;
}

int32_t f_req_find_letter(int32_t key) {
    for (int32_t i = 0; i < freq.f_req_file_cnt; ++i)
        if (freq.list[i].kind == kFreqKindFile && fold(freq.list[i].name[0]) == fold(key)) return i;
    return -1;
}

int32_t f_req_strlen(const char* line) {
    // This is an index, not a length: "AB" gives 1, while "A" and a blank line both give 0.
    int32_t last = 0;
    for (int32_t i = 0; line[i]; ++i)
        if (line[i] != ' ') last = i;
    return last;
}

void f_req_insert_char(int32_t pos, int32_t ch, char* line) {
    const int32_t n = int32_t(std::strlen(line));
    if (pos < 0 || pos >= n) return;
    // Moving n - pos - 1 characters leaves the terminator alone. With n = 100 and pos = 2, the 97
    // characters at 2 to 98 move to 3 to 99.
    std::memmove(line + pos + 1, line + pos, size_t(n - pos - 1));
    line[pos] = static_cast<char>(ch);
}

void f_req_delchar(int32_t pos, char* line) {
    const int32_t n = int32_t(std::strlen(line));
    if (pos < 0 || pos >= n) return;
    std::memmove(line + pos, line + pos + 1, size_t(n - pos - 1));
}

int32_t f_req_mouse(int32_t what) {
    // Reporting no buttons without a mouse also lets loops that wait for a release end at once.
    if (!freq.use_mouse || !mouseavail) return 0;
    switch (what) {
        case 1: return pointer_x();
        case 2: return pointer_y();
        case 3: return pointer_buttons();
        default:
            if (!in_graphics_mode()) mouse(what, 0, 0);
            return 0;
    }
}

int32_t f_req_change_dir(const char* path) {
    if (!path || !*path) return -1;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        if (f_req_illegal_drive(path[0])) return -1;
        const int drive = fold(path[0]) - 'A' + 1;
        // A bare "C:" skips the directory change and just selects the drive. With a path, the
        // directory is changed first, so a failure leaves the current drive as it was. The drive
        // is read back afterwards to learn whether selecting it worked.
        if (path[2] && dos_chdir(path) != 0) return -1;
        dos_setdrive(drive);
        return dos_getdrive() == drive ? 0 : -1;
    }
    return dos_chdir(path) == 0 ? 0 : -1;
}

void file_requester_run_start() {
    f_req_free_all();
    f_req_out_of_mem = 0;
}

void file_requester_run_end() { f_req_free_all(); }
