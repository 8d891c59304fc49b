// Fuzz the zone file reader zonlist lists through: any bytes must be read
// or refused as cut short, without reading outside them; the tables must
// hold no more records than the file's counts and the listing's size, and
// every name and the title must end within its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/zone_file.h"

namespace {

// True when a held name ends within its 10 bytes.
bool ended(const ZoneName& n) { return std::memchr(n.text, 0, sizeof n.text) != nullptr; }

// The records a count stands for, cut to the table.
size_t held(int16_t count, int32_t table) {
    const int32_t n = count > 0 ? count : 0;
    return static_cast<size_t>(n < table ? n : table);
}

// Read with a table of `table` records and check what was kept.
void read_and_check(const uint8_t* data, size_t size, int32_t table) {
    ZoneListing z{};
    if (zone_read_listing(data, size, table, &z) != ZoneReadStatus::kOk) return;
    const ZoneHeader& h = z.header;
    if (z.points.size() != held(h.points, table) || z.regions.size() != held(h.regions, table) ||
        z.walls.size() != held(h.walls, table))
        std::abort();
    if (!std::memchr(h.magic, 0, sizeof h.magic) || !std::memchr(z.title, 0, sizeof z.title)) std::abort();
    for (const ZoneRegion& g : z.regions)
        if (!ended(g.floor_tex) || !ended(g.ceil_tex) || !ended(g.third)) std::abort();
    for (const ZoneWall& w : z.walls)
        if (!ended(w.top) || !ended(w.mid) || !ended(w.bot) || !ended(w.fourth)) std::abort();
}

}  // namespace

// One input: the bytes in a block of exactly their length, read with the
// listing's table of 1,000 and with a table of 2, which steps over the rest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    read_and_check(file.data(), file.size(), 1000);
    read_and_check(file.data(), file.size(), 2);
    return 0;
}
