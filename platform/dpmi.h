// The DPMI host services that programs use: DOS memory (0100h, 0101h),
// protected-mode vectors (0204h, 0205h), simulated real-mode interrupts
// (0300h) with the host's register record, free memory (0500h), locking
// (0600h, recorded), physical mapping (0800h), and the extender's iret
// wrappers. Real-mode services (BIOS, DOS, drivers) register themselves on
// the interrupt dispatcher; an interrupt nobody serves comes back with the
// registers unchanged and carry set.
#pragma once

#include <cstddef>
#include <cstdint>

// The real-mode call structure in the host's order: EDI, ESI, EBP, a
// reserved double word, EBX, EDX, ECX, EAX, flags, ES, DS, FS, GS, IP, CS, SP, SS.
struct DpmiRegs {
    uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;

    uint16_t ax() const { return static_cast<uint16_t>(eax & 0xFFFF); }
    uint16_t bx() const { return static_cast<uint16_t>(ebx & 0xFFFF); }
    uint16_t cx() const { return static_cast<uint16_t>(ecx & 0xFFFF); }
    uint16_t dx() const { return static_cast<uint16_t>(edx & 0xFFFF); }
    uint8_t al() const { return static_cast<uint8_t>(eax & 0xFF); }
    uint8_t ah() const { return static_cast<uint8_t>((eax >> 8) & 0xFF); }
    uint8_t bl() const { return static_cast<uint8_t>(ebx & 0xFF); }
    uint8_t bh() const { return static_cast<uint8_t>((ebx >> 8) & 0xFF); }
    uint8_t cl() const { return static_cast<uint8_t>(ecx & 0xFF); }
    uint8_t ch() const { return static_cast<uint8_t>((ecx >> 8) & 0xFF); }
    uint8_t dl() const { return static_cast<uint8_t>(edx & 0xFF); }
    uint8_t dh() const { return static_cast<uint8_t>((edx >> 8) & 0xFF); }
    void set_ax(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void set_bx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
    void set_cx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
    void set_dx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
    void set_al(uint8_t v) { eax = (eax & 0xFFFFFF00u) | v; }
    void set_ah(uint8_t v) { eax = (eax & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    void set_bl(uint8_t v) { ebx = (ebx & 0xFFFFFF00u) | v; }
    void set_bh(uint8_t v) { ebx = (ebx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    void set_cl(uint8_t v) { ecx = (ecx & 0xFFFFFF00u) | v; }
    void set_ch(uint8_t v) { ecx = (ecx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    void set_dl(uint8_t v) { edx = (edx & 0xFFFFFF00u) | v; }
    void set_dh(uint8_t v) { edx = (edx & 0xFFFF00FFu) | (uint32_t(v) << 8); }
    bool carry() const { return (flags & kCarry) != 0; }
    void set_carry(bool on) { flags = static_cast<uint16_t>(on ? (flags | kCarry) : (flags & ~kCarry)); }
    bool zero() const { return (flags & kZero) != 0; }
    void set_zero(bool on) { flags = static_cast<uint16_t>(on ? (flags | kZero) : (flags & ~kZero)); }

    static constexpr uint16_t kCarry = 0x0001;
    static constexpr uint16_t kZero = 0x0040;
} __attribute__((packed));
static_assert(sizeof(DpmiRegs) == 50, "the host's register record is 50 bytes");

// A protected-mode interrupt vector: a selector and the handler's entry.
using PmHandler = void (*)();
struct PmVector {
    uint16_t selector;
    PmHandler offset;
};

// A real-mode service: fills the registers it returns and answers true, or
// answers false when it does not serve the request (the dispatcher then
// restores the registers and sets carry).
using RealModeService = bool (*)(DpmiRegs& r);
// Put a service on an interrupt number (nullptr removes it).
void realmode_set_service(int vector, RealModeService service);
// The service on an interrupt number (nullptr when none), so that a test can
// put its own in front of it.
RealModeService realmode_get_service(int vector);

// 0300h: simulate a real-mode interrupt. Returns 0; the registers come back
// in `r`. Costs a DOS call's time and is a poll point.
int dpmi_simulate_real_mode_interrupt(int vector, DpmiRegs* r);
// The same, as the standard library's interrupt call (an alias).
inline int int86_real(int vector, DpmiRegs* r) { return dpmi_simulate_real_mode_interrupt(vector, r); }

// 0100h: allocate DOS memory of `paragraphs`; 0 with the segment and
// selector, -1 with the largest available block in *largest.
int dpmi_allocate_dos_memory(uint16_t paragraphs, uint16_t* segment, uint16_t* selector, uint16_t* largest = nullptr);
// 0101h: free the DOS block of a selector; 0, or -1 for an unknown selector.
int dpmi_free_dos_memory(uint16_t selector);

// 0204h / 0205h: get and set a protected-mode interrupt vector (0-255).
int dpmi_get_protected_mode_interrupt_vector(int vector, PmVector* out);
int dpmi_set_protected_mode_interrupt_vector(int vector, const PmVector* in);

// 0500h: the host's free-memory record (12 double words, 0xFFFFFFFF where unknown).
struct DpmiFreeMemInfo {
    uint32_t largest_available_free_block_in_bytes;
    uint32_t maximum_unlocked_page_allocation_in_pages;
    uint32_t maximum_locked_page_allocation_in_pages;
    uint32_t linear_address_space_size_in_pages;
    uint32_t total_number_of_unlocked_pages;
    uint32_t total_number_of_free_pages;
    uint32_t total_number_of_physical_pages;
    uint32_t free_linear_address_space_in_pages;
    uint32_t size_of_paging_file_partition_in_pages;
    uint32_t reserved[3];
};
int dpmi_get_free_memory_information(DpmiFreeMemInfo* info);

// 0600h / 0601h: lock and unlock a linear region (recorded; nothing pages here).
int dpmi_lock_linear_region(uint32_t address, uint32_t size);
int dpmi_unlock_linear_region(uint32_t address, uint32_t size);
// How many lock calls were made since the reset (tests read it).
int dpmi_lock_count();

// 0800h: map a physical region to a linear address. Devices declare their
// physical memory (the VESA linear frame buffer) with dpmi_declare_physical.
int dpmi_physical_address_mapping(uint32_t physical, uint32_t size, uint32_t* linear);
void dpmi_declare_physical(uint32_t physical, uint32_t size, void* host);

// The extender's iret wrapper around a handler: a vector entry that runs
// the handler and returns from the interrupt.
int dpmi_allocate_iret_wrapper(PmHandler handler, PmVector* out);
int dpmi_free_iret_wrapper(PmVector* v);

// The handler a protected-mode vector points at after reset: hardware IRQ
// vectors reflect to the real-mode service of the vector when there is one
// (the BIOS keyboard handler on vector 9), else acknowledge the controller.
PmHandler dpmi_default_handler(int vector);

// Back to the vectors, services and records of a fresh machine.
void dpmi_reset();
