// q3ddis: print a Q3D level file in its older form, whose header ends
// after the start point: the magic, version and title, the counts, then
// every point, area and wall. A file in the engine's current form is read
// the same way, so its records appear shifted by the 13 bytes of the eye
// height, player height and sky name. The tables hold 1,000 records of
// each kind; a file with more lists the first 1,000 and says so on
// standard error.
#include <cstdio>
#include <vector>

#include "runtime/td/q3d_format.h"
#include "tools/host_files.h"

namespace {

// Records of each kind the listing holds.
constexpr int32_t kListTable = 1000;

// The largest file the listing reads: every count at 32,767.
constexpr size_t kMaxListedSize =
    kQ3dOldHeaderSize + size_t{32767} * (kQ3dPointSize + kQ3dAreaSize + kQ3dWallSize);

struct Listing {
    Q3dHeader header;
    std::vector<Q3dPointRecord> points;
    std::vector<Q3dAreaRecord> areas;
    std::vector<Q3dWallRecord> walls;
};

// The number of records a count stands for (none for a negative count).
int32_t records(int16_t count) { return count > 0 ? count : 0; }

// Read the header and the records; false when the file ends before them.
bool read_listing(const std::vector<uint8_t>& file, Listing* out) {
    if (file.size() < static_cast<size_t>(kQ3dOldHeaderSize)) return false;
    out->header = q3d_read_header(file.data(), true);
    const Q3dHeader& h = out->header;
    const int64_t need = kQ3dOldHeaderSize + q3d_records_size(h.points, h.areas, h.walls);
    if (static_cast<int64_t>(file.size()) < need) return false;
    const uint8_t* rec = file.data() + kQ3dOldHeaderSize;
    for (int32_t i = 0; i < records(h.points); ++i, rec += kQ3dPointSize)
        if (i < kListTable) out->points.push_back(q3d_read_point(rec));
    for (int32_t i = 0; i < records(h.areas); ++i, rec += kQ3dAreaSize)
        if (i < kListTable) out->areas.push_back(q3d_read_area(rec));
    for (int32_t i = 0; i < records(h.walls); ++i, rec += kQ3dWallSize)
        if (i < kListTable) out->walls.push_back(q3d_read_wall(rec));
    return true;
}

// Print the listing.
void print_listing(const Listing& l) {
    const Q3dHeader& h = l.header;
    std::printf("%s (%d) %s\n", h.magic, h.version - '0', h.title);
    std::printf("numpoints %d\nnumregions %d\n", h.points, h.areas);
    std::printf("numwalls %d\n", h.walls);
    std::printf("startpoint %d\n", h.start);
    std::printf("Points\n");
    for (size_t i = 0; i < l.points.size(); ++i)
        std::printf("Point %d: x %ld : y %ld \n", static_cast<int>(i), static_cast<long>(l.points[i].x),
                    static_cast<long>(l.points[i].y));
    std::printf("Regions\n");
    for (size_t i = 0; i < l.areas.size(); ++i) {
        const Q3dAreaRecord& a = l.areas[i];
        std::printf("Region %d: Type %ld : ", static_cast<int>(i), static_cast<long>(static_cast<int16_t>(a.type)));
        std::printf("FloorH %d : CeilH %d : ", a.floor, a.ceil);
        std::printf("RegionB %d : RegionA %d : ", a.below, a.above);
        std::printf("FloorT %s : CeilT %s\n", a.floor_tex.text, a.ceil_tex.text);
    }
    std::printf("Walls\n");
    for (size_t i = 0; i < l.walls.size(); ++i) {
        const Q3dWallRecord& w = l.walls[i];
        std::printf("Wall %d: Type %ld : ", static_cast<int>(i), static_cast<long>(static_cast<int16_t>(w.type)));
        std::printf("p1 %d : p2 %d : ", w.p1, w.p2);
        std::printf("regionF %d : regionB %d : ", w.front, w.back);
        std::printf("topTex %s : MidTex %s : BotTex %s : ", w.top.text, w.mid.text, w.bot.text);
        std::printf("texX %d : TexY %d\n", w.tex_x, w.tex_y);
    }
}

// Say on standard error which tables were cut to the listing's size.
void note_cut_tables(const Q3dHeader& h) {
    const struct {
        int16_t count;
        const char* what;
    } tables[] = {{h.points, "points"}, {h.areas, "areas"}, {h.walls, "walls"}};
    for (const auto& t : tables)
        if (t.count > kListTable) std::fprintf(stderr, "Only the first %d %s are listed\n", kListTable, t.what);
}

}  // namespace

// List the level file named on the command line.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("Usage: Q3ddis File.zon\n");
        return -1;
    }
    FILE* f = open_for_reading(argv[1]);
    if (!f) {
        std::printf("Cannot open %s\n", argv[1]);
        return -1;
    }
    std::vector<uint8_t> bytes;
    const bool read = read_bounded(f, kMaxListedSize, &bytes);
    std::fclose(f);
    Listing listing{};
    if (!read || !read_listing(bytes, &listing)) {
        std::printf("Cannot read %s\n", argv[1]);
        return -1;
    }
    print_listing(listing);
    note_cut_tables(listing.header);
    return 0;
}
