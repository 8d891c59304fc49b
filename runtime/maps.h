// Tile maps: a grid of sprite image numbers held in a memory bank, drawn
// into the graphics window from the current map position (draw_map) and
// scrolled a few pixels at a time (move_map_xy), which moves the window's
// pixels in one block copy and draws only the tiles the scroll uncovers.
// Tiles are pasted unmasked into the current drawing screen. The map
// commands (MapBank, MapDraw, MapMove, GetMapX, GetMapY) set and read the
// state below and call these two.
//
// Map bank: byte 0 is 33 ('!'), then the map's width W and height H in
// tiles (u16 LE each), the tile size T in pixels (one byte), then W x H tile
// bytes row by row, each the image number of its tile (1 to 127; 0 and
// 128 to 255 are no tile).
#pragma once

#include <cstdint>

// The map bank's kind byte and the offsets of its fields.
inline constexpr uint8_t kMapKind = 33;
inline constexpr int32_t kMapWidthAt = 1;
inline constexpr int32_t kMapHeightAt = 3;
inline constexpr int32_t kMapTileSizeAt = 5;
inline constexpr int32_t kMapTilesAt = 6;

// The map bank (the bank number minus 1; -1 when none is chosen).
extern int16_t map_bank;
// The map column and row shown at the window's top-left corner.
extern int32_t map_posx, map_posy;
// How many pixels of that tile have scrolled out (0 to the tile size).
extern int32_t map_offset_x, map_offset_y;

// Run start: no map bank, position and offsets 0.
void map_run_start();

// The map of the map bank, read from its header: W, H, T and its tiles.
struct MapView {
    int32_t width, height, tile_size;
    const uint8_t* tiles;
};
// True when bank `bank` (1 to the bank count) is reserved and holds a map
// whose header is whole, whose tile size is not 0 and whose W x H tile
// bytes lie inside the bank; the map in *out.
bool map_bank_valid(int32_t bank, MapView* out);

// Draw the map into the graphics window from (map_posx, map_posy), both
// offsets becoming 0: 0; 69 ("No Map Bank") without a valid map bank; 70
// ("Sprite Not Defined") at the first tile that names no image (the tiles
// before it stay drawn). A position outside the map draws nothing.
int draw_map();
// Scroll the window's contents by (dx, dy) pixels and draw the tiles the
// scroll uncovers: 0; 69 without a valid map bank; 25 or 56 when the
// drawing screen is a bank that is not reserved or not a screen; 70 at a
// tile that names no image.
int move_map_xy(int32_t dx, int32_t dy);
