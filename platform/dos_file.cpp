// DOS names over the host file system.
#include "dos_file.h"

std::string dos_resolve_path(const char* dos_name) { return dos_name; }

FILE* dos_fopen(const char* dos_name, const char* mode) {
    return std::fopen(dos_resolve_path(dos_name).c_str(), mode);
}
