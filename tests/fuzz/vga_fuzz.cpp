// Fuzz the virtual VGA as a program reaches it through OutPort, InPort and
// video memory: any sequence of register writes, reads and memory accesses,
// with the clock moving between them, must leave the adapter's timing, its
// status polls and the scan-out within their bounds (no crash, no read or
// write outside the planes, the frame buffer or text memory, every status
// read answered at once).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/dpmi.h"
#include "platform/lowmem.h"
#include "platform/port_bus.h"
#include "platform/scanout.h"
#include "platform/vga.h"
#include "platform/vpc.h"

namespace {

// The ports of the adapter a program can reach.
constexpr uint16_t kPorts[] = {0x3B4, 0x3B5, 0x3BA, 0x3C0, 0x3C1, 0x3C2, 0x3C4, 0x3C5, 0x3C6, 0x3C7,
                               0x3C8, 0x3C9, 0x3CC, 0x3CE, 0x3CF, 0x3D4, 0x3D5, 0x3DA};

}  // namespace

// Each input: three bytes per step: what to do, an argument, a value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vpc_reset(vpc_test_config());
    for (size_t i = 0; i + 3 <= size && i < 3 * 4096; i += 3) {
        uint8_t op = data[i], arg = data[i + 1], value = data[i + 2];
        uint16_t port = kPorts[arg % (sizeof kPorts / sizeof kPorts[0])];
        switch (op % 8) {
            case 0: outportb(port, value); break;
            case 1: inportb(port); break;
            case 2: far_pokeb(kLowMemSelector, 0xA0000 + uint32_t(arg) * 256 + value, op); break;
            case 3: far_peekb(kLowMemSelector, 0xA0000 + uint32_t(arg) * 256 + value); break;
            case 4: vclock_wait_until(vclock_ns() + uint64_t(value) * 100 * kNsPerUs); break;
            case 5: {
                DpmiRegs r{};
                r.set_ax(static_cast<uint16_t>((arg % 3 == 0 ? 0x0000 : arg % 3 == 1 ? 0x1100 : 0x4F00) | value));
                r.set_bx(static_cast<uint16_t>(value << 8 | arg));
                dpmi_simulate_real_mode_interrupt(0x10, &r);
                break;
            }
            case 6: {
                // A poll for a status edge, as a retrace wait makes it (at
                // most a few thousand reads: registers can make a status
                // that never changes, as on the hardware).
                uint16_t status = (inportb(0x3CC) & 1) ? 0x3DA : 0x3BA;
                uint8_t bit = value & 1 ? 1 : 8;
                uint8_t first = inportb(status) & bit;
                for (int reads = 0; reads < 5000 && (inportb(status) & bit) == first; ++reads) {
                }
                break;
            }
            default: {
                Frame f;
                scanout_frame(&f, value);
                if (size_t(f.width) * size_t(f.height) * 3 + 1 != f.rgb.size()) std::abort();
                break;
            }
        }
    }
    return 0;
}
