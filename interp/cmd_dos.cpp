// Files, directories, DOS services, time and ports: the adapters of the
// byte-level commands on the numbered file channels, file and directory
// management, drives and free space, date and time, timed waits, the
// speaker, real-mode interrupts on the program's behalf and raw I/O ports.
// Each reads the argument slots, calls the runtime's function and leaves
// its result.
#include "interp/dispatch.h"
#include "runtime/core/dos_files.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/dos_time.h"
#include "runtime/core/files.h"
#include "runtime/core/ports.h"
#include "runtime/core/wait_loop.h"

namespace {

// Leave an integer that a runtime function returns directly.
int give_int(int32_t value) {
    // ret_int is the shared slot in which a command leaves its integer result, while a handler's
    // own return value is its status, 0 for success. A value passed through here is therefore
    // never taken as an error: if the runtime function returns -1, the program sees -1 as the
    // result and the command itself still succeeds.
    ret_int = value;
    return 0;
}

// Integer and text slots share one numbering by argument position, so the name, as the third
// argument, is arg_text(2) although it is the only text.
int cmd_Open(int32_t) { return channel_open(arg_int[0], arg_int[1], arg_text(2)); }
// The mode is fixed here instead of coming from the program, which moves the name up to slot 1.
// OpenOut does the same with kOpenCreate.
int cmd_OpenIn(int32_t) { return channel_open(arg_int[0], kOpenExisting, arg_text(1)); }
int cmd_OpenOut(int32_t) { return channel_open(arg_int[0], kOpenCreate, arg_text(1)); }
int cmd_Close(int32_t) { return channel_close(arg_int[0]); }
// The runtime writes the length straight into ret_int and its return value becomes the status, so
// result and error travel separately. Loc, Get and Eof follow the same pattern.
int cmd_Lof(int32_t) { return channel_length(arg_int[0], &ret_int); }
int cmd_Loc(int32_t) { return channel_position(arg_int[0], &ret_int); }
int cmd_Get(int32_t) { return channel_get(arg_int[0], &ret_int); }
int cmd_Put(int32_t) { return channel_put(arg_int[0], arg_int[1]); }
int cmd_Eof(int32_t) { return channel_eof(arg_int[0], &ret_int); }
int cmd_SetLoc(int32_t) { return channel_seek(arg_int[0], arg_int[1]); }
int cmd_FreeFile(int32_t) { return give_int(last_free_channel()); }

int cmd_FileExist(int32_t) { return give_int(fileexist(arg_text(0))); }
int cmd_Kill(int32_t) { return kill_file(arg_text(0)); }
int cmd_Rename(int32_t) { return rename_file(arg_text(0), arg_text(1)); }
int cmd_GetAttrib(int32_t) { return get_file_attributes(arg_text(0), &ret_int); }
int cmd_SetAttrib(int32_t) { return set_file_attributes(arg_text(0), arg_int[1]); }
int cmd_GetFileName(int32_t) { return set_ret_str(dos_file_name_part(arg_text(0))); }
int cmd_GetDir(int32_t) {
    // One char beyond kGetDirMax leaves room for the terminator. The buffer is gone when the
    // handler returns, so set_ret_str has to be done with it by then; the same holds for the
    // buffers in GetDrive, Date and Time.
    char dir[kGetDirMax + 1];
    current_dir(dir);
    return set_ret_str(dir);
}
int cmd_SetDir(int32_t) { return change_dir(arg_text(0)); }
int cmd_MkDir(int32_t) { return make_dir(arg_text(0)); }
int cmd_KillDir(int32_t) { return remove_dir(arg_text(0)); }
// The returned text goes straight to set_ret_str, with no status in between; FindNext has one and
// checks it first.
int cmd_FindFirst(int32_t) { return set_ret_str(find_first(arg_text(0), arg_int[1])); }
int cmd_FindNext(int32_t) {
    const char* name = nullptr;
    // A nonzero status leaves at once, so name is used only after a successful call and the string
    // result stays as it was on failure.
    if (int s = find_next(&name)) return s;
    return set_ret_str(name);
}
// Whatever exec_command_line returns is a value for the program to inspect, not a status that
// would stop it. SetDrive treats its return value the same way.
int cmd_Exec(int32_t) { return give_int(exec_command_line(arg_text(0))); }

int cmd_GetDrive(int32_t) {
    // A one-letter string built by hand: for drive C the array holds 'C' and the terminator,
    // giving "C".
    const char letter[2] = {current_drive_letter(), '\0'};
    return set_ret_str(letter);
}
int cmd_SetDrive(int32_t) { return give_int(set_current_drive(arg_text(0))); }
int cmd_GetDriveInfo(int32_t) { return drive_type_of(arg_text(0), &ret_int); }
// The count passes through give_int as an int32_t, so the largest figure a program can be given is
// 2147483647.
int cmd_Dfree(int32_t) { return give_int(current_drive_free_bytes()); }
int cmd_Free(int32_t) { return give_int(free_memory_bytes()); }

int cmd_GetTime(int32_t) { return get_time_part(arg_int[0], &ret_int); }
int cmd_GetDate(int32_t) { return get_date_part(arg_int[0], &ret_int); }
int cmd_SetTime(int32_t) { return set_time_part(arg_int[0], arg_int[1]); }
int cmd_SetDate(int32_t) { return set_date_part(arg_int[0], arg_int[1]); }
int cmd_Date(int32_t) {
    // Date and Time use the same size constant, so kDateTextSize must cover the longer of the two
    // texts with its terminator.
    char text[kDateTextSize];
    date_text(text);
    return set_ret_str(text);
}
int cmd_Time(int32_t) {
    char text[kDateTextSize];
    time_text(text);
    return set_ret_str(text);
}
int cmd_Timer(int32_t) { return give_int(timer_value()); }
// Wait and Beep end early at a Ctrl+Break; the engine takes it after the command.
int cmd_Wait(int32_t) {
    // wait_loop hands back no status, so the command reports success even when a break cuts the
    // wait short.
    wait_loop(arg_int[0]);
    return 0;
}
int cmd_Beep(int32_t) {
    beep(arg_int[0], arg_int[1]);
    return 0;
}
int cmd_Sleep(int32_t) {
    sleep_ms(arg_int[0]);
    return 0;
}

// SetReg, Int86 and ReadReg work as a sequence: values set here must be in place before Int86
// runs, and ReadReg then fetches what it left. The register state lives in the runtime between the
// three commands.
int cmd_SetReg(int32_t) { return set_reg(arg_int[0], arg_int[1]); }
int cmd_ReadReg(int32_t) { return read_reg(arg_int[0], &ret_int); }
// Int86 reports nothing: the program reads the returned flags through ReadReg.
int cmd_Int86(int32_t) {
    int86_block(arg_int[0]);
    return 0;
}

int cmd_OutPortByte(int32_t) {
    // The port writes report no status, so each of the three handlers returns 0 whatever the port
    // does.
    port_out_byte(arg_int[0], arg_int[1]);
    return 0;
}
int cmd_OutPortWord(int32_t) {
    port_out_word(arg_int[0], arg_int[1]);
    return 0;
}
int cmd_OutPortLong(int32_t) {
    port_out_long(arg_int[0], arg_int[1]);
    return 0;
}
int cmd_InPortByte(int32_t) { return give_int(port_in_byte(arg_int[0])); }
int cmd_InPortWord(int32_t) { return give_int(port_in_word(arg_int[0])); }
// The result slot is a signed 32-bit integer, so a long with its top bit set reaches the program
// as a negative number: 0xFFFFFFFF reads as -1.
int cmd_InPortLong(int32_t) { return give_int(port_in_long(arg_int[0])); }

}  // namespace

// The handlers above are private to this file, so a command can be reached only through its row
// here. The row of -1 and nullptr closes the table in place of a count, so new rows go above it.
const SysprocBinding cmd_dos_bindings[] = {
    {kCmdOpen, cmd_Open},
    {kCmdClose, cmd_Close},
    {kCmdSetReg, cmd_SetReg},
    {kCmdReadReg, cmd_ReadReg},
    {kCmdInt86, cmd_Int86},
    {kCmdLof, cmd_Lof},
    {kCmdLoc, cmd_Loc},
    {kCmdFreeFile, cmd_FreeFile},
    {kCmdExec, cmd_Exec},
    {kCmdGetDir, cmd_GetDir},
    {kCmdSetDir, cmd_SetDir},
    {kCmdMkDir, cmd_MkDir},
    {kCmdGet, cmd_Get},
    {kCmdPut, cmd_Put},
    {kCmdEof, cmd_Eof},
    {kCmdSetLoc, cmd_SetLoc},
    {kCmdFree, cmd_Free},
    {kCmdDfree, cmd_Dfree},
    {kCmdRename, cmd_Rename},
    {kCmdGetAttrib, cmd_GetAttrib},
    {kCmdSetAttrib, cmd_SetAttrib},
    {kCmdGetTime, cmd_GetTime},
    {kCmdGetDate, cmd_GetDate},
    {kCmdSetTime, cmd_SetTime},
    {kCmdSetDate, cmd_SetDate},
    {kCmdDate, cmd_Date},
    {kCmdTime, cmd_Time},
    {kCmdBeep, cmd_Beep},
    {kCmdWait, cmd_Wait},
    {kCmdKill, cmd_Kill},
    {kCmdGetDrive, cmd_GetDrive},
    {kCmdSetDrive, cmd_SetDrive},
    {kCmdFindFirst, cmd_FindFirst},
    {kCmdFindNext, cmd_FindNext},
    {kCmdSleep, cmd_Sleep},
    {kCmdKillDir, cmd_KillDir},
    {kCmdTimer, cmd_Timer},
    {kCmdFileExist, cmd_FileExist},
    {kCmdOpenIn, cmd_OpenIn},
    {kCmdOpenOut, cmd_OpenOut},
    {kCmdGetFileName, cmd_GetFileName},
    {kCmdOutPortByte, cmd_OutPortByte},
    {kCmdOutPortWord, cmd_OutPortWord},
    {kCmdOutPortLong, cmd_OutPortLong},
    {kCmdInPortByte, cmd_InPortByte},
    {kCmdInPortWord, cmd_InPortWord},
    {kCmdInPortLong, cmd_InPortLong},
    {kCmdGetDriveInfo, cmd_GetDriveInfo},
    {-1, nullptr},
};
