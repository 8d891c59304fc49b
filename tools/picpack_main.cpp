// The picpack program: packs the object named on the command line with
// the built-in settings.
#include <cstdio>

#include "tools/picpack.h"

// Pack NAME.tex and its pictures into NAME.qtt.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("Requires filename\n");
        return 1;
    }
    return picpack(argv[1], picpack_settings(), stdout);
}
