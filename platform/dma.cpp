// The 8237 DMA controller: the flip-flop that splits 16-bit addresses and
// counts into byte writes, the mode, mask, status and clear registers, the
// page registers, and the transfer a device asks for, which walks the
// channel's address inside its 64 KiB page and counts down to terminal count.
#include "dma.h"

#include "lowmem.h"
#include "port_bus.h"

namespace {

struct Channel {
    uint16_t base_address = 0, base_count = 0;
    uint16_t current_address = 0, current_count = 0;
    uint8_t mode = 0;
    bool masked = true;
};

// The page register of each 8-bit channel.
constexpr uint16_t kPagePort[4] = {0x87, 0x83, 0x81, 0x82};

struct Dma : PortDevice {
    Channel ch[4];
    bool flip_flop = false;  // false: the next byte is the low byte
    uint8_t status = 0;      // bits 0-3 terminal count per channel
    uint8_t command = 0;
    uint8_t request = 0;
    uint8_t pages[16] = {};  // ports 80h to 8Fh

    // Write one byte of a 16-bit register through the flip-flop.
    void write_word_byte(uint16_t* reg, uint8_t v) {
        if (!flip_flop) *reg = static_cast<uint16_t>((*reg & 0xFF00) | v);
        else *reg = static_cast<uint16_t>((*reg & 0x00FF) | (v << 8));
        flip_flop = !flip_flop;
    }

    // Read one byte of a 16-bit register through the flip-flop.
    uint8_t read_word_byte(uint16_t reg) {
        uint8_t v = static_cast<uint8_t>(flip_flop ? reg >> 8 : reg & 0xFF);
        flip_flop = !flip_flop;
        return v;
    }

    uint8_t in8(uint16_t port) override {
        if (port >= 0x80) return pages[port & 0x0F];
        if (port < 8) {
            Channel& c = ch[port >> 1];
            return read_word_byte((port & 1) ? c.current_count : c.current_address);
        }
        if (port == 0x08) {
            uint8_t v = static_cast<uint8_t>(status | (request << 4));
            status = 0;  // reading clears the terminal-count bits
            return v;
        }
        if (port == 0x0F) {
            uint8_t v = 0xF0;
            for (int i = 0; i < 4; ++i)
                if (ch[i].masked) v |= static_cast<uint8_t>(1 << i);
            return v;
        }
        return 0xFF;
    }

    void out8(uint16_t port, uint8_t v) override {
        if (port >= 0x80) {
            pages[port & 0x0F] = v;
            return;
        }
        if (port < 8) {
            Channel& c = ch[port >> 1];
            if (port & 1) {
                write_word_byte(&c.base_count, v);
                c.current_count = c.base_count;
            } else {
                write_word_byte(&c.base_address, v);
                c.current_address = c.base_address;
            }
            return;
        }
        switch (port) {
            case 0x08: command = v; return;
            case 0x09: request = static_cast<uint8_t>((request & ~(1 << (v & 3))) | (((v >> 2) & 1) << (v & 3))); return;
            case 0x0A: ch[v & 3].masked = (v & 4) != 0; return;
            case 0x0B: ch[v & 3].mode = v; return;
            case 0x0C: flip_flop = false; return;
            case 0x0D:  // master clear
                for (Channel& c : ch) c.masked = true;
                flip_flop = false;
                status = 0;
                request = 0;
                command = 0;
                return;
            case 0x0E:
                for (Channel& c : ch) c.masked = false;
                return;
            case 0x0F:
                for (int i = 0; i < 4; ++i) ch[i].masked = (v >> i) & 1;
                return;
            default: return;
        }
    }

    bool ready(int n) const { return n >= 0 && n < 4 && !ch[n].masked; }

    // One byte of channel n's transfer; the channel must be ready.
    uint8_t next_byte(int n) {
        Channel& c = ch[n];
        uint32_t linear = (uint32_t(pages[kPagePort[n] & 0x0F]) << 16) | c.current_address;
        uint8_t v = lowmem_read8(linear);
        c.current_address = static_cast<uint16_t>(c.mode & kDmaModeDecrement ? c.current_address - 1 : c.current_address + 1);
        if (c.current_count-- == 0) {
            status |= static_cast<uint8_t>(1 << n);
            if (c.mode & kDmaModeAutoInit) {
                c.current_address = c.base_address;
                c.current_count = c.base_count;
            } else {
                // Without auto-initialise the controller masks the channel.
                c.masked = true;
            }
        }
        return v;
    }
};

Dma& dma() {
    static Dma* d = new Dma();
    return *d;
}

}  // namespace

DmaChannelState dma_channel_state(int n) {
    Dma& d = dma();
    if (n < 0 || n > 3) return DmaChannelState{};
    const Channel& c = d.ch[n];
    return DmaChannelState{c.base_address, c.base_count, c.current_address, c.current_count,
                           d.pages[kPagePort[n] & 0x0F], c.mode, c.masked, ((d.status >> n) & 1) != 0};
}

size_t dma_read_bytes(int channel, uint8_t* dst, size_t n) {
    Dma& d = dma();
    size_t got = 0;
    while (got < n && d.ready(channel)) dst[got++] = d.next_byte(channel);
    return got;
}

bool dma_channel_ready(int channel) { return dma().ready(channel); }

void dma_reset() { dma() = Dma(); }

void dma_attach() {
    port_register(0x00, 0x0F, &dma());
    port_register(0x81, 0x8F, &dma());
}
