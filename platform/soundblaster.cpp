// The Sound Blaster's DSP and mixer. The DSP takes command bytes and their
// argument bytes at the write port and answers through a small queue read
// at the data port (status bit 7: something waiting). Playback commands
// start a transfer of a number of bytes per block, once (single cycle) or
// over and over (auto-initialise); the card is a timed source on the virtual
// clock whose event is the end of the current block.
#include "soundblaster.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "audio_out.h"
#include "clock.h"
#include "dma.h"
#include "pic.h"
#include "port_bus.h"

namespace {

// A stalled wall-clock run skips what it missed beyond this instead of
// playing it all at once.
constexpr uint64_t kResyncNs = 100 * kNsPerMs;

// Argument bytes that follow each DSP command byte.
int argument_count(uint8_t cmd) {
    switch (cmd) {
        case 0x10: case 0x38: case 0x40: case 0xE0: case 0xE4: return 1;
        case 0x14: case 0x16: case 0x17: case 0x24: case 0x41: case 0x42: case 0x48:
        case 0x74: case 0x75: case 0x76: case 0x77: case 0x80: return 2;
        default: return cmd >= 0xB0 && cmd <= 0xCF ? 3 : 0;  // B0h-CFh: mode and length
    }
}

struct SoundBlaster : PortDevice, TimedSource {
    SoundCardConfig cfg;
    // The DSP's command input and answer queue.
    bool in_reset = false;
    uint8_t answers[16] = {};
    int answer_head = 0, answer_count = 0;
    uint8_t last_answer = 0xFF;
    uint8_t cmd = 0;
    int need = 0, got = 0;
    uint8_t args[3] = {};
    uint8_t test_register = 0;
    // Output settings.
    uint8_t time_constant = 0;
    uint32_t rate_hz = 0;          // a rate set in Hz (41h), 0 when the time constant counts
    uint16_t block_size = 0x7FF;   // bytes - 1 per block of 1Ch, 90h, 91h
    bool speaker = false;
    bool sb16_output = false;      // started by a Cxh command: its mode byte says stereo, signed
    bool sb16_stereo = false, sb16_signed = false;
    // The transfer.
    bool playing = false, auto_init = false, halted = false, stop_after_block = false;
    uint32_t block_bytes = 0;
    // The block in flight, with the channels and frame duration it started with.
    uint64_t block_start = 0, block_end = kNever, halted_left = 0;
    int block_channels = 1;
    uint32_t block_frame_ns = 0;
    uint64_t blocks = 0;
    bool irq_line = false;
    std::vector<uint8_t> buffer;
    // The mixer's registers.
    uint8_t mixer_index = 0;
    uint8_t mixer[256] = {};

    bool has_mixer() const { return cfg.version >= 0x300; }

    // Duration of one byte at the programmed rate.
    uint32_t byte_ns() const {
        if (rate_hz) return static_cast<uint32_t>(1000000000u / rate_hz);
        return (256u - time_constant) * 1000u;
    }

    int channels() const {
        if (sb16_output) return sb16_stereo ? 2 : 1;
        return cfg.version >= 0x300 && cfg.version < 0x400 && (mixer[0x0E] & 0x02) ? 2 : 1;
    }

    // Duration of one output frame. A 4.xx card's rate is the frame rate; an
    // older card's is the byte rate, so its stereo frames take two bytes' time.
    uint32_t frame_ns() const { return sb16_output || cfg.version >= 0x400 ? byte_ns() : byte_ns() * channels(); }

    // Begin the next block at `start`, at the current rate and channels.
    void schedule_block(uint64_t start) {
        block_channels = channels();
        block_frame_ns = frame_ns();
        block_start = start;
        block_end = start + uint64_t(block_bytes / static_cast<uint32_t>(block_channels)) * block_frame_ns;
    }

    void answer(uint8_t v) {
        if (answer_count == 16) return;
        answers[(answer_head + answer_count++) % 16] = v;
    }

    void raise_irq() {
        if (irq_line) return;
        irq_line = true;
        pic_raise_irq(cfg.irq);
    }

    void acknowledge_irq() {
        if (!irq_line) return;
        irq_line = false;
        pic_lower_irq(cfg.irq);
    }

    void start_output(uint32_t bytes, bool repeat) {
        playing = true;
        auto_init = repeat;
        halted = false;
        stop_after_block = false;
        block_bytes = bytes;
        schedule_block(vclock_ns());
    }

    void full_reset() {
        playing = false;
        halted = false;
        block_end = kNever;
        need = got = 0;
        answer_head = answer_count = 0;
        block_size = 0x7FF;
        rate_hz = 0;
        sb16_output = false;
        if (cfg.version < 0x400) speaker = false;
        answer(0xAA);
    }

    void execute() {
        uint16_t len = static_cast<uint16_t>(args[0] | (args[1] << 8));
        switch (cmd) {
            case 0x14: sb16_output = false; start_output(len + 1u, false); break;
            case 0x1C: case 0x90: sb16_output = false; start_output(block_size + 1u, true); break;
            case 0x91: sb16_output = false; start_output(block_size + 1u, false); break;
            case 0x40: time_constant = args[0]; rate_hz = 0; break;
            case 0x41: case 0x42: {
                uint32_t r = uint32_t(args[0]) << 8 | args[1];
                if (r) rate_hz = r;
                break;
            }
            case 0x48: block_size = len; break;
            case 0xD0:
                if (playing && !halted) {
                    halted = true;
                    uint64_t now = vclock_ns();
                    halted_left = block_end > now ? block_end - now : 0;
                }
                break;
            case 0xD4:
                if (playing && halted) {
                    halted = false;
                    block_end = vclock_ns() + halted_left;
                }
                break;
            case 0xD1: speaker = true; break;
            case 0xD3: speaker = false; break;
            case 0xD8: answer(speaker ? 0xFF : 0x00); break;
            case 0xDA: if (playing) stop_after_block = true; break;
            case 0xE0: answer(static_cast<uint8_t>(~args[0])); break;
            case 0xE1:
                answer(static_cast<uint8_t>(cfg.version >> 8));
                answer(static_cast<uint8_t>(cfg.version & 0xFF));
                break;
            case 0xE4: test_register = args[0]; break;
            case 0xE8: answer(test_register); break;
            case 0xF2: raise_irq(); break;
            default:
                // 8-bit output of a 4.xx card: Cxh with bit 3 clear, bit 2 auto-initialise.
                if (cmd >= 0xC0 && cmd <= 0xCF && !(cmd & 0x08) && cfg.version >= 0x400) {
                    sb16_output = true;
                    sb16_stereo = (args[0] & 0x20) != 0;
                    sb16_signed = (args[0] & 0x10) != 0;
                    start_output(uint32_t(args[1] | (args[2] << 8)) + 1u, (cmd & 0x04) != 0);
                }
                break;
        }
    }

    void write_command(uint8_t v) {
        if (in_reset) return;
        if (need > 0) {
            args[got++] = v;
            if (got == need) {
                need = 0;
                execute();
            }
            return;
        }
        cmd = v;
        got = 0;
        need = argument_count(v);
        if (need == 0) execute();
    }

    uint8_t in8(uint16_t port) override {
        switch (port - cfg.base) {
            case 0x04: return has_mixer() ? mixer_index : 0xFF;
            case 0x05: return has_mixer() ? mixer[mixer_index] : 0xFF;
            case 0x0A:
                if (answer_count) {
                    last_answer = answers[answer_head];
                    answer_head = (answer_head + 1) % 16;
                    --answer_count;
                }
                return last_answer;
            case 0x0C: return in_reset ? 0xFF : 0x7F;
            case 0x0E:
                acknowledge_irq();
                return static_cast<uint8_t>(answer_count ? 0xFF : 0x7F);
            default: return 0xFF;
        }
    }

    void out8(uint16_t port, uint8_t v) override {
        switch (port - cfg.base) {
            case 0x04: if (has_mixer()) mixer_index = v; return;
            case 0x05:
                if (!has_mixer()) return;
                if (mixer_index == 0x00) std::fill(std::begin(mixer), std::end(mixer), 0);
                else mixer[mixer_index] = v;
                return;
            case 0x06:
                if (v & 1) {
                    in_reset = true;
                } else if (in_reset) {
                    in_reset = false;
                    full_reset();
                }
                return;
            case 0x0C: write_command(v); return;
            default: return;
        }
    }

    uint64_t next_event_ns() override { return playing && !halted ? block_end : kNever; }

    // Every block that has ended: its bytes from the DMA channel go to the
    // output and the IRQ is raised; a single-cycle transfer ends there.
    void run_due(uint64_t now) override {
        while (playing && !halted && block_end <= now) {
            int ch = block_channels;
            buffer.assign(block_bytes, 0x80);
            size_t got_bytes = dma_read_bytes(cfg.dma, buffer.data(), block_bytes);
            (void)got_bytes;  // a channel that is not ready leaves the rest silent
            if (sb16_output && sb16_signed)
                for (uint8_t& b : buffer) b ^= 0x80;
            if (!speaker && cfg.version < 0x400) std::fill(buffer.begin(), buffer.end(), 0x80);
            audio_card_block(block_start, block_frame_ns, ch, buffer.data(), block_bytes / static_cast<uint32_t>(ch));
            ++blocks;
            raise_irq();
            if (!auto_init || stop_after_block) {
                playing = false;
                block_end = kNever;
                break;
            }
            schedule_block(block_end);
            if (now > block_end + kResyncNs) schedule_block(now);
        }
    }
};

SoundBlaster& sb() {
    static SoundBlaster* s = new SoundBlaster();
    return *s;
}

}  // namespace

SoundBlasterState soundblaster_state() {
    SoundBlaster& s = sb();
    return SoundBlasterState{s.cfg.present, s.playing,  s.auto_init,     s.speaker,
                             s.channels(),  s.frame_ns(), s.block_bytes, s.time_constant,
                             s.mixer[0x0E], s.irq_line, s.blocks};
}

void soundblaster_reset(const SoundCardConfig& config) {
    vclock_remove_source(&sb());
    port_unregister(&sb());
    sb() = SoundBlaster();
    sb().cfg = config;
}

void soundblaster_attach() {
    SoundBlaster& s = sb();
    if (!s.cfg.present) return;
    port_register(s.cfg.base + 4, s.cfg.base + 0x0F, &s);
    vclock_add_source(&s);
}
