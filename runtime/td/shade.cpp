// Shade tables: built from the palette by fading every colour toward a
// target in steps and matching each step back to the nearest palette
// colour, and stored as or loaded from a TdP image. An image is checked
// against its own counts and length before the current set is replaced.
#include "runtime/td/shade.h"

#include <cstring>

#include "runtime/runtime_stubs.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"

TdShadeSet td_shades = {};

namespace {

// The colour scratch: level x colour x (red, green, blue); row 0 is the palette.
double scratch[kTdMaxLevels][256][3];
// The palette entries the last build matched against.
int32_t match_first = 0, match_last = 255;

// Bytes of the tables of a set of T tables of L levels.
size_t tables_bytes(int32_t tables, int32_t levels) {
    return static_cast<size_t>(tables) * static_cast<size_t>(levels) * 256;
}

// Give the set a zero-filled tables block with its table pointers; false
// (latched, and the set then has no tables) when memory runs out.
bool alloc_tables(int32_t tables, int32_t levels) {
    td_shades.block = static_cast<uint8_t*>(
        td_tagged_alloc(static_cast<int64_t>(tables_bytes(tables, levels)) + kTdTableSlack));
    if (!td_shades.block) {
        td_shades.tables = 0;
        td_shades.levels = 0;
        return false;
    }
    // Tables start on a 256-byte boundary: the renderer puts the colour in the low byte.
    const uintptr_t base = reinterpret_cast<uintptr_t>(td_shades.block);
    uint8_t* first = td_shades.block + ((256 - (base & 255)) & 255);
    td_shades.tables = static_cast<uint16_t>(tables);
    td_shades.levels = static_cast<uint16_t>(levels);
    for (int32_t t = 0; t < kTdMaxTables; ++t)
        td_shades.table[t] = t < tables ? first + static_cast<size_t>(t) * levels * 256 : nullptr;
    return true;
}

// Row 0 of the scratch from the set's palette.
void palette_to_scratch() {
    for (int c = 0; c < 256; ++c)
        for (int k = 0; k < 3; ++k) scratch[0][c][k] = td_shades.palette[c * 3 + k];
}

// Rows 1 to L - 1: every colour moved (L - 1) / (L + 16) of the way toward
// (red, green, blue) in L - 1 equal steps, by repeated addition.
void fade_toward(int32_t red, int32_t green, int32_t blue) {
    const int32_t levels = td_shades.levels;
    const long double target[3] = {static_cast<long double>(red), static_cast<long double>(green),
                                   static_cast<long double>(blue)};
    for (int c = 0; c < 256; ++c) {
        for (int k = 0; k < 3; ++k) {
            const long double step = (target[k] - scratch[0][c][k]) / (levels + 16);
            for (int32_t j = 1; j < levels; ++j)
                scratch[j][c][k] = static_cast<double>(scratch[j - 1][c][k] + step);
        }
    }
}

// Table t: each level's colour is the nearest palette entry of first to
// last by squared distance, the lowest index winning a tie.
void match_table(int32_t t) {
    uint8_t* table = td_shades.table[t];
    if (!table) return;
    const uint8_t* pal = td_shades.palette;
    for (int32_t j = 0; j < td_shades.levels; ++j) {
        for (int c = 0; c < 256; ++c) {
            const double r = scratch[j][c][0], g = scratch[j][c][1], b = scratch[j][c][2];
            double best = 16777216.0;
            int32_t index = 0;
            for (int32_t e = match_first; e <= match_last; ++e) {
                const double dr = pal[e * 3] - r, dg = pal[e * 3 + 1] - g, db = pal[e * 3 + 2] - b;
                const double d = dr * dr + dg * dg + db * db;
                if (d < best) {
                    best = d;
                    index = e;
                }
            }
            table[j * 256 + c] = static_cast<uint8_t>(index);
        }
    }
}

}  // namespace

void td_free_shade_tables() {
    td_free(td_shades.block);
    td_shades.block = nullptr;
    td_shades.tables = 0;
    td_shades.levels = 0;
    for (uint8_t*& t : td_shades.table) t = nullptr;
}

void MakePal(int32_t tables, int32_t levels, int32_t first, int32_t last) {
    if (tables < 1 || tables > kTdMaxTables || levels < 1 || levels > kTdMaxLevels) return;
    td_free_shade_tables();
    std::memcpy(td_shades.magic, "TdP", 4);
    std::memcpy(td_shades.palette, our_pal, sizeof td_shades.palette);
    std::memset(td_shades.fade, 0, sizeof td_shades.fade);
    match_first = first < 0 ? 0 : first;
    match_last = last > 255 ? 255 : last;
    palette_to_scratch();
    if (!alloc_tables(tables, levels)) return;
    for (int32_t t = 0; t < tables; ++t) {
        fade_toward(0, 0, 0);
        if (t < 32) td_shades.fade[t] = 0;
        match_table(t);
    }
}

void td_make_palette(int32_t tables, int32_t levels) { MakePal(tables + 1, levels, 0, 255); }

int32_t td_make_table(int32_t t, int32_t red, int32_t green, int32_t blue) {
    if (t < 0 || t > td_shades.tables - 2 || !td_shades.block) return -1;
    fade_toward(red, green, blue);
    match_table(t);
    return 0;
}

int32_t td_set_back_fade(int32_t t, int32_t offset) {
    if (t < 0 || t > td_shades.tables - 2 || t >= 32) return -1;
    td_shades.fade[t] = static_cast<uint8_t>(offset);
    return 0;
}

int32_t td_max_shade() { return td_shades.tables - 1; }

int32_t td_palette_size() {
    if (!td_shades.block) return -1;
    return kTdpHeaderSize + static_cast<int32_t>(tables_bytes(td_shades.tables, td_shades.levels));
}

void td_store_palette(uint8_t* buffer, uint8_t* palette_out) {
    if (!td_shades.block) return;
    if (buffer) {
        std::memcpy(buffer, "TdP", 4);
        buffer[4] = static_cast<uint8_t>(td_shades.tables);
        buffer[5] = static_cast<uint8_t>(td_shades.tables >> 8);
        buffer[6] = static_cast<uint8_t>(td_shades.levels);
        buffer[7] = static_cast<uint8_t>(td_shades.levels >> 8);
        std::memcpy(buffer + kTdpPaletteAt, td_shades.palette, 768);
        std::memcpy(buffer + kTdpFadesAt, td_shades.fade, 32);
        const size_t one = static_cast<size_t>(td_shades.levels) * 256;
        for (int32_t t = 0; t < td_shades.tables; ++t)
            std::memcpy(buffer + kTdpHeaderSize + one * t, td_shades.table[t], one);
    }
    if (palette_out) std::memcpy(palette_out, td_shades.palette, 768);
}

void LoadPalette(int32_t length, const uint8_t* image, uint8_t* palette_out) {
    if (!image) return;
    if (length < kTdpHeaderSize || std::memcmp(image, "TdP", 3) != 0) {
        td_latch(-5, "Pallete");
        return;
    }
    const int32_t tables = image[4] | (image[5] << 8);
    const int32_t levels = image[6] | (image[7] << 8);
    if (tables < 1 || tables > kTdMaxTables || levels < 1 || levels > kTdMaxLevels ||
        static_cast<int64_t>(length) < kTdpHeaderSize + static_cast<int64_t>(tables_bytes(tables, levels))) {
        td_latch(-5, "Pallete");
        return;
    }
    td_free_shade_tables();
    std::memcpy(td_shades.magic, "TdP", 4);
    std::memcpy(td_shades.palette, image + kTdpPaletteAt, 768);
    std::memcpy(td_shades.fade, image + kTdpFadesAt, 32);
    palette_to_scratch();
    match_first = 0;
    match_last = 255;
    if (!alloc_tables(tables, levels)) return;
    std::memcpy(td_shades.table[0], image + kTdpHeaderSize, tables_bytes(tables, levels));
    if (palette_out) std::memcpy(palette_out, td_shades.palette, 768);
}
