// The MOD loader and player as far as they exist yet: the player's flags
// and its place in the driver's interrupt (it mixes nothing), and loaders
// that refuse every module, so the MOD commands report "Error Loading Mod".
// The loader and the player proper replace these bodies.
#include <cstdio>
#include <cstring>

#include "platform/dos_file.h"
#include "runtime/sound/sb_mod.h"

struct sb_mod_file {
    int32_t unused;
};

char sb_mod_error[80] = "";
volatile int sb_mod_active = 0;
int sb_mod_volume = 7;
sb_mod_file* currentMod = nullptr;

namespace {
void set_error(const char* text) {
    std::strncpy(sb_mod_error, text, sizeof sb_mod_error - 1);
    sb_mod_error[sizeof sb_mod_error - 1] = 0;
}
}  // namespace

// A file that opens is refused as not a module this player reads.
sb_mod_file* sb_load_mod_file(const char* file) {
    FILE* f = dos_fopen(file, "rb");
    if (!f) {
        set_error("File not found!");
        return nullptr;
    }
    std::fclose(f);
    set_error("Bad .MOD file!");
    return nullptr;
}

sb_mod_file* sb_load_mod_mem(const uint8_t* data, int32_t) {
    set_error("Bad .MOD file!");
    (void)data;
    return nullptr;
}

void sb_free_mod_file(sb_mod_file* m) { delete m; }

void sb_mod_get_position(int32_t* pattern, int32_t* row, int32_t* index) {
    *pattern = 0;
    *row = 0;
    *index = 0;
}

void sb_mod_initialize_player() {
    sb_mod_volume = 7;
    sb_mod_active = 0;
}

void sb_mod_play(sb_mod_file* m) {
    if (!m) return;
    sb_mod_active = 0;
    currentMod = m;
    sb_mod_active = 1;
}

void sb_mod_pause() { sb_mod_active = 0; }

void sb_mod_resume() { sb_mod_active = 1; }

void sb_mod_parse_file() {}

void sb_mod_parse_file_mono() {}

int sb_mod_module_lock_your_memory() { return 1; }
