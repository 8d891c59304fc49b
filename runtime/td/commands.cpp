// The Td commands of levels, textures, shade tables and the frame, over
// the engine's operations and the memory banks.
#include "runtime/td/commands.h"

#include <cstring>
#include <initializer_list>

#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/runtime_stubs.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"
#include "runtime/td/view_commands.h"

namespace {

// 12 unless t is a shade table number.
int check_shade(int32_t t) { return t >= 0 && t <= td_max_shade() ? kOk : kOutOfRange; }

// 12 unless 0 to 255.
int check_colour(int32_t c) { return c >= 0 && c <= 255 ? kOk : kOutOfRange; }

// The bank checks of the shade-table commands: 12 outside the bank table,
// 25 not reserved, 77 when the bank does not begin with "TdP".
int check_tdp_bank(int32_t bank) {
    if (!bank_exists(bank)) return kOutOfRange;
    if (!bank_reserved(bank)) return kNotReserved;
    if (mem_bsize[bank - 1] < 3 || std::memcmp(mem_bank[bank - 1], "TdP", 3) != 0) return kTdNotPaletteBank;
    return kOk;
}

// Give bank n a new block of `size` bytes and a spare zero byte (3 when
// memory runs out, the bank then unchanged); its name stays.
int regrow_bank(int32_t n, int32_t size) {
    auto* block = static_cast<uint8_t*>(qmalloc(static_cast<size_t>(size) + 1));
    if (!block) return kOutOfMemory;
    std::memset(block, 0, static_cast<size_t>(size) + 1);
    qfree(mem_bank[n - 1]);
    bank_set_block(n, block, size);
    return kOk;
}

// The texture reference of surface `part` of wall or area n; none outside the level.
TdTexRef* surface(int32_t n, int32_t part) {
    if (part <= 2) {
        if (n < 0 || n > td_max_wall()) return nullptr;
        TdWall* w = td_rec<TdWall>(td_walls, n);
        return part == 0 ? &w->top_ref : part == 1 ? &w->mid_ref : &w->bot_ref;
    }
    if (n < 0 || n > td_max_area()) return nullptr;
    TdArea* a = td_rec<TdArea>(td_areas, n);
    return part == 3 ? &a->floor_ref : &a->ceil_ref;
}

}  // namespace

int32_t td_max_wall() { return td_walls.used - 1; }
int32_t td_max_area() { return td_areas.used - 1; }

void td_set_shade(int32_t table) {
    TdView* v = td_view_for_command();
    if (v) v->shade = static_cast<int16_t>(table >= td_shades.tables - 1 ? 0 : table);
}

void td_set_texture(int32_t n, const char* name, int32_t part) {
    TdTexRef* ref = surface(n, part);
    if (!ref) return;
    if (!name || !name[0] || td_name_is_null(name)) {
        ref->picture = nullptr;
        ref->mirror = 0;
        return;
    }
    const int32_t index = td_picture_index(name);
    if (index < 0) {
        td_latch(-7, name);
        return;
    }
    ref->picture = td_rec<TdPicture>(td_pictures, index);
    ref->mirror = 0;
}

const char* td_get_texture(int32_t n, int32_t part) {
    const TdTexRef* ref = surface(n, part);
    return ref && ref->picture ? ref->picture->name : "";
}

int td_cmd_load_map(const char* file) {
    if (!td_error.set) LoadLevel(file);
    return kOk;
}

int td_cmd_load_texture(const char* file, const char* name) {
    td_load_texture(file, name);
    return kOk;
}

int td_cmd_erase_texture() {
    td_erase_textures();
    return kOk;
}

int td_cmd_render() {
    td_render();
    return kOk;
}

int td_cmd_set_shade(int32_t table) {
    if (int s = check_shade(table)) return s;
    td_set_shade(table);
    return kOk;
}

int td_cmd_get_max_shade(int32_t* result) {
    *result = td_max_shade();
    return kOk;
}

int td_cmd_set_palette(int32_t bank) {
    if (int s = check_tdp_bank(bank)) return s;
    LoadPalette(mem_bsize[bank - 1], mem_bank[bank - 1], our_pal);
    x_set_palette(our_pal);
    return kOk;
}

int td_cmd_make_palette(int32_t tables, int32_t levels, int32_t bank) {
    if (tables < 1 || tables > 32) return kOutOfRange;
    if (levels < 1 || levels > kTdMaxLevels) return kOutOfRange;
    // The bank is checked before the set is rebuilt, so a bad bank changes nothing.
    if (!bank_exists(bank)) return kOutOfRange;
    td_make_palette(tables, levels);
    const int32_t size = td_palette_size();
    if (size < 0) return kTdNoPalette;
    // The new block is had before the old one goes: without memory the bank stays.
    auto* block = static_cast<uint8_t*>(qmalloc(static_cast<size_t>(size) + 1));
    if (!block) return kOutOfMemory;
    block[size] = 0;
    td_store_palette(block, our_pal);
    bank_free(bank);
    bank_set_block(bank, block, size);
    return bank_rename(bank, "TdPal");
}

int td_cmd_make_table(int32_t bank, int32_t table, int32_t red, int32_t green, int32_t blue) {
    if (int s = check_tdp_bank(bank)) return s;
    if (int s = check_shade(table)) return s;
    for (int32_t c : {red, green, blue})
        if (int s = check_colour(c)) return s;
    // The bank must hold the current set's whole image: one smaller than
    // it (another set's image, or a bank that only begins with the magic)
    // grows first, so nothing is written past its end and, without memory
    // for it, nothing changes.
    const int32_t size = td_palette_size();
    if (size > mem_bsize[bank - 1])
        if (int s = regrow_bank(bank, size)) return s;
    td_make_table(table, red, green, blue);
    if (size >= 0) td_store_palette(mem_bank[bank - 1], our_pal);
    return kOk;
}

int td_cmd_set_back_fade(int32_t table, int32_t offset) {
    if (int s = check_shade(table)) return s;
    if (int s = check_colour(offset)) return s;
    td_set_back_fade(table, offset);
    return kOk;
}

int td_cmd_get_point(int32_t point, int32_t which, int32_t* result) {
    *result = 0;
    if (point < 0 || point >= td_level_points || point >= td_points.used) return kOk;
    const TdPoint* p = td_rec<TdPoint>(td_points, point);
    *result = td_whole(which == 0 ? p->x : p->y);
    return kOk;
}

int td_cmd_get_wall(int32_t wall, int32_t which, int32_t* result) {
    *result = 0;
    if (wall < 0 || wall > td_max_wall()) return kOutOfRange;
    const TdWall* w = td_rec<TdWall>(td_walls, wall);
    const TdPoint* p = which < 2 ? w->p1 : w->p2;
    if (p) *result = td_whole(which % 2 == 0 ? p->x : p->y);
    return kOk;
}

int td_cmd_set_texture(int32_t n, const char* name, int32_t part) {
    if (!surface(n, part)) return kOutOfRange;
    td_set_texture(n, name, part);
    return kOk;
}

int td_cmd_get_texture(int32_t n, int32_t part, const char** name) {
    *name = "";
    if (!surface(n, part)) return kOutOfRange;
    *name = td_get_texture(n, part);
    return kOk;
}
