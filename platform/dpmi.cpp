// The DPMI host: the protected-mode vector table with its default handlers,
// the real-mode interrupt dispatcher, DOS memory through the first-megabyte
// allocator, the free-memory record from the arena, recorded locks and the
// physical mappings that devices declare.
#include "dpmi.h"

#include <array>
#include <utility>
#include <vector>

#include "arena.h"
#include "clock.h"
#include "lowmem.h"
#include "port_bus.h"
#include "vpc.h"

namespace {

// One declared block: physical start, length in bytes and the host memory behind it, which is only
// pointed at and not freed here.
struct PhysRegion {
    uint32_t physical, size;
    void* host;
};

struct Host {
    std::array<PmVector, 256> vectors{};
    std::array<RealModeService, 256> services{};
    std::vector<PhysRegion> regions;
    // Counts lock calls since dpmi_reset; unlocking does not lower it.
    int locks = 0;
};

Host& host() {
    static Host* h = new Host();
    return *h;
}

// Whether a vector is one the two interrupt controllers deliver after reset.
bool hardware_vector(int v) { return (v >= 0x08 && v <= 0x0F) || (v >= 0x70 && v <= 0x77); }

// What the reset vector of a hardware interrupt does: reflect to the
// real-mode handler when one is registered, else end the interrupt.
void reflect_to_real_mode(int vector) {
    RealModeService s = host().services[static_cast<size_t>(vector)];
    if (s) {
        // The service starts with all registers zero and its answer is ignored. Ending the
        // interrupt is then left to it, because the return skips both writes to the controllers.
        DpmiRegs r{};
        s(r);
        return;
    }
    // Vectors 70h to 77h arrive through the second controller, which is chained to the first, so
    // both need the end-of-interrupt command: vector 74h writes 20h to A0h and then to 20h, vector
    // 09h only to 20h.
    if (vector >= 0x70) outportb(0xA0, 0x20);
    outportb(0x20, 0x20);
}

// A PmHandler takes no arguments, so the vector number is built into a separate function for each
// vector.
template <int V>
void reflect_entry() {
    reflect_to_real_mode(V);
}

// The do-nothing handler of software vectors.
void iret_entry() {}

template <size_t... I>
constexpr std::array<PmHandler, sizeof...(I)> make_reflectors(std::index_sequence<I...>) {
    return {{&reflect_entry<static_cast<int>(I)>...}};
}

const std::array<PmHandler, 256> kReflectors = make_reflectors(std::make_index_sequence<256>{});

}  // namespace

PmHandler dpmi_default_handler(int vector) {
    if (vector < 0 || vector > 255) return nullptr;
    return hardware_vector(vector) ? kReflectors[static_cast<size_t>(vector)] : &iret_entry;
}

void realmode_set_service(int vector, RealModeService service) {
    if (vector >= 0 && vector <= 255) host().services[static_cast<size_t>(vector)] = service;
}

RealModeService realmode_get_service(int vector) {
    return vector >= 0 && vector <= 255 ? host().services[static_cast<size_t>(vector)] : nullptr;
}

// Returns 0 even when nobody serves the interrupt; the caller has to look at carry to tell.
int dpmi_simulate_real_mode_interrupt(int vector, DpmiRegs* r) {
    vpc_ensure();
    vclock_spend(kRealModeCallCostNs);
    vpc_poll();
    RealModeService s = vector >= 0 && vector <= 255 ? host().services[static_cast<size_t>(vector)] : nullptr;
    // A service may change registers before it answers false, so the restore needs a copy taken
    // before the call.
    DpmiRegs saved = *r;
    if (!s || !s(*r)) {
        *r = saved;
        r->set_carry(true);
    }
    vpc_poll();
    return 0;
}

int dpmi_allocate_dos_memory(uint16_t paragraphs, uint16_t* segment, uint16_t* selector, uint16_t* largest) {
    uint16_t seg = 0, sel = 0, big = 0;
    if (!dos_block_alloc(paragraphs, &seg, &sel, &big)) {
        // On failure only *largest is written, on success only *segment and *selector; each of the
        // three may be null.
        if (largest) *largest = big;
        return -1;
    }
    if (segment) *segment = seg;
    if (selector) *selector = sel;
    return 0;
}

int dpmi_free_dos_memory(uint16_t selector) { return dos_block_free(selector) ? 0 : -1; }

int dpmi_get_protected_mode_interrupt_vector(int vector, PmVector* out) {
    if (vector < 0 || vector > 255 || !out) return -1;
    *out = host().vectors[static_cast<size_t>(vector)];
    return 0;
}

int dpmi_set_protected_mode_interrupt_vector(int vector, const PmVector* in) {
    if (vector < 0 || vector > 255 || !in) return -1;
    host().vectors[static_cast<size_t>(vector)] = *in;
    return 0;
}

int dpmi_get_free_memory_information(DpmiFreeMemInfo* info) {
    size_t free_bytes = arena_free_bytes();
    // The record holds 32-bit fields, so an arena with 4 GiB or more free is reported as FFFFFFFFh
    // bytes, which makes 1048575 pages of 4096.
    uint32_t clamp = free_bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(free_bytes);
    uint32_t pages = clamp / 4096;
    info->largest_available_free_block_in_bytes = clamp;
    info->maximum_unlocked_page_allocation_in_pages = pages;
    info->maximum_locked_page_allocation_in_pages = pages;
    info->linear_address_space_size_in_pages = pages;
    info->total_number_of_unlocked_pages = pages;
    info->total_number_of_free_pages = pages;
    info->total_number_of_physical_pages = pages;
    info->free_linear_address_space_in_pages = pages;
    info->size_of_paging_file_partition_in_pages = 0;
    info->reserved[0] = info->reserved[1] = info->reserved[2] = 0xFFFFFFFFu;
    return 0;
}

int dpmi_lock_linear_region(uint32_t, uint32_t) {
    ++host().locks;
    return 0;
}

int dpmi_unlock_linear_region(uint32_t, uint32_t) { return 0; }

int dpmi_lock_count() { return host().locks; }

int dpmi_physical_address_mapping(uint32_t physical, uint32_t size, uint32_t* linear) {
    // Regions are tried in the order declared and before low memory. The test compares offsets
    // instead of adding, so an end past 32 bits cannot wrap: in a region of 400000h bytes, a
    // request of 200000h at offset 300000h fails because 300000h exceeds 200000h.
    for (const PhysRegion& r : host().regions)
        if (physical >= r.physical && size <= r.size && physical - r.physical <= r.size - size) {
            *linear = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.host)) + (physical - r.physical);
            return 0;
        }
    if (physical < kLowMemSize && size <= kLowMemSize - physical) {
        *linear = arena_addr(lowmem()) + physical;
        return 0;
    }
    return -1;
}

void dpmi_declare_physical(uint32_t physical, uint32_t size, void* h) {
    host().regions.push_back({physical, size, h});
}

int dpmi_allocate_iret_wrapper(PmHandler handler, PmVector* out) {
    if (!handler || !out) return -1;
    // No wrapper code is generated: handlers here are plain functions that return normally, so the
    // vector carries the handler itself.
    out->selector = kCodeSelector;
    out->offset = handler;
    return 0;
}

int dpmi_free_iret_wrapper(PmVector* v) {
    if (v) v->offset = nullptr;
    return 0;
}

void dpmi_reset() {
    Host& h = host();
    for (int v = 0; v < 256; ++v) h.vectors[static_cast<size_t>(v)] = {kCodeSelector, dpmi_default_handler(v)};
    // Declared regions are forgotten, so devices have to call dpmi_declare_physical again after a
    // reset.
    h.regions.clear();
    h.locks = 0;
}
