// picpack's object definition and picture files and the packing itself.
// The definition is checked against its file's size before anything is
// written; each picture is checked against the sizes the engine takes
// (1 to 1,024 bytes a column, at least one column) and against its own
// file's bytes, and one that fails is reported and left out.
#include "tools/picpack.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "runtime/td/le_bytes.h"
#include "runtime/td/qtt_format.h"
#include "tools/host_files.h"

namespace {

// The object definition: a 12-byte head (4 bytes not read, S, a second
// side count, F, K), K cells of 6 bytes, 16 action entries, S x F names of
// 10 bytes, S x F mirror flags.
constexpr size_t kTexHeadSize = 12;
constexpr size_t kTexCellSize = 6;
constexpr size_t kTexActions = 16;
constexpr size_t kTexNameSize = 10;
// The picture file: a 14-byte head (4 bytes not read, W, H, x and y
// origins, a count), then W x H pixels.
constexpr size_t kPicHeadSize = 14;

// The built-in picture folder: the current directory.
constexpr const char* kPictureFolder = "";

// Read exactly n bytes; false when the file ends first.
bool read_exact(FILE* f, void* to, size_t n) { return std::fread(to, 1, n, f) == n; }

// The size of an open file, -1 when it cannot be told.
int64_t file_size(FILE* f) {
    struct stat st{};
    return fstat(fileno(f), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The characters of a 10-byte name field (all ten when it has no NUL).
std::string field_name(const uint8_t* field) {
    std::string s;
    for (size_t i = 0; i < kTexNameSize && field[i]; ++i) s.push_back(static_cast<char>(field[i]));
    return s;
}

// A name in ASCII lower case, the key that makes names equal ignoring case.
std::string folded(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The distinct picture names in order of first appearance.
struct PictureList {
    std::vector<std::string> names;
    std::unordered_set<std::string> keys;

    // Add a name unless one equal to it ignoring case is listed.
    void add(const std::string& name) {
        if (keys.insert(folded(name)).second) names.push_back(name);
    }
};

// The folder as a prefix of file names.
std::string folder_prefix(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// Write bytes to the output; false when they do not all go.
bool put(FILE* o, const std::vector<uint8_t>& b) {
    return b.empty() || std::fwrite(b.data(), 1, b.size(), o) == b.size();
}

enum class PictureResult { kAppended, kMissing, kBad };

// Append the record of one picture: its name, W, H and the two origins,
// then its W x H pixels copied as they are.
PictureResult append_picture(const std::string& name, const std::string& path, FILE* o, bool listing,
                             FILE* out, bool* write_failed) {
    FILE* f = open_for_reading(path);
    if (!f) {
        std::fprintf(out, "Cannot open file %s\n", path.c_str());
        return PictureResult::kMissing;
    }
    uint8_t head[kPicHeadSize];
    std::vector<uint8_t> pixels;
    bool good = read_exact(f, head, sizeof head);
    const int32_t w = good ? le_u16(head + 4) : 0;
    const int32_t h = good ? le_s16(head + 6) : 0;
    good = good && w >= 1 && w <= kQttMaxColumnLength && h >= 1;
    if (good) {
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        good = read_exact(f, pixels.data(), pixels.size());
    }
    std::fclose(f);
    if (!good) {
        std::fprintf(out, "Bad picture file %s\n", path.c_str());
        return PictureResult::kBad;
    }
    const int32_t x = le_s16(head + 8), y = le_s16(head + 10), count = le_u16(head + 12);
    std::vector<uint8_t> record;
    qtt_put_picture(record, name, w, h, x, y, pixels.data(), pixels.size());
    if (!put(o, record)) *write_failed = true;
    if (listing) std::fprintf(out, "[%s.pic %d,%d (%d,%d) %d]\n", name.c_str(), w, h, x, y, count);
    return PictureResult::kAppended;
}

}  // namespace

PicpackSettings picpack_settings() {
    PicpackSettings s;
    s.picture_folder = kPictureFolder;
    if (const char* dir = std::getenv("QEL_PICDIR")) s.picture_folder = dir;
    return s;
}

int picpack(const std::string& name, const PicpackSettings& settings, FILE* out) {
    FILE* tex = open_for_reading(name + ".tex");
    if (!tex) {
        std::fprintf(out, "Cannot open file\n");
        return 1;
    }
    // The head, and a definition whose parts all lie in its file.
    uint8_t head[kTexHeadSize];
    const bool have_head = read_exact(tex, head, sizeof head);
    const int32_t sides = have_head ? le_u16(head + 4) : 0, sides2 = have_head ? le_u16(head + 6) : 0;
    const int32_t frames = have_head ? le_u16(head + 8) : 0, cells = have_head ? le_u16(head + 10) : 0;
    const int64_t slots = int64_t{sides} * frames;
    const int64_t need = int64_t{kTexHeadSize} + int64_t{kTexCellSize} * cells + 2 * int64_t{kTexActions} +
                         int64_t{kTexNameSize + 1} * slots;
    if (!have_head || sides < 1 || sides > kQttMaxSides || frames < 1 || file_size(tex) < need) {
        std::fclose(tex);
        std::fprintf(out, "Bad definition file\n");
        return 1;
    }

    const std::string output = name + (settings.library ? ".qtt" : ".qt");
    FILE* o = std::fopen(output.c_str(), "wb");
    if (!o) {
        std::fclose(tex);
        std::fprintf(out, "Error creating output file\n");
        return -1;
    }
    bool write_failed = false;
    bool read_failed = false;

    std::fprintf(out, "Number of Sides %d\n", sides);
    std::fprintf(out, "Number of Sides2 %d\n", sides2);
    std::fprintf(out, "Number of Frames %d\n", frames);
    std::fprintf(out, "Number of Cells %d\n", cells);
    if (settings.library) {
        std::vector<uint8_t> h;
        qtt_put_library_header(h, static_cast<uint16_t>(sides), static_cast<uint16_t>(frames));
        if (!put(o, h)) write_failed = true;
    }

    for (int32_t i = 0; i < cells && !read_failed; ++i) {
        uint8_t c[kTexCellSize];
        read_failed = !read_exact(tex, c, sizeof c);
        if (!read_failed && settings.listing)
            std::fprintf(out, "CELL(%d) : Frame %d,Delay %d,Next %d\n", i, le_s16(c), le_s16(c + 2), le_s16(c + 4));
    }
    for (size_t i = 0; i < kTexActions && !read_failed; ++i) {
        uint8_t a[2];
        read_failed = !read_exact(tex, a, sizeof a);
        if (!read_failed && settings.listing) std::fprintf(out, "Action(%d) Entry %d\n", static_cast<int>(i), le_s16(a));
    }

    // The slot names: listed, copied into the header as read, printed.
    PictureList pictures;
    for (int64_t i = 0; i < slots && !read_failed; ++i) {
        uint8_t n[kTexNameSize];
        read_failed = !read_exact(tex, n, sizeof n);
        if (read_failed) break;
        const std::string pic = field_name(n);
        // A slot without a name has no picture to look for; its record
        // would end the library's picture list where the engine reads it.
        if (!pic.empty()) pictures.add(pic);
        if (settings.library && std::fwrite(n, 1, sizeof n, o) != sizeof n) write_failed = true;
        if (settings.listing) std::fprintf(out, "Pic %d:%s\n", static_cast<int>(i), pic.c_str());
    }
    for (int64_t i = 0; i < slots && !read_failed; ++i) {
        uint8_t m = 0;
        read_failed = !read_exact(tex, &m, 1);
        if (read_failed) break;
        if (settings.listing) std::fprintf(out, "Mirror %d: %d\n", static_cast<int>(i), m);
        if (settings.library && std::fwrite(&m, 1, 1, o) != 1) write_failed = true;
    }
    std::fclose(tex);
    if (read_failed) {
        std::fclose(o);
        std::remove(output.c_str());
        std::fprintf(out, "Bad definition file\n");
        return 1;
    }

    bool incomplete = false;
    const std::string prefix = folder_prefix(settings.picture_folder);
    for (const std::string& pic : pictures.names) {
        const PictureResult r = append_picture(pic, prefix + pic + ".pic", o, settings.listing, out, &write_failed);
        if (r != PictureResult::kAppended) incomplete = true;
    }
    if (std::fclose(o) != 0 || write_failed) {
        std::fprintf(out, "Error writing output file\n");
        return -1;
    }
    return incomplete ? 1 : 0;
}
