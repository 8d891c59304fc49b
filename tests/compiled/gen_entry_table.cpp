// Writes a C file holding the address of every entry point of the command
// groups (and single commands, written +Name; -Name leaves one out of a
// group named before it) named on the command line,
// and a function that calls each of them once with zero and empty
// arguments, so that a program built from it links only when the compiled
// runtime defines each of them, and runs each.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/commands.h"
#include "runtime/core/tables.h"
#include "translator/qel2c.h"

namespace {

const char* const kGroupNames[kCmdGroupCount] = {
    "strings", "dos", "banks", "lists", "text", "input", "sprites", "screens",
    "drawing", "ui", "sound", "modcells", "td", "pack", "serial", "palette",
};

// The arguments of a call with every argument zero or empty, from the
// entry point's prototype.
std::string zero_arguments(const std::string& prototype) {
    const size_t open = prototype.find('('), close = prototype.rfind(')');
    const std::string params = prototype.substr(open + 1, close - open - 1);
    if (params == "void") return "";
    std::string out;
    size_t at = 0;
    while (at <= params.size()) {
        size_t comma = params.find(", ", at);
        if (comma == std::string::npos) comma = params.size();
        const std::string type = params.substr(at, comma - at);
        if (!out.empty()) out += ", ";
        out += type == "float" ? "0.0f" : type == "long" ? "0" : "\"\"";
        at = comma + 2;
    }
    return out;
}

// The entry points that wait for a key or a mouse button, which a run of
// every entry point cannot wait for.
bool waits_for_input(const std::string& name) {
    static const char* const kWaiting[] = {"s_WaitKey", "s_WaitMouse", "s_Win", "s_Fsel"};
    for (const char* w : kWaiting)
        if (name == w) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<bool> wanted(kSysprocCount, false);
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        if (argv[i][0] == '+' || argv[i][0] == '-') {
            for (int n = 0; n < kSysprocCount; ++n)
                if (strcasecmp(argv[i] + 1, sysprocs[n].name) == 0) {
                    wanted[n] = argv[i][0] == '+';
                    known = true;
                }
        } else {
            for (int g = 0; g < kCmdGroupCount; ++g) {
                if (std::strcmp(argv[i], kGroupNames[g]) != 0) continue;
                known = true;
                for (int n = 0; n < kSysprocCount; ++n)
                    if (static_cast<int>(kCommandGroup[n]) == g) wanted[n] = true;
            }
        }
        if (!known) {
            std::fprintf(stderr, "unknown command group or command %s\n", argv[i]);
            return 2;
        }
    }
    std::vector<qel2c::EntryPoint> entries;
    for (int n = 0; n < kSysprocCount; ++n)
        if (wanted[n])
            for (const qel2c::EntryPoint& e : qel2c::entry_points_of(n)) entries.push_back(e);

    std::printf("/* Generated: every entry point of the groups built so far. */\n");
    std::printf("#define QEL_LIB_NO_MAIN\n#include \"compiled/qel_lib.h\"\n\n");
    std::printf("typedef void (*qel_entry)(void);\n");
    std::printf("const qel_entry qel_entry_points[] = {\n");
    for (const qel2c::EntryPoint& e : entries) std::printf("    (qel_entry)%s,\n", e.name.c_str());
    std::printf("    0,\n};\nconst int qel_entry_point_count = %d;\n\n", static_cast<int>(entries.size()));
    std::printf("/* Call each entry point once, but those that wait for a key or a\n"
                "   button (they are in the table above); the number of calls. */\n");
    std::printf("int call_every_entry_point(void) {\n");
    int calls = 0;
    for (const qel2c::EntryPoint& e : entries) {
        if (waits_for_input(e.name)) continue;
        std::printf("    %s(%s);\n", e.name.c_str(), zero_arguments(e.prototype).c_str());
        ++calls;
    }
    std::printf("    return %d;\n}\n", calls);
    return 0;
}
