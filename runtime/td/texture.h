// Pictures, textures and the object texture library (.qtt): named
// column-major pictures with an origin; textures that show one picture or
// frames by sides of pictures with mirror flags; the references by which
// walls, areas, objects and the sky show them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/td/qtt_format.h"
#include "runtime/td/types.h"

// Pictures are at most this tall: taller columns would not wrap as the
// renderer's size shift says.
inline constexpr int32_t kTdMaxColumnLength = 1024;
// Textures have at most this many sides (the largest side shift).
inline constexpr int32_t kTdMaxSides = 1024;

// TdLoadTexture: every picture of a .qtt file, then (a library with a name)
// the texture `name` from the library's header. Nothing while an error is latched.
void td_load_texture(const char* file, const char* name);
// The same from the file's bytes; `file` is the name errors carry.
void td_load_texture_image(const uint8_t* data, size_t size, const char* file, const char* name);
// Add a picture; "NULL" gives none; an existing picture of the same name is
// returned unchanged. Pixels are copied, or zero-filled without a source.
TdPicture* makePic(const char* name, int32_t col_len, int32_t col_count, int32_t v_origin,
                   int32_t h_origin, const uint8_t* pixels);
// Fill a reference: emptied first; none for "NULL" or an empty name; an
// existing texture of that name, else a new one (from the library `file` in
// file mode, else a one-picture texture); then frame 0 when none is chosen.
void TexAlloc(TdTexRef* ref, const char* name, int file_mode, const char* file, int32_t model_flag);
// Index in the textures or pictures table, -1 when absent.
int32_t td_texture_index(const char* name);
int32_t td_picture_index(const char* name);
// The picture of that name; "NULL" gives none; a missing one latches -6.
TdPicture* td_find_picture(const char* name);
// Show frame `frame` (0 to 15) of the reference's texture.
void td_ref_set_frame(TdTexRef* ref, int32_t frame);
// Frame 0 when the reference has a texture and no frame yet.
void td_ref_first_frame(TdTexRef* ref);
// Count one more use of every picture of the texture (a picture without
// pixels latches -6 with its name).
void td_mark_texture_used(TdTexRef* ref);
// One use fewer of every picture; pixels go at 0; the texture is undrawn again.
void TexFree(TdTexRef* ref);
// TdEraseTexture: every texture's block and every picture's pixels freed,
// both tables emptied, and every reference of the level emptied with them.
void td_erase_textures();
// Free every texture's block and every picture's pixels (run end).
void td_free_texture_memory();
// Compare two names ignoring case, as the engine does everywhere.
bool td_name_equal(const char* a, const char* b);
// True for "NULL" in any case.
bool td_name_is_null(const char* name);
