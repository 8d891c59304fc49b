// The tools' case-blind file lookup and bounded reads.
#include "tools/host_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <strings.h>

namespace {

// True when `path` names a regular file (a folder does not open as one).
bool is_regular(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of `folder` whose name equals `name` ignoring case; "" when none does.
std::string case_blind_entry(const std::string& folder, const std::string& name) {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return "";
    std::string found;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

FILE* open_for_reading(const std::string& path) {
    if (is_regular(path)) return std::fopen(path.c_str(), "rb");
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return nullptr;
    const std::string entry = case_blind_entry(folder, name);
    if (entry.empty() || !is_regular(folder + entry)) return nullptr;
    return std::fopen((folder + entry).c_str(), "rb");
}

bool read_bounded(FILE* f, size_t limit, std::vector<uint8_t>* out) {
    out->clear();
    uint8_t chunk[65536];
    while (out->size() < limit) {
        const size_t want = limit - out->size() < sizeof chunk ? limit - out->size() : sizeof chunk;
        const size_t got = std::fread(chunk, 1, want, f);
        out->insert(out->end(), chunk, chunk + got);
        if (got < want) return !std::ferror(f);
    }
    return true;
}
