// Pictures, textures and the object texture library. Every field read from
// a library is checked against the bytes that are there: a bad or short
// record is refused with "InCorrect File Type" and the pictures before it
// stay loaded.
#include "runtime/td/texture.h"

#include <cstring>

#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/le_bytes.h"
#include "runtime/td/maths.h"

namespace {

// The ASCII lower case of a character.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Copy a name cut to the engine's 9 characters.
void copy_name(char* to, const char* from, size_t from_size = kTdNameSize - 1) {
    std::memset(to, 0, kTdNameSize);
    for (size_t i = 0; i < kTdNameSize - 1 && i < from_size && from[i]; ++i) to[i] = from[i];
}

// A library header's side and frame counts when the header, names and
// mirror block are all there and the counts are ones the engine can lay
// out (1 to 1,024 sides, at least one frame); false otherwise.
bool library_counts(const uint8_t* data, size_t size, int32_t* sides, int32_t* frames) {
    if (!qtt_is_library(data, size) || size < static_cast<size_t>(kQttHeaderSize)) return false;
    *sides = le_u16(data + kQttSidesAt);
    *frames = le_u16(data + kQttFramesAt);
    if (*sides < 1 || *sides > kTdMaxSides || *frames < 1) return false;
    return qtt_library_records_at(*sides, *frames) <= static_cast<int64_t>(size);
}

// Layout of a texture's information block for `frames` frames of `slots` slots.
struct InfoLayout {
    size_t starts, pictures, mirrors, total;
};
InfoLayout info_layout(int32_t frames, int32_t slots) {
    InfoLayout l{};
    l.starts = 0;
    l.pictures = (sizeof(int16_t) * static_cast<size_t>(frames) + alignof(TdPicture*) - 1) &
                 ~(alignof(TdPicture*) - 1);
    l.mirrors = l.pictures + sizeof(TdPicture*) * static_cast<size_t>(slots);
    l.total = l.mirrors + static_cast<size_t>(slots);
    return l;
}

// Give a texture its information block; false (latched) when memory runs out.
bool make_info(TdTexture* t, int32_t frames, int32_t shift) {
    const int32_t slots = frames << shift;
    const InfoLayout l = info_layout(frames, slots);
    t->info = static_cast<uint8_t*>(td_tagged_alloc(static_cast<int64_t>(l.total)));
    if (!t->info) return false;
    t->start_slots = reinterpret_cast<int16_t*>(t->info + l.starts);
    t->pictures = reinterpret_cast<TdPicture**>(t->info + l.pictures);
    t->mirrors = t->info + l.mirrors;
    t->slot_count = slots;
    t->frames = static_cast<uint16_t>(frames);
    t->side_shift = static_cast<uint16_t>(shift);
    t->units_per_side = static_cast<uint16_t>(kTdTurn >> shift);
    t->selector_shift = static_cast<uint16_t>(11 - shift);
    for (int32_t f = 0; f < frames; ++f) t->start_slots[f] = static_cast<int16_t>(f << shift);
    for (int f = 0; f < 16; ++f) t->frame_ptr[f] = &t->start_slots[f < frames ? f : frames - 1];
    return true;
}

// Fill a new texture from a library image: frame f, side k is slot
// (f << shift) + k; a side count below the slots per frame repeats its
// sides in the slots left over, so every slot shows a picture of its frame.
bool fill_from_library(TdTexture* t, const uint8_t* data, size_t size, const char* file) {
    int32_t sides = 0, frames = 0;
    if (!library_counts(data, size, &sides, &frames)) {
        td_latch(-5, file);
        return false;
    }
    const int32_t shift = td_size_shift(sides);
    if (!make_info(t, frames, shift)) return false;
    const uint8_t* names = data + kQttHeaderSize;
    const uint8_t* mirrors = names + static_cast<size_t>(kQttNameSize) * sides * frames;
    const int32_t per_frame = 1 << shift;
    for (int32_t f = 0; f < frames; ++f) {
        for (int32_t k = 0; k < per_frame; ++k) {
            const int32_t slot = (f << shift) + k;
            if (k >= sides) {
                t->pictures[slot] = t->pictures[(f << shift) + k % sides];
                t->mirrors[slot] = t->mirrors[(f << shift) + k % sides];
                continue;
            }
            const size_t entry = static_cast<size_t>(f) * sides + k;
            char name[kTdNameSize];
            copy_name(name, reinterpret_cast<const char*>(names + entry * kQttNameSize), kQttNameSize);
            t->pictures[slot] = td_find_picture(name);
            t->mirrors[slot] = mirrors[entry];
        }
    }
    t->sides = static_cast<uint16_t>(sides);
    t->model_flag = 0;
    return true;
}

// Fill a new texture that shows the one picture of its name.
bool fill_one_picture(TdTexture* t, int32_t model_flag) {
    if (!make_info(t, 1, 0)) return false;
    t->pictures[0] = td_find_picture(t->name);
    t->mirrors[0] = 0;
    t->sides = 1;
    t->model_flag = model_flag;
    return true;
}

// Create the texture `name`: from a library image when one is given (or,
// in file mode, from `file`), else as a one-picture texture. None when it
// cannot be made (the record is given back).
TdTexture* create_texture(const char* name, int file_mode, const char* file, const uint8_t* lib,
                          size_t lib_size, int32_t model_flag) {
    auto* t = static_cast<TdTexture*>(AddEntry(&td_textures));
    if (!t) return nullptr;
    std::memset(t, 0, sizeof *t);
    copy_name(t->name, name);
    t->frame_stamp = -1;
    bool made = false;
    uint8_t* read = nullptr;
    size_t read_size = 0;
    if (file_mode && model_flag == 0) {
        // A library that does not open gives way to a one-picture texture.
        const int r = lib ? 0 : td_read_file(file ? file : "", &read, &read_size);
        if (r == 0) {
            made = fill_from_library(t, lib ? lib : read, lib ? lib_size : read_size, file ? file : "");
        } else if (r == -4) {
            made = fill_one_picture(t, model_flag);
        } else {
            td_latch(-2, "TDTextures");
        }
    } else {
        made = fill_one_picture(t, model_flag);
    }
    td_free(read);
    if (!made) {
        td_free(t->info);
        t->info = nullptr;
        td_remove_record(&td_textures, t);
        return nullptr;
    }
    return t;
}

// One picture record after another from `pos` to the end of the image, or
// to a record whose name starts with a NUL; false at a damaged record.
bool load_pictures(const uint8_t* data, size_t size, size_t pos, const char* file) {
    while (pos < size) {
        if (data[pos] == 0) return true;
        if (size - pos < static_cast<size_t>(kQttRecordHeader)) break;
        const uint8_t* r = data + pos;
        const QttRecordHead head = qtt_read_record_head(r);
        const int32_t len = head.col_len;
        const int32_t count = head.col_count;
        if (len < 1 || count < 1 || len > kTdMaxColumnLength) break;
        const size_t pixels = static_cast<size_t>(len) * static_cast<size_t>(count);
        if (size - pos - kQttRecordHeader < pixels) break;
        char name[kTdNameSize];
        copy_name(name, head.name, kQttNameSize);
        makePic(name, len, count, head.v_origin, head.h_origin, r + kQttRecordHeader);
        pos += kQttRecordHeader + pixels;
    }
    if (pos >= size) return true;
    td_latch(-5, file);
    return false;
}

// Empty a texture reference.
void clear_ref(TdTexRef* ref) { *ref = TdTexRef{}; }

}  // namespace

bool td_name_equal(const char* a, const char* b) {
    if (!a || !b) return false;
    for (int i = 0; i < kTdNameSize - 1; ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
        if (!a[i]) return true;
    }
    return true;
}

bool td_name_is_null(const char* name) { return td_name_equal(name, "NULL"); }

int32_t td_texture_index(const char* name) {
    for (int32_t i = 0; i < td_textures.used; ++i)
        if (td_name_equal(td_rec<TdTexture>(td_textures, i)->name, name)) return i;
    return -1;
}

int32_t td_picture_index(const char* name) {
    for (int32_t i = 0; i < td_pictures.used; ++i)
        if (td_name_equal(td_rec<TdPicture>(td_pictures, i)->name, name)) return i;
    return -1;
}

TdPicture* td_find_picture(const char* name) {
    if (!name || td_name_is_null(name)) return nullptr;
    const int32_t i = td_picture_index(name);
    if (i < 0) {
        td_latch(-6, name);
        return nullptr;
    }
    return td_rec<TdPicture>(td_pictures, i);
}

TdPicture* makePic(const char* name, int32_t col_len, int32_t col_count, int32_t v_origin,
                   int32_t h_origin, const uint8_t* pixels) {
    if (!name || td_name_is_null(name)) return nullptr;
    const int32_t existing = td_picture_index(name);
    if (existing >= 0) return td_rec<TdPicture>(td_pictures, existing);
    auto* p = static_cast<TdPicture*>(AddEntry(&td_pictures));
    if (!p) return nullptr;
    copy_name(p->name, name);
    p->col_len = static_cast<int16_t>(col_len);
    p->col_count = static_cast<int16_t>(col_count);
    p->v_origin = static_cast<int16_t>(v_origin);
    p->h_origin = static_cast<int16_t>(h_origin);
    p->use_count = 0;
    p->size_shift = static_cast<int16_t>(td_size_shift(col_len));
    p->pixels = nullptr;
    if (col_len < 1 || col_count < 1 || col_len > 32767 || col_count > 32767) return p;
    // The renderer wraps columns at 2^shift texels and reads floors as
    // squares of that side; the zero tail keeps those reads in the block.
    const size_t bytes = static_cast<size_t>(col_len) * static_cast<size_t>(col_count);
    const size_t side = size_t{1} << p->size_shift;
    const size_t block = (bytes > side * side ? bytes : side * side) + side;
    p->pixels = static_cast<uint8_t*>(td_calloc(block));
    if (!p->pixels) {
        td_latch(-2, "Td");
        return p;
    }
    if (pixels) std::memcpy(p->pixels, pixels, bytes);
    return p;
}

void TexAlloc(TdTexRef* ref, const char* name, int file_mode, const char* file, int32_t model_flag) {
    if (ref) clear_ref(ref);
    if (!name || !name[0] || td_name_is_null(name)) return;
    const int32_t i = td_texture_index(name);
    TdTexture* t = i >= 0 ? td_rec<TdTexture>(td_textures, i)
                          : create_texture(name, file_mode, file, nullptr, 0, model_flag);
    if (!t || !ref) return;
    ref->texture = t;
    td_ref_first_frame(ref);
}

void td_ref_set_frame(TdTexRef* ref, int32_t frame) {
    if (!ref || !ref->texture || !ref->texture->info) return;
    TdTexture* t = ref->texture;
    if (frame < 0) frame = 0;
    if (frame > 15) frame = 15;
    ref->frame = t->frame_ptr[frame];
    const int32_t slot = *ref->frame;
    ref->picture = t->pictures[slot];
    ref->mirror = t->mirrors[slot];
}

void td_ref_first_frame(TdTexRef* ref) {
    if (ref && ref->texture && !ref->frame) td_ref_set_frame(ref, 0);
}

void td_mark_texture_used(TdTexRef* ref) {
    if (!ref || !ref->texture || !ref->texture->info) return;
    TdTexture* t = ref->texture;
    for (int32_t j = 0; j < t->slot_count; ++j) {
        TdPicture* p = t->pictures[j];
        if (!p) continue;
        if (!p->pixels) {
            td_latch(-6, p->name);
            continue;
        }
        if (p->use_count < 0xFFFF) ++p->use_count;
    }
}

void TexFree(TdTexRef* ref) {
    if (!ref || !ref->texture) return;
    TdTexture* t = ref->texture;
    if (t->info) {
        for (int32_t j = 0; j < t->slot_count; ++j) {
            TdPicture* p = t->pictures[j];
            if (!p || p->use_count == 0) continue;
            if (--p->use_count == 0) {
                td_free(p->pixels);
                p->pixels = nullptr;
            }
        }
    }
    t->frame_stamp = -1;
    clear_ref(ref);
}

void td_free_texture_memory() {
    for (int32_t i = 0; i < td_textures.used; ++i) {
        TdTexture* t = td_rec<TdTexture>(td_textures, i);
        td_free(t->info);
        t->info = nullptr;
    }
    for (int32_t i = 0; i < td_pictures.used; ++i) {
        TdPicture* p = td_rec<TdPicture>(td_pictures, i);
        td_free(p->pixels);
        p->pixels = nullptr;
    }
}

void td_erase_textures() {
    td_free_texture_memory();
    td_textures.used = 0;
    td_pictures.used = 0;
    // The level's surfaces, its objects and the sky forget the textures, so
    // nothing reads a freed block before textures are loaded again.
    for (int32_t i = 0; i < td_walls.used; ++i) {
        TdWall* w = td_rec<TdWall>(td_walls, i);
        clear_ref(&w->top_ref);
        clear_ref(&w->mid_ref);
        clear_ref(&w->bot_ref);
    }
    for (int32_t i = 0; i < td_areas.used; ++i) {
        TdArea* a = td_rec<TdArea>(td_areas, i);
        clear_ref(&a->floor_ref);
        clear_ref(&a->ceil_ref);
    }
    for (int32_t i = 0; i < td_objects.used; ++i) clear_ref(&td_rec<TdObject>(td_objects, i)->ref);
    clear_ref(&td_sky);
}

void td_load_texture_image(const uint8_t* data, size_t size, const char* file, const char* name) {
    if (td_error.set) return;
    if (!file) file = "";
    size_t first = 0;
    const bool library = qtt_is_library(data, size);
    if (library) {
        int32_t sides = 0, frames = 0;
        if (!library_counts(data, size, &sides, &frames)) {
            td_latch(-5, file);
            return;
        }
        first = static_cast<size_t>(qtt_library_records_at(sides, frames));
    } else {
        if (size < static_cast<size_t>(kQttPlainHeaderSize) || !qtt_is_plain(data, size)) {
            td_latch(-5, file);
            return;
        }
        first = kQttPlainHeaderSize;
    }
    if (!load_pictures(data, size, first, file)) return;
    if (!library || !name || !name[0] || td_name_is_null(name)) return;
    if (td_texture_index(name) >= 0) return;
    create_texture(name, 1, file, data, size, 0);
}

void td_load_texture(const char* file, const char* name) {
    if (td_error.set) return;
    uint8_t* data = nullptr;
    size_t size = 0;
    const int r = td_read_file(file, &data, &size);
    if (r == -4) {
        td_latch(-4, file);
        return;
    }
    if (r != 0) {
        td_latch(-2, "Td");
        return;
    }
    td_load_texture_image(data, size, file, name);
    td_free(data);
}
