// Writing and reading zone files. The reader checks that each part is in
// the image before it decodes it, so a short or damaged file is refused
// rather than read past its end.
#include "tools/zone_file.h"

#include <cstring>

#include "runtime/td/le_bytes.h"

namespace {

// Append a 9-byte name field: the name's bytes, zero after its NUL.
void put_name(std::vector<uint8_t>& b, const ZoneName& n) {
    bool ended = false;
    for (int i = 0; i < kZoneNameSize; ++i) {
        if (!n.text[i]) ended = true;
        b.push_back(ended ? 0 : static_cast<uint8_t>(n.text[i]));
    }
}

// A 9-byte name field of the image.
ZoneName read_name(const uint8_t* field) {
    ZoneName n{};
    std::memcpy(n.text, field, kZoneNameSize);
    n.text[kZoneNameSize] = 0;
    return n;
}

// A point record: a word, x, y, a word and the link.
ZonePoint read_point(const uint8_t* r) {
    ZonePoint p{};
    p.word0 = le_s32(r);
    p.x = le_s32(r + 4);
    p.y = le_s32(r + 8);
    p.word12 = static_cast<int16_t>(le_s16(r + 12));
    p.link = static_cast<int16_t>(le_s16(r + 14));
    return p;
}

// A region record: type, heights, the regions below and above, three names, two words.
ZoneRegion read_region(const uint8_t* r) {
    ZoneRegion g{};
    g.type = le_s32(r);
    g.floor_h = static_cast<int16_t>(le_s16(r + 4));
    g.ceil_h = static_cast<int16_t>(le_s16(r + 6));
    g.below = static_cast<int16_t>(le_s16(r + 8));
    g.above = static_cast<int16_t>(le_s16(r + 10));
    g.floor_tex = read_name(r + 12);
    g.ceil_tex = read_name(r + 21);
    g.third = read_name(r + 30);
    g.word39 = static_cast<int16_t>(le_s16(r + 39));
    g.tag = static_cast<int16_t>(le_s16(r + 41));
    return g;
}

// A wall record: type, points, regions, four names, the texture offsets between words.
ZoneWall read_wall(const uint8_t* r) {
    ZoneWall w{};
    w.type = le_s32(r);
    w.p1 = static_cast<int16_t>(le_s16(r + 4));
    w.p2 = static_cast<int16_t>(le_s16(r + 6));
    w.front = static_cast<int16_t>(le_s16(r + 8));
    w.back = static_cast<int16_t>(le_s16(r + 10));
    w.top = read_name(r + 12);
    w.mid = read_name(r + 21);
    w.bot = read_name(r + 30);
    w.fourth = read_name(r + 39);
    w.word48 = static_cast<int16_t>(le_s16(r + 48));
    w.tex_x = static_cast<int16_t>(le_s16(r + 50));
    w.tex_y = static_cast<int16_t>(le_s16(r + 52));
    w.word54 = static_cast<int16_t>(le_s16(r + 54));
    w.tag = static_cast<int16_t>(le_s16(r + 56));
    return w;
}

// Reads parts of an image in order, refusing any part that is not all there.
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    // The next `n` bytes, or none when the image ends first.
    const uint8_t* take(size_t n) {
        if (size - pos < n) return nullptr;
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
};

// The number of records a count stands for (none for a negative count).
int32_t records(int16_t count) { return count > 0 ? count : 0; }

}  // namespace

ZoneName zone_name(const std::string& text) {
    ZoneName n{};
    for (size_t i = 0; i < static_cast<size_t>(kZoneNameSize) && i < text.size(); ++i) n.text[i] = text[i];
    return n;
}

std::vector<uint8_t> zone_write(const ZoneImage& z) {
    std::vector<uint8_t> b(kZoneMagic, kZoneMagic + 4);
    for (size_t n : {z.paths.size(), z.points.size(), z.regions.size(), z.walls.size(), z.objects.size(),
                     z.views.size()})
        le_put16(b, static_cast<int32_t>(n));
    for (const auto& p : z.paths) b.insert(b.end(), p.begin(), p.end());
    for (const ZonePoint& p : z.points) {
        le_put32(b, p.word0);
        le_put32(b, p.x);
        le_put32(b, p.y);
        le_put16(b, p.word12);
        le_put16(b, p.link);
    }
    for (const ZoneRegion& g : z.regions) {
        le_put32(b, g.type);
        le_put16(b, g.floor_h);
        le_put16(b, g.ceil_h);
        le_put16(b, g.below);
        le_put16(b, g.above);
        put_name(b, g.floor_tex);
        put_name(b, g.ceil_tex);
        put_name(b, g.third);
        le_put16(b, g.word39);
        le_put16(b, g.tag);
    }
    for (const ZoneWall& w : z.walls) {
        le_put32(b, w.type);
        le_put16(b, w.p1);
        le_put16(b, w.p2);
        le_put16(b, w.front);
        le_put16(b, w.back);
        put_name(b, w.top);
        put_name(b, w.mid);
        put_name(b, w.bot);
        put_name(b, w.fourth);
        le_put16(b, w.word48);
        le_put16(b, w.tex_x);
        le_put16(b, w.tex_y);
        le_put16(b, w.word54);
        le_put16(b, w.tag);
    }
    for (const auto& o : z.objects) b.insert(b.end(), o.begin(), o.end());
    for (const auto& v : z.views) b.insert(b.end(), v.begin(), v.end());
    le_put_name(b, z.trailer.title.substr(0, kZoneTitleSize - 1), kZoneTitleSize);
    for (const ZoneName& n : z.trailer.names) put_name(b, n);
    for (int16_t w : z.trailer.words) le_put16(b, w);
    return b;
}

ZoneReadStatus zone_read_listing(const uint8_t* data, size_t size, int32_t table, ZoneListing* out) {
    Cursor c{data, size};
    const uint8_t* h = c.take(kZoneHeaderSize);
    if (!h) return ZoneReadStatus::kShort;
    ZoneHeader& hd = out->header;
    std::memcpy(hd.magic, h, 4);
    hd.magic[4] = 0;
    hd.paths = static_cast<int16_t>(le_s16(h + 4));
    hd.points = static_cast<int16_t>(le_s16(h + 6));
    hd.regions = static_cast<int16_t>(le_s16(h + 8));
    hd.walls = static_cast<int16_t>(le_s16(h + 10));
    hd.objects = static_cast<int16_t>(le_s16(h + 12));
    hd.views = static_cast<int16_t>(le_s16(h + 14));
    out->points.clear();
    out->regions.clear();
    out->walls.clear();

    if (!c.take(size_t{kZonePathSize} * records(hd.paths))) return ZoneReadStatus::kShort;
    for (int32_t i = 0; i < records(hd.points); ++i) {
        const uint8_t* r = c.take(kZonePointSize);
        if (!r) return ZoneReadStatus::kShort;
        if (i < table) out->points.push_back(read_point(r));
    }
    for (int32_t i = 0; i < records(hd.regions); ++i) {
        const uint8_t* r = c.take(kZoneRegionSize);
        if (!r) return ZoneReadStatus::kShort;
        if (i < table) out->regions.push_back(read_region(r));
    }
    for (int32_t i = 0; i < records(hd.walls); ++i) {
        const uint8_t* r = c.take(kZoneWallSize);
        if (!r) return ZoneReadStatus::kShort;
        if (i < table) out->walls.push_back(read_wall(r));
    }
    if (!c.take(size_t{kZoneObjectSize} * records(hd.objects))) return ZoneReadStatus::kShort;
    if (!c.take(size_t{kZoneViewSize} * records(hd.views))) return ZoneReadStatus::kShort;
    const uint8_t* title = c.take(kZoneTitleSize);
    if (!title) return ZoneReadStatus::kShort;
    std::memcpy(out->title, title, kZoneTitleSize);
    out->title[kZoneTitleSize] = 0;
    return ZoneReadStatus::kOk;
}
