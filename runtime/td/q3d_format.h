// The layout of the Q3D level file, shared by the engine's level loader and
// the q3ddis listing: the header's fields, the point, area and wall records
// with their field offsets, decoders for each part and a writer of whole
// files. It depends on nothing else of the engine, so the tools link it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Sizes of the file's parts. The older form that q3ddis reads ends its
// header after the start point.
inline constexpr int32_t kQ3dHeaderSize = 46;
inline constexpr int32_t kQ3dOldHeaderSize = 33;
inline constexpr int32_t kQ3dPointSize = 8;
inline constexpr int32_t kQ3dAreaSize = 28;
inline constexpr int32_t kQ3dWallSize = 41;
inline constexpr int32_t kQ3dNameSize = 9;
inline constexpr int32_t kQ3dTitleSize = 20;

// Header fields.
inline constexpr size_t kQ3dMagicAt = 0;         // "Q3D", 3 bytes compared
inline constexpr size_t kQ3dVersionAt = 4;       // an ASCII digit
inline constexpr size_t kQ3dTitleAt = 5;         // 20 bytes, NUL-padded
inline constexpr size_t kQ3dPointCountAt = 25;   // signed 16-bit counts
inline constexpr size_t kQ3dAreaCountAt = 27;
inline constexpr size_t kQ3dWallCountAt = 29;
inline constexpr size_t kQ3dStartPointAt = 31;   // signed
inline constexpr size_t kQ3dStartHeightAt = 33;  // unsigned, whole units
inline constexpr size_t kQ3dPlayerHeightAt = 35; // unsigned, whole units
inline constexpr size_t kQ3dSkyAt = 37;          // 9-byte name

// Area record fields.
inline constexpr size_t kQ3dAreaTypeAt = 0;
inline constexpr size_t kQ3dAreaCeilAt = 2;
inline constexpr size_t kQ3dAreaFloorAt = 4;
inline constexpr size_t kQ3dAreaCeilTexAt = 6;
inline constexpr size_t kQ3dAreaFloorTexAt = 15;
inline constexpr size_t kQ3dAreaAboveAt = 24;
inline constexpr size_t kQ3dAreaBelowAt = 26;

// Wall record fields.
inline constexpr size_t kQ3dWallTypeAt = 0;
inline constexpr size_t kQ3dWallP1At = 2;
inline constexpr size_t kQ3dWallP2At = 4;
inline constexpr size_t kQ3dWallTopAt = 6;
inline constexpr size_t kQ3dWallMidAt = 15;
inline constexpr size_t kQ3dWallBotAt = 24;
inline constexpr size_t kQ3dWallFrontAt = 33;
inline constexpr size_t kQ3dWallBackAt = 35;
inline constexpr size_t kQ3dWallTexXAt = 37;
inline constexpr size_t kQ3dWallTexYAt = 39;

// A 9-byte name field held with a NUL after its 9 bytes.
struct Q3dName {
    char text[kQ3dNameSize + 1];
};

// The header as the engine reads it (the older form stops at `start`).
struct Q3dHeader {
    char magic[5];  // the first four bytes and a NUL
    uint8_t version;
    char title[kQ3dTitleSize + 1];
    int16_t points, areas, walls, start;
    uint16_t start_height, player_height;
    Q3dName sky;
};

struct Q3dPointRecord {
    int32_t x, y;
};

struct Q3dAreaRecord {
    uint16_t type;
    uint16_t ceil, floor;
    Q3dName ceil_tex, floor_tex;
    int16_t above, below;
};

struct Q3dWallRecord {
    uint16_t type;
    int16_t p1, p2;
    Q3dName top, mid, bot;
    int16_t front, back;
    uint16_t tex_x, tex_y;
};

// A 9-byte name field, its 9 bytes kept with a NUL after them.
Q3dName q3d_read_name(const uint8_t* field);
// True when a 9-byte name field has its NUL.
bool q3d_name_ended(const uint8_t* field);
// The header from `data`, which holds at least kQ3dOldHeaderSize bytes
// (the older form) or kQ3dHeaderSize (the engine's); the fields past the
// start point are read only when `old_form` is false.
Q3dHeader q3d_read_header(const uint8_t* data, bool old_form);
// One record from its first byte.
Q3dPointRecord q3d_read_point(const uint8_t* rec);
Q3dAreaRecord q3d_read_area(const uint8_t* rec);
Q3dWallRecord q3d_read_wall(const uint8_t* rec);
// Bytes from the first record to the end of the walls for these counts (0 for a negative count).
int64_t q3d_records_size(int32_t points, int32_t areas, int32_t walls);

// A whole level as the writer takes it: names are cut to their fields.
struct Q3dAreaSpec {
    uint16_t type = 0;
    uint16_t ceil = 128, floor = 0;
    std::string ceil_tex = "STONE", floor_tex = "STONE";
    int16_t above = -1, below = -1;
};

struct Q3dWallSpec {
    uint16_t type = 0;
    int16_t p1 = 0, p2 = 0;
    std::string top = "BRICK", mid = "BRICK", bot = "BRICK";
    int16_t front = 0, back = -1;
    uint16_t tex_x = 0, tex_y = 0;
};

struct Q3dLevelSpec {
    char version = '2';
    std::string title = "test level";
    std::vector<std::pair<int32_t, int32_t>> points;
    std::vector<Q3dAreaSpec> areas;
    std::vector<Q3dWallSpec> walls;
    int16_t start = 0;
    uint16_t start_height = 0, player_height = 50;
    std::string sky;

    // The file in the engine's form: header, points, areas, walls.
    std::vector<uint8_t> bytes() const;
};
