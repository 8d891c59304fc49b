// The Td commands of levels, textures, shade tables and the frame: each
// checks its arguments in the language's order and returns 0 or the
// status of the first failing check (changing nothing then), then calls
// one engine operation; the engine latches its own failures, which the
// runtime reports after the command. The graphics-mode check belongs to
// the caller: the interpreter's dispatcher, or the compiled entry point.
#pragma once

#include <cstdint>

// TdLoadMap: load a Q3D level (nothing while a Td error is latched).
int td_cmd_load_map(const char* file);
// TdLoadTexture: the pictures of a texture file and, for a library, the texture `name`.
int td_cmd_load_texture(const char* file, const char* name);
// TdEraseTexture: forget every texture and picture.
int td_cmd_erase_texture();
// TdRender: one frame of the loaded level.
int td_cmd_render();
// TdSetShade: the current view's shade table (12 unless 0 to TdGetMaxShade).
int td_cmd_set_shade(int32_t table);
// TdGetMaxShade: the highest shade table number.
int td_cmd_get_max_shade(int32_t* result);
// TdSetPalette: load the set held in a bank as a TdP image and show its palette.
int td_cmd_set_palette(int32_t bank);
// TdMakePalette: build tables + 1 tables of `levels` levels and store them in a bank named "TdPal".
int td_cmd_make_palette(int32_t tables, int32_t levels, int32_t bank);
// TdMakeTable: re-fade table t toward a colour and rewrite the bank's image.
int td_cmd_make_table(int32_t bank, int32_t table, int32_t red, int32_t green, int32_t blue);
// TdSetBackFade: the level table t's sky is drawn at.
int td_cmd_set_back_fade(int32_t table, int32_t offset);
// TdGetPointX (which 0) and TdGetPointY (1): a point's coordinate in whole
// units, 0 outside the level's points.
int td_cmd_get_point(int32_t point, int32_t which, int32_t* result);
// TdGetWallX, TdGetWallY, TdGetWallX2, TdGetWallY2 (which 0 to 3): the
// coordinates of a wall's points in whole units (12 unless a wall of the level).
int td_cmd_get_wall(int32_t wall, int32_t which, int32_t* result);
// TdGetTopTexture, Mid, Bot (part 0 to 2, of a wall) and TdGetFloorTexture,
// Ceil (part 3, 4, of an area): the name of the picture the surface shows,
// "" when none (12 unless a wall or area of the level).
int td_cmd_get_texture(int32_t n, int32_t part, const char** name);
// TdSetTopTexture, Mid, Bot (part 0 to 2, of a wall) and TdSetFloorTexture,
// Ceil (part 3, 4, of an area): the surface shows the picture `name` (12
// unless a wall or area of the level).
int td_cmd_set_texture(int32_t n, const char* name, int32_t part);

// The current view's shade table: t, or 0 for the highest table.
void td_set_shade(int32_t table);
// Surface `part` of wall or area n shows the picture `name`; "NULL" or an
// empty name shows none; a picture that is not loaded latches -7 with the name.
void td_set_texture(int32_t n, const char* name, int32_t part);
// The highest wall and area numbers of the level (-1 without one).
int32_t td_max_wall();
int32_t td_max_area();
// The name of the picture a surface shows ("" when none); part as td_cmd_get_texture.
const char* td_get_texture(int32_t n, int32_t part);
