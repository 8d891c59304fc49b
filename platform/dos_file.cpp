// The DOS path layer over the host file system: the drive table with each
// drive's host root, case-insensitive resolution of each component, DOS
// attributes with the run's own hidden, system and archive bits, DOS
// wildcards and the find-first/next searches, directories and free space.
#include "dos_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "vpc.h"

namespace {

struct Drive {
    DriveKind kind = DriveKind::None;
    std::string root;  // host directory, no trailing '/' except for "/"
    std::string cwd;   // the drive's current directory below its root ("" = root), host spelling
};

struct Search {
    std::vector<DosFindData> entries;
    size_t next = 0;
    bool used = false;
    uint64_t started = 0;  // when it began, to find the oldest
    int generation = 0;    // bumped each time the slot takes a new search
};

// Searches kept at once: a program that starts searches without running them
// to their end reuses the oldest slot instead of piling up directory lists.
constexpr int kMaxSearches = 64;

struct Fs {
    Drive drives[26];
    int current = 3;  // C:
    std::map<std::string, uint8_t> attr_set;  // host path -> bits set through the layer
    std::vector<Search> searches;
    uint64_t searches_started = 0;
};

Fs& fs() {
    static Fs* f = new Fs();
    return *f;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ieq(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// The host's current directory.
std::string host_cwd() {
    std::string d(4096, '\0');
    if (!getcwd(d.data(), d.size())) return "/";
    d.resize(std::strlen(d.c_str()));
    return d;
}

// Join a directory and a name.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The entry of `dir` matching `name`: exact, else the first in name order
// that matches without regard to case; empty when none.
std::string match_component(const std::string& dir, const std::string& name) {
    struct stat st;
    if (lstat(join(dir, name).c_str(), &st) == 0) return name;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return "";
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (ieq(n, name) && (best.empty() || n < best)) best = n;
    }
    closedir(d);
    return best;
}

// Split "X:rest" into the drive (1-26, 0 when none) and the rest, '\' as '/'.
int split_drive(const char* name, std::string* rest) {
    int drive = 0;
    std::string s = name ? name : "";
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        drive = std::toupper(static_cast<unsigned char>(s[0])) - 'A' + 1;
        s = s.substr(2);
    }
    std::replace(s.begin(), s.end(), '\\', '/');
    *rest = s;
    return drive;
}

// Whether host path p lies in (or is) directory root.
bool under(const std::string& p, const std::string& root) {
    if (root == "/") return !p.empty() && p[0] == '/';
    return p == root || (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/');
}

// The host directory a drive's relative names start from.
std::string drive_base(int drive) {
    Fs& f = fs();
    if (drive == f.current) return host_cwd();
    const Drive& d = f.drives[drive - 1];
    return d.cwd.empty() ? d.root : join(d.root, d.cwd);
}

// Resolve a DOS name; `root_of` receives the drive's root when known.
std::string resolve(const char* dos_name, std::string* root_of) {
    vpc_ensure();
    Fs& f = fs();
    std::string rest;
    int drive = split_drive(dos_name, &rest);
    bool named = drive != 0;
    if (!named) drive = f.current;
    const Drive& d = f.drives[drive - 1];
    bool has_files = d.kind != DriveKind::None && !d.root.empty();
    // A drive that is not there (or holds no files) has no names: the empty
    // path opens, finds and makes nothing, as DOS refuses an invalid drive.
    if (named && !has_files) return "";
    // A current drive without files of its own leaves names to the host's
    // directories, from the current one.
    std::string droot = has_files ? d.root : "/";
    if (root_of && has_files) *root_of = d.root;
    std::string path = !rest.empty() && rest[0] == '/' ? droot : has_files ? drive_base(drive) : host_cwd();
    bool trailing = !rest.empty() && rest.back() == '/';
    size_t pos = 0;
    bool matched = true;
    while (pos <= rest.size()) {
        size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        std::string comp = rest.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            if (path != droot && path != "/") {
                size_t cut = path.find_last_of('/');
                path = cut == 0 ? "/" : path.substr(0, cut);
            }
            continue;
        }
        std::string m = matched ? match_component(path, comp) : "";
        if (m.empty()) {
            matched = false;
            m = comp;
        }
        path = join(path, m);
    }
    if (trailing && !path.empty() && path.back() != '/') path += '/';
    return path;
}

// DOS packed time and date of a host time.
void dos_stamp(time_t t, uint16_t* time_out, uint16_t* date_out) {
    tm lt{};
    localtime_r(&t, &lt);
    int year = lt.tm_year + 1900;
    if (year < 1980) year = 1980;
    *date_out = static_cast<uint16_t>(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
    *time_out = static_cast<uint16_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
}

// Attributes of a host path (with its name for the hidden rule); -1 when missing.
int host_attributes(const std::string& path, const std::string& name, const struct stat& st) {
    int a = 0;
    if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= kAttrHidden;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) a |= kAttrSystem;
    if (S_ISREG(st.st_mode)) a |= kAttrArchive;
    auto it = fs().attr_set.find(path);
    if (it != fs().attr_set.end()) {
        a &= ~(kAttrHidden | kAttrSystem | kAttrArchive);
        a |= it->second & (kAttrHidden | kAttrSystem | kAttrArchive);
    }
    return a;
}

// The last component of a host path.
std::string base_name(const std::string& p) {
    std::string s = p;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    size_t cut = s.find_last_of('/');
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

// Match one field (name or extension) of a DOS wildcard.
bool match_field(const std::string& pat, const std::string& s) {
    size_t i = 0;
    for (char pc : pat) {
        if (pc == '*') return true;
        if (pc == '?') {
            if (i < s.size()) ++i;
            continue;
        }
        if (i >= s.size() || std::toupper(static_cast<unsigned char>(pc)) != std::toupper(static_cast<unsigned char>(s[i])))
            return false;
        ++i;
    }
    return i == s.size();
}

// Split a name at its last dot ("." and ".." have no extension).
void split_ext(const std::string& n, std::string* base, std::string* ext) {
    size_t dot = n.find_last_of('.');
    if (n == "." || n == ".." || dot == std::string::npos || dot == 0) {
        *base = n;
        ext->clear();
    } else {
        *base = n.substr(0, dot);
        *ext = n.substr(dot + 1);
    }
}

}  // namespace

std::string dos_resolve_path(const char* dos_name) { return resolve(dos_name, nullptr); }

FILE* dos_fopen(const char* dos_name, const char* mode) {
    if (!dos_name || !*dos_name) return nullptr;
    FILE* f = std::fopen(dos_resolve_path(dos_name).c_str(), mode);
    // DOS opens no directory as a file (the host would, for reading).
    struct stat st;
    if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        errno = EACCES;
        return nullptr;
    }
    return f;
}

bool dos_exists(const char* dos_name) {
    struct stat st;
    return dos_name && *dos_name && stat(dos_resolve_path(dos_name).c_str(), &st) == 0;
}

int dos_get_attributes(const char* dos_name) {
    if (!dos_name || !*dos_name) return -1;
    std::string p = dos_resolve_path(dos_name);
    struct stat st;
    if (stat(p.c_str(), &st) != 0) return -1;
    return host_attributes(p, base_name(p), st);
}

int dos_set_attributes(const char* dos_name, uint8_t attrib) {
    if (!dos_name || !*dos_name) return -1;
    std::string p = dos_resolve_path(dos_name);
    struct stat st;
    if (stat(p.c_str(), &st) != 0) return -1;
    mode_t m = st.st_mode & 07777;
    m = (attrib & kAttrReadOnly) ? (m & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
    if (chmod(p.c_str(), m) != 0) return -1;
    fs().attr_set[p] = static_cast<uint8_t>(attrib & (kAttrHidden | kAttrSystem | kAttrArchive));
    return 0;
}

int dos_chdir(const char* dos_path) {
    if (!dos_path || !*dos_path) return -1;
    Fs& f = fs();
    std::string rest;
    int drive = split_drive(dos_path, &rest);
    std::string root;
    std::string p = resolve(dos_path, &root);
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    if (drive != 0 && drive != f.current) {
        Drive& d = f.drives[drive - 1];
        std::string rel = p.size() > d.root.size() ? p.substr(d.root == "/" ? 1 : d.root.size() + 1) : "";
        while (!rel.empty() && rel.back() == '/') rel.pop_back();
        d.cwd = rel;
        return 0;
    }
    return chdir(p.c_str()) == 0 ? 0 : -1;
}

int dos_mkdir(const char* dos_path) {
    if (!dos_path || !*dos_path) return -1;
    return mkdir(dos_resolve_path(dos_path).c_str(), 0777) == 0 ? 0 : -1;
}

int dos_rmdir(const char* dos_path) {
    if (!dos_path || !*dos_path) return -1;
    return rmdir(dos_resolve_path(dos_path).c_str()) == 0 ? 0 : -1;
}

int dos_unlink(const char* dos_name) {
    if (!dos_name || !*dos_name) return -1;
    std::string p = dos_resolve_path(dos_name);
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    if (!(st.st_mode & S_IWUSR)) return -1;  // DOS refuses to delete a read-only file
    if (unlink(p.c_str()) != 0) return -1;
    fs().attr_set.erase(p);
    return 0;
}

int dos_rename(const char* old_name, const char* new_name) {
    if (!old_name || !*old_name || !new_name || !*new_name) return -1;
    std::string a = dos_resolve_path(old_name), b = dos_resolve_path(new_name);
    struct stat st;
    if (stat(b.c_str(), &st) == 0) return -1;  // DOS does not replace a file
    return std::rename(a.c_str(), b.c_str()) == 0 ? 0 : -1;
}

std::string dos_getcwd() {
    vpc_ensure();
    Fs& f = fs();
    const Drive& d = f.drives[f.current - 1];
    std::string cwd = host_cwd();
    std::string rel;
    if (!d.root.empty() && under(cwd, d.root)) rel = cwd.substr(d.root == "/" ? 1 : d.root.size());
    else rel = cwd.substr(1);
    while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
    std::replace(rel.begin(), rel.end(), '/', '\\');
    std::string out(1, static_cast<char>('A' + f.current - 1));
    return out + ":\\" + upper(rel);
}

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
    std::string pb, pe, nb, ne;
    if (pattern == "*.*") return true;
    split_ext(pattern, &pb, &pe);
    if (pattern.find('.') == std::string::npos) pe.clear();
    split_ext(name, &nb, &ne);
    if (name == "." || name == "..") return match_field(pb, name) && match_field(pe, "");
    return match_field(pb, nb) && match_field(pe, ne);
}

int dos_findfirst(const char* pattern, int attrib, DosFindData* out) {
    vpc_ensure();
    Fs& f = fs();
    std::string pat = pattern ? pattern : "";
    std::replace(pat.begin(), pat.end(), '\\', '/');
    size_t cut = pat.find_last_of("/:");
    std::string dir_part = cut == std::string::npos ? "" : pat.substr(0, cut + 1);
    std::string wild = cut == std::string::npos ? pat : pat.substr(cut + 1);
    if (wild.empty()) wild = "*.*";
    std::string root;
    std::string dir = resolve(dir_part.empty() ? "." : (dir_part.back() == ':' ? (dir_part + ".").c_str() : dir_part.c_str()), &root);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    Search s;
    s.used = true;
    std::vector<std::string> names;
    bool at_root = root.empty() || dir == root;
    if (!at_root) {
        names.push_back(".");
        names.push_back("..");
    }
    if (DIR* d = opendir(dir.c_str())) {
        std::vector<std::string> host;
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") host.push_back(n);
        }
        closedir(d);
        std::sort(host.begin(), host.end());
        names.insert(names.end(), host.begin(), host.end());
    }
    for (const std::string& n : names) {
        if (!dos_wildcard_match(wild, n)) continue;
        std::string p = n == "." ? dir : n == ".." ? join(dir, "..") : join(dir, n);
        struct stat st;
        if (stat(p.c_str(), &st) != 0) continue;
        int a = host_attributes(n == "." || n == ".." ? dir : p, n, st);
        if (n == "." || n == "..") a = (a & ~(kAttrHidden | kAttrArchive)) | kAttrDirectory;
        if ((a & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~attrib) continue;
        if (attrib == kAttrVolume) continue;
        DosFindData e{};
        e.attrib = static_cast<uint8_t>(a);
        e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFFu));
        dos_stamp(st.st_mtime, &e.time, &e.date);
        std::string shown = upper(n);
        std::strncpy(e.name, shown.c_str(), sizeof e.name - 1);
        s.entries.push_back(e);
    }
    // A finished search's slot, else a new one, else the oldest search's.
    size_t slot = f.searches.size();
    for (size_t i = 0; i < f.searches.size(); ++i)
        if (!f.searches[i].used) {
            slot = i;
            break;
        }
    if (slot == f.searches.size()) {
        if (f.searches.size() < static_cast<size_t>(kMaxSearches)) {
            f.searches.push_back(Search{});
        } else {
            slot = 0;
            for (size_t i = 1; i < f.searches.size(); ++i)
                if (f.searches[i].started < f.searches[slot].started) slot = i;
        }
    }
    Search& into = f.searches[slot];
    s.generation = (into.generation + 1) % (INT32_MAX / kMaxSearches);
    s.started = ++f.searches_started;
    into = std::move(s);
    // The handle names the slot and its generation, so a record of a search
    // whose slot was taken over ends instead of reading the newer search.
    out->handle = into.generation * kMaxSearches + static_cast<int>(slot);
    return dos_findnext(out);
}

int dos_findnext(DosFindData* out) {
    Fs& f = fs();
    if (!out || out->handle < 0) return -1;
    size_t slot = static_cast<size_t>(out->handle % kMaxSearches);
    if (slot >= f.searches.size()) return -1;
    Search& s = f.searches[slot];
    if (!s.used || s.generation != out->handle / kMaxSearches) return -1;
    if (s.next >= s.entries.size()) {
        // Finished: the slot is free again (its generation stays, so this
        // record keeps answering -1 when the slot is reused).
        s.used = false;
        s.entries.clear();
        s.entries.shrink_to_fit();
        s.next = 0;
        return -1;
    }
    int h = out->handle;
    *out = s.entries[s.next++];
    out->handle = h;
    return 0;
}

int dos_getdrive() {
    vpc_ensure();
    return fs().current;
}

int dos_drive_count() {
    int last = 5;
    for (int i = 0; i < 26; ++i)
        if (fs().drives[i].kind != DriveKind::None) last = std::max(last, i + 1);
    return last;
}

int dos_setdrive(int drive) {
    vpc_ensure();
    Fs& f = fs();
    if (drive >= 1 && drive <= 26 && drive != f.current) {
        Drive& d = f.drives[drive - 1];
        if (d.kind != DriveKind::None && !d.root.empty()) {
            std::string target = d.cwd.empty() ? d.root : join(d.root, d.cwd);
            // Remember where the old drive was, then move.
            Drive& old = f.drives[f.current - 1];
            std::string cwd = host_cwd();
            if (!old.root.empty() && under(cwd, old.root))
                old.cwd = cwd.size() > old.root.size() ? cwd.substr(old.root == "/" ? 1 : old.root.size() + 1) : "";
            if (chdir(target.c_str()) == 0) f.current = drive;
        }
    }
    return dos_drive_count();
}

DriveKind dos_drive_kind(int drive) {
    vpc_ensure();
    return drive >= 1 && drive <= 26 ? fs().drives[drive - 1].kind : DriveKind::None;
}

bool dos_getdfree(int drive, DosDiskFree* out) {
    vpc_ensure();
    Fs& f = fs();
    if (drive == 0) drive = f.current;
    *out = {0, 0, 512, 65535};
    if (drive < 1 || drive > 26) return false;
    const Drive& d = f.drives[drive - 1];
    if (d.kind == DriveKind::None || d.root.empty()) return false;
    struct statvfs v;
    std::string where = drive == f.current ? host_cwd() : d.root;
    if (statvfs(where.c_str(), &v) != 0) return false;
    uint64_t avail = uint64_t(v.f_bavail) * v.f_frsize, total = uint64_t(v.f_blocks) * v.f_frsize;
    out->sectors_per_cluster = 64;
    out->available_clusters = static_cast<uint16_t>(std::min<uint64_t>(avail / 32768, 65535));
    out->total_clusters = static_cast<uint16_t>(std::min<uint64_t>(total / 32768, 65535));
    return true;
}

uint32_t dos_free_bytes(int drive) {
    vpc_ensure();
    Fs& f = fs();
    if (drive == 0) drive = f.current;
    if (drive < 1 || drive > 26 || f.drives[drive - 1].root.empty()) return 0;
    struct statvfs v;
    std::string where = drive == f.current ? host_cwd() : f.drives[drive - 1].root;
    if (statvfs(where.c_str(), &v) != 0) return 0;
    uint64_t avail = uint64_t(v.f_bavail) * v.f_frsize;
    return avail > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(avail);
}

void dos_file_reset(const VpcConfig& config) {
    Fs& f = fs();
    for (Drive& d : f.drives) d = Drive{};
    f.attr_set.clear();
    f.searches.clear();
    std::string cwd = host_cwd();
    size_t best = 0;
    f.current = 3;
    for (const DriveConfig& c : config.drives) {
        int i = c.letter - 'A';
        if (i < 0 || i >= 26) continue;
        Drive& d = f.drives[i];
        d.kind = c.kind;
        d.root = c.host_root;
        while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();
        if (!d.root.empty() && under(cwd, d.root) && d.root.size() >= best) {
            best = d.root.size();
            f.current = i + 1;
        }
    }
}
