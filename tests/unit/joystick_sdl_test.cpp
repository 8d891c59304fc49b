// The game port behind SDL's joysticks (QEL_JOYSTICK=sdl), driven by SDL's
// virtual joysticks: the first device is stick 0 and the second stick 1,
// their axes the port's counts and their first two buttons the sticks'.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/config.h"
#include "platform/joystick_sdl.h"
#include "platform/vpc.h"
#include "runtime/core/commands.h"
#include "runtime/core/status.h"
#include "tests/unit/commands_call.h"

using cmdtest::call;

namespace {

struct SdlJoystickTest : cmdtest::CommandTest {
    int index = -1;
    SDL_Joystick* stick = nullptr;
    void SetUp() override {
        // Both flags are needed: one puts a game port in the machine and the other feeds it from
        // SDL. They have to be in the configuration before the reset that builds the machine from
        // it.
        VpcConfig c = vpc_test_config();
        c.joystick_present = true;
        c.joystick_sdl = true;
        vpc_reset(c);
        CommandTest::SetUp();
    }
    void TearDown() override {
        CommandTest::TearDown();
        // The handle is closed before its device is detached. The two checks cover the test that
        // plugs nothing in.
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        vpc_reset(vpc_test_config());
    }
    // Plug in a virtual joystick of the type with two axes and two buttons.
    SDL_Joystick* plug(SDL_JoystickType type) {
        // The arguments after the type are two axes, two buttons and no hat. The result is a
        // device index, or a negative number on failure.
        index = SDL_JoystickAttachVirtual(type, 2, 2, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        // The test opens the device for itself because SDL's calls that set virtual axes and
        // buttons need an open handle.
        stick = SDL_JoystickOpen(index);
        EXPECT_NE(stick, nullptr) << SDL_GetError();
        return stick;
    }
    int32_t value(int32_t number, std::initializer_list<cmdtest::Arg> args = {}) {
        EXPECT_EQ(call(number, args), kOk) << "command " << number;
        return ret_int;
    }
};

TEST_F(SdlJoystickTest, WithoutADeviceNoJoystickIsDetected) {
    // The port is present in this configuration, but with no device behind it detection must still
    // fail.
    EXPECT_EQ(value(kCmdJoyDetect), 0);
    EXPECT_EQ(call(kCmdJoyX, {0}), kNoJoystick);
}

TEST_F(SdlJoystickTest, AVirtualJoystickMovesStickZero) {
    // The device is attached after the machine was reset, and the commands find it all the same.
    SDL_Joystick* j = plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(value(kCmdJoyDetect), 1);
    EXPECT_EQ(value(kCmdJoyX, {0}), 128);  // at rest: the middle of 0..255
    EXPECT_EQ(value(kCmdJoyY, {0}), 128);
    // SDL's axis runs from -32768 to 32767 and is mapped to counts 0 to 255, so the two ends give
    // 0 and 255.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, 0, -32768), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, 1, 32767), 0);
    EXPECT_EQ(value(kCmdJoyX, {0}), 0);
    EXPECT_EQ(value(kCmdJoyY, {0}), 255);
    EXPECT_EQ(value(kCmdJLeft, {0}), 1);
    EXPECT_EQ(value(kCmdJDown, {0}), 1);
    EXPECT_EQ(value(kCmdJoyFire, {0}), 0);
    // Button 1 is pressed before button 0 to show that the bits are separate: first 2 alone, then
    // 2 + 1 = 3.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, 1, SDL_PRESSED), 0);
    EXPECT_EQ(value(kCmdJoyFire, {0}), 2);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED), 0);
    EXPECT_EQ(value(kCmdJoyFire, {0}), 3);
    EXPECT_EQ(value(kCmdJoyFire, {1}), 0);  // stick 1 has no device
}

TEST_F(SdlJoystickTest, APlainJoystickReadsItsFirstAxesAndButtons) {
    SDL_Joystick* j = plug(SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(j, 0, 16384), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED), 0);
    // (16384 + 32768) / 256 = 192.
    EXPECT_EQ(value(kCmdJoyX, {0}), 192);
    EXPECT_EQ(value(kCmdJoyFire, {0}), 1);
}

TEST(JoystickConfig, QelJoystickNamesNoPortAPortOrSdlsDevices) {
    // The null pointer stands for an unset variable, which means no port, just as "0" does.
    struct {
        const char* value;
        bool present, sdl;
    } cases[] = {{nullptr, false, false}, {"0", false, false}, {"1", true, false}, {"sdl", true, true}};
    for (const auto& c : cases) {
        if (c.value) setenv("QEL_JOYSTICK", c.value, 1);
        else unsetenv("QEL_JOYSTICK");
        const VpcConfig config = vpc_config_from_env();
        EXPECT_EQ(config.joystick_present, c.present) << (c.value ? c.value : "unset");
        EXPECT_EQ(config.joystick_sdl, c.sdl) << (c.value ? c.value : "unset");
    }
    // The environment belongs to the whole process, so the variable is removed to keep it from
    // reaching later tests.
    unsetenv("QEL_JOYSTICK");
}

}  // namespace
