// Timer channel 2: control words at 43h (counter latch, access mode, modes 0
// to 5), the count at 42h in low/high byte order, the gate from port 61h.
// The count is derived from the virtual clock whenever it is read.
#include "pit.h"

#include "clock.h"
#include "port_bus.h"

namespace {

// No counter is stepped here: the count and output are computed on demand from the virtual time
// elapsed since the current run began, plus the ticks of earlier runs. Port writes set the mode,
// the reload value and the gate; load and port 61h writes then call start_or_stop to open or close
// a run, and record to log any change in the tone.
struct Pit : PortDevice {
    int mode = 0;
    int access = 3;          // 1 low byte, 2 high byte, 3 low then high
    bool write_high = false; // the next write of a low/high pair is the high byte
    bool read_high = false;
    uint32_t reload = 0;     // 1..65536; 0 while nothing is loaded
    uint16_t partial = 0;
    bool latched = false;
    uint16_t latch = 0;
    uint64_t ticks_before = 0;  // ticks counted before the current run
    uint64_t run_start = 0;     // clock time the current run started
    bool counting = false;
    uint8_t port61 = 0;
    std::vector<SpeakerEvent> log;
    bool last_on = false;
    uint32_t last_freq = 0;

    // Timer ticks from a span of nanoseconds.
    static uint64_t ticks_of(uint64_t ns) {
        // The product needs 128 bits: in 64 it would overflow after about 4.3 hours of virtual
        // time. The result rounds down, so 1,000,000 ns give 1193 ticks.
        return static_cast<uint64_t>((static_cast<unsigned __int128>(ns) * kPitHz) / 1000000000u);
    }

    uint64_t ticks() const {
        uint64_t t = ticks_before;
        if (counting) t += ticks_of(vclock_ns() - run_start);
        return t;
    }

    void start_or_stop() {
        bool should = reload != 0 && (port61 & 1);
        // An unchanged state must not touch run_start, or the ticks of the current run would be
        // lost. Closing the gate banks them in ticks_before, so the count resumes where it paused.
        if (should == counting) return;
        if (counting) ticks_before += ticks_of(vclock_ns() - run_start);
        counting = should;
        run_start = vclock_ns();
    }

    uint16_t current_count() const {
        if (reload == 0) return 0;
        uint64_t t = ticks();
        uint64_t r = reload;
        switch (mode) {
            case 2:
                return static_cast<uint16_t>((r - t % r) & 0xFFFF);
            case 3:
                // Mode 3 counts down by two, passing through the range twice per period: with
                // reload 1000, tick 1 reads 998 and tick 500 reads 1000 again. A reload of 65536
                // reads as 0 at the start.
                return static_cast<uint16_t>((r - (2 * t) % r) & 0xFFFF);
            default:  // 0, 1, 4, 5: count down once, then wrap
                return static_cast<uint16_t>((r - t % 65536 + 65536) & 0xFFFF);
        }
    }

    bool output() const {
        if (reload == 0) return false;
        uint64_t t = ticks();
        // The first half of the period is high, rounded up: reload 5 gives 3 ticks high and 2 low.
        if (mode == 3 || mode == 2) return (t % reload) < (reload + 1) / 2;
        return t >= reload;
    }

    void load(uint16_t v) {
        reload = v == 0 ? 65536 : v;
        ticks_before = 0;
        // Clearing counting makes start_or_stop open a new run with a fresh run_start; otherwise
        // it would return early and the old run's time would count against the new value.
        counting = false;
        start_or_stop();
        record();
    }

    void record() {
        bool on = speaker_on();
        uint32_t f = frequency();
        // A new frequency is logged only while the speaker sounds; one loaded in silence appears
        // in the entry that turns it on.
        if (on != last_on || (on && f != last_freq)) {
            log.push_back({vclock_ns(), on, on ? f : 0});
            last_on = on;
            last_freq = f;
        }
    }

    bool speaker_on() const { return (port61 & 3) == 3 && reload != 0; }
    uint32_t frequency() const { return reload ? kPitHz / reload : 0; }

    uint8_t in8(uint16_t port) override {
        if (port == 0x61) {
            uint8_t v = static_cast<uint8_t>(port61 & 0x0F);
            if ((vclock_ns() / 15085) & 1) v |= 0x10;  // refresh toggle
            if (output()) v |= 0x20;
            return v;
        }
        if (port != 0x42) return 0xFF;
        // A latched value serves both bytes of a low/high pair and is released after the second.
        // Unlatched, each byte comes from a separate computation, so the count can move between
        // them.
        uint16_t c = latched ? latch : current_count();
        uint8_t v;
        if (access == 1) {
            v = static_cast<uint8_t>(c & 0xFF);
            latched = false;
        } else if (access == 2) {
            v = static_cast<uint8_t>(c >> 8);
            latched = false;
        } else if (!read_high) {
            v = static_cast<uint8_t>(c & 0xFF);
            read_high = true;
        } else {
            v = static_cast<uint8_t>(c >> 8);
            read_high = false;
            latched = false;
        }
        return v;
    }

    void out8(uint16_t port, uint8_t v) override {
        if (port == 0x61) {
            port61 = static_cast<uint8_t>(v & 0x0F);
            start_or_stop();
            record();
            return;
        }
        if (port == 0x43) {
            if ((v >> 6) != 2) return;  // only channel 2 is modelled
            int acc = (v >> 4) & 3;
            if (acc == 0) {  // counter latch
                // A second latch command before the value is read out keeps the first value.
                if (!latched) {
                    latch = current_count();
                    latched = true;
                    read_high = false;
                }
                return;
            }
            access = acc;
            mode = (v >> 1) & 7;
            // Modes 6 and 7 are aliases of 2 and 3. Control word B6h selects low then high access
            // and mode 3; the old count runs on until a new one is loaded.
            if (mode > 5) mode -= 4;
            write_high = false;
            read_high = false;
            latched = false;
            return;
        }
        if (port != 0x42) return;
        if (access == 1) {
            load(v);
        } else if (access == 2) {
            load(static_cast<uint16_t>(v << 8));
        } else if (!write_high) {
            // The low byte only waits here; A9h then 04h loads 04A9h, or 1193, a tone of 1000 Hz.
            partial = v;
            write_high = true;
        } else {
            write_high = false;
            load(static_cast<uint16_t>(partial | (v << 8)));
        }
    }
};

Pit& pit() {
    static Pit* p = new Pit();
    return *p;
}

}  // namespace

bool pit_speaker_on() { return pit().speaker_on(); }
uint32_t pit_speaker_frequency() { return pit().frequency(); }
const std::vector<SpeakerEvent>& pit_speaker_log() { return pit().log; }

void pit_reset() {
    // Assigning in place keeps the address the port bus holds valid, and empties the log.
    pit() = Pit();
}

void pit_attach() {
    port_register(0x42, 0x43, &pit());
    port_register(0x61, 0x61, &pit());
}
