// The US keyboard layout of the virtual PC in set-1 scan codes: the
// character each key gives plain, with Shift and with Ctrl, the BIOS codes of
// the keys without a character (function keys, cursor keys, Alt combinations),
// key names for input scripts, and the way back from a character to the keys
// that type it.
#pragma once

#include <cstdint>
#include <string>

// Scan codes of the keys other code names.
enum : uint8_t {
    kScanEsc = 0x01, kScanBackspace = 0x0E, kScanTab = 0x0F, kScanEnter = 0x1C, kScanCtrl = 0x1D,
    kScanLeftShift = 0x2A, kScanRightShift = 0x36, kScanAlt = 0x38, kScanSpace = 0x39,
    kScanCapsLock = 0x3A, kScanF1 = 0x3B, kScanF10 = 0x44, kScanNumLock = 0x45, kScanScrollLock = 0x46,
    kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49, kScanLeft = 0x4B, kScanRight = 0x4D,
    kScanEnd = 0x4F, kScanDown = 0x50, kScanPgDn = 0x51, kScanInsert = 0x52, kScanDelete = 0x53,
    kScanF11 = 0x57, kScanF12 = 0x58,
};

// The character of a key (0-127) plain, with Shift or with Ctrl; 0 when none.
uint8_t keymap_plain(uint8_t scan);
uint8_t keymap_shift(uint8_t scan);
uint8_t keymap_ctrl(uint8_t scan);

// The BIOS keyboard code (scan code x 256 + character) of a key pressed with
// the given modifiers; 0 when the BIOS gives nothing for it.
uint16_t keymap_bios_code(uint8_t scan, bool extended, bool shift, bool ctrl, bool alt, bool caps);

// How to type a character: its key and whether Shift or Ctrl is held.
// False for characters no key gives (they are typed with Alt and the keypad).
struct KeyStroke {
    uint8_t scan;
    bool shift;
    bool ctrl;
};
bool keymap_stroke_for(uint8_t ch, KeyStroke* out);

// The scan code of a key name of the input scripts ("esc", "enter", "up",
// "f1", "a", "lshift", ... or a number such as 0x48); sets *extended for the
// grey keys sent with the E0h prefix. False for an unknown name.
bool keymap_scan_of_name(const std::string& name, uint8_t* scan, bool* extended);

// The keypad key that types a decimal digit (Alt + keypad entry).
uint8_t keymap_keypad_digit(int digit);
// The digit of a keypad key, or -1.
int keymap_digit_of_keypad(uint8_t scan);
