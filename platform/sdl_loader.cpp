// The run-time loader of SDL2: the library is opened by its soname the
// first time the window, the audio device or the joysticks need it, and
// stays loaded to the end of the process (SDL's threads may still run
// while the program exits). A missing library or function is reported
// once, the same way each caller reports SDL failing to start.
#include "sdl_loader.h"

#include <dlfcn.h>

namespace {

struct Loader {
    bool tried = false;
    bool loaded = false;
    SdlApi api;
    std::string error;
};

// The loader's state.
Loader& loader() {
    static Loader* l = new Loader();
    return *l;
}

}  // namespace

bool sdl_load_library(const char* library, SdlApi* api, std::string* error) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        *error = why ? why : std::string(library) + ": cannot be loaded";
        return false;
    }
    SdlApi found;
    // Each function by its name; the first that is missing stops the load.
#define QEL_SDL_RESOLVE(name)                                                        \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name));       \
    if (!found.name) {                                                               \
        *error = std::string(library) + ": no function " #name;                      \
        dlclose(handle);                                                             \
        return false;                                                                \
    }
    QEL_SDL_FUNCTIONS(QEL_SDL_RESOLVE)
#undef QEL_SDL_RESOLVE
    *api = found;
    return true;
}

bool sdl_load() {
    Loader& l = loader();
    if (!l.tried) {
        l.tried = true;
        l.loaded = sdl_load_library(kSdlLibrary, &l.api, &l.error);
    }
    return l.loaded;
}

const char* sdl_load_error() { return loader().error.c_str(); }

const SdlApi& sdl() { return loader().api; }
