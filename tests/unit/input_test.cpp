// The input drivers and commands over the virtual PC: the own keyboard
// handler fed by scan bytes at the controller, its ring and key-down table,
// the interrupt wrappers with their slots and stacks, the mouse through
// interrupt 33h and the joystick through the game port and the BIOS.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/bios_keyboard.h"
#include "platform/dpmi.h"
#include "platform/extender.h"
#include "platform/gameport.h"
#include "platform/input.h"
#include "platform/kbc.h"
#include "platform/keymap.h"
#include "platform/mouse.h"
#include "platform/pic.h"
#include "platform/port_bus.h"
#include "platform/vpc.h"
#include "runtime/core/commands.h"
#include "runtime/core/screen_select.h"
#include "runtime/core/status.h"
#include "runtime/irqwrap.h"
#include "runtime/joystick.h"
#include "runtime/keyboard.h"
#include "runtime/modes.h"
#include "runtime/mouse.h"
#include "tests/unit/commands_call.h"

using cmdtest::call;
using cmdtest::ret_text;

namespace {

// Every test is one run on a fresh machine with the wrappers not yet set up.
struct InputTest : cmdtest::CommandTest {
    void SetUp() override {
        // The machine is reset first and the wrapper slots are forgotten next, so the base fixture
        // sets up its commands on a machine where no interrupt is hooked.
        vpc_reset(vpc_test_config());
        irq_forget();
        CommandTest::SetUp();
    }
    void TearDown() override {
        // The mouse tests set curmode to 3 or 0, so it goes back to 1 before the base fixture
        // takes itself down.
        curmode = 1;
        CommandTest::TearDown();
        irq_forget();
        vpc_reset(vpc_test_config());
    }
    // The integer result of a command that must succeed.
    int32_t value(int32_t number, std::initializer_list<cmdtest::Arg> args = {}) {
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. A
        // command that fails is therefore reported, and ret_int is still returned with whatever it
        // holds.
        EXPECT_EQ(call(number, args), kOk) << "command " << number;
        return ret_int;
    }
    // FastKey on.
    void fast_key() { ASSERT_EQ(call(kCmdFastKey, {1}), kOk); }
};

// Deliver what the keyboard controller holds.
void deliver() { vpc_poll(); }

// Press and release a key, with the modifiers held around it.
void tap(uint8_t scan, bool extended = false) {
    // kbc_tap only hands the bytes to the controller; the interrupts that read them happen in
    // deliver, so a test sees no effect of a key before that.
    kbc_tap(scan, extended);
    deliver();
}
void tap_with(uint8_t modifier, uint8_t scan) {
    // The modifier goes down before the key and up after it, and one deliver at the end hands over
    // the whole sequence. The handler thus meets the key's press while the modifier is still held.
    kbc_key_down(modifier);
    kbc_tap(scan);
    kbc_key_up(modifier);
    deliver();
}

TEST_F(InputTest, KeyCodesAreScanTimes256PlusTheCharacterOfTheTableInForce) {
    fast_key();
    // The scan code is the high byte and the character the low byte: A alone is 1Eh * 256 + 61h =
    // 1E61h. Shift makes the low byte 41h, Ctrl makes it 01h and Alt leaves it 0. Lambdas without
    // captures convert to plain function pointers, which lets the table hold the key presses
    // themselves.
    struct {
        const char* what;
        void (*press)();
        int32_t code;
    } cases[] = {
        {"A", [] { tap(0x1E); }, 0x1E61},
        {"Shift+A", [] { tap_with(kScanLeftShift, 0x1E); }, 0x1E41},
        {"right Shift+A", [] { tap_with(kScanRightShift, 0x1E); }, 0x1E41},
        {"Ctrl+A", [] { tap_with(kScanCtrl, 0x1E); }, 0x1E01},
        {"Alt+A", [] { tap_with(kScanAlt, 0x1E); }, 0x1E00},
        {"F1", [] { tap(kScanF1); }, 0x3B00},
        {"cursor up (E0 48)", [] { tap(kScanUp, true); }, 0x4800},
        {"Shift+1", [] { tap_with(kScanLeftShift, 0x02); }, 0x0221},
        {"Ctrl+1 has no control code", [] { tap_with(kScanCtrl, 0x02); }, 0x0200},
        {"keypad *", [] { tap(0x37); }, 0x372A},
        {"Delete", [] { tap(0x53); }, 0x537F},
        {"key 56h", [] { tap(0x56); }, 0x565C},
        {"Shift+56h has no character", [] { tap_with(kScanLeftShift, 0x56); }, 0x5600},
    };
    for (const auto& c : cases) {
        c.press();
        // keypressed gives -1 while a code waits and 0 when the ring is empty. ASSERT ends the
        // test here if the code is missing, before readkey is asked for it. The last check shows
        // that readkey took the code and that the modifier keys added none of their own.
        ASSERT_EQ(keypressed(), -1) << c.what;
        EXPECT_EQ(readkey(), c.code) << c.what;
        EXPECT_EQ(keypressed(), 0) << c.what;
    }
}

TEST_F(InputTest, ThePrefixByteCountsAsTheReleaseOf60h) {
    fast_key();
    // The extended key sends E0h before its own scan byte. E0h is 60h with the release bit 80h
    // set, so the handler clears key[60h] and then treats 48h like an ordinary key. Cursor up and
    // keypad 8 therefore share the entry key[48h].
    kbc_key_down(kScanUp, true);
    deliver();
    EXPECT_EQ(key[0x48], 0xFF);
    EXPECT_EQ(key[0x60], 0);
    kbc_key_up(kScanUp, true);
    deliver();
    EXPECT_EQ(key[0x48], 0);
}

TEST_F(InputTest, ModifierAndLockKeysGiveNoCodeButAreHeldInTheTable) {
    fast_key();
    kbc_key_down(kScanLeftShift);
    deliver();
    // The table is indexed by scan code and holds FFh while the key is down and 0 once it is
    // released.
    EXPECT_EQ(key[0x2A], 0xFF);
    kbc_key_up(kScanLeftShift);
    deliver();
    EXPECT_EQ(key[0x2A], 0);
    for (uint8_t sc : {kScanRightShift, kScanCtrl, kScanAlt, kScanCapsLock, kScanNumLock, kScanScrollLock})
        tap(sc);
    EXPECT_EQ(keypressed(), 0);
    // Caps Lock leaves the letters as they are.
    tap(kScanCapsLock);
    // The ring still holds nothing from the lock key, so the first code read is the lower-case 'a'
    // (61h) with scan code 1Eh.
    tap(0x1E);
    EXPECT_EQ(readkey(), 0x1E61);
}

TEST_F(InputTest, CtrlBreakRaisesTheFlagAndAddsNoCode) {
    fast_key();
    // The flag is a global that the handler only needs to raise, so it is cleared here to make
    // sure that the 1 read below comes from this key press.
    ctrl_break = 0;
    kbc_key_down(kScanCtrl);
    kbc_pause_key(true);
    kbc_key_up(kScanCtrl);
    deliver();
    EXPECT_EQ(ctrl_break, 1);
    EXPECT_EQ(keypressed(), 0);
    ctrl_break = 0;
    // Pause without Ctrl gives nothing at all.
    kbc_pause_key(false);
    deliver();
    EXPECT_EQ(ctrl_break, 0);
    EXPECT_EQ(keypressed(), 0);
}

TEST_F(InputTest, AFullRingKeepsTheLast255Codes) {
    fast_key();
    // Codes 0 to 299 go in without any read between them. The ring keeps 255, so the oldest 45 are
    // lost and the first one read is 300 - 255 = 45. The codes are plain numbers here, since the
    // ring does not look at what they mean.
    for (int i = 0; i < 300; ++i) simulate_keypress(i);
    for (int i = 300 - 255; i < 300; ++i) ASSERT_EQ(readkey(), i);
    EXPECT_EQ(keypressed(), 0);
}

TEST_F(InputTest, WhileTheHandlerIsInstalledTheBiosBufferGetsNothing) {
    fast_key();
    tap(0x1E);
    uint16_t code = 0;
    // The handler on interrupt 9 ends the interrupt itself instead of passing it on, so the BIOS
    // handler never sees the scan byte and its buffer stays empty.
    EXPECT_FALSE(bios_key_peek(&code));
    EXPECT_EQ(readkey(), 0x1E61);
    // FastKey 0 takes the handler off again, so the next tap goes to the BIOS and is found in its
    // buffer.
    ASSERT_EQ(call(kCmdFastKey, {0}), kOk);
    tap(0x1E);
    EXPECT_TRUE(bios_key_peek(&code));
    // Without the handler readkey answers at once, keys in the BIOS or not.
    EXPECT_EQ(readkey(), 0);
}

TEST_F(InputTest, ASimulatedKeypressIsTheNextCodeRead) {
    fast_key();
    // The code goes straight into the ring with no scan byte sent, so neither the key-down table
    // nor the controller takes part.
    simulate_keypress(0x2C7A);
    EXPECT_EQ(keypressed(), -1);
    EXPECT_EQ(readkey(), 0x2C7A);
}

TEST_F(InputTest, InstallingTwiceFailsAndReinstallingReusesSlotZero) {
    EXPECT_EQ(install_keyboard(), 0);
    // A second install is refused with -1 and must not use up another slot; slot 0 still serves
    // interrupt 9, the keyboard's.
    EXPECT_EQ(install_keyboard(), -1);
    EXPECT_EQ(_irq_handler[0].number, 9);
    remove_keyboard();
    EXPECT_EQ(_irq_handler[0].handler, nullptr);
    PmVector v{};
    dpmi_get_protected_mode_interrupt_vector(9, &v);
    // Removal has to put the old vector back as well as empty the slot. Otherwise interrupt 9
    // would still lead to a wrapper whose slot has no handler.
    EXPECT_EQ(v.offset, dpmi_default_handler(9));
    EXPECT_EQ(install_keyboard(), 0);
    EXPECT_EQ(_irq_handler[0].handler, &my_keyint);
    dpmi_get_protected_mode_interrupt_vector(9, &v);
    // The vector points at the wrapper that belongs to slot 0 and not at my_keyint. The wrapper
    // finds the handler through its slot, which is why the slot number and the wrapper must agree.
    EXPECT_EQ(v.offset, &_irq_wrapper_0);
    remove_keyboard();
    remove_keyboard();  // a second removal does nothing
    EXPECT_EQ(keyboard_installed, 0);
}

TEST_F(InputTest, TheFourSlotsFillAndTheFifthInstallFails) {
    auto handler = [] { return 0; };
    // Vectors 0Bh to 0Eh take slots 0 to 3 in that order, which leaves no slot for 0Fh or for the
    // keyboard.
    for (int v = 0x0B; v < 0x0F; ++v) EXPECT_EQ(_install_irq(v, handler), 0);
    EXPECT_EQ(_install_irq(0x0F, handler), -1);
    EXPECT_EQ(install_keyboard(), -1);
    EXPECT_EQ(keyboard_installed, 0);
    // The failed install reaches the program as an out-of-memory error, though here it is a slot
    // and not memory that ran out.
    EXPECT_EQ(call(kCmdFastKey, {1}), kOutOfMemory);
    // 0Ch was the second vector installed, so its removal empties slot 1. The next install takes
    // that hole, and 0Fh ends up there between two slots still in use.
    _remove_irq(0x0C);
    EXPECT_EQ(_irq_handler[1].handler, nullptr);
    EXPECT_EQ(_install_irq(0x0F, handler), 0);
    EXPECT_EQ(_irq_handler[1].number, 0x0F);
    for (int v = 0x0B; v <= 0x0F; ++v) _remove_irq(v);
}

TEST_F(InputTest, WithoutAnyStackFastKeyFailsAndKeysStillReachTheBios) {
    // There are eight stacks in the pool, as the next test shows: five failures leave three. With
    // eight failures no stack is left, so the install must fail as a whole and leave interrupt 9
    // with the BIOS.
    irq_fail_stack_allocations(8);
    EXPECT_EQ(call(kCmdFastKey, {1}), kOutOfMemory);
    EXPECT_EQ(keyboard_installed, 0);
    EXPECT_EQ(irq_free_stacks(), 0);
    tap(0x1E);
    // The answer 97 is the 'a' that the BIOS handler put in its own buffer.
    EXPECT_EQ(value(kCmdScanCode), 97);
}

TEST_F(InputTest, StacksThatFailToAllocateAreLeftOut) {
    irq_fail_stack_allocations(5);
    EXPECT_EQ(install_keyboard(), 0);
    // Five of the eight allocations fail and the other three stacks are used; a shorter pool is no
    // error as long as one stack exists.
    EXPECT_EQ(irq_free_stacks(), 3);
    tap(0x1E);
    EXPECT_EQ(readkey(), 0x1E61);
    // The count is back at three after the interrupts of the tap, so the wrapper returned the
    // stack it took for the press and for the release.
    EXPECT_EQ(irq_free_stacks(), 3);
}

// The nested interrupt of the test below: a handler on IRQ 3 that lets a
// key interrupt it while it runs on the only stack.
int irq3_runs = 0;
int nested_irq3() {
    ++irq3_runs;
    // Only the first run lets a key in. The second IRQ 3 that the test raises then just counts
    // itself and ends.
    if (irq3_runs == 1) {
        kbc_tap(0x1E);
        // Interrupts are on only between these two calls, so this is the one moment at which the
        // key's IRQ 1 can break in. The interrupt controller allows it because IRQ 1 ranks above
        // the IRQ 3 still in service.
        enable();
        disable();
    }
    // Writing 20h to port 20h is the end-of-interrupt command. Without it IRQ 3 would stay in
    // service and block later interrupts of the same or lower rank.
    outportb(0x20, 0x20);
    return 0;
}

TEST_F(InputTest, AnInterruptWithNoFreeStackStillEndsAtTheController) {
    // Seven of eight allocations fail, so one stack remains. The IRQ 3 handler occupies it, and
    // the nested key interrupt finds none.
    irq_fail_stack_allocations(7);
    ASSERT_EQ(install_keyboard(), 0);
    ASSERT_EQ(_install_irq(0x0B, &nested_irq3), 0);
    // Port 21h is the interrupt mask of the first controller, where a set bit blocks its line.
    // Clearing bit 3 (08h) opens IRQ 3, which arrives at vector 0Bh, and leaves the other lines as
    // they were.
    outportb(0x21, static_cast<uint8_t>(inportb(0x21) & ~0x08));
    irq3_runs = 0;
    pic_raise_irq(3);
    deliver();
    pic_lower_irq(3);
    // The key's interrupt found no stack: its handler did not run, but the
    // controller was told the interrupt ended, so nothing stays in service:
    // a later IRQ 3 is delivered, and once the key's byte is read from the
    // controller the keyboard interrupts again.
    EXPECT_EQ(irq3_runs, 1);
    EXPECT_EQ(pic_in_service(0), 0);
    // No code is in the ring because my_keyint never ran for this key. Its scan byte is still
    // unread in the controller.
    EXPECT_EQ(keypressed(), 0);
    pic_raise_irq(3);
    deliver();
    pic_lower_irq(3);
    EXPECT_EQ(irq3_runs, 2);
    // Reading port 60h by hand takes the byte that the skipped handler should have fetched; the
    // controller can then go on to the next one. The press of A is lost this way, so the first
    // code read below is that of B, 3062h.
    inportb(0x60);
    deliver();
    tap(0x30);
    EXPECT_EQ(readkey(), 0x3062);
    _remove_irq(0x0B);
}

// A handler that passes every interrupt on to the vector it replaced.
int chain_on() {
    return 1;
}

TEST_F(InputTest, AHandlerThatReturnsNonZeroChainsToThePreviousVector) {
    // The vector replaced here is the BIOS keyboard handler. chain_on does nothing but return 1,
    // so the wrapper jumps on to that handler and the key arrives in the BIOS buffer as if no
    // wrapper were there.
    ASSERT_EQ(_install_irq(9, &chain_on), 0);
    tap(0x1E);
    EXPECT_EQ(bios_key_take(), 0x1E61);
    _remove_irq(9);
}

TEST_F(InputTest, CtrlAltDelEndsTheProgramThroughTheControlCException) {
    // EXPECT_EXIT runs the block in a child process, so the signal does not end the test program
    // and the handler is not installed in the parent. If no SIGINT is raised, _Exit(0) ends the
    // child normally and the expectation fails.
    EXPECT_EXIT(
        {
            ASSERT_EQ(install_keyboard(), 0);
            kbc_key_down(kScanCtrl);
            kbc_key_down(kScanAlt);
            kbc_tap(kScanDelete, true);
            deliver();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

// ---- Keyboard commands ---------------------------------------------------------

TEST_F(InputTest, CursorKeyCodesFollowTheKeyboardInUse) {
    // The BIOS keyboard gives an extended key as 256 plus its scan code, so cursor up is 256 + 72
    // = 328. With FastKey the same command gives the bare 72, the index into the key-down table.
    EXPECT_EQ(value(kCmdCup), 328);
    EXPECT_EQ(value(kCmdCdown), 336);
    EXPECT_EQ(value(kCmdCleft), 331);
    EXPECT_EQ(value(kCmdCright), 333);
    fast_key();
    EXPECT_EQ(value(kCmdCup), 72);
    EXPECT_EQ(value(kCmdCdown), 80);
    EXPECT_EQ(value(kCmdCleft), 75);
    EXPECT_EQ(value(kCmdCright), 77);
}

TEST_F(InputTest, FastKeyCommandsRefuseTheConsoleKeyboardAndTheBiosOnesTheHandler) {
    EXPECT_EQ(call(kCmdKeyPressed, {30}), kFastKeyNotOn);
    EXPECT_EQ(call(kCmdGetKeyPressed, {}), kFastKeyNotOn);
    EXPECT_EQ(call(kCmdScanKey, {}), kFastKeyNotOn);
    EXPECT_EQ(call(kCmdSetTypeRate, {-1, 0}), kOutOfRange);
    EXPECT_EQ(call(kCmdSetTypeRate, {0, 256}), kOutOfRange);
    EXPECT_EQ(call(kCmdSetTypeRate, {2, 7}), kOk);
    // The delay is the first argument and the rate the second, and both reach the BIOS unchanged.
    EXPECT_EQ(bios_typematic_delay(), 2);
    EXPECT_EQ(bios_typematic_rate(), 7);
    kbc_key_down(kScanLeftShift);
    deliver();
    // Left Shift is bit 1 of the BIOS shift state, hence 2.
    EXPECT_EQ(value(kCmdKeyState), 0x02);
    kbc_key_up(kScanLeftShift);
    deliver();
    fast_key();
    // The arguments are out of range as well, but the keyboard in use is checked first, so the
    // answer is kFastKeyOn and not kOutOfRange.
    EXPECT_EQ(call(kCmdSetTypeRate, {-1, 0}), kFastKeyOn);
    EXPECT_EQ(call(kCmdKeyState, {}), kFastKeyOn);
}

TEST_F(InputTest, KeyPressedReadsTheTableForScanCodes0To127Only) {
    fast_key();
    kbc_key_down(0x48, true);
    deliver();
    // The cursor command's own answer is passed on as the scan code. With FastKey on it is 72, or
    // 48h, which is the entry that the extended key set.
    EXPECT_EQ(value(kCmdKeyPressed, {value(kCmdCup)}), 1);
    EXPECT_EQ(value(kCmdKeyPressed, {0x1E}), 0);
    EXPECT_EQ(value(kCmdKeyPressed, {127}), 0);
    // The table is read only for 0 to 127. The values just outside on both sides and one far
    // outside must be refused before they are used as an index.
    EXPECT_EQ(call(kCmdKeyPressed, {-1}), kOutOfRange);
    EXPECT_EQ(call(kCmdKeyPressed, {128}), kOutOfRange);
    EXPECT_EQ(call(kCmdKeyPressed, {100000}), kOutOfRange);
}

TEST_F(InputTest, GetKeyPressedSkipsLeftShiftUnlessItIsTheOnlyKeyDown) {
    fast_key();
    EXPECT_EQ(value(kCmdGetKeyPressed), 0);
    kbc_key_down(kScanLeftShift);
    deliver();
    // 42 is 2Ah, left Shift, reported because nothing else is down.
    EXPECT_EQ(value(kCmdGetKeyPressed), 42);
    kbc_key_down(0x1E);
    deliver();
    EXPECT_EQ(value(kCmdGetKeyPressed), 30);
    kbc_key_down(0x10);
    deliver();
    // Left Shift (42), A (30) and Q (16) are now down together, and the answer is the lowest of
    // the three scan codes.
    EXPECT_EQ(value(kCmdGetKeyPressed), 16);
}

TEST_F(InputTest, ScanCodeToKeyPressedLooksUpTheUnshiftedTable) {
    // 81 is the upper-case Q, which the unshifted table does not hold; it is found as 'q' at scan
    // code 16.
    EXPECT_EQ(value(kCmdScanCodeToKeyPressed, {81}), 16);   // Q
    EXPECT_EQ(value(kCmdScanCodeToKeyPressed, {'q'}), 16);
    EXPECT_EQ(value(kCmdScanCodeToKeyPressed, {'1'}), 2);
    EXPECT_EQ(value(kCmdScanCodeToKeyPressed, {'\\'}), 0x2B);
    EXPECT_EQ(value(kCmdScanCodeToKeyPressed, {'!'}), 0);   // a shifted character
    // 256 + 97 = 353 finds the same key as 97, so only the low byte of the argument counts.
    EXPECT_EQ(value(kCmdScanCodeToKeyPressed, {256 + 'a'}), 0x1E);
}

TEST_F(InputTest, WithFastKeyCursorUpWaitsAs328AndInkeyGivesTheScanCode) {
    fast_key();
    EXPECT_EQ(value(kCmdScanCode), 0);
    ASSERT_EQ(call(kCmdInkey, {}), kOk);
    EXPECT_EQ(ret_text(), "");
    tap(kScanUp, true);
    // The ring holds 4800h, whose character is 0. WaitKey then answers 256 + 72 = 328, the value a
    // program also gets from the BIOS keyboard.
    EXPECT_EQ(value(kCmdWaitKey), 328);
    tap(kScanF1);
    ASSERT_EQ(call(kCmdInkey, {}), kOk);
    // F1 has no character either, but a string cannot hold 256 + 59, so Inkey gives the scan code
    // 3Bh as its one character.
    EXPECT_EQ(ret_text(), std::string(1, '\x3B'));
    tap(0x1E);
    ASSERT_EQ(call(kCmdInkey, {}), kOk);
    EXPECT_EQ(ret_text(), "a");
    tap(0x1E);
    EXPECT_EQ(value(kCmdScanCode), 97);
    tap(kScanF1);
    EXPECT_EQ(value(kCmdScanCode), 256 + 0x3B);
    tap(0x1E);
    // ScanKey gives the high byte of the code where ScanCode gives the character. It does not
    // wait: an empty ring answers 0.
    EXPECT_EQ(value(kCmdScanKey), 0x1E);
    EXPECT_EQ(value(kCmdScanKey), 0);
}

TEST_F(InputTest, TheConsoleGivesExtendedKeysAs256PlusScanAndAZeroAs200PlusTheNext) {
    EXPECT_EQ(value(kCmdScanCode), 0);
    tap(kScanUp, true);
    // Without the handler the answer is 256 + 72 = 328 for cursor up, the same number as kCmdCup
    // gives in this state.
    EXPECT_EQ(value(kCmdScanCode), 328);
    tap(kScanUp, true);
    ASSERT_EQ(call(kCmdInkey, {}), kOk);
    EXPECT_EQ(ret_text(), "H");  // the low byte of 328
    // Alt with keypad 0 types the key code 0; the next key follows it.
    kbc_key_down(kScanAlt);
    // The digit is typed while Alt is held, and the BIOS stores the number when Alt is released.
    // The A must therefore come after that release, to be the key that follows the 0.
    kbc_tap(keymap_keypad_digit(0));
    kbc_key_up(kScanAlt);
    kbc_tap(0x1E);
    deliver();
    // The 0 is not returned on its own: the command reads the next key too and answers 200 + 97 =
    // 297.
    EXPECT_EQ(value(kCmdScanCode), 200 + 'a');
    tap(0x1E);
    // The rule for the 0 covers one key only, so a plain A is 97 again.
    EXPECT_EQ(value(kCmdWaitKey), 97);
}

TEST_F(InputTest, WaitKeyEndsWithZeroOnCtrlBreak) {
    fast_key();
    // The flag is raised before the call because the ring is empty and nothing presses a key
    // during the wait. WaitKey has to notice it, lower it and record the break in hadctrlbreak.
    ctrl_break = 1;
    hadctrlbreak = 0;
    EXPECT_EQ(value(kCmdWaitKey), 0);
    EXPECT_EQ(ctrl_break, 0);
    EXPECT_EQ(hadctrlbreak, 1);
    hadctrlbreak = 0;
    ASSERT_EQ(call(kCmdFastKey, {0}), kOk);
    // Without the handler the break is noticed by way of the extender, and recording must be on
    // before the key is delivered.
    extender_record_ctrl_break(true);
    kbc_key_down(kScanCtrl);
    kbc_pause_key(true);
    kbc_key_up(kScanCtrl);
    deliver();
    EXPECT_EQ(value(kCmdWaitKey), 0);
    EXPECT_EQ(hadctrlbreak, 1);
    hadctrlbreak = 0;
    extender_record_ctrl_break(false);
}

TEST_F(InputTest, ClearKeyEmptiesWhicheverKeyboardIsInUse) {
    tap(kScanUp, true);
    // One extended and one plain key are waiting, so clearing has to empty the buffer and not just
    // drop one key.
    tap(0x1E);
    ASSERT_EQ(call(kCmdClearKey, {}), kOk);
    EXPECT_EQ(value(kCmdScanCode), 0);
    fast_key();
    tap(0x1E);
    tap(0x30);
    ASSERT_EQ(call(kCmdClearKey, {}), kOk);
    EXPECT_EQ(keypressed(), 0);
}

// ---- Mouse ---------------------------------------------------------------------

TEST_F(InputTest, MouseLocateInAGraphicsModeIsInHalfPixels) {
    // The x that MouseLocate takes goes to the driver as it is, and MouseX halves the driver's x:
    // 100 / 2 = 50. The y is the same in both.
    curmode = 3;
    g_winresx = 320;
    g_winresy = 200;
    ASSERT_EQ(call(kCmdMouseLocate, {100, 50}), kOk);
    EXPECT_EQ(value(kCmdMouseX), 50);
    EXPECT_EQ(value(kCmdMouseY), 50);
    int x0, x1, y0, y1;
    mouse_ranges(&x0, &x1, &y0, &y1);
    // The driver's horizontal range is twice the window's width, 2 * 320 = 640, while the vertical
    // range stays at 200.
    EXPECT_EQ(x1, 640);
    EXPECT_EQ(y1, 200);
    // LimitMouse does take pixels, so x is doubled here, and its corners may come in either order.
    // From 100 and 10 comes the range 20 to 200, and from 150 and 20 the range 20 to 150.
    ASSERT_EQ(call(kCmdLimitMouse, {100, 150, 10, 20}), kOk);
    mouse_ranges(&x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, 20);
    EXPECT_EQ(x1, 200);
    EXPECT_EQ(y0, 20);
    EXPECT_EQ(y1, 150);
}

TEST_F(InputTest, AFirstGraphicsMouseCommandPutsThePointerAt100And100) {
    curmode = 3;
    g_winresx = 320;
    g_winresy = 240;
    // No command has placed the pointer, so the first one sets the mouse up and puts it at 100,
    // 100 in driver units. MouseX gives half of that.
    EXPECT_EQ(value(kCmdMouseX), 50);
    EXPECT_EQ(value(kCmdMouseY), 100);
    EXPECT_EQ(mouseavail, 1);
}

TEST_F(InputTest, TextModePositionsAreColumnsAndRows) {
    ASSERT_EQ(call(kCmdMouseLocate, {10, 5}), kOk);
    // A character cell is 8 driver units in each direction and counting starts at 1: column 10 is
    // (10 - 1) * 8 = 72 and row 5 is (5 - 1) * 8 = 32.
    EXPECT_EQ(mouse_x(), 72);
    EXPECT_EQ(mouse_y(), 32);
    EXPECT_EQ(value(kCmdMouseX), 10);
    EXPECT_EQ(value(kCmdMouseY), 5);
    // Both corners belong to the box, so a box of one cell contains the pointer in it.
    EXPECT_EQ(value(kCmdMouseIn, {10, 5, 10, 5}), 1);
    EXPECT_EQ(value(kCmdMouseIn, {12, 9, 10, 5}), 1);  // corners in either order
    EXPECT_EQ(value(kCmdMouseIn, {11, 5, 20, 9}), 0);
    curmode = 0;  // 40 columns: 16 units each
    ASSERT_EQ(call(kCmdMouseLocate, {10, 5}), kOk);
    EXPECT_EQ(mouse_x(), 144);
    EXPECT_EQ(value(kCmdMouseX), 10);
    // Column 41 is past the 40 of this mode, and in the next call row 26 is past the 25.
    EXPECT_EQ(call(kCmdLimitMouse, {1, 1, 41, 25}), kBadWindowParameter);
    EXPECT_EQ(call(kCmdLimitMouse, {1, 1, 40, 26}), kBadWindowParameter);
    ASSERT_EQ(call(kCmdLimitMouse, {2, 3, 40, 25}), kOk);
    int x0, x1, y0, y1;
    mouse_ranges(&x0, &x1, &y0, &y1);
    // With 16 units to a column, 2 to 40 become (2 - 1) * 16 = 16 and (40 - 1) * 16 = 624. Rows
    // keep 8 units, so 3 to 25 become 16 and 192.
    EXPECT_EQ(x0, 16);
    EXPECT_EQ(x1, 624);
    EXPECT_EQ(y0, 16);
    EXPECT_EQ(y1, 192);
}

TEST_F(InputTest, MouseServicesReachTheDriverAsTyped) {
    EXPECT_EQ(mouse(4, 0, 0), 0xFFFF);
    EXPECT_EQ(mouse(5, 0, 0), 0);
    // By now the driver's function 1, show pointer, has been called four times; the single
    // mouse(6) that follows still hides the pointer.
    EXPECT_EQ(mouse_calls(1), 4);
    EXPECT_TRUE(mouse_pointer_visible());
    mouse(6, 0, 0);
    EXPECT_FALSE(mouse_pointer_visible());
    mouse(7, 30, 40);
    // The value 5 sets bits 0 and 2, and service 3 returns the mask unchanged.
    mouse_host_buttons(5);
    EXPECT_EQ(mouse(1, 0, 0), 30);
    EXPECT_EQ(mouse(2, 0, 0), 40);
    EXPECT_EQ(mouse(3, 0, 0), 5);
    EXPECT_EQ(mouse(99, 0, 0), 0);
    // The edges count as inside. Two corners of the box from 10, 20 to 30, 40 are hit, while x =
    // 31 and y = 19 lie one unit outside.
    EXPECT_EQ(ms_box(10, 20, 30, 40, 10, 40), 1);
    EXPECT_EQ(ms_box(10, 20, 30, 40, 30, 20), 1);
    EXPECT_EQ(ms_box(10, 20, 30, 40, 31, 20), 0);
    EXPECT_EQ(ms_box(10, 20, 30, 40, 20, 19), 0);
}

TEST_F(InputTest, MouseShowInTextModeShowsTheDriversPointer) {
    ASSERT_EQ(call(kCmdMouseShow, {}), kOk);
    EXPECT_EQ(mouse_calls(1), 4);
    EXPECT_EQ(value(kCmdMouseVisible), 1);
    ASSERT_EQ(call(kCmdMouseHide, {}), kOk);
    EXPECT_EQ(value(kCmdMouseVisible), 0);
    EXPECT_FALSE(mouse_pointer_visible());
}

TEST_F(InputTest, WithoutADriverMouseCommandsFindNoMouse) {
    mouse_reset(false);
    EXPECT_EQ(mouse(4, 0, 0), 0);
    EXPECT_EQ(value(kCmdMouseAvail), 0);
    // WaitMouse is in this list because it must fail at once; without a driver no button could
    // ever end its wait.
    for (int32_t cmd : {kCmdMouseX, kCmdMouseY, kCmdMouseKey, kCmdMouseShow, kCmdMouseHide, kCmdWaitMouse})
        EXPECT_EQ(call(cmd, {}), kNoMouse) << cmd;
    EXPECT_EQ(call(kCmdMouseIn, {0, 0, 1, 1}), kNoMouse);
    // Some commands still succeed without a driver: MouseVisible answers 0 and MouseMoved compares
    // positions as usual.
    EXPECT_EQ(value(kCmdMouseVisible), 0);
    EXPECT_EQ(value(kCmdMouseMoved), 1);  // the first look is a move
    EXPECT_EQ(value(kCmdMouseMoved), 0);
}

TEST_F(InputTest, MouseMovedSeesAChangeOnce) {
    // The first look counts as a move whatever the position is, so its answer is thrown away
    // before the real checks.
    value(kCmdMouseMoved);
    EXPECT_EQ(value(kCmdMouseMoved), 0);
    mouse_host_move(8, 16);
    EXPECT_EQ(value(kCmdMouseMoved), 1);
    EXPECT_EQ(value(kCmdMouseMoved), 0);
}

TEST_F(InputTest, WaitMouseReturnsTheButtonsOnceOneIsDown) {
    // The button is down before the command starts, since nothing in the test could press it
    // during the wait.
    mouse_host_buttons(2);
    EXPECT_EQ(value(kCmdWaitMouse), 2);
    EXPECT_EQ(value(kCmdMouseKey), 2);
}

// ---- Joystick ------------------------------------------------------------------

TEST_F(InputTest, JoystickCommandsCheckTheStickThenThePort) {
    // The stick number is checked before the port. No joystick is attached here, yet stick 2 gives
    // kOutOfRange and only a valid number gets as far as kNoJoystick.
    EXPECT_EQ(call(kCmdJoyX, {2}), kOutOfRange);
    EXPECT_EQ(call(kCmdJoyX, {-1}), kOutOfRange);
    EXPECT_EQ(call(kCmdJoyX, {0}), kNoJoystick);
    EXPECT_EQ(call(kCmdJoyFire, {1}), kNoJoystick);
    EXPECT_EQ(value(kCmdJoyDetect), 0);
}

TEST_F(InputTest, DetectionGivesUpAfter59999Reads) {
    port_log_enable(true);
    EXPECT_EQ(detect_joystick(), 0);
    int reads = 0, writes = 0;
    // Port 201h is the game port. One write starts the axis timers and the reads then poll them,
    // so with no joystick it is the limit on reads that ends the loop. The log counts both kinds
    // of access.
    for (const PortLogEntry& e : port_log())
        if (e.port == 0x201) (e.write ? writes : reads) += 1;
    port_log_enable(false);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(reads, 59999);
}

struct JoystickTest : InputTest {
    void SetUp() override {
        // The base SetUp resets the machine, so the game port is attached after it.
        InputTest::SetUp();
        gameport_reset(true);
        gameport_attach();
    }
};

TEST_F(JoystickTest, PositionsAreTheBiosCountsAndPushesAreMoreThan30FromTheCentre) {
    // The rest position must be set before the first joystick command, because the centre is taken
    // from the axes at that moment. Later changes of the axes are measured against this 128.
    gameport_set_axes(0, 128, 128);
    gameport_set_axes(1, 100, 200);
    EXPECT_EQ(value(kCmdJoyDetect), 1);
    EXPECT_EQ(value(kCmdJoyX, {0}), 128);
    EXPECT_EQ(value(kCmdJoyY, {1}), 200);
    // The distance must be more than 30. From the centre 128, x = 98 is 30 away and counts as no
    // push, while 97 is 31 away and is a push to the left; 158 and 159 show the same on the right.
    struct {
        int x, y;
        int32_t left, right, up, down;
    } cases[] = {
        {128, 128, 0, 0, 0, 0}, {98, 128, 0, 0, 0, 0}, {97, 128, 1, 0, 0, 0}, {158, 128, 0, 0, 0, 0},
        {159, 128, 0, 1, 0, 0}, {128, 97, 0, 0, 1, 0}, {128, 159, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        gameport_set_axes(0, c.x, c.y);
        EXPECT_EQ(value(kCmdJLeft, {0}), c.left) << c.x << "," << c.y;
        EXPECT_EQ(value(kCmdJRight, {0}), c.right) << c.x << "," << c.y;
        EXPECT_EQ(value(kCmdJUp, {0}), c.up) << c.x << "," << c.y;
        EXPECT_EQ(value(kCmdJDown, {0}), c.down) << c.x << "," << c.y;
    }
}

TEST_F(JoystickTest, CentresKeepTheWholeCount) {
    // A count of 300 kept as one byte would be 44, and the stick at rest
    // would read as pushed right.
    gameport_set_axes(0, 300, 300);
    EXPECT_EQ(value(kCmdJRight, {0}), 0);
    EXPECT_EQ(value(kCmdJDown, {0}), 0);
    EXPECT_EQ(value(kCmdJLeft, {0}), 0);
    // 331 - 300 = 31, just past the threshold, so the push is seen against the full centre of 300.
    gameport_set_axes(0, 331, 300);
    EXPECT_EQ(value(kCmdJRight, {0}), 1);
}

TEST_F(JoystickTest, FireGivesEachSticksTwoButtons) {
    // Bits 0 and 1 of the mask are stick 0's buttons and bits 2 and 3 stick 1's. The second pair
    // is moved down to 1 and 2, so mask 8 reads as 2 on stick 1 and 0Fh as 3 on both.
    struct {
        int mask;
        int32_t stick0, stick1;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 0, 1}, {8, 0, 2}, {0x0F, 3, 3}};
    for (const auto& c : cases) {
        gameport_set_buttons(c.mask);
        EXPECT_EQ(value(kCmdJoyFire, {0}), c.stick0) << c.mask;
        EXPECT_EQ(value(kCmdJoyFire, {1}), c.stick1) << c.mask;
    }
}

TEST_F(JoystickTest, AnUnpluggedStickOneIsNotDetected) {
    // The port itself stays attached; detection depends on stick 0 alone being connected and is
    // repeated afresh at the next call.
    gameport_connect(0, false);
    EXPECT_EQ(detect_joystick(), 0);
    gameport_connect(0, true);
    EXPECT_EQ(detect_joystick(), 1);
}

TEST_F(JoystickTest, ReadJoystickCountsSamplesWhileTheTimersRun) {
    gameport_set_axes(0, 40, 80);
    gameport_set_axes(1, 120, 160);
    gameport_set_buttons(0x05);
    JoystickSense = 1;
    // The range is set above the largest axis count used here, 160.
    JoystickRange = 200;
    // The return value is the button mask, and the four positions are left in globals.
    EXPECT_EQ(read_joystick(), 0x05);
    EXPECT_EQ(Joystick1X, 40);
    EXPECT_EQ(Joystick1Y, 80);
    EXPECT_EQ(Joystick2X, 120);
    EXPECT_EQ(Joystick2Y, 160);
    JoystickSense = 2;  // two reads a sample: half the count
    read_joystick();
    EXPECT_EQ(Joystick1X, 20);
    // The fixtures do not reset these globals, and the test of calibration without a joystick
    // expects JoystickRange to be 0.
    JoystickSense = JoystickRange = 0;
}

TEST_F(JoystickTest, CalibrationKeepsTheCentreAndARangeJustPastTheLargestCount) {
    // Each corner and the centre: the stick moved there, a button pressed,
    // then released.
    std::string error;
    // The script moves the stick and presses a button in the same instant, then releases it 200
    // later. The three rounds follow the order in which calibration asks: one corner, the opposite
    // corner, the centre.
    ASSERT_TRUE(input_load_script_text("100 joy 0 10 10\n+0 joybuttons 1\n+200 joybuttons 0\n"
                                       "+200 joy 0 250 240\n+0 joybuttons 2\n+200 joybuttons 0\n"
                                       "+200 joy 0 120 130\n+0 joybuttons 1\n+200 joybuttons 0\n",
                                       &error))
        << error;
    EXPECT_EQ(calibrate_joystick(), 1);
    EXPECT_EQ(JoystickSense, 1);
    // The largest count in the script is 250, and the range is kept 30 above it.
    EXPECT_EQ(JoystickRange, 280);
    // The centre is the position of the third round, 120 and 130, not the middle of the two
    // corners.
    EXPECT_EQ(JoystickCenterX, 120);
    EXPECT_EQ(JoystickCenterY, 130);
    JoystickSense = JoystickRange = 0;
}

TEST_F(InputTest, CalibrationWithoutAJoystickGivesUpAtOnce) {
    EXPECT_EQ(calibrate_joystick(), 0);
    // Giving up leaves the range untouched.
    EXPECT_EQ(JoystickRange, 0);
}

}  // namespace
