// Fuzz the compiler: any bytes, as the text of a source, must compile to
// p-code or be refused with a report, without reading or writing outside a
// buffer and without leaving a counted allocation behind. The input is read
// straight from memory; only the include files it names come from disk.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/core/alloc.h"
#include "interp/driver.h"
#include "interp/line_source.h"

namespace {

// A private, empty directory, entered once, where the include files that an
// input names are looked for.
void enter_work_directory() {
    static bool entered = false;
    if (entered) return;
    char templ[] = "/tmp/qelfuzzXXXXXX";
    const char* dir = mkdtemp(templ);
    if (!dir || chdir(dir) != 0) std::abort();
    entered = true;
}

}  // namespace

// One input: the whole source text, compiled without running (action 1 writes
// no file, only the report).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    enter_work_directory();
    MemoryLineSource source("fuzz.qel", std::string_view(reinterpret_cast<const char*>(data), size));
    compile_and_run(source, 1, 1, 0, nullptr);
    if (malfreecntr != 0) std::abort();
    return 0;
}
