// Fuzz wad2zon's lump reader and converter: an input is four lumps, their
// lengths in its first 8 bytes (16-bit each) and their bytes after them in
// the order VERTEXES, LINEDEFS, SIDEDEFS, SECTORS (a length past the end
// takes what is left). Every lump must be read or refused, every map
// converted or refused without following an index out of its table, and a
// converted map must come back whole through the zone file's reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/doom_map.h"
#include "tools/zone_file.h"

// One input: split, read, convert, write and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    size_t pos = 8;
    DoomMap map;
    for (int k = 0; k < 4; ++k) {
        size_t length = static_cast<size_t>(data[2 * k] | (data[2 * k + 1] << 8));
        if (length > size - pos) length = size - pos;
        // The lump in a block of exactly its length, so a read past it is caught.
        std::vector<uint8_t> lump(data + pos, data + pos + length);
        pos += length;
        const LumpStatus s = doom_read_lump(kDoomLumps[k], lump.data(), lump.size(), &map);
        if (s != LumpStatus::kOk) return 0;
    }
    ZoneImage zone;
    std::vector<std::string> textures;
    const ConvertResult r = doom_convert(map, &zone, &textures);
    if (r.fault != ConvertFault::kNone) return 0;
    if (zone.points.size() != map.vertexes.size() || zone.regions.size() != map.sectors.size() ||
        zone.walls.size() != map.linedefs.size() || textures.size() > static_cast<size_t>(kDoomMaxTextures))
        std::abort();
    for (const ZoneWall& w : zone.walls)
        if (w.p1 < 0 || static_cast<size_t>(w.p1) >= zone.points.size() || w.p2 < 0 ||
            static_cast<size_t>(w.p2) >= zone.points.size() || w.front < 0 ||
            static_cast<size_t>(w.front) >= zone.regions.size() || w.back >= static_cast<int32_t>(zone.regions.size()))
            std::abort();

    const std::vector<uint8_t> file = zone_write(zone);
    const size_t want = kZoneHeaderSize + kZonePointSize * zone.points.size() + kZoneRegionSize * zone.regions.size() +
                        kZoneWallSize * zone.walls.size() + kZoneTrailerSize;
    if (file.size() != want) std::abort();
    ZoneListing listing{};
    if (zone_read_listing(file.data(), file.size(), kDoomTableSize, &listing) != ZoneReadStatus::kOk) std::abort();
    if (listing.points.size() != zone.points.size() || listing.walls.size() != zone.walls.size() ||
        std::strcmp(listing.title, "Doom zone") != 0)
        std::abort();
    return 0;
}
