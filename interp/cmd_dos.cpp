// Files, directories, DOS services, time and ports: the dispatcher bodies of
// the byte-level commands on the numbered file channels, file and directory
// management, drives and free space, date and time, timed waits, the
// speaker, real-mode interrupts on the program's behalf and raw I/O ports.
// DOS and the machine are reached only through the PC stand-in.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/alloc.h"
#include "dispatch.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/wait_loop.h"
#include "runtime/core/files.h"
#include "platform/dos_file.h"
#include "platform/dos_services.h"
#include "platform/dpmi.h"
#include "platform/port_bus.h"
#include "runtime/core/status.h"

namespace {

// GetDir returns at most this many characters of the current directory.
constexpr size_t kGetDirMax = 80;

// A host file offset as a program's 32-bit integer (clamped, never wrapped).
int32_t offset_to_int32(long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Find channel n and check that it has an open file: 0, 12 or 13. On 0 the
// channel is `cur_channel`.
int open_channel(int32_t n) {
    if (!file_file(n)) return kOutOfRange;
    if (!cur_channel->file) return kFileNotOpen;
    return 0;
}

// Open `name` on channel n: mode 0 for reading and writing (or, when that
// fails, for reading only), 1 created or truncated, 2 appending. A
// directory does not open, as on DOS.
int open_on_channel(int32_t n, int32_t mode, const char* name) {
    if (!file_file(n)) return kOutOfRange;
    if (cur_channel->file) return kFileAlreadyOpen;
    FILE* f = nullptr;
    if (mode == 2) {
        f = open_dos_file(name, "ab+");
    } else if (mode == 1) {
        f = open_dos_file(name, "wb+");
    } else {
        f = open_dos_file(name, "rb+");
        if (!f) f = open_dos_file(name, "rb");
    }
    if (!f) return kCannotOpenFile;
    cur_channel->file = f;
    return 0;
}

// Open #channel, mode, file name.
int s_open(int32_t) {
    int32_t mode = arg_int[1];
    if (mode < 0 || mode > 2) return kOutOfRange;
    return open_on_channel(arg_int[0], mode, arg_text(2));
}

// OpenIn #channel, name (mode 0) and OpenOut #channel, name (mode 1).
int s_open_in_out(int32_t number) {
    return open_on_channel(arg_int[0], number == kCmdOpenIn ? 0 : 1, arg_text(1));
}

// Close #channel: closes the file and frees the channel.
int s_close(int32_t) {
    if (int st = open_channel(arg_int[0])) return st;
    std::fclose(cur_channel->file);
    cur_channel->file = nullptr;
    return 0;
}

// Lof(channel): the file's length; the position is kept.
int s_lof(int32_t) {
    if (int st = open_channel(arg_int[0])) return st;
    FILE* f = cur_channel->file;
    long pos = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long len = std::ftell(f);
    if (pos >= 0) std::fseek(f, pos, SEEK_SET);
    ret_int = offset_to_int32(len);
    return 0;
}

// Loc(channel): the current position.
int s_loc(int32_t) {
    if (int st = open_channel(arg_int[0])) return st;
    ret_int = offset_to_int32(std::ftell(cur_channel->file));
    return 0;
}

// FreeFile: the last channel in list order without an open file, or -1.
int s_freefile(int32_t) {
    ret_int = -1;
    for (FileChannel* c = file_channels; c; c = c->link)
        if (!c->file) ret_int = c->number;
    return 0;
}

// Get(channel): the next byte, or -1 at the end of the file.
int s_get(int32_t) {
    if (int st = open_channel(arg_int[0])) return st;
    int c = std::fgetc(cur_channel->file);
    ret_int = c == EOF ? -1 : c;
    return 0;
}

// Put #channel, byte: writes the value's low byte.
int s_put(int32_t) {
    if (int st = open_channel(arg_int[0])) return st;
    if (std::fputc(arg_int[1] & 0xFF, cur_channel->file) == EOF) return kFileIoError;
    return 0;
}

// Eof(channel): -1 once a read has met the end of the file, else 0.
int s_eof(int32_t) {
    if (int st = open_channel(arg_int[0])) return st;
    ret_int = std::feof(cur_channel->file) ? -1 : 0;
    return 0;
}

// SetLoc #channel, position: seeks from the start of the file.
int s_setloc(int32_t) {
    if (int st = open_channel(arg_int[0])) return st;
    if (std::fseek(cur_channel->file, arg_int[1], SEEK_SET) != 0) return kSetLocFailed;
    return 0;
}

// FileExist(name): 1 for a file that can be opened for reading, else 0.
int s_fileexist(int32_t) {
    ret_int = fileexist(arg_text(0));
    return 0;
}

// GetFileName$(path): the part after the last ':', '\' or '/'.
int s_getfilename(int32_t) { return set_ret_str(dos_file_name_part(arg_text(0))) ? kOutOfMemory : 0; }

// Exec(command line): runs it through the command processor; its exit status.
int s_exec(int32_t) {
    ret_int = dos_system(arg_text(0));
    return 0;
}

// GetDir$: the current directory, at most 80 characters, with '/' turned
// into '\' and letters upper-cased. A longer path is cut, never overrun.
int s_getdir(int32_t) {
    std::string dir = dos_getcwd();
    if (dir.size() > kGetDirMax) dir.resize(kGetDirMax);
    for (char& c : dir) {
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return set_ret_str(dir.c_str()) ? kOutOfMemory : 0;
}

// SetDir path: changes the current directory.
int s_setdir(int32_t) { return dos_chdir(arg_text(0)) == 0 ? 0 : kDirectoryError; }
// MkDir path: creates a directory.
int s_mkdir(int32_t) { return dos_mkdir(arg_text(0)) == 0 ? 0 : kDirectoryError; }
// KillDir path: removes a directory.
int s_killdir(int32_t) { return dos_rmdir(arg_text(0)) == 0 ? 0 : kDirectoryError; }

// Rename old To new: the old file must exist and the new name must not
// (neither as a file nor as a directory, so nothing is ever replaced).
int s_rename(int32_t) {
    if (!fileexist(arg_text(0))) return kFileNotFound;
    if (dos_exists(arg_text(1))) return kFilenameExists;
    if (dos_rename(arg_text(0), arg_text(1)) != 0) return kFileNotFound;
    return 0;
}

// GetAttrib(name): the file's DOS attribute bits.
int s_getattrib(int32_t) {
    if (!fileexist(arg_text(0))) return kFileNotFound;
    int attrib = dos_get_attributes(arg_text(0));
    if (attrib < 0) return kFileError;
    ret_int = attrib;
    return 0;
}

// SetAttrib name, attributes: sets the file's DOS attribute bits.
int s_setattrib(int32_t) {
    if (!fileexist(arg_text(0))) return kFileNotFound;
    if (dos_set_attributes(arg_text(0), static_cast<uint8_t>(arg_int[1])) != 0) return kFileError;
    return 0;
}

// Kill name: deletes a file. A directory is no file, so it is never removed.
int s_kill(int32_t) {
    if (!fileexist(arg_text(0))) return kFileNotFound;
    if (dos_unlink(arg_text(0)) != 0) return kFileError;
    return 0;
}

// The find state: the DOS find record, the attributes asked for, whether
// FindFirst was called in this run, and whether the search can go on.
DosFindData find_data{};
int32_t find_first_attrib = 0;
bool findfirst_called = false;
bool find_going = false;

// Step the search (the first step already made, with result `found`) until
// an entry whose attribute byte is the one wanted, or archive alone when 0
// was wanted; its name is the result, or the empty string at the end.
int find_accepted(int found) {
    while (found == 0) {
        int a = find_data.attrib;
        if (a == find_first_attrib || (find_first_attrib == 0 && a == kAttrArchive)) {
            find_data.name[sizeof find_data.name - 1] = 0;
            return set_ret_str(find_data.name) ? kOutOfMemory : 0;
        }
        found = dos_findnext(&find_data);
    }
    find_going = false;
    return set_ret_str("") ? kOutOfMemory : 0;
}

// FindFirst$(pattern, attributes): the first entry accepted.
int s_findfirst(int32_t) {
    find_first_attrib = arg_int[1];
    findfirst_called = true;
    find_data = DosFindData{};
    int found = dos_findfirst(arg_text(0), arg_int[1], &find_data);
    find_going = found == 0;
    return find_accepted(found);
}

// FindNext$: the next entry accepted in the search FindFirst started.
int s_findnext(int32_t) {
    if (!findfirst_called) return kFindFirstNotCalled;
    if (!find_going) return set_ret_str("") ? kOutOfMemory : 0;
    return find_accepted(dos_findnext(&find_data));
}

// A byte count as a program's integer, clamped to the 32-bit range.
int32_t clamp_to_int32(uint64_t v) { return v > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v); }

// Dfree: free bytes of the current drive, -1 when the query fails.
int s_dfree(int32_t) {
    DosDiskFree d{};
    if (!dos_getdfree(0, &d) || d.sectors_per_cluster == 65535) {
        ret_int = -1;
        return 0;
    }
    ret_int = clamp_to_int32(uint64_t(d.available_clusters) * d.bytes_per_sector * d.sectors_per_cluster);
    return 0;
}

// GetDrive$: the current drive's letter.
int s_getdrive(int32_t) {
    char letter[2] = {static_cast<char>('A' + dos_getdrive() - 1), 0};
    return set_ret_str(letter) ? kOutOfMemory : 0;
}

// SetDrive(drive): makes the drive named by the text's first letter current;
// the number of drives DOS reports.
int s_setdrive(int32_t) {
    unsigned char c = static_cast<unsigned char>(arg_text(0)[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    ret_int = (c >= 'A' && c <= 'Z') ? dos_setdrive(c - 'A' + 1) : dos_drive_count();
    return 0;
}

// GetTime(part): 0 hours, 1 minutes, 2 seconds, 3 hundredths.
int s_gettime(int32_t) {
    DosTime t{};
    dos_gettime(&t);
    switch (arg_int[0]) {
        case 0: ret_int = t.hour; break;
        case 1: ret_int = t.minute; break;
        case 2: ret_int = t.second; break;
        case 3: ret_int = t.hundredths; break;
        default: return kOutOfRange;
    }
    return 0;
}

// GetDate(part): 0 year, 1 month, 2 day.
int s_getdate(int32_t) {
    DosDate d{};
    dos_getdate(&d);
    switch (arg_int[0]) {
        case 0: ret_int = d.year; break;
        case 1: ret_int = d.month; break;
        case 2: ret_int = d.day; break;
        default: return kOutOfRange;
    }
    return 0;
}

// SetTime part, value: replaces one part of the current time by the value's
// low byte and sets the time.
int s_settime(int32_t) {
    DosTime t{};
    dos_gettime(&t);
    int v = arg_int[1] & 0xFF;
    switch (arg_int[0]) {
        case 0: t.hour = v; break;
        case 1: t.minute = v; break;
        case 2: t.second = v; break;
        case 3: t.hundredths = v; break;
        default: return kOutOfRange;
    }
    dos_settime(&t);
    return 0;
}

// SetDate part, value: as SetTime for the date; the year takes 16 bits.
int s_setdate(int32_t) {
    DosDate d{};
    dos_getdate(&d);
    switch (arg_int[0]) {
        case 0: d.year = arg_int[1] & 0xFFFF; break;
        case 1: d.month = arg_int[1] & 0xFF; break;
        case 2: d.day = arg_int[1] & 0xFF; break;
        default: return kOutOfRange;
    }
    dos_setdate(&d);
    return 0;
}

// Date$: "DD-MM-YYYY".
int s_date(int32_t) {
    DosDate d{};
    dos_getdate(&d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2d-%.2d-%.4d", d.day, d.month, d.year);
    return set_ret_str(buf) ? kOutOfMemory : 0;
}

// Time$: "HH:MM:SS".
int s_time(int32_t) {
    DosTime t{};
    dos_gettime(&t);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);
    return set_ret_str(buf) ? kOutOfMemory : 0;
}

// Timer: hours x minutes x seconds x hundredths of the current time.
int s_timer(int32_t) {
    DosTime t{};
    dos_gettime(&t);
    ret_int = t.hour * t.minute * t.second * t.hundredths;
    return 0;
}

// Beep frequency, duration: the speaker sounds while `wait_loop` runs.
int s_beep(int32_t) {
    dos_sound(arg_int[0] > 0 ? static_cast<unsigned>(arg_int[0]) : 0u);
    wait_loop(arg_int[1]);
    dos_nosound();
    return 0;
}

// Wait count: `wait_loop` for count rounds of a millisecond.
int s_wait(int32_t) {
    wait_loop(arg_int[0]);
    return 0;
}

// Sleep milliseconds: the plain delay, with no polling.
int s_sleep(int32_t) {
    if (arg_int[0] > 0) dos_delay(static_cast<unsigned>(arg_int[0]));
    return 0;
}

// SetReg register, value: stores the value in the register block.
int s_setreg(int32_t) { return set_reg(arg_int[0], arg_int[1]); }

// ReadReg(register): the register's value, zero-extended.
int s_readreg(int32_t) { return read_reg(arg_int[0], &ret_int); }

// Int86 interrupt: the real-mode software interrupt with the register block,
// which receives the registers returned. Nothing is reported.
int s_int86(int32_t) {
    int86_block(arg_int[0]);
    return 0;
}

// Free: free memory in bytes as the DPMI host reports it, clamped to the
// 32-bit range: free pages times 4096, or the largest free block when the
// host gives no page count.
int s_free(int32_t) {
    DpmiFreeMemInfo info{};
    dpmi_get_free_memory_information(&info);
    uint64_t bytes = info.total_number_of_free_pages != 0xFFFFFFFFu
                         ? uint64_t(info.total_number_of_free_pages) * 4096u
                         : uint64_t(info.largest_available_free_block_in_bytes);
    ret_int = bytes > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(bytes);
    return 0;
}

// The port argument of the port commands, as 16 bits.
uint16_t port_arg() { return static_cast<uint16_t>(arg_int[0]); }

// OutPortByte, OutPortWord, OutPortLong port, value: reach the virtual PC's bus.
int s_outport(int32_t number) {
    uint32_t v = static_cast<uint32_t>(arg_int[1]);
    if (number == kCmdOutPortByte)
        outportb(port_arg(), static_cast<uint8_t>(v));
    else if (number == kCmdOutPortWord)
        outportw(port_arg(), static_cast<uint16_t>(v));
    else
        outportl(port_arg(), v);
    return 0;
}

// InPortByte, InPortWord, InPortLong(port): read the virtual PC's bus.
int s_inport(int32_t number) {
    if (number == kCmdInPortByte)
        ret_int = inportb(port_arg());
    else if (number == kCmdInPortWord)
        ret_int = inportw(port_arg());
    else
        ret_int = static_cast<int32_t>(inportl(port_arg()));
    return 0;
}

// GetDriveInfo(drive): the type of the drive named by the text's first
// letter: 0 none, 1 floppy, 2 fixed or other, 3 CD-ROM.
int s_getdriveinfo(int32_t) {
    unsigned char c = static_cast<unsigned char>(arg_text(0)[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    if (c < 'A' || c > 'Z') return kOutOfRange;
    if (!drive_types_built) get_drive_types();
    ret_int = drive_types[c - 'A' + 1];
    return 0;
}

}  // namespace

const SysprocBinding cmd_dos_bindings[] = {
    {kCmdOpen, s_open},
    {kCmdClose, s_close},
    {kCmdSetReg, s_setreg},
    {kCmdReadReg, s_readreg},
    {kCmdInt86, s_int86},
    {kCmdLof, s_lof},
    {kCmdLoc, s_loc},
    {kCmdFreeFile, s_freefile},
    {kCmdExec, s_exec},
    {kCmdGetDir, s_getdir},
    {kCmdSetDir, s_setdir},
    {kCmdMkDir, s_mkdir},
    {kCmdGet, s_get},
    {kCmdPut, s_put},
    {kCmdEof, s_eof},
    {kCmdSetLoc, s_setloc},
    {kCmdFree, s_free},
    {kCmdDfree, s_dfree},
    {kCmdRename, s_rename},
    {kCmdGetAttrib, s_getattrib},
    {kCmdSetAttrib, s_setattrib},
    {kCmdGetTime, s_gettime},
    {kCmdGetDate, s_getdate},
    {kCmdSetTime, s_settime},
    {kCmdSetDate, s_setdate},
    {kCmdDate, s_date},
    {kCmdTime, s_time},
    {kCmdBeep, s_beep},
    {kCmdWait, s_wait},
    {kCmdKill, s_kill},
    {kCmdGetDrive, s_getdrive},
    {kCmdSetDrive, s_setdrive},
    {kCmdFindFirst, s_findfirst},
    {kCmdFindNext, s_findnext},
    {kCmdSleep, s_sleep},
    {kCmdKillDir, s_killdir},
    {kCmdTimer, s_timer},
    {kCmdFileExist, s_fileexist},
    {kCmdOpenIn, s_open_in_out},
    {kCmdOpenOut, s_open_in_out},
    {kCmdGetFileName, s_getfilename},
    {kCmdOutPortByte, s_outport},
    {kCmdOutPortWord, s_outport},
    {kCmdOutPortLong, s_outport},
    {kCmdInPortByte, s_inport},
    {kCmdInPortWord, s_inport},
    {kCmdInPortLong, s_inport},
    {kCmdGetDriveInfo, s_getdriveinfo},
    {-1, nullptr},
};
