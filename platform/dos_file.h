// Files by DOS names. A DOS path (drive letter, '\' or '/', any letter case)
// is resolved to a host path, each component matched without regard to case.
#pragma once

#include <cstdio>
#include <string>

// Open a file by its DOS name with a C mode string; nullptr on failure.
FILE* dos_fopen(const char* dos_name, const char* mode);
// The host path a DOS name resolves to (the name itself when nothing matches).
std::string dos_resolve_path(const char* dos_name);
