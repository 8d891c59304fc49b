// DOS and machine services shared by the interpreter's adapters, the file
// requester and the compiled runtime: opening files by DOS name and whether
// one exists, the drives (the current drive, the drive-type table, free
// space), free memory, running a command line, and the real-mode register
// block that SetReg, ReadReg and Int86 share. They reach DOS, the BIOS and
// the machine only through the PC stand-in.
#pragma once

#include <cstdint>
#include <cstdio>

// Open a file by its DOS name with a C mode string, as DOS opens files: a
// directory is refused (Linux would open one for reading). nullptr on failure.
FILE* open_dos_file(const char* name, const char* mode);

// 1 when `name` names a file that opens for binary reading (it is closed
// again at once), else 0. A directory is not a file, although Linux lets a
// directory be opened for reading.
int fileexist(const char* name);

// ---- Drives, free space and memory ------------------------------------------

// GetDrive: the current drive's letter, 'A' for drive 1.
char current_drive_letter();
// SetDrive: make the drive named by the text's first letter (either case)
// current; the number of drives DOS reports. A text that names no drive
// letter changes nothing.
int32_t set_current_drive(const char* drive);
// Dfree: free bytes of the current drive (available clusters x bytes per
// sector x sectors per cluster, clamped to the 32-bit range); -1 when the
// drive's free-space query fails.
int32_t current_drive_free_bytes();
// Free: free memory in bytes as the DPMI host reports it, clamped to the
// 32-bit range: free pages x 4096, or the largest free block when the host
// gives no page count.
int32_t free_memory_bytes();

// The drive table: entry 1 to 26 for drives A to Z, each 0 none, 1 floppy,
// 2 fixed or other, 3 CD-ROM; entry 0 is unused. Built once per run.
inline constexpr int kDriveTableSize = 27;
extern uint8_t drive_types[kDriveTableSize];
extern bool drive_types_built;
// Probe every drive through the CD-ROM extension, DOS and the BIOS, fill
// `drive_types` and mark it built.
void get_drive_types();
// GetDriveInfo: the type of the drive named by the text's first letter
// (either case), the table built first when it is not; 12 when the text
// does not start with a letter A to Z.
int drive_type_of(const char* drive, int32_t* type);

// ---- Programs ---------------------------------------------------------------

// Exec: run a command line through the command processor; its exit status.
int32_t exec_command_line(const char* command);

// ---- The real-mode register block -------------------------------------------

// The block SetReg writes, ReadReg reads and Int86 hands to the DPMI host
// (which writes the returned registers back into it).
struct DpmiRegs;
extern DpmiRegs regs_block;

// Register numbers of SetReg and ReadReg: 0-7 AL CL DL BL AH CH DH BH,
// 8-15 AX CX DX BX SP BP SI DI, 16-19 EAX ECX EDX EBX, 20 the reserved double
// word, 21-23 EBP ESI EDI, 24-29 ES CS SS DS FS GS.
inline constexpr int kRegisterCount = 30;
// SetReg: store `value` in register n (a byte register takes the low byte,
// a word register the low 16 bits); 12 when n is not 0 to 29.
int set_reg(int32_t n, int32_t value);
// ReadReg: register n zero-extended into *value; 12 when n is not 0 to 29.
int read_reg(int32_t n, int32_t* value);
// Int86: issue real-mode software interrupt `vector` (its low byte) with the
// register block; the DPMI host's status (0 when the call was made). The
// service's own outcome is in the returned registers, such as the carry flag.
int int86_block(int32_t vector);

// Run start: every register of the block 0 and the drive table to be built
// again at its first use.
void dos_services_run_start();
