// Shade tables and the TdP image. A set of tables built from the current
// palette: level 0 of a table maps every colour to itself, each further
// level moves every colour a step toward a target colour and matches it
// back to the nearest palette colour. The set can be stored as one TdP
// image in a memory bank and loaded back from one.
#pragma once

#include <cstddef>
#include <cstdint>

// The image's parts.
inline constexpr int32_t kTdpHeaderSize = 808;
inline constexpr int32_t kTdpPaletteAt = 8;
inline constexpr int32_t kTdpFadesAt = 776;
// A set holds at most 33 tables (TdMakePalette 32 builds 33) of at most 32 levels.
inline constexpr int32_t kTdMaxTables = 33;
inline constexpr int32_t kTdMaxLevels = 32;
// Zero bytes past the tables, so every lookup of the renderer stays inside.
inline constexpr int32_t kTdTableSlack = 65792;

struct TdShadeSet {
    char magic[4];          // "TdP" and a NUL
    uint16_t tables;        // T
    uint16_t levels;        // L
    uint8_t palette[768];
    uint8_t fade[32];       // per table: the level its sky is drawn at
    uint8_t* table[kTdMaxTables];
    uint8_t* block;         // the tables, 256-byte aligned, and the slack
};
extern TdShadeSet td_shades;

// Build T tables of L levels from the current palette, matching only
// palette colours first to last.
void MakePal(int32_t tables, int32_t levels, int32_t first, int32_t last);
// TdMakePalette's set: tables + 1 tables of `levels` levels over the whole palette.
void td_make_palette(int32_t tables, int32_t levels);
// Re-fade table t toward (red, green, blue) and rebuild it; -1 when t is not 0 to T - 2.
int32_t td_make_table(int32_t t, int32_t red, int32_t green, int32_t blue);
// Table t's fade offset; -1 when t is not 0 to T - 2.
int32_t td_set_back_fade(int32_t t, int32_t offset);
// T - 1.
int32_t td_max_shade();
// The TdP image size of the current set; -1 when it has no tables.
int32_t td_palette_size();
// Write the current set as a TdP image (nothing for no buffer or no set);
// copy the set's palette out when asked.
void td_store_palette(uint8_t* buffer, uint8_t* palette_out);
// Replace the current set by the one in a TdP image of `length` bytes; copy
// its palette out when asked. A wrong magic, a table count outside 1 to 33,
// a level count outside 1 to 32 or an image shorter than its counts latch
// -5 "Pallete" and leave the current set.
void LoadPalette(int32_t length, const uint8_t* image, uint8_t* palette_out);
// Free the tables block; the set then has no tables.
void td_free_shade_tables();
