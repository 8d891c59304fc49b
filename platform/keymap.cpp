// Layout tables of the US keyboard in scan code order, and the BIOS's codes
// for keys that carry no character.
#include "keymap.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Characters of scan codes 00h-58h: plain and with Shift.
const char kPlain[0x59] =
    "\0\x1b" "1234567890-=\b\t"   // 00-0F
    "qwertyuiop[]\r\0as"          // 10-1F
    "dfghjkl;'`\0\\zxcv"          // 20-2F
    "bnm,./\0*\0 \0\0\0\0\0\0"    // 30-3F
    "\0\0\0\0\0\0\0\0\0\0-\0\0\0+\0"  // 40-4F
    "\0\0\0\x7f\0\0\\\0";          // 50-57
// Indexed by scan code just like kPlain; entry 58h of both tables is the literal's own closing
// zero. The split after \x1b matters in kPlain, since the hex escape would otherwise swallow the
// digits that follow it.
const char kShift[0x59] =
    "\0\x1b" "!@#$%^&*()_+\b\t"
    "QWERTYUIOP{}\r\0AS"
    "DFGHJKL:\"~\0|ZXCV"
    "BNM<>?\0*\0 \0\0\0\0\0\0"
    "\0\0\0\0\0\0\0\0\0\0-\0\0\0+\0"
    "\0\0\0\x7f\0\0\0\0";

// The index is the digit, the value its keypad scan code: 7 is 47h. It is read in both directions,
// so each code must stay unique.
const uint8_t kKeypadDigits[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

struct Name {
    const char* name;
    uint8_t scan;
    bool extended;
};
// Names must be lower case, because the lookup lowers its input first. F11 and F12 are listed here
// since their codes do not follow on from F10; F1 to F10 are computed.
const Name kNames[] = {
    {"esc", 0x01, false},      {"escape", 0x01, false},  {"backspace", 0x0E, false}, {"tab", 0x0F, false},
    {"enter", 0x1C, false},    {"return", 0x1C, false},  {"ctrl", 0x1D, false},      {"lctrl", 0x1D, false},
    {"rctrl", 0x1D, true},     {"lshift", 0x2A, false},  {"shift", 0x2A, false},     {"rshift", 0x36, false},
    {"alt", 0x38, false},      {"lalt", 0x38, false},    {"ralt", 0x38, true},       {"space", 0x39, false},
    {"capslock", 0x3A, false}, {"numlock", 0x45, false}, {"scrolllock", 0x46, false}, {"home", 0x47, true},
    {"up", 0x48, true},        {"pgup", 0x49, true},     {"left", 0x4B, true},       {"right", 0x4D, true},
    {"end", 0x4F, true},       {"down", 0x50, true},     {"pgdn", 0x51, true},       {"insert", 0x52, true},
    {"ins", 0x52, true},       {"delete", 0x53, true},   {"del", 0x53, true},        {"f11", 0x57, false},
    {"f12", 0x58, false},      {"kpenter", 0x1C, true},  {"kp*", 0x37, false},       {"kp-", 0x4A, false},
    {"kp+", 0x4E, false},      {"kp5", 0x4C, false},
};

// The first scan code whose table entry is the character, or 0.
uint8_t find_in(const char* table, uint8_t ch) {
    // Starts at 1 because 0 means "not found". Where two keys give one character the lower code
    // wins: '-' yields 0Ch, not the keypad's 4Ah.
    for (int s = 1; s < 0x59; ++s)
        if (static_cast<uint8_t>(table[s]) == ch) return static_cast<uint8_t>(s);
    return 0;
}

}  // namespace

uint8_t keymap_plain(uint8_t scan) { return scan < 0x59 ? static_cast<uint8_t>(kPlain[scan]) : 0; }
uint8_t keymap_shift(uint8_t scan) { return scan < 0x59 ? static_cast<uint8_t>(kShift[scan]) : 0; }

// Only letters have a Ctrl character here: 'c' gives 3. Enter, Backspace, Esc and Space are
// handled by keymap_bios_code itself.
uint8_t keymap_ctrl(uint8_t scan) {
    uint8_t c = keymap_plain(scan);
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 1) : 0;
}

// The order of the tests sets the priority: function and cursor keys first, then Alt over Ctrl
// over Shift. Caps Lock matters only in the final character case.
uint16_t keymap_bios_code(uint8_t scan, bool extended, bool shift, bool ctrl, bool alt, bool caps) {
    auto code = [](int s, int c) { return static_cast<uint16_t>((s << 8) | c); };
    if (scan >= kScanF1 && scan <= kScanF10) {
        // Each modifier has its own run of ten codes. F3 has i = 2: 3D00h plain, 5600h with Shift,
        // 6000h with Ctrl, 6A00h with Alt.
        int i = scan - kScanF1;
        if (alt) return code(0x68 + i, 0);
        if (ctrl) return code(0x5E + i, 0);
        if (shift) return code(0x54 + i, 0);
        return code(scan, 0);
    }
    if (scan == kScanF11 || scan == kScanF12) {
        int i = scan - kScanF11;
        if (alt) return code(0x8B + i, 0);
        if (ctrl) return code(0x89 + i, 0);
        if (shift) return code(0x87 + i, 0);
        return code(0x85 + i, 0);
    }
    // The keypad's minus, 5 and plus lie inside this range but are left to the character tables.
    // The other keys get a character byte of 0 whatever Shift and `extended` say, so no keypad
    // digit comes from here.
    bool cursor_key = scan >= kScanHome && scan <= kScanDelete && scan != 0x4A && scan != 0x4E && scan != 0x4C;
    if (cursor_key) {
        if (ctrl) {
            switch (scan) {
                case kScanLeft: return code(0x73, 0);
                case kScanRight: return code(0x74, 0);
                case kScanEnd: return code(0x75, 0);
                case kScanPgDn: return code(0x76, 0);
                case kScanHome: return code(0x77, 0);
                case kScanPgUp: return code(0x84, 0);
                default: return code(scan, 0);
            }
        }
        if (scan == kScanDelete && !extended && !alt) return code(scan, 0);
        return code(scan, 0);
    }
    if (alt) {
        uint8_t c = keymap_plain(scan);
        // Only the scan half tells these keys apart: '1' gives 7800h, '9' gives 8000h, and '0'
        // follows at 8100h.
        if (c >= '1' && c <= '9') return code(0x78 + (c - '1'), 0);
        if (c == '0') return code(0x81, 0);
        if (c == '-') return code(0x82, 0);
        if (c == '=') return code(0x83, 0);
        // Space keeps its character with Alt (3920h); a key without a character gives nothing.
        // Other keys return their bare scan code, such as 1E00h for Alt+A.
        if (c == 0 || scan == kScanSpace) return c == ' ' ? code(scan, ' ') : 0;
        return code(scan, 0);
    }
    if (ctrl) {
        if (scan == kScanEnter) return code(scan, 0x0A);
        if (scan == kScanBackspace) return code(scan, 0x7F);
        if (scan == kScanEsc) return code(scan, 0x1B);
        if (scan == kScanSpace) return code(scan, ' ');
        // Ctrl+C becomes 2E03h, while Ctrl with a digit or punctuation key gives 0.
        uint8_t c = keymap_ctrl(scan);
        return c ? code(scan, c) : 0;
    }
    uint8_t c = shift ? keymap_shift(scan) : keymap_plain(scan);
    if (scan == kScanTab && shift) return code(scan, 0);
    // Caps Lock reverses Shift for letters only: with both, the A key gives 'a', while the 1 key
    // with Shift still gives '!'.
    if (caps && std::isalpha(c)) c = static_cast<uint8_t>(shift ? std::tolower(c) : std::toupper(c));
    // The grey slash shares code 35h with the main one, whose Shift character is '?'; it must give
    // '/' either way.
    if (extended && scan == 0x35) c = '/';
    return c ? code(scan, c) : 0;
}

bool keymap_stroke_for(uint8_t ch, KeyStroke* out) {
    if (ch == 0 || ch >= 0x80) return false;
    // A line feed is not in the tables and would otherwise come out as Ctrl+J below.
    if (ch == '\n' || ch == '\r') {
        *out = {kScanEnter, false, false};
        return true;
    }
    // Unshifted keys are tried first, so '*' and '+' are typed on the keypad without Shift.
    // Backspace, Tab and Esc also find their own keys here before the Ctrl case can claim them.
    if (uint8_t s = find_in(kPlain, ch)) {
        *out = {s, false, false};
        return true;
    }
    if (uint8_t s = find_in(kShift, ch)) {
        *out = {s, true, false};
        return true;
    }
    // Character 3 turns into 'c', so the stroke is key 2Eh with Ctrl.
    if (ch >= 1 && ch <= 26) {
        *out = {find_in(kPlain, static_cast<uint8_t>('a' + ch - 1)), false, true};
        return true;
    }
    return false;
}

bool keymap_scan_of_name(const std::string& name, uint8_t* scan, bool* extended) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *extended = false;
    if (n.empty()) return false;
    // A single digit is not a number here but the key with that label: "5" ends up as scan code
    // 06h.
    if (std::isdigit(static_cast<unsigned char>(n[0])) && n.size() > 1) {
        char* end = nullptr;
        // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "010" is 8. Numbers
        // leave *extended false.
        unsigned long v = std::strtoul(n.c_str(), &end, 0);
        if (*end || v == 0 || v > 0x7F) return false;
        *scan = static_cast<uint8_t>(v);
        return true;
    }
    for (const Name& e : kNames)
        if (n == e.name) {
            *scan = e.scan;
            *extended = e.extended;
            return true;
        }
    if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        // At most two digits after the 'f', so "f13" and "f1x" are refused instead of falling
        // through.
        bool digits = n.size() <= 3 && std::isdigit(static_cast<unsigned char>(n.back()));
        int f = std::atoi(n.c_str() + 1);
        if (digits && f >= 1 && f <= 10) {
            *scan = static_cast<uint8_t>(kScanF1 + f - 1);
            return true;
        }
        return false;
    }
    if (n.size() == 1) {
        KeyStroke k;
        // Only the key is returned, so the Shift a character needs is dropped: "!" names the 1
        // key. Strokes that need Ctrl are refused.
        if (keymap_stroke_for(static_cast<uint8_t>(n[0]), &k) && !k.ctrl) {
            *scan = k.scan;
            return true;
        }
    }
    return false;
}

uint8_t keymap_keypad_digit(int digit) { return digit >= 0 && digit <= 9 ? kKeypadDigits[digit] : 0; }

int keymap_digit_of_keypad(uint8_t scan) {
    for (int d = 0; d < 10; ++d)
        if (kKeypadDigits[d] == scan) return d;
    // Not 0, which is a valid digit.
    return -1;
}
