// Fuzz the compiler: any bytes, as a source file, must compile to p-code or
// be refused with a report, without reading or writing outside a buffer and
// without leaving a counted allocation behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/alloc.h"
#include "interp/driver.h"
#include "interp/line_source.h"

namespace {

// A private directory for the source and the p-code dump, entered once.
void enter_work_directory() {
    static bool entered = false;
    if (entered) return;
    char templ[] = "/tmp/qelfuzzXXXXXX";
    const char* dir = mkdtemp(templ);
    if (!dir || chdir(dir) != 0) std::abort();
    entered = true;
}

}  // namespace

// One input: the whole source file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    enter_work_directory();
    FILE* f = std::fopen("fuzz.qel", "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    FileLineSource source("fuzz.qel");
    compile_and_run(source, 9, 1, 0, nullptr);
    if (malfreecntr != 0) std::abort();
    return 0;
}
