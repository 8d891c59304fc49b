// The program's command-line arguments, counted after the entries that
// name the program.
#include "runtime/core/program_args.h"

int32_t program_arg_count(int argc, int skip) { return argc > skip ? argc - skip : 0; }

const char* program_arg(int argc, char* const* argv, int skip, int64_t n) {
    int64_t i = n + skip;
    if (i < 0 || i >= argc || !argv || !argv[i]) return "";
    return argv[i];
}
