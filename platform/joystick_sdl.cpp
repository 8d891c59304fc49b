// SDL2's joysticks and game controllers at the game port: an axis of
// -32768..32767 becomes a count of 0..255 (128 at rest), the first two
// buttons (a game controller's A and B) the stick's buttons 1 and 2.
// Devices that come and go are opened and closed as they do.
#include "joystick_sdl.h"

#include "sdl_loader.h"

#include <cstdio>

#include "gameport.h"

namespace {

// One stick's device: a game controller or a plain joystick.
struct Device {
    SDL_GameController* pad = nullptr;
    SDL_Joystick* joy = nullptr;
};

struct Backend {
    bool up = false;
    Device sticks[2];
};

Backend& be() {
    static Backend* b = new Backend();
    return *b;
}

// Close a stick's device.
void close_device(Device& d) {
    if (d.pad) sdl().SDL_GameControllerClose(d.pad);
    else if (d.joy) sdl().SDL_JoystickClose(d.joy);
    d = Device{};
}

// The device's joystick, whichever way it was opened.
SDL_Joystick* joystick_of(const Device& d) { return d.pad ? sdl().SDL_GameControllerGetJoystick(d.pad) : d.joy; }

// Open device `index` for a stick.
void open_device(Device& d, int index) {
    if (sdl().SDL_IsGameController(index)) d.pad = sdl().SDL_GameControllerOpen(index);
    if (!d.pad) d.joy = sdl().SDL_JoystickOpen(index);
}

// SDL's joysticks cannot start, for `why`: both sticks unplugged; false.
bool unplugged(const char* why) {
    std::fprintf(stderr, "QELrt: no SDL joysticks (%s)\n", why);
    gameport_connect(0, false);
    gameport_connect(1, false);
    return false;
}

// An SDL axis as a game-port count.
int count_of(Sint16 v) { return (int(v) + 32768) >> 8; }

}  // namespace

bool joystick_sdl_open() {
    Backend& b = be();
    if (b.up) return true;
    if (!sdl_load()) return unplugged(sdl_load_error());
    sdl().SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl().SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return unplugged(sdl().SDL_GetError());
    b.up = true;
    gameport_set_refresh(&joystick_sdl_refresh);
    joystick_sdl_refresh();
    return true;
}

void joystick_sdl_close() {
    Backend& b = be();
    if (!b.up) return;
    gameport_set_refresh(nullptr);
    for (Device& d : b.sticks) close_device(d);
    sdl().SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    b.up = false;
}

void joystick_sdl_refresh() {
    Backend& b = be();
    if (!b.up) return;
    sdl().SDL_JoystickUpdate();
    sdl().SDL_GameControllerUpdate();
    int pressed = 0;
    for (int s = 0; s < 2; ++s) {
        Device& d = b.sticks[s];
        if ((d.pad || d.joy) && !sdl().SDL_JoystickGetAttached(joystick_of(d))) close_device(d);
        if (!d.pad && !d.joy && sdl().SDL_NumJoysticks() > s) open_device(d, s);
        if (!d.pad && !d.joy) {
            gameport_connect(s, false);
            continue;
        }
        gameport_connect(s, true);
        bool b1, b2;
        int x, y;
        if (d.pad) {
            x = count_of(sdl().SDL_GameControllerGetAxis(d.pad, SDL_CONTROLLER_AXIS_LEFTX));
            y = count_of(sdl().SDL_GameControllerGetAxis(d.pad, SDL_CONTROLLER_AXIS_LEFTY));
            b1 = sdl().SDL_GameControllerGetButton(d.pad, SDL_CONTROLLER_BUTTON_A);
            b2 = sdl().SDL_GameControllerGetButton(d.pad, SDL_CONTROLLER_BUTTON_B);
        } else {
            x = count_of(sdl().SDL_JoystickGetAxis(d.joy, 0));
            y = count_of(sdl().SDL_JoystickGetAxis(d.joy, 1));
            b1 = sdl().SDL_JoystickGetButton(d.joy, 0);
            b2 = sdl().SDL_JoystickGetButton(d.joy, 1);
        }
        gameport_set_axes(s, x, y);
        pressed |= (b1 ? 1 : 0) << (s * 2);
        pressed |= (b2 ? 2 : 0) << (s * 2);
    }
    gameport_set_buttons(pressed);
}
