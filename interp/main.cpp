// QELrt: compile a Qel Basic source file to p-code and run it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "interp/driver.h"
#include "interp/line_source.h"
#include "platform/dos_file.h"
#include "platform/dos_stdio.h"
#include "platform/extender.h"
#include "runtime/core/alloc.h"

namespace {

// The current directory, however long it is.
std::string current_directory() {
    std::string dir(256, '\0');
    while (!getcwd(dir.data(), dir.size())) {
        if (errno != ERANGE) return std::string();
        dir.resize(dir.size() * 2);
    }
    dir.resize(std::strlen(dir.c_str()));
    return dir;
}

// Index of the last ':', '\' or '/' of a path (the first character never
// counts); -1 when there is none.
int last_separator(const char* path) {
    for (int i = static_cast<int>(std::strlen(path)) - 1; i > 0; --i)
        if (path[i] == ':' || path[i] == '\\' || path[i] == '/') return i;
    return -1;
}

int exit_status(RunOutcome outcome) {
    return outcome == RunOutcome::Ended || outcome == RunOutcome::Compiled ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    fpu_mask_all_exceptions();
    if (argc < 2) {
        dos_puts_stdout("\n\n Usage QELrt file.QEL\n");
        dos_flush_stdout();
        return 255;
    }

    const char* path = argv[1];
    std::strncpy(source_name, path, kSourceNameMax);
    source_name[kSourceNameMax] = '\0';
    const std::string saved_dir = current_directory();

    // Run inside the source's directory, so the program's relative file
    // names resolve there; the whole file name is kept, however long.
    std::string dir_part;
    int sep = last_separator(path);
    if (sep >= 0) {
        dir_part.assign(path, static_cast<size_t>(sep) + 1);
        std::strncpy(source_name, path + sep + 1, kSourceNameMax);
        source_name[kSourceNameMax] = '\0';
    }
    bool moved = false;
    if (!dir_part.empty()) {
        std::string host_dir = dos_resolve_path(dir_part.c_str());
        moved = chdir(host_dir.c_str()) == 0;
        if (!moved) {
            // The directory could not be entered: open the source by its full name.
            std::strncpy(source_name, path, kSourceNameMax);
            source_name[kSourceNameMax] = '\0';
        }
    }

    FileLineSource source(source_name);
    compile_and_run(source, 0, 1, argc, argv);

    if (moved && !saved_dir.empty() && chdir(saved_dir.c_str()) != 0)
        dos_printf("\nCannot return to directory %s\n", saved_dir.c_str());
    report_alloc_counters();
    dos_flush_stdout();
    return exit_status(last_outcome);
}
