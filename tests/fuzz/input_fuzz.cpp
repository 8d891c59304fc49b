// Fuzz the keyboard path as the host and a program drive it: an input
// script of any text (its events run as the clock passes them), then any
// stream of scan bytes at the keyboard controller with the own keyboard
// handler switched on and off, keys read through the ring, the BIOS and the
// console, and the clock moving between them. Nothing may read or write
// outside the key-down table, the ring or the BIOS buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/conio.h"
#include "platform/extender.h"
#include "platform/input.h"
#include "platform/kbc.h"
#include "platform/vpc.h"
#include "runtime/input_commands.h"
#include "runtime/irqwrap.h"
#include "runtime/keyboard.h"

namespace {

// The script's lines without the events that end the run or write files.
std::string harmless_script(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size), out, line;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (line.find("end") == std::string::npos && line.find("shot") == std::string::npos) out += line + "\n";
        line.clear();
    }
    return out;
}

// A wait for a key that no input will end (the console's second read after
// a key code of 0) gets one, instead of the run's end that the machine
// would otherwise bring.
void type_a_key() { kbc_tap(0x1E); }

}  // namespace

// Each input: a length byte, that many bytes of script, then two bytes per step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // A Ctrl+Break is recorded, never the interrupt signal that would end
    // the fuzzer, for the whole run: the reset may still deliver scan bytes
    // the previous input left at the controller.
    extender_record_ctrl_break(true);
    vpc_reset(vpc_test_config());
    vpc_set_dead_end_handler(&type_a_key);
    // Ctrl+Alt+Del would end the fuzzer as it ends a program.
    three_finger_flag = 0;
    size_t script_len = data[0] < size - 1 ? data[0] : size - 1;
    input_load_script_text(harmless_script(data + 1, script_len), nullptr);
    for (size_t i = 1 + script_len; i + 2 <= size && i < 2 * 4096; i += 2) {
        const uint8_t op = data[i], value = data[i + 1];
        int32_t out = 0;
        char text[2];
        switch (op % 8) {
            case 0: kbc_push_byte(value); break;
            case 1: key_fastkey(value & 1); break;
            case 2: if (keypressed()) readkey(); break;
            case 3: key_inkey(text); break;
            case 4: key_scancode(&out); break;
            case 5: key_pressed(value - 64, &out); break;
            case 6: vclock_wait_until(vclock_ns() + uint64_t(value) * kNsPerMs); break;
            default: clear_key(); break;
        }
        vpc_poll();
    }
    remove_keyboard();
    irq_forget();
    three_finger_flag = -1;
    extender_take_ctrl_break();
    return 0;
}
