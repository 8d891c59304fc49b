// Entry points of the file-channel, file and directory, drive, time, wait,
// speaker and register-block commands for translated programs, over the
// runtime functions the interpreter's adapters call. A failed check calls
// error(); after OnErrorContinue the entry returns 0 or "". Where compiled
// programs differ: a Ctrl+Break taken during Wait or Beep ends the program
// at once (prog_end2), where the interpreter's engine takes it after the
// command; string results hold at most 255 characters.
#include "compiled/entry.h"
#include "runtime/core/break_state.h"
#include "runtime/core/dos_files.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/dos_time.h"
#include "runtime/core/files.h"
#include "runtime/core/wait_loop.h"

using namespace compiled;

namespace {

// After a wait: a Ctrl+Break taken in it ends the program.
void end_at_break() {
    if (hadctrlbreak) prog_end2();
}

}  // namespace

extern "C" {

void s_Open(long channel, long mode, const char* name) { failed(channel_open(i32(channel), i32(mode), text(name))); }
void s_OpenIn(long channel, const char* name) { failed(channel_open(i32(channel), kOpenExisting, text(name))); }
void s_OpenOut(long channel, const char* name) { failed(channel_open(i32(channel), kOpenCreate, text(name))); }
void s_Close(long channel) { failed(channel_close(i32(channel))); }
long s_Get(long channel) {
    int32_t b = 0;
    return int_result(channel_get(i32(channel), &b), &b);
}
void s_Put(long channel, long byte) { failed(channel_put(i32(channel), i32(byte))); }
long s_Eof(long channel) {
    int32_t e = 0;
    return int_result(channel_eof(i32(channel), &e), &e);
}
long s_Lof(long channel) {
    int32_t n = 0;
    return int_result(channel_length(i32(channel), &n), &n);
}
long s_Loc(long channel) {
    int32_t n = 0;
    return int_result(channel_position(i32(channel), &n), &n);
}
void s_SetLoc(long channel, long position) { failed(channel_seek(i32(channel), i32(position))); }
long s_FreeFile(void) { return last_free_channel(); }

long s_FileExist(const char* name) { return fileexist(text(name)); }
void s_Kill(const char* name) { failed(kill_file(text(name))); }
void s_Rename(const char* old_name, const char* new_name) { failed(rename_file(text(old_name), text(new_name))); }
long s_GetAttrib(const char* name) {
    int32_t a = 0;
    return int_result(get_file_attributes(text(name), &a), &a);
}
void s_SetAttrib(const char* name, long attributes) { failed(set_file_attributes(text(name), i32(attributes))); }
char* s_GetFileName(const char* path) { return give_str(dos_file_name_part(text(path))); }
char* s_GetDir(void) {
    char dir[kGetDirMax + 1];
    current_dir(dir);
    return give_str(dir);
}
void s_SetDir(const char* path) { failed(change_dir(text(path))); }
void s_MkDir(const char* path) { failed(make_dir(text(path))); }
void s_KillDir(const char* path) { failed(remove_dir(text(path))); }
char* s_FindFirst(const char* pattern, long attributes) { return give_str(find_first(text(pattern), i32(attributes))); }
char* s_FindNext(void) {
    const char* name = nullptr;
    if (failed(find_next(&name))) return no_str();
    return give_str(name);
}
long s_Exec(const char* command) { return exec_command_line(text(command)); }

char* s_GetDrive(void) {
    const char letter[2] = {current_drive_letter(), '\0'};
    return give_str(letter);
}
long s_SetDrive(const char* drive) { return set_current_drive(text(drive)); }
long s_Dfree(void) { return current_drive_free_bytes(); }
long s_Free(void) { return free_memory_bytes(); }

long s_GetTime(long part) {
    int32_t v = 0;
    return int_result(get_time_part(i32(part), &v), &v);
}
long s_GetDate(long part) {
    int32_t v = 0;
    return int_result(get_date_part(i32(part), &v), &v);
}
void s_SetTime(long part, long value) { failed(set_time_part(i32(part), i32(value))); }
void s_SetDate(long part, long value) { failed(set_date_part(i32(part), i32(value))); }
char* s_Date(void) {
    char t[kDateTextSize];
    date_text(t);
    return give_str(t);
}
char* s_Time(void) {
    char t[kDateTextSize];
    time_text(t);
    return give_str(t);
}
long s_Timer(void) { return timer_value(); }
void s_Wait(long ticks) {
    wait_loop(i32(ticks));
    end_at_break();
}
// The speaker is stopped before a Ctrl+Break ends the program.
void s_Beep(long frequency, long ticks) {
    beep(i32(frequency), i32(ticks));
    end_at_break();
}
void s_Sleep(long milliseconds) { sleep_ms(i32(milliseconds)); }

void s_SetReg(long reg, long value) { failed(set_reg(i32(reg), i32(value))); }
long s_ReadReg(long reg) {
    int32_t v = 0;
    return int_result(read_reg(i32(reg), &v), &v);
}
// Int86 is a statement: the host's status has no place to go, and the
// service's outcome is read back through ReadReg.
void s_Int86(long vector) { int86_block(i32(vector)); }

}  // extern "C"
