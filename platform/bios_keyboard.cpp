// Interrupt 9 and interrupt 16h of the BIOS over the keyboard controller,
// with the key buffer and flags kept in the BIOS data area as on a PC.
#include "bios_keyboard.h"

#include <csignal>

#include "dpmi.h"
#include "extender.h"
#include "kbc.h"
#include "keymap.h"
#include "lowmem.h"
#include "port_bus.h"
#include "vpc.h"

namespace {

constexpr uint32_t kFlags = 0x417;
constexpr uint32_t kFlags2 = 0x418;
constexpr uint32_t kHead = 0x41A;
constexpr uint32_t kTail = 0x41C;
constexpr uint16_t kBufStart = 0x1E;
constexpr uint16_t kBufEnd = 0x3E;

struct State {
    bool e0 = false;
    int e1_left = 0;      // bytes of a Pause sequence still to come
    int alt_number = -1;  // value typed on the keypad while Alt is held, kept as a byte
    int delay = 1, rate = 0x0B;
};

State& st() {
    static State* s = new State();
    return *s;
}

// The next position in the ring of 16 words.
uint16_t next_pos(uint16_t p) { return static_cast<uint16_t>(p + 2 >= kBufEnd ? kBufStart : p + 2); }

// Set or clear bits of the flags byte.
void set_flag(uint32_t at, uint8_t bits, bool on) {
    uint8_t v = lowmem_read8(at);
    lowmem_write8(at, static_cast<uint8_t>(on ? (v | bits) : (v & ~bits)));
}

// Ctrl+Break: the extender records it, or ends the program as DOS would.
void ctrl_break_hit() {
    extender_ctrl_break_key();
}

// Interrupt 9: one scan byte from port 60h.
void handle_scan_byte(uint8_t b) {
    State& s = st();
    // Pause (E1 1D 45 E1 9D C5): nothing for the buffer or the flags.
    if (s.e1_left > 0) {
        --s.e1_left;
        return;
    }
    if (b == 0xE1) {
        s.e1_left = 2;
        return;
    }
    if (b == 0xE0) {
        s.e0 = true;
        return;
    }
    bool ext = s.e0;
    s.e0 = false;
    uint8_t sc = b & 0x7F;
    bool release = (b & 0x80) != 0;
    uint8_t f = lowmem_read8(kFlags);
    switch (sc) {
        case kScanRightShift:
            if (!ext) set_flag(kFlags, 0x01, !release);
            return;
        case kScanLeftShift:
            if (!ext) set_flag(kFlags, 0x02, !release);  // E0 2A is a fake shift
            return;
        case kScanCtrl:
            set_flag(kFlags, 0x04, !release);
            return;
        case kScanAlt:
            set_flag(kFlags, 0x08, !release);
            if (!release) {
                s.alt_number = -1;
            } else if (s.alt_number >= 0) {
                bios_key_store(static_cast<uint16_t>(s.alt_number & 0xFF));
                s.alt_number = -1;
            }
            return;
        case kScanCapsLock:
        case kScanNumLock:
            if (!release) set_flag(kFlags, sc == kScanCapsLock ? 0x40 : 0x20, !(f & (sc == kScanCapsLock ? 0x40 : 0x20)));
            return;
        case kScanScrollLock:
            if (release) return;
            if (f & 0x04) {
                ctrl_break_hit();
                return;
            }
            set_flag(kFlags, 0x10, !(f & 0x10));
            return;
        default:
            break;
    }
    if (release) return;
    bool shift = (f & 0x03) != 0, ctrl = (f & 0x04) != 0, alt = (f & 0x08) != 0;
    if (alt && !ext) {
        int d = keymap_digit_of_keypad(sc);
        if (d >= 0) {
            // The BIOS keeps the number in one byte, so long digit runs wrap.
            s.alt_number = ((s.alt_number < 0 ? 0 : s.alt_number * 10) + d) & 0xFF;
            return;
        }
    }
    if (sc == kScanInsert && !ctrl && !alt) set_flag(kFlags, 0x80, !(f & 0x80));
    uint16_t code = keymap_bios_code(sc, ext, shift, ctrl, alt, (f & 0x40) != 0);
    if (code) bios_key_store(code);
}

// The real-mode side of vector 9: read the controller, end the interrupt.
bool int09(DpmiRegs&) {
    uint8_t b = inportb(0x60);
    handle_scan_byte(b);
    outportb(0x20, 0x20);
    return true;
}

// The code the original keyboard functions (00h, 01h) give: a grey key's
// E0h character becomes 0; a character typed on the keypad with Alt (scan
// code 0) stays what it is, E0h included.
uint16_t plain_code(uint16_t code) {
    if ((code & 0xFF) == 0xE0 && (code >> 8) != 0) return static_cast<uint16_t>(code & 0xFF00);
    return code;
}

// Interrupt 16h.
bool int16(DpmiRegs& r) {
    uint16_t code = 0;
    switch (r.ah()) {
        case 0x00:
        case 0x10:
            while (!bios_key_peek(&code)) vpc_idle();
            code = bios_key_take();
            if (r.ah() == 0x00) code = plain_code(code);
            r.set_ax(code);
            return true;
        case 0x01:
        case 0x11:
            if (bios_key_peek(&code)) {
                r.set_ax(r.ah() == 0x01 ? plain_code(code) : code);
                r.set_zero(false);
            } else {
                r.set_zero(true);
            }
            return true;
        case 0x02:
            r.set_al(lowmem_read8(kFlags));
            return true;
        case 0x12:
            r.set_al(lowmem_read8(kFlags));
            r.set_ah(lowmem_read8(kFlags2));
            return true;
        case 0x03:
            if (r.al() != 0x05) return false;
            st().delay = r.bh() & 3;
            st().rate = r.bl() & 31;
            kbc_set_typematic(st().delay, st().rate);
            return true;
        case 0x05:
            r.set_al(bios_key_store(r.cx()) ? 0 : 1);
            return true;
        default:
            return false;
    }
}

}  // namespace

uint16_t bios_key_take() {
    uint16_t head = lowmem_read16(kHead), tail = lowmem_read16(kTail);
    if (head == tail) return 0;
    uint16_t code = lowmem_read16(0x400u + head);
    lowmem_write16(kHead, next_pos(head));
    return code;
}

bool bios_key_peek(uint16_t* code) {
    uint16_t head = lowmem_read16(kHead), tail = lowmem_read16(kTail);
    if (head == tail) return false;
    *code = lowmem_read16(0x400u + head);
    return true;
}

bool bios_key_store(uint16_t code) {
    uint16_t head = lowmem_read16(kHead), tail = lowmem_read16(kTail);
    uint16_t n = next_pos(tail);
    if (n == head) return false;  // full: the key is dropped, as the BIOS beeps
    lowmem_write16(0x400u + tail, code);
    lowmem_write16(kTail, n);
    return true;
}

uint8_t bios_shift_state() { return lowmem_read8(kFlags); }
int bios_typematic_delay() { return st().delay; }
int bios_typematic_rate() { return st().rate; }

void bios_keyboard_reset() {
    st() = State{};
    lowmem_write16(kHead, kBufStart);
    lowmem_write16(kTail, kBufStart);
    lowmem_write16(0x480, kBufStart);
    lowmem_write16(0x482, kBufEnd);
    lowmem_write8(kFlags, 0);
    lowmem_write8(kFlags2, 0);
}

void bios_keyboard_attach() {
    realmode_set_service(0x09, &int09);
    realmode_set_service(0x16, &int16);
    // Let the keyboard line through, as the BIOS does.
    outportb(0x21, static_cast<uint8_t>(inportb(0x21) & ~0x02));
}
