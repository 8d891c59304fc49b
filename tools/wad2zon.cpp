// wad2zon: convert the map of one DOOM level, held in the lump files
// VERTEXES, LINEDEFS, SIDEDEFS and SECTORS of the current directory, into
// a zone file of the Zeph engine, and write the texture names the level
// uses to TEX_LIST. A map whose records name vertexes, sidedefs or sectors
// that are not there, or whose heights do not fit once doubled, is refused
// before any file is written.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/doom_map.h"
#include "tools/host_files.h"
#include "tools/zone_file.h"

namespace {

// Exit statuses: a file problem, too many records, a damaged map.
constexpr int kFileFailed = 1;
constexpr int kTooMany = 2;
constexpr int kBadMap = 3;

// Read the four lumps into the map; 0, or the exit status after the message.
int read_lumps(DoomMap* map) {
    for (DoomLump lump : kDoomLumps) {
        const char* name = doom_lump_name(lump);
        FILE* f = open_for_reading(name);
        if (!f) {
            std::printf("Could not open %s!\n", name);
            return kFileFailed;
        }
        // One record more than the tables take tells "too many" without reading further.
        std::vector<uint8_t> bytes;
        const bool read = read_bounded(f, size_t{kDoomTableSize} * doom_record_size(lump), &bytes);
        std::fclose(f);
        if (!read) {
            std::printf("Could not open %s!\n", name);
            return kFileFailed;
        }
        switch (doom_read_lump(lump, bytes.data(), bytes.size(), map)) {
            case LumpStatus::kOk: break;
            case LumpStatus::kTooMany: std::printf("Too many %s!\n", name); return kTooMany;
            case LumpStatus::kCutShort: std::printf("%s ends inside a record!\n", name); return kFileFailed;
        }
    }
    return 0;
}

// Report why the map could not be converted; the exit status.
int report_fault(const ConvertResult& r) {
    switch (r.fault) {
        case ConvertFault::kNone: return 0;
        case ConvertFault::kNoVertex: std::printf("LINEDEF %d: no VERTEX %d!\n", r.record, r.value); break;
        case ConvertFault::kNoSidedef: std::printf("LINEDEF %d: no SIDEDEF %d!\n", r.record, r.value); break;
        case ConvertFault::kNoSector: std::printf("SIDEDEF %d: no SECTOR %d!\n", r.record, r.value); break;
        case ConvertFault::kHeight: std::printf("SECTOR %d: height %d out of range!\n", r.record, r.value); break;
        case ConvertFault::kTooManyTextures: std::printf("Too many textures!\n"); return kTooMany;
    }
    return kBadMap;
}

// Write bytes as a new file; false when it cannot be created or written.
bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

// Convert the map of the current directory into the zone file named on the command line.
int main(int argc, char** argv) {
    std::printf("\nDOOM to ZON converter.\n");
    if (argc != 2) {
        std::printf("\nUSAGE:  WAD2ZON zone.zon\n");
        std::printf("Builds Zeph zone (%s) file from Doom data.\n", kZoneMagic);
        return kFileFailed;
    }
    std::printf("Read DOOM data...\n");
    DoomMap map;
    if (const int status = read_lumps(&map)) return status;

    const DoomBounds b = doom_bounds(map);
    std::printf("Points: %d, Regions: %d, Walls: %d\n", static_cast<int>(map.vertexes.size()),
                static_cast<int>(map.sectors.size()), static_cast<int>(map.linedefs.size()));
    std::printf("X: (%d) - (%d), Y: (%d) - (%d)\n", b.min_x, b.max_x, b.min_y, b.max_y);
    std::printf("Building ZON...\n");

    ZoneImage zone;
    std::vector<std::string> textures;
    const ConvertResult converted = doom_convert(map, &zone, &textures);
    if (converted.fault != ConvertFault::kNone) return report_fault(converted);

    if (!write_file(argv[1], zone_write(zone))) {
        std::printf("Could not open zone file!\n");
        return kFileFailed;
    }
    std::vector<uint8_t> list;
    for (const std::string& t : textures) {
        list.insert(list.end(), t.begin(), t.end());
        list.push_back('\n');
    }
    if (!write_file("TEX_LIST", list)) {
        std::printf("Could not save TEX_LIST!\n");
        return kFileFailed;
    }
    return 0;
}
