// DOS and machine services shared by the command adapters and the compiled
// runtime: files opened by DOS name, the drives, free space and memory,
// programs run through the command processor, and the register block with
// the real-mode interrupt call.
#include "runtime/core/dos_services.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_services.h"
#include "platform/dpmi.h"
#include "runtime/core/status.h"

// Open a DOS file, refusing directories.
FILE* open_dos_file(const char* name, const char* mode) {
    if (!name || !*name) return nullptr;
    FILE* f = dos_fopen(name, mode);
    if (!f) return nullptr;
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// 1 when the name opens as a file for reading.
int fileexist(const char* name) {
    FILE* f = open_dos_file(name, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

namespace {

// A byte count as a program's integer, clamped to the 32-bit range.
int32_t clamp_to_int32(uint64_t v) { return v > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v); }

// The drive number (1 = A) named by a text's first letter, either case; 0
// when it does not start with a letter A to Z.
int drive_named_by(const char* drive) {
    unsigned char c = static_cast<unsigned char>(drive[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

}  // namespace

char current_drive_letter() { return static_cast<char>('A' + dos_getdrive() - 1); }

int32_t set_current_drive(const char* drive) {
    int n = drive_named_by(drive);
    return n ? dos_setdrive(n) : dos_drive_count();
}

int32_t current_drive_free_bytes() {
    DosDiskFree d{};
    if (!dos_getdfree(0, &d) || d.sectors_per_cluster == 65535) return -1;
    return clamp_to_int32(uint64_t(d.available_clusters) * d.bytes_per_sector * d.sectors_per_cluster);
}

int32_t free_memory_bytes() {
    DpmiFreeMemInfo info{};
    dpmi_get_free_memory_information(&info);
    uint64_t bytes = info.total_number_of_free_pages != 0xFFFFFFFFu
                         ? uint64_t(info.total_number_of_free_pages) * 4096u
                         : uint64_t(info.largest_available_free_block_in_bytes);
    return clamp_to_int32(bytes);
}

int32_t exec_command_line(const char* command) { return dos_system(command); }

DpmiRegs regs_block{};

namespace {

// Where a numbered register lives in the block: the byte offset of its
// field, the bit position inside the field and its width. The record is
// packed, so fields are read and written through memcpy.
struct RegisterPlace {
    size_t offset;
    uint8_t field_bytes;  // 4 for a double-word field, 2 for a word field
    uint8_t shift;
    uint8_t bits;
};

#define QEL_REG(field, shift, bits) \
    RegisterPlace { offsetof(DpmiRegs, field), sizeof(DpmiRegs::field), shift, bits }
const RegisterPlace kRegisterPlaces[kRegisterCount] = {
    QEL_REG(eax, 0, 8),  QEL_REG(ecx, 0, 8),  QEL_REG(edx, 0, 8),  QEL_REG(ebx, 0, 8),   // AL CL DL BL
    QEL_REG(eax, 8, 8),  QEL_REG(ecx, 8, 8),  QEL_REG(edx, 8, 8),  QEL_REG(ebx, 8, 8),   // AH CH DH BH
    QEL_REG(eax, 0, 16), QEL_REG(ecx, 0, 16), QEL_REG(edx, 0, 16), QEL_REG(ebx, 0, 16),  // AX CX DX BX
    QEL_REG(sp, 0, 16),  QEL_REG(ebp, 0, 16), QEL_REG(esi, 0, 16), QEL_REG(edi, 0, 16),  // SP BP SI DI
    QEL_REG(eax, 0, 32), QEL_REG(ecx, 0, 32), QEL_REG(edx, 0, 32), QEL_REG(ebx, 0, 32),  // EAX ECX EDX EBX
    QEL_REG(reserved, 0, 32),                                                          // the ESP position
    QEL_REG(ebp, 0, 32), QEL_REG(esi, 0, 32), QEL_REG(edi, 0, 32),                     // EBP ESI EDI
    QEL_REG(es, 0, 16),  QEL_REG(cs, 0, 16),  QEL_REG(ss, 0, 16),                      // ES CS SS
    QEL_REG(ds, 0, 16),  QEL_REG(fs, 0, 16),  QEL_REG(gs, 0, 16),                      // DS FS GS
};
#undef QEL_REG

// The field that holds register place p, zero-extended.
uint32_t load_field(const RegisterPlace& p) {
    const auto* base = reinterpret_cast<const unsigned char*>(&regs_block) + p.offset;
    if (p.field_bytes == 2) {
        uint16_t w;
        std::memcpy(&w, base, sizeof w);
        return w;
    }
    uint32_t d;
    std::memcpy(&d, base, sizeof d);
    return d;
}

// Store a field's new contents.
void store_field(const RegisterPlace& p, uint32_t v) {
    auto* base = reinterpret_cast<unsigned char*>(&regs_block) + p.offset;
    if (p.field_bytes == 2) {
        uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(base, &w, sizeof w);
    } else {
        std::memcpy(base, &v, sizeof v);
    }
}

// The mask of a register's bits inside its field.
uint32_t register_mask(const RegisterPlace& p) {
    return (p.bits == 32 ? 0xFFFFFFFFu : ((1u << p.bits) - 1u)) << p.shift;
}

}  // namespace

// Store a value in numbered register n.
int set_reg(int32_t n, int32_t value) {
    if (n < 0 || n >= kRegisterCount) return kOutOfRange;
    const RegisterPlace& p = kRegisterPlaces[n];
    uint32_t mask = register_mask(p);
    uint32_t v = (static_cast<uint32_t>(value) << p.shift) & mask;
    store_field(p, (load_field(p) & ~mask) | v);
    return kOk;
}

// Read numbered register n.
int read_reg(int32_t n, int32_t* value) {
    if (n < 0 || n >= kRegisterCount) return kOutOfRange;
    const RegisterPlace& p = kRegisterPlaces[n];
    *value = static_cast<int32_t>((load_field(p) & register_mask(p)) >> p.shift);
    return kOk;
}

// Real-mode interrupt with the register block.
int int86_block(int32_t vector) { return dpmi_simulate_real_mode_interrupt(vector & 0xFF, &regs_block); }

uint8_t drive_types[kDriveTableSize];
bool drive_types_built = false;

// Fill the drive table from the drive probes.
void get_drive_types() {
    // The CD-ROM extension's drive count (interrupt 2Fh, AX = 1500h, BX = 0).
    DpmiRegs r{};
    r.set_ax(0x1500);
    r.set_bx(0);
    dpmi_simulate_real_mode_interrupt(0x2F, &r);
    bool have_cdrom = r.bx() != 0;
    for (int drive = 1; drive <= 26; ++drive) {
        drive_types[drive] = 0;
        // Is the block device remote? An error says the drive does not exist.
        r = DpmiRegs{};
        r.set_ax(0x4409);
        r.set_bl(static_cast<uint8_t>(drive));
        dpmi_simulate_real_mode_interrupt(0x21, &r);
        if (r.carry()) continue;
        if (drive <= 2) {
            // Floppy drives: the BIOS disk type (interrupt 13h, AH = 15h).
            r = DpmiRegs{};
            r.set_ah(0x15);
            r.set_dl(static_cast<uint8_t>(drive - 1));
            dpmi_simulate_real_mode_interrupt(0x13, &r);
            if (!r.carry()) drive_types[drive] = 1;
        } else {
            drive_types[drive] = 2;
            if (have_cdrom) {
                // The CD-ROM extension's drive check (AX = 150Bh, CX = drive - 1).
                r = DpmiRegs{};
                r.set_ax(0x150B);
                r.set_cx(static_cast<uint16_t>(drive - 1));
                dpmi_simulate_real_mode_interrupt(0x2F, &r);
                if (r.ax() != 0) drive_types[drive] = 3;
            }
        }
    }
    drive_types_built = true;
}

int drive_type_of(const char* drive, int32_t* type) {
    int n = drive_named_by(drive);
    if (!n) return kOutOfRange;
    if (!drive_types_built) get_drive_types();
    *type = drive_types[n];
    return kOk;
}

void dos_services_run_start() {
    regs_block = DpmiRegs{};
    drive_types_built = false;
}
