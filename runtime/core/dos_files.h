// Files and directories by DOS name, for the interpreter's adapters and the
// compiled runtime: deleting and renaming files, their DOS attributes, the
// current directory, making and removing directories, the name part of a
// path, and the FindFirst/FindNext search with its state. Each command
// function checks in the order the language gives and returns 0 or the
// status of the first failing check, changing nothing then.
#pragma once

#include <cstdint>

#include "platform/dos_file.h"

// Kill: delete a file; 21 unless it exists as a file (a directory is none),
// 23 when DOS refuses (a read-only file).
int kill_file(const char* name);
// Rename old To new: 21 unless the old file exists, 22 when the new name is
// taken (by a file or a directory: nothing is ever replaced), 21 when the
// rename fails.
int rename_file(const char* old_name, const char* new_name);
// GetAttrib: the file's DOS attribute bits; 21 unless the file exists, 23
// when they cannot be read.
int get_file_attributes(const char* name, int32_t* attributes);
// SetAttrib: set the file's DOS attribute bits (the value's low byte); 21
// unless the file exists, 23 on failure.
int set_file_attributes(const char* name, int32_t attributes);

// GetDir returns at most this many characters of the current directory.
inline constexpr int kGetDirMax = 80;
// GetDir: the current directory, at most 80 characters (a longer path is
// cut), with every '/' turned into '\' and letters upper-cased.
void current_dir(char out[kGetDirMax + 1]);
// SetDir, MkDir, KillDir: change to, create, remove a directory; 19 on failure.
int change_dir(const char* path);
int make_dir(const char* path);
int remove_dir(const char* path);

// GetFileName: the part of a DOS path after its last ':', '\' or '/' (the
// whole path when it has none); it points into `path`.
const char* dos_file_name_part(const char* path);

// The find state of a run: the DOS find record, the attributes FindFirst
// asked for, whether FindFirst was called in this run, and whether the
// search it started can go on.
struct FindState {
    DosFindData data;
    int32_t wanted;
    bool called;
    bool going;
};
extern FindState find_state;
// Run start: no FindFirst called yet.
void find_run_start();

// FindFirst: start a search for `pattern` and give the first entry whose
// attribute byte equals `attributes`, or is archive alone (32) when 0 was
// asked for; "" when none is. FindFirst counts as called whatever it finds.
// The name stays valid until the next find.
const char* find_first(const char* pattern, int32_t attributes);
// FindNext: the next such entry of the search, "" at its end (and from then
// on); 24 when FindFirst was not called in this run.
int find_next(const char** name);
