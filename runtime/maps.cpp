// Tile maps: the map bank's header checked against the bank before any
// tile is read, whole redraws from the map position, and scrolls that move
// the window's block and paste the uncovered column or row of tiles.
#include "runtime/maps.h"

#include <algorithm>

#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/screens.h"
#include "runtime/sprite_paste.h"
#include "runtime/sprite_store.h"

int16_t map_bank = -1;
int32_t map_posx = 0, map_posy = 0;
int32_t map_offset_x = 0, map_offset_y = 0;

namespace {

// Paste the tile of map cell (col, row) at (x, y): 0, or 70 when its byte
// names no image. An image that holds no pixels pastes nothing.
int paste_tile(const MapView& map, int64_t col, int64_t row, int32_t x, int32_t y) {
    const int8_t tile = static_cast<int8_t>(map.tiles[row * map.width + col]);
    const SpriteRecord* r = sprite_record(tile);
    if (tile <= 0 || !r) return kSpriteNotDefined;
    if (r->image) gqel_paste(x, y, r->width, r->height, 0, r->image);
    return kOk;
}

// True when map cell (col, row) lies inside the map.
bool inside(const MapView& map, int64_t col, int64_t row) {
    return col >= 0 && row >= 0 && col < map.width && row < map.height;
}

// The map of the current map bank, or false.
bool current_map(MapView* map) { return map_bank >= 0 && map_bank_valid(map_bank + 1, map); }

}  // namespace

void map_run_start() {
    map_bank = -1;
    map_posx = map_posy = 0;
    map_offset_x = map_offset_y = 0;
}

bool map_bank_valid(int32_t bank, MapView* out) {
    if (!bank_reserved(bank)) return false;
    const uint8_t* block = mem_bank[bank - 1];
    const int32_t length = mem_bsize[bank - 1];
    if (length < kMapTilesAt || block[0] != kMapKind) return false;
    MapView map{load_le16(block + kMapWidthAt), load_le16(block + kMapHeightAt), block[kMapTileSizeAt],
                block + kMapTilesAt};
    if (map.tile_size == 0) return false;
    if (int64_t(map.width) * map.height > int64_t(length) - kMapTilesAt) return false;
    *out = map;
    return true;
}

int draw_map() {
    MapView map;
    if (!current_map(&map)) return kNoMapBank;
    map_offset_x = map_offset_y = 0;
    if (map_posx < 0 || map_posy < 0 || map_posx > map.width || map_posy > map.height) return kOk;
    const int32_t t = map.tile_size;
    const int32_t columns = (g_winx2 - g_winx) / t, rows = (g_winy2 - g_winy) / t;
    for (int32_t i = 0; i <= rows; ++i)
        for (int32_t j = 0; j <= columns; ++j) {
            const int64_t col = int64_t(map_posx) + j, row = int64_t(map_posy) + i;
            if (!inside(map, col, row)) continue;
            if (int s = paste_tile(map, col, row, g_winx + t * j, g_winy + t * i)) return s;
        }
    return kOk;
}

int move_map_xy(int32_t dx, int32_t dy) {
    MapView map;
    if (!current_map(&map)) return kNoMapBank;
    if (map_posx < 0 || map_posy < 0) return kOk;
    if (cur_screen > 0) {
        if (!bank_reserved(cur_screen)) return kNotReserved;
        if (screen_bank_check(cur_screen) != kOk) return kNotScreenBank;
    }
    ScreenBuf screen;
    if (!screen_buf(cur_screen, &screen)) return kOk;
    const int32_t t = map.tile_size;
    const int32_t columns = (g_winx2 - g_winx) / t, rows = (g_winy2 - g_winy) / t;

    // The map's right or bottom edge is in the window: no further that way.
    if (int64_t(columns) + map_posx >= map.width && dx > 0) dx = 0;
    if (int64_t(rows) + map_posy >= map.height && dy > 0) dy = 0;
    map_offset_x += dx;
    if (map_offset_x > t) {
        ++map_posx;
        map_offset_x -= t;
    } else if (map_offset_x < 0) {
        if (map_posx > 0) {
            --map_posx;
            map_offset_x += t;
        } else {
            map_offset_x = 0;
            dx = 0;
        }
    }
    map_offset_y += dy;
    if (map_offset_y > t) {
        ++map_posy;
        map_offset_y -= t;
    } else if (map_offset_y < 0) {
        if (map_posy > 0) {
            --map_posy;
            map_offset_y += t;
        } else {
            map_offset_y = 0;
            dy = 0;
        }
    }

    // Move the window's block of whole tiles by (-dx, -dy).
    gqel_screen_copy(screen, g_winx + std::max(dx, 0), g_winy + std::max(dy, 0),
                     g_winx + t * columns - std::max(-dx, 0), g_winy + t * rows - std::max(-dy, 0), screen,
                     g_winx + std::max(-dx, 0), g_winy + std::max(-dy, 0), false, true);

    // The uncovered edge, each tile shifted back by the offsets.
    const int32_t ox = map_offset_x, oy = map_offset_y;
    if (dx != 0) {
        const int64_t col = dx > 0 ? int64_t(map_posx) + columns : map_posx;
        const int32_t x = (dx > 0 ? g_winx + t * columns : g_winx) - ox;
        for (int32_t i = 0; i <= rows && inside(map, col, int64_t(map_posy) + i); ++i)
            if (int s = paste_tile(map, col, int64_t(map_posy) + i, x, g_winy + t * i - oy)) return s;
    }
    if (dy != 0) {
        const int64_t row = dy > 0 ? int64_t(map_posy) + rows : map_posy;
        const int32_t y = (dy > 0 ? g_winy + t * rows : g_winy) - oy;
        for (int32_t i = 0; i <= columns && inside(map, int64_t(map_posx) + i, row); ++i)
            if (int s = paste_tile(map, int64_t(map_posx) + i, row, g_winx + t * i - ox, y)) return s;
    }
    return kOk;
}
