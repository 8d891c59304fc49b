// SDL2 loaded at run time: the window, the SDL audio device and the SDL
// joysticks call it through one table of function pointers, filled by
// dlopen and dlsym the first time one of them needs SDL. A run that never
// opens a window or an SDL device never maps SDL2 and its many libraries.
#pragma once

#include <SDL.h>

#include <string>

// Every SDL2 function the virtual PC calls.
#define QEL_SDL_FUNCTIONS(X)                                                                        \
    X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow)          \
    X(SDL_Delay) X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow)                  \
    X(SDL_GameControllerClose) X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButton)          \
    X(SDL_GameControllerGetJoystick) X(SDL_GameControllerOpen) X(SDL_GameControllerUpdate)          \
    X(SDL_GetDesktopDisplayMode) X(SDL_GetError) X(SDL_GetMouseState) X(SDL_GetRendererOutputSize)  \
    X(SDL_InitSubSystem) X(SDL_IsGameController) X(SDL_JoystickClose) X(SDL_JoystickGetAttached)    \
    X(SDL_JoystickGetAxis) X(SDL_JoystickGetButton) X(SDL_JoystickOpen) X(SDL_JoystickUpdate)       \
    X(SDL_NumJoysticks) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PollEvent)             \
    X(SDL_QuitSubSystem) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_SetHint)   \
    X(SDL_SetRenderDrawColor) X(SDL_SetWindowFullscreen) X(SDL_SetWindowSize) X(SDL_UpdateTexture)

// The table: one pointer for each function, of the type SDL's headers give it.
struct SdlApi {
#define QEL_SDL_POINTER(name) decltype(&::name) name = nullptr;
    QEL_SDL_FUNCTIONS(QEL_SDL_POINTER)
#undef QEL_SDL_POINTER
};

// The shared object loaded: SDL2's run-time library.
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Open `library` and fill `api` with every function; false, with the
// loader's reason in `error` and `api` untouched, when the library does not
// open or lacks one of them.
bool sdl_load_library(const char* library, SdlApi* api, std::string* error);
// Load SDL2 on first call, once for the whole run; false with the reason
// in `sdl_load_error()` when it cannot be loaded (every later call too).
bool sdl_load();
const char* sdl_load_error();
// The loaded functions; only after `sdl_load()` has returned true.
const SdlApi& sdl();
