// zonlist: print a zone file of the Zeph engine: its magic and title, the
// counts of its tables, then every point, region and wall. The listing's
// tables hold 1,000 records of each kind; a file with more lists the first
// 1,000 and says so on standard error.
#include <cstdio>
#include <vector>

#include "tools/host_files.h"
#include "tools/zone_file.h"

namespace {

// Records of each kind the listing holds.
constexpr int32_t kListTable = 1000;

// Print the listing of a file that was read whole.
void print_listing(const ZoneListing& z) {
    const ZoneHeader& h = z.header;
    std::printf("%s %s\n", h.magic, z.title);
    std::printf("numpaths %d\nnumpoints %d\nnumregions %d\n", h.paths, h.points, h.regions);
    std::printf("numwalls %d\nnumobjects %d\nnumviews %d\n", h.walls, h.objects, h.views);
    std::printf("Points\n");
    for (size_t i = 0; i < z.points.size(); ++i) {
        const ZonePoint& p = z.points[i];
        std::printf("Point %d: x %ld : y %ld : link %d\n", static_cast<int>(i), static_cast<long>(p.x),
                    static_cast<long>(p.y), p.link);
    }
    std::printf("Regions\n");
    for (size_t i = 0; i < z.regions.size(); ++i) {
        const ZoneRegion& g = z.regions[i];
        std::printf("Region %d: Type %ld : ", static_cast<int>(i), static_cast<long>(g.type));
        std::printf("FloorH %d : CeilH %d : ", g.floor_h, g.ceil_h);
        std::printf("RegionB %d : RegionA %d : ", g.below, g.above);
        std::printf("FloorT %s : CeilT %s\n", g.floor_tex.text, g.ceil_tex.text);
    }
    std::printf("Walls\n");
    for (size_t i = 0; i < z.walls.size(); ++i) {
        const ZoneWall& w = z.walls[i];
        std::printf("Wall %d: Type %ld : ", static_cast<int>(i), static_cast<long>(w.type));
        std::printf("p1 %d : p2 %d : ", w.p1, w.p2);
        std::printf("regionF %d : regionB %d : ", w.front, w.back);
        std::printf("topTex %s : MidTex %s : BotTex %s : ", w.top.text, w.mid.text, w.bot.text);
        std::printf("texX %d : TexY %d\n", w.tex_x, w.tex_y);
    }
}

// Say on standard error which tables were cut to the listing's size.
void note_cut_tables(const ZoneHeader& h) {
    const struct {
        int16_t count;
        const char* what;
    } tables[] = {{h.points, "points"}, {h.regions, "regions"}, {h.walls, "walls"}};
    for (const auto& t : tables)
        if (t.count > kListTable) std::fprintf(stderr, "Only the first %d %s are listed\n", kListTable, t.what);
}

}  // namespace

// List the zone file named on the command line.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("Usage: Zonlist File.zon\n");
        return -1;
    }
    FILE* f = open_for_reading(argv[1]);
    if (!f) {
        std::printf("Cannot open %s\n", argv[1]);
        return -1;
    }
    std::vector<uint8_t> bytes;
    const bool read = read_bounded(f, kZoneMaxListedSize, &bytes);
    std::fclose(f);
    ZoneListing listing{};
    if (!read || zone_read_listing(bytes.data(), bytes.size(), kListTable, &listing) != ZoneReadStatus::kOk) {
        std::printf("Cannot read %s\n", argv[1]);
        return -1;
    }
    print_listing(listing);
    note_cut_tables(listing.header);
    return 0;
}
