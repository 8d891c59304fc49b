// The DOOM map data wad2zon converts: the four lumps VERTEXES, LINEDEFS,
// SIDEDEFS and SECTORS as raw little-endian records, read into tables of
// at most 2,047 records each, and their conversion into a zone image with
// the list of texture names the level uses. Every index a record holds is
// checked before it is followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zone_file.h"

// Record sizes of the lumps.
inline constexpr int32_t kDoomVertexSize = 4;
inline constexpr int32_t kDoomLinedefSize = 14;
inline constexpr int32_t kDoomSidedefSize = 30;
inline constexpr int32_t kDoomSectorSize = 26;
// Records of one kind the tables hold; one fewer is accepted.
inline constexpr int32_t kDoomTableSize = 2048;
// Distinct texture names the texture list holds.
inline constexpr int32_t kDoomMaxTextures = 2047;
// Characters of a DOOM texture name.
inline constexpr int32_t kDoomNameSize = 8;

struct DoomVertex {
    int16_t x, y;
};

struct DoomLinedef {
    int16_t start, end;
    int16_t tag;
    int16_t right, left;  // left negative when none
};

struct DoomSidedef {
    int16_t x_off, y_off;
    char upper[kDoomNameSize + 1], lower[kDoomNameSize + 1], middle[kDoomNameSize + 1];
    int16_t sector;
};

struct DoomSector {
    int16_t floor_h, ceil_h;
    char floor_tex[kDoomNameSize + 1], ceil_tex[kDoomNameSize + 1];
    int16_t tag;
};

// The four lumps, in the order wad2zon reads them.
enum class DoomLump { kVertexes, kLinedefs, kSidedefs, kSectors };
inline constexpr DoomLump kDoomLumps[] = {DoomLump::kVertexes, DoomLump::kLinedefs, DoomLump::kSidedefs,
                                          DoomLump::kSectors};
// The lump's file name: "VERTEXES", "LINEDEFS", "SIDEDEFS", "SECTORS".
const char* doom_lump_name(DoomLump lump);
// The size of one record of the lump.
int32_t doom_record_size(DoomLump lump);

struct DoomMap {
    std::vector<DoomVertex> vertexes;
    std::vector<DoomLinedef> linedefs;
    std::vector<DoomSidedef> sidedefs;
    std::vector<DoomSector> sectors;
};

enum class LumpStatus {
    kOk,
    kTooMany,   // 2,048 records or more
    kCutShort,  // the lump ends inside a record
};

// Read a lump's records into the map's table of that kind.
LumpStatus doom_read_lump(DoomLump lump, const uint8_t* data, size_t size, DoomMap* map);

// The box of the vertexes: MinX and MinY start at 10000, MaxX and MaxY at
// -10000, and every vertex widens it.
struct DoomBounds {
    int32_t min_x, max_x, min_y, max_y;
};
DoomBounds doom_bounds(const DoomMap& map);

// Why a map could not be converted, with the record and the value at fault.
enum class ConvertFault {
    kNone,
    kNoVertex,     // a linedef's start or end vertex is not in VERTEXES
    kNoSidedef,    // a linedef's right or left sidedef is not in SIDEDEFS
    kNoSector,     // a used sidedef's sector is not in SECTORS
    kHeight,       // a sector height that doubled leaves the 16-bit field
    kTooManyTextures,
};
struct ConvertResult {
    ConvertFault fault;
    int32_t record;  // the linedef, sidedef or sector
    int32_t value;   // the index or height that is out of range
};

// Convert the map: vertexes become points, sectors regions and linedefs
// walls, coordinates and heights doubled, with the texture names in order
// of first use. Nothing is converted when a fault is found.
ConvertResult doom_convert(const DoomMap& map, ZoneImage* zone, std::vector<std::string>* textures);
