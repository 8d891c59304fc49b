// Files and directories by DOS name and the FindFirst/FindNext search, over
// the PC stand-in's DOS path layer.
#include "runtime/core/dos_files.h"

#include <string>

#include "runtime/core/dos_services.h"
#include "runtime/core/status.h"

// The file commands turn platform results into status codes, testing existence first so a missing
// file is reported ahead of a refusal. The search functions share this one state: find_first fills
// it, find_next continues from it and find_run_start clears it, so a new search replaces the one
// before.
FindState find_state{};

int kill_file(const char* name) {
    // fileexist opens the file for reading, so one that cannot be opened also counts as not found.
    if (!fileexist(name)) return kFileNotFound;
    return dos_unlink(name) != 0 ? kFileError : kOk;
}

int rename_file(const char* old_name, const char* new_name) {
    if (!fileexist(old_name)) return kFileNotFound;
    if (dos_exists(new_name)) return kFilenameExists;
    return dos_rename(old_name, new_name) != 0 ? kFileNotFound : kOk;
}

int get_file_attributes(const char* name, int32_t* attributes) {
    if (!fileexist(name)) return kFileNotFound;
    int a = dos_get_attributes(name);
    if (a < 0) return kFileError;
    *attributes = a;
    return kOk;
}

int set_file_attributes(const char* name, int32_t attributes) {
    if (!fileexist(name)) return kFileNotFound;
    // The cast drops higher bits: 0x120 is set as 0x20.
    return dos_set_attributes(name, static_cast<uint8_t>(attributes)) != 0 ? kFileError : kOk;
}

void current_dir(char out[kGetDirMax + 1]) {
    std::string dir = dos_getcwd();
    // Cutting before the copy keeps i at 80 or less, leaving room for the terminator.
    if (dir.size() > size_t(kGetDirMax)) dir.resize(kGetDirMax);
    size_t i = 0;
    for (char c : dir) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        out[i++] = c;
    }
    out[i] = '\0';
}

int change_dir(const char* path) { return dos_chdir(path) == 0 ? kOk : kDirectoryError; }
int make_dir(const char* path) { return dos_mkdir(path) == 0 ? kOk : kDirectoryError; }
int remove_dir(const char* path) { return dos_rmdir(path) == 0 ? kOk : kDirectoryError; }

const char* dos_file_name_part(const char* path) {
    const char* part = path;
    // For "C:\DIR\A.TXT" part moves past the colon, then each backslash, ending at "A.TXT"; a
    // trailing separator gives "".
    for (const char* p = path; *p; ++p)
        if (*p == ':' || *p == '\\' || *p == '/') part = p + 1;
    return part;
}

void find_run_start() { find_state = FindState{}; }

namespace {

// Step the search (its first step already made, with result `found`) until
// an entry whose attribute byte is the one wanted, or archive alone when 0
// was wanted; its name, or "" when the search ends first.
const char* find_accepted(int found) {
    FindState& f = find_state;
    while (found == 0) {
        int a = f.data.attrib;
        // This is equality, not a bit test: with 1 wanted, an entry of 33 is skipped.
        if (a == f.wanted || (f.wanted == 0 && a == kAttrArchive)) {
            f.data.name[sizeof f.data.name - 1] = '\0';
            return f.data.name;
        }
        found = dos_findnext(&f.data);
    }
    // Clearing this makes later find_next calls return "" without stepping the ended search again.
    f.going = false;
    return "";
}

}  // namespace

const char* find_first(const char* pattern, int32_t attributes) {
    FindState& f = find_state;
    f.wanted = attributes;
    f.called = true;
    f.data = DosFindData{};
    int found = dos_findfirst(pattern, attributes, &f.data);
    f.going = found == 0;
    return find_accepted(found);
}

int find_next(const char** name) {
    FindState& f = find_state;
    // The caller's name pointer is left untouched here.
    if (!f.called) return kFindFirstNotCalled;
    *name = f.going ? find_accepted(dos_findnext(&f.data)) : "";
    return kOk;
}
