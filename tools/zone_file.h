// The zone file of the Zeph engine: header, paths, points, regions, walls,
// objects, views and a trailer that names the level, little-endian and
// packed. wad2zon writes it through zone_write; zonlist reads it through
// zone_read_listing, which keeps the points, regions and walls in tables of
// a bounded size and steps over the rest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Sizes of the file's parts.
inline constexpr int32_t kZoneHeaderSize = 16;
inline constexpr int32_t kZonePathSize = 132;
inline constexpr int32_t kZonePointSize = 16;
inline constexpr int32_t kZoneRegionSize = 43;
inline constexpr int32_t kZoneWallSize = 58;
inline constexpr int32_t kZoneObjectSize = 54;
inline constexpr int32_t kZoneViewSize = 27;
inline constexpr int32_t kZoneTrailerSize = 72;
inline constexpr int32_t kZoneNameSize = 9;
inline constexpr int32_t kZoneTitleSize = 24;
// The magic, followed in the file by a NUL byte.
inline constexpr char kZoneMagic[] = "ZF6";

// A 9-byte name field held with a NUL after its 9 bytes.
struct ZoneName {
    char text[kZoneNameSize + 1];
};
// A name cut to the field's 9 bytes.
ZoneName zone_name(const std::string& text);

struct ZoneHeader {
    char magic[5];  // the four magic bytes and a NUL
    int16_t paths, points, regions, walls, objects, views;
};

struct ZonePoint {
    int32_t word0;
    int32_t x, y;
    int16_t word12;
    int16_t link;
};

struct ZoneRegion {
    int32_t type;
    int16_t floor_h, ceil_h;
    int16_t below, above;  // -1 none
    ZoneName floor_tex, ceil_tex, third;
    int16_t word39;
    int16_t tag;
};

struct ZoneWall {
    int32_t type;
    int16_t p1, p2;
    int16_t front, back;  // back -1 none
    ZoneName top, mid, bot, fourth;
    int16_t word48;
    int16_t tex_x, tex_y;
    int16_t word54;
    int16_t tag;
};

struct ZoneTrailer {
    std::string title;  // cut to 23 characters, NUL-terminated within its field
    std::array<ZoneName, 4> names;
    std::array<int16_t, 6> words;
};

// A whole zone file for the writer; paths, objects and views are records
// whose fields neither tool gives a meaning to, kept as their bytes.
struct ZoneImage {
    std::vector<std::array<uint8_t, kZonePathSize>> paths;
    std::vector<ZonePoint> points;
    std::vector<ZoneRegion> regions;
    std::vector<ZoneWall> walls;
    std::vector<std::array<uint8_t, kZoneObjectSize>> objects;
    std::vector<std::array<uint8_t, kZoneViewSize>> views;
    ZoneTrailer trailer;
};

// The file's bytes: "ZF6" and its NUL, the six counts, the records in
// file order, the trailer. Every table must hold at most 32,767 records.
std::vector<uint8_t> zone_write(const ZoneImage& zone);

// What zonlist lists: the header as read, the title, and the first
// `table` points, regions and walls.
struct ZoneListing {
    ZoneHeader header;
    char title[kZoneTitleSize + 1];
    std::vector<ZonePoint> points;
    std::vector<ZoneRegion> regions;
    std::vector<ZoneWall> walls;
};

// The largest file a listing reads: every count at 32,767 and the trailer.
inline constexpr size_t kZoneMaxListedSize =
    kZoneHeaderSize +
    size_t{32767} * (kZonePathSize + kZonePointSize + kZoneRegionSize + kZoneWallSize + kZoneObjectSize + kZoneViewSize) +
    kZoneTrailerSize;

enum class ZoneReadStatus {
    kOk,
    kShort,  // the file ends before the records its counts promise, or inside the title
};

// Read the header, the records in file order and the trailer's title from
// a file image. A negative count reads no records. Records past `table` of
// a kind are stepped over.
ZoneReadStatus zone_read_listing(const uint8_t* data, size_t size, int32_t table, ZoneListing* out);
