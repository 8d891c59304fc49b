// Files by DOS names. A DOS path (drive letter, '\' or '/', any letter case)
// is resolved to a host path, each component matched without regard to case
// (an exact match first, else the first match in name order). Drives come
// from the configured drive table (C: is the host root unless configured).
// Also: DOS attributes derived from the host, find-first/find-next with DOS
// wildcard and attribute rules, directories, the current drive, free space.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "config.h"

// DOS attribute bits.
enum : uint8_t {
    kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrVolume = 0x08,
    kAttrDirectory = 0x10, kAttrArchive = 0x20,
};

// Open a file by its DOS name with a C mode string; nullptr on failure
// (a directory never opens).
FILE* dos_fopen(const char* dos_name, const char* mode);
// The host path a DOS name resolves to (components that match nothing keep
// the spelling given); empty for a drive that is not in the table.
std::string dos_resolve_path(const char* dos_name);
// Whether a file or directory of that name exists.
bool dos_exists(const char* dos_name);

// DOS attributes of a file or directory: directory from the host's kind,
// read-only from the owner's write permission, hidden for names starting
// with '.', archive for plain files; bits set through dos_set_attributes
// are kept for the run. -1 when the file does not exist.
int dos_get_attributes(const char* dos_name);
// Set the attributes (read-only changes the host permission); 0 or -1.
int dos_set_attributes(const char* dos_name, uint8_t attrib);

// Directory and file management; 0 on success, -1 on failure.
int dos_chdir(const char* dos_path);
int dos_mkdir(const char* dos_path);
int dos_rmdir(const char* dos_path);
int dos_unlink(const char* dos_name);
int dos_rename(const char* old_name, const char* new_name);
// The current directory as DOS shows it: "C:\DIR\SUB", upper case.
std::string dos_getcwd();

// Find-first/find-next. An entry is listed when it matches the wildcard
// (DOS rules: '?' one character or none at the end of the name or the
// extension, '*' the rest of it) and each of its hidden, system and
// directory bits is in the wanted attributes. "." and ".." come first in a
// subdirectory, never at a drive's root. Names are reported upper case.
struct DosFindData {
    uint8_t attrib;
    uint16_t time, date;  // DOS packed time and date of the last change
    uint32_t size;
    char name[256];
    int handle;  // the search this record continues
};
// 0 with the first entry, -1 when nothing matches.
int dos_findfirst(const char* pattern, int attrib, DosFindData* f);
// 0 with the next entry of the same search, -1 at its end.
int dos_findnext(DosFindData* f);
// Whether a name matches a DOS wildcard (exposed for tests).
bool dos_wildcard_match(const std::string& pattern, const std::string& name);

// The current drive (1 = A) and the switch to another; dos_setdrive returns
// the number of drives DOS reports (at least 5, as LASTDRIVE=E).
int dos_getdrive();
int dos_setdrive(int drive);
int dos_drive_count();
// The kind of a drive (1 = A) in the drive table.
DriveKind dos_drive_kind(int drive);

// Free space of a drive (0 = current) as DOS reports it: clusters of 32 KiB
// of 512-byte sectors, at most 65535 clusters; false (and sectors per
// cluster 65535) for a drive without files.
struct DosDiskFree {
    uint16_t available_clusters, total_clusters, bytes_per_sector, sectors_per_cluster;
};
bool dos_getdfree(int drive, DosDiskFree* d);
// Free bytes of a drive (0 = current), clamped to 32 bits.
uint32_t dos_free_bytes(int drive);

void dos_file_reset(const VpcConfig& config);
