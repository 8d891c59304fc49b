// Decoders and the writer of the Q3D level file. Every decoder reads only
// the bytes of its own part; the callers check that the part is there.
#include "runtime/td/q3d_format.h"

#include <cstring>

#include "runtime/td/le_bytes.h"

Q3dName q3d_read_name(const uint8_t* field) {
    Q3dName n{};
    // All kQ3dNameSize bytes are copied whether or not a zero is among them; the extra byte of
    // text then ends a name that fills its whole field.
    std::memcpy(n.text, field, kQ3dNameSize);
    n.text[kQ3dNameSize] = 0;
    return n;
}

// q3d_read_name hides a missing terminator by adding one, so a caller that wants to know must ask
// this of the raw field.
bool q3d_name_ended(const uint8_t* field) { return std::memchr(field, 0, kQ3dNameSize) != nullptr; }

Q3dHeader q3d_read_header(const uint8_t* data, bool old_form) {
    Q3dHeader h{};
    std::memcpy(h.magic, data + kQ3dMagicAt, 4);
    h.magic[4] = 0;
    h.version = data[kQ3dVersionAt];
    std::memcpy(h.title, data + kQ3dTitleAt, kQ3dTitleSize);
    h.title[kQ3dTitleSize] = 0;
    // Counts are signed: bytes FF FF read as -1, not 65,535. They are passed on unchecked, and
    // q3d_records_size treats a negative one as 0.
    h.points = static_cast<int16_t>(le_s16(data + kQ3dPointCountAt));
    h.areas = static_cast<int16_t>(le_s16(data + kQ3dAreaCountAt));
    h.walls = static_cast<int16_t>(le_s16(data + kQ3dWallCountAt));
    h.start = static_cast<int16_t>(le_s16(data + kQ3dStartPointAt));
    // An old-form header is read no further than the start point. The heights and the sky name
    // keep the values h{} gave them.
    if (old_form) return h;
    h.start_height = static_cast<uint16_t>(le_u16(data + kQ3dStartHeightAt));
    h.player_height = static_cast<uint16_t>(le_u16(data + kQ3dPlayerHeightAt));
    h.sky = q3d_read_name(data + kQ3dSkyAt);
    return h;
}

Q3dPointRecord q3d_read_point(const uint8_t* rec) { return {le_s32(rec), le_s32(rec + 4)}; }

Q3dAreaRecord q3d_read_area(const uint8_t* rec) {
    Q3dAreaRecord a{};
    a.type = static_cast<uint16_t>(le_u16(rec + kQ3dAreaTypeAt));
    a.ceil = static_cast<uint16_t>(le_u16(rec + kQ3dAreaCeilAt));
    a.floor = static_cast<uint16_t>(le_u16(rec + kQ3dAreaFloorAt));
    a.ceil_tex = q3d_read_name(rec + kQ3dAreaCeilTexAt);
    a.floor_tex = q3d_read_name(rec + kQ3dAreaFloorTexAt);
    // The two area links are signed, unlike the type and heights above, so negative values
    // survive. Their range is not checked here.
    a.above = static_cast<int16_t>(le_s16(rec + kQ3dAreaAboveAt));
    a.below = static_cast<int16_t>(le_s16(rec + kQ3dAreaBelowAt));
    return a;
}

Q3dWallRecord q3d_read_wall(const uint8_t* rec) {
    Q3dWallRecord w{};
    w.type = static_cast<uint16_t>(le_u16(rec + kQ3dWallTypeAt));
    // Point and area numbers come back as stored; they must be checked against the header's counts
    // before they index anything.
    w.p1 = static_cast<int16_t>(le_s16(rec + kQ3dWallP1At));
    w.p2 = static_cast<int16_t>(le_s16(rec + kQ3dWallP2At));
    w.top = q3d_read_name(rec + kQ3dWallTopAt);
    w.mid = q3d_read_name(rec + kQ3dWallMidAt);
    w.bot = q3d_read_name(rec + kQ3dWallBotAt);
    w.front = static_cast<int16_t>(le_s16(rec + kQ3dWallFrontAt));
    w.back = static_cast<int16_t>(le_s16(rec + kQ3dWallBackAt));
    w.tex_x = static_cast<uint16_t>(le_u16(rec + kQ3dWallTexXAt));
    w.tex_y = static_cast<uint16_t>(le_u16(rec + kQ3dWallTexYAt));
    return w;
}

int64_t q3d_records_size(int32_t points, int32_t areas, int32_t walls) {
    // A negative count adds nothing instead of reducing the total: counts 3, -1 and 2 give three
    // points and two walls. The 64-bit type keeps the products from overflowing.
    auto n = [](int32_t c) { return c > 0 ? int64_t{c} : 0; };
    return n(points) * kQ3dPointSize + n(areas) * kQ3dAreaSize + n(walls) * kQ3dWallSize;
}

std::vector<uint8_t> Q3dLevelSpec::bytes() const {
    // The version is cut to one byte. The long header is written whatever the version, so the
    // result must be read with old_form false.
    std::vector<uint8_t> b = {'Q', '3', 'D', 0, static_cast<uint8_t>(version)};
    le_put_name(b, title, kQ3dTitleSize);
    // Each count takes 16 bits and is read back signed, so 32,767 is the most that survives:
    // 40,000 would return as -25,536.
    le_put16(b, static_cast<int32_t>(points.size()));
    le_put16(b, static_cast<int32_t>(areas.size()));
    le_put16(b, static_cast<int32_t>(walls.size()));
    le_put16(b, start);
    le_put16(b, start_height);
    le_put16(b, player_height);
    le_put_name(b, sky, kQ3dNameSize);
    // Records follow the header without padding, points first, then areas, then walls. Field order
    // and widths must match the offsets and sizes the decoders use, so change both together.
    for (auto [x, y] : points) {
        le_put32(b, x);
        le_put32(b, y);
    }
    for (const Q3dAreaSpec& a : areas) {
        le_put16(b, a.type);
        le_put16(b, a.ceil);
        le_put16(b, a.floor);
        le_put_name(b, a.ceil_tex, kQ3dNameSize);
        le_put_name(b, a.floor_tex, kQ3dNameSize);
        le_put16(b, a.above);
        le_put16(b, a.below);
    }
    for (const Q3dWallSpec& w : walls) {
        le_put16(b, w.type);
        le_put16(b, w.p1);
        le_put16(b, w.p2);
        le_put_name(b, w.top, kQ3dNameSize);
        le_put_name(b, w.mid, kQ3dNameSize);
        le_put_name(b, w.bot, kQ3dNameSize);
        le_put16(b, w.front);
        le_put16(b, w.back);
        le_put16(b, w.tex_x);
        le_put16(b, w.tex_y);
    }
    return b;
}
