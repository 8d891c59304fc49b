// Files, directories, DOS services, time and ports: the dispatcher bodies of
// the byte-level commands on the numbered file channels, file and directory
// management, drives and free space, date and time, timed waits, the
// speaker, real-mode interrupts on the program's behalf and raw I/O ports.
// DOS and the machine are reached only through the PC stand-in.
#include <climits>
#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "dispatch.h"
#include "dos_services.h"
#include "platform/dos_file.h"
#include "platform/dpmi.h"
#include "platform/port_bus.h"

namespace {

constexpr int kOutOfMemory = 3;
constexpr int kOutOfRange = 12;

// FileExist(name): 1 for a file that can be opened for reading, else 0.
int s_fileexist(int32_t) {
    ret_int = fileexist(arg_text(0));
    return 0;
}

// GetFileName$(path): the part after the last ':', '\' or '/'.
int s_getfilename(int32_t) { return set_ret_str(dos_file_name_part(arg_text(0))) ? kOutOfMemory : 0; }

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
    if (number == 282)
        outportb(port_arg(), static_cast<uint8_t>(v));
    else if (number == 283)
        outportw(port_arg(), static_cast<uint16_t>(v));
    else
        outportl(port_arg(), v);
    return 0;
}

// InPortByte, InPortWord, InPortLong(port): read the virtual PC's bus.
int s_inport(int32_t number) {
    if (number == 285)
        ret_int = inportb(port_arg());
    else if (number == 286)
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
    {21, s_setreg},
    {22, s_readreg},
    {23, s_int86},
    {35, s_free},
    {233, s_fileexist},
    {261, s_getfilename},
    {282, s_outport},
    {283, s_outport},
    {284, s_outport},
    {285, s_inport},
    {286, s_inport},
    {287, s_inport},
    {424, s_getdriveinfo},
    {-1, nullptr},
};
