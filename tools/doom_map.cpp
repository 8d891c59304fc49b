// Reading DOOM map lumps and converting them into a zone image. The lump
// reader takes whole records only; the converter checks every vertex,
// sidedef and sector index and every doubled height before it builds
// anything, so a damaged map is refused and never followed out of its tables.
#include "tools/doom_map.h"

#include <cstring>

#include "runtime/td/le_bytes.h"

namespace {

// The 8 characters of a DOOM name field (fewer when it holds a NUL).
void read_name(char* to, const uint8_t* field) {
    std::memcpy(to, field, kDoomNameSize);
    // The copy takes all 8 bytes, even those after an early NUL, so this ninth byte ends a name
    // that fills its field.
    to[kDoomNameSize] = 0;
}

// True when an index names one of `count` records.
bool in_table(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// True when a height doubled still fits the zone file's 16-bit field.
bool height_fits(int32_t h) { return h * 2 >= -32768 && h * 2 <= 32767; }

// The zone name of a DOOM texture: upper-cased, "NO_NAME" for "-" (no
// texture) and "F_SKY1" (the sky); any other name joins the list when it
// is not in it yet. False when the list is full.
bool texture_name(const char* doom, std::vector<std::string>* list, ZoneName* out) {
    std::string name;
    // Stops at 8 characters or the first NUL, so bytes left over behind a short name never become
    // part of it.
    for (int i = 0; i < kDoomNameSize && doom[i]; ++i) {
        const char c = doom[i];
        // Only ASCII a to z change, whatever the locale. "Step1" and "STEP1" therefore end up as
        // one entry in the list.
        name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    // Tested after upper-casing, so "f_sky1" counts as sky too. These names take no place in the
    // list and succeed even when it is full.
    if (name == "-" || name == "F_SKY1") {
        *out = zone_name("NO_NAME");
        return true;
    }
    bool listed = false;
    for (const std::string& t : *list)
        if (t == name) listed = true;
    if (!listed) {
        // Only a new name can fail here; a name already listed still converts when the list holds
        // 2,047.
        if (list->size() >= static_cast<size_t>(kDoomMaxTextures)) return false;
        list->push_back(name);
    }
    *out = zone_name(name);
    return true;
}

// The map's first fault: linedefs' vertexes and sidedefs, the used
// sidedefs' sectors, then the sectors' heights.
ConvertResult check_map(const DoomMap& m) {
    for (size_t i = 0; i < m.linedefs.size(); ++i) {
        const DoomLinedef& l = m.linedefs[i];
        const int32_t n = static_cast<int32_t>(i);
        if (!in_table(l.start, m.vertexes.size())) return {ConvertFault::kNoVertex, n, l.start};
        if (!in_table(l.end, m.vertexes.size())) return {ConvertFault::kNoVertex, n, l.end};
        // A negative right side is a fault, unlike a negative left one, so doom_convert can index
        // the right sidedef without a test.
        if (!in_table(l.right, m.sidedefs.size())) return {ConvertFault::kNoSidedef, n, l.right};
        if (l.left >= 0 && !in_table(l.left, m.sidedefs.size())) return {ConvertFault::kNoSidedef, n, l.left};
        // Only sidedefs that a linedef names are followed; one that no linedef uses may hold a bad
        // sector number without the map being refused. The fault reports the sidedef's index, not
        // the linedef's.
        for (int32_t side : {int32_t{l.right}, int32_t{l.left}}) {
            if (side < 0) continue;
            const int32_t sector = m.sidedefs[static_cast<size_t>(side)].sector;
            if (!in_table(sector, m.sectors.size())) return {ConvertFault::kNoSector, side, sector};
        }
    }
    for (size_t i = 0; i < m.sectors.size(); ++i) {
        const DoomSector& s = m.sectors[i];
        // With doubling, 16383 gives 32766 and passes, while 16384 gives 32768 and is refused; at
        // the low end -16384 gives -32768 and still fits.
        for (int32_t h : {int32_t{s.floor_h}, int32_t{s.ceil_h}})
            if (!height_fits(h)) return {ConvertFault::kHeight, static_cast<int32_t>(i), h};
    }
    return {ConvertFault::kNone, 0, 0};
}

// A tag of 0 (none) is written as -1.
int16_t zone_tag(int16_t tag) { return tag == 0 ? int16_t{-1} : tag; }

}  // namespace

const char* doom_lump_name(DoomLump lump) {
    switch (lump) {
        case DoomLump::kVertexes: return "VERTEXES";
        case DoomLump::kLinedefs: return "LINEDEFS";
        case DoomLump::kSidedefs: return "SIDEDEFS";
        case DoomLump::kSectors: return "SECTORS";
    }
    return "";
}

int32_t doom_record_size(DoomLump lump) {
    switch (lump) {
        case DoomLump::kVertexes: return kDoomVertexSize;
        case DoomLump::kLinedefs: return kDoomLinedefSize;
        case DoomLump::kSidedefs: return kDoomSidedefSize;
        case DoomLump::kSectors: return kDoomSectorSize;
    }
    // Reached only by a value outside the enum. It is 1 rather than 0 because doom_read_lump
    // divides by the result.
    return 1;
}

LumpStatus doom_read_lump(DoomLump lump, const uint8_t* data, size_t size, DoomMap* map) {
    const size_t rec = static_cast<size_t>(doom_record_size(lump));
    const size_t count = size / rec;
    // Both tests come before the first record is stored, so a refused lump leaves the map as it
    // was. For VERTEXES, 8,193 bytes make 2,048 whole records and give kTooMany despite the odd
    // byte, while 8,189 bytes make 2,047 and give kCutShort. An empty lump passes and adds
    // nothing.
    if (count >= static_cast<size_t>(kDoomTableSize)) return LumpStatus::kTooMany;
    if (size % rec != 0) return LumpStatus::kCutShort;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = data + i * rec;
        switch (lump) {
            case DoomLump::kVertexes:
                // Records are appended, and the limit above counts this lump alone, so the table
                // should be empty before the call. File order must be kept, since other records
                // refer to these by position.
                map->vertexes.push_back({static_cast<int16_t>(le_s16(r)), static_cast<int16_t>(le_s16(r + 2))});
                break;
            case DoomLump::kLinedefs: {
                DoomLinedef l{};
                l.start = static_cast<int16_t>(le_s16(r));
                l.end = static_cast<int16_t>(le_s16(r + 2));
                // Bytes 4 to 7, the flags and special type in DOOM's format, are skipped.
                l.tag = static_cast<int16_t>(le_s16(r + 8));
                l.right = static_cast<int16_t>(le_s16(r + 10));
                l.left = static_cast<int16_t>(le_s16(r + 12));
                map->linedefs.push_back(l);
                break;
            }
            case DoomLump::kSidedefs: {
                DoomSidedef s{};
                s.x_off = static_cast<int16_t>(le_s16(r));
                s.y_off = static_cast<int16_t>(le_s16(r + 2));
                read_name(s.upper, r + 4);
                read_name(s.lower, r + 12);
                // The record stores upper, lower, middle, in that order.
                read_name(s.middle, r + 20);
                s.sector = static_cast<int16_t>(le_s16(r + 28));
                map->sidedefs.push_back(s);
                break;
            }
            case DoomLump::kSectors: {
                DoomSector s{};
                s.floor_h = static_cast<int16_t>(le_s16(r));
                s.ceil_h = static_cast<int16_t>(le_s16(r + 2));
                read_name(s.floor_tex, r + 4);
                read_name(s.ceil_tex, r + 12);
                // Bytes 20 to 23, the light level and special type, are skipped.
                s.tag = static_cast<int16_t>(le_s16(r + 24));
                map->sectors.push_back(s);
                break;
            }
        }
    }
    return LumpStatus::kOk;
}

DoomBounds doom_bounds(const DoomMap& map) {
    DoomBounds b{10000, -10000, 10000, -10000};
    for (const DoomVertex& v : map.vertexes) {
        // Four separate tests without else, because the first vertex usually has to move both the
        // minimum and the maximum. With no vertexes the box stays inverted.
        if (v.x < b.min_x) b.min_x = v.x;
        if (v.x > b.max_x) b.max_x = v.x;
        if (v.y < b.min_y) b.min_y = v.y;
        if (v.y > b.max_y) b.max_y = v.y;
    }
    return b;
}

ConvertResult doom_convert(const DoomMap& map, ZoneImage* zone, std::vector<std::string>* textures) {
    // Must come first: the loops below follow sidedef indexes and narrow doubled heights without
    // checking again.
    const ConvertResult fault = check_map(map);
    if (fault.fault != ConvertFault::kNone) return fault;
    // Built in locals and moved out at the end, because running out of texture names shows only
    // during conversion; the caller's zone and list are then still untouched.
    ZoneImage z{};
    std::vector<std::string> list;
    const DoomBounds b = doom_bounds(map);

    for (const DoomVertex& v : map.vertexes) {
        ZonePoint p{};
        // With min_x at -1024, a vertex at x -768 lands at (-768 + 1024) * 2 = 512.
        p.x = (v.x - b.min_x) * 2;
        p.y = (v.y - b.min_y) * 2;
        z.points.push_back(p);
    }
    // Sectors go before linedefs, which puts floor and ceiling names ahead of wall names in the
    // list.
    for (size_t i = 0; i < map.sectors.size(); ++i) {
        const DoomSector& s = map.sectors[i];
        ZoneRegion g{};
        g.type = 0;
        g.floor_h = static_cast<int16_t>(s.floor_h * 2);
        g.ceil_h = static_cast<int16_t>(s.ceil_h * 2);
        g.below = -1;
        g.above = -1;
        if (!texture_name(s.floor_tex, &list, &g.floor_tex) || !texture_name(s.ceil_tex, &list, &g.ceil_tex))
            return {ConvertFault::kTooManyTextures, static_cast<int32_t>(i), 0};
        g.third = zone_name("NO_NAME");
        g.word39 = 0;
        g.tag = zone_tag(s.tag);
        z.regions.push_back(g);
    }
    for (size_t i = 0; i < map.linedefs.size(); ++i) {
        const DoomLinedef& l = map.linedefs[i];
        const DoomSidedef& r = map.sidedefs[static_cast<size_t>(l.right)];
        const bool two_sided = l.left >= 0;
        ZoneWall w{};
        w.type = two_sided ? 1 : 2;
        // Vertex and sector numbers carry over unchanged, since points and regions were pushed one
        // for one in table order.
        w.p1 = l.start;
        w.p2 = l.end;
        w.front = r.sector;
        // The left sidedef gives only its sector; textures and offsets come from the right one.
        w.back = two_sided ? map.sidedefs[static_cast<size_t>(l.left)].sector : int16_t{-1};
        if (!texture_name(r.upper, &list, &w.top) || !texture_name(r.middle, &list, &w.mid) ||
            !texture_name(r.lower, &list, &w.bot))
            return {ConvertFault::kTooManyTextures, static_cast<int32_t>(i), 0};
        w.fourth = zone_name("NO_NAME");
        w.word48 = 0;
        w.tex_x = r.x_off;
        w.tex_y = r.y_off;
        w.word54 = 0;
        w.tag = zone_tag(l.tag);
        z.walls.push_back(w);
    }
    z.trailer.title = "Doom zone";
    z.trailer.names = {zone_name("PALETTE"), zone_name("NO_NAME"), zone_name("BACK2"), zone_name("NO_NAME")};
    z.trailer.words = {120, -1, 200, 200, 400, 100};
    *zone = std::move(z);
    *textures = std::move(list);
    return {ConvertFault::kNone, 0, 0};
}
