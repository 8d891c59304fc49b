// Writes a C file holding the address of every entry point of the command
// groups named on the command line, so that a program built from it links
// only when the compiled runtime defines each of them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/commands.h"
#include "translator/qel2c.h"

namespace {

const char* const kGroupNames[kCmdGroupCount] = {
    "strings", "dos", "banks", "lists", "text", "input", "sprites", "screens",
    "drawing", "ui", "sound", "modcells", "td", "pack", "serial", "palette",
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<bool> wanted(kCmdGroupCount, false);
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        for (int g = 0; g < kCmdGroupCount; ++g) {
            if (std::strcmp(argv[i], kGroupNames[g]) == 0) wanted[g] = known = true;
        }
        if (!known) {
            std::fprintf(stderr, "unknown command group %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("/* Generated: every entry point of the groups built so far. */\n");
    std::printf("#define QEL_LIB_NO_MAIN\n#include \"compiled/qel_lib.h\"\n\n");
    std::printf("typedef void (*qel_entry)(void);\n");
    std::printf("const qel_entry qel_entry_points[] = {\n");
    int count = 0;
    for (int n = 0; n < kSysprocCount; ++n) {
        if (!wanted[static_cast<int>(kCommandGroup[n])]) continue;
        for (const qel2c::EntryPoint& e : qel2c::entry_points_of(n)) {
            std::printf("    (qel_entry)%s,\n", e.name.c_str());
            ++count;
        }
    }
    std::printf("    0,\n};\nconst int qel_entry_point_count = %d;\n", count);
    return 0;
}
