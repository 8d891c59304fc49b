// DOS services shared by the interpreter's command bodies, the file
// requester and the compiled runtime: whether a file exists, the drive-type
// table, and the real-mode register block that SetReg, ReadReg and Int86 share.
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

// The last component of a DOS path: what follows its last ':', '\' or '/'
// (the whole path when it has none).
const char* dos_file_name_part(const char* path);

// The real-mode register block that SetReg writes, ReadReg reads and Int86
// hands to the DPMI host (which writes the returned registers back into it).
struct DpmiRegs;
extern DpmiRegs regs_block;

// Register numbers of SetReg and ReadReg: 0-7 AL CL DL BL AH CH DH BH,
// 8-15 AX CX DX BX SP BP SI DI, 16-19 EAX ECX EDX EBX, 20 the reserved double
// word, 21-23 EBP ESI EDI, 24-29 ES CS SS DS FS GS.
inline constexpr int kRegisterCount = 30;
// Store `value` in register n (a byte register takes the low byte, a word
// register the low 16 bits); 0, or 12 when n is not 0 to 29.
int set_reg(int32_t n, int32_t value);
// Read register n zero-extended into *value; 0, or 12 when n is not 0 to 29.
int read_reg(int32_t n, int32_t* value);
// Issue real-mode software interrupt `vector` with the register block.
void int86_block(int32_t vector);

// The drive table: entry 1 to 26 for drives A to Z, each 0 none, 1 floppy,
// 2 fixed or other, 3 CD-ROM; entry 0 is unused. Built once per run.
inline constexpr int kDriveTableSize = 27;
extern uint8_t drive_types[kDriveTableSize];
extern bool drive_types_built;
// Probe every drive through the CD-ROM extension, DOS and the BIOS, fill
// `drive_types` and mark it built.
void get_drive_types();
