// The program's own command-line arguments, as GetMaxArg and GetArg see
// them. The command line is the caller's (the interpreter's and a
// translated program's main store their own), and so is how many of its
// first entries are not program arguments: the interpreter and the source
// file for QELrt, the program's own name for a translated program.
#pragma once

#include <cstdint>

// GetMaxArg: the number of entries after the first `skip`, not below 0.
int32_t program_arg_count(int argc, int skip);
// GetArg: entry n + skip of the command line; the empty text when that lies
// outside 0 to argc - 1 or the line has no such entry.
const char* program_arg(int argc, char* const* argv, int skip, int64_t n);
