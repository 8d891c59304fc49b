// 3D objects: the object list, the reader of the object text file and the
// drawing (turn, project, sort far to near, fill each triangle). The reader
// takes any bytes: long lines are cut, unknown words are data lines, counts
// are held to what memory gives, and triangle corners and texture
// coordinates are checked when the object is drawn.
#include "runtime/objects3d.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/dos_file.h"
#include "runtime/core/alloc.h"
#include "runtime/core/strings.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"
#include "runtime/triangle.h"

Object3d* top_3d_object = nullptr;
uint8_t* object_picture = nullptr;
int32_t object_picture_width = 0;
int32_t object_picture_height = 0;

namespace {

// The longest line and the longest keyword the reader looks at.
constexpr int kLineMax = 95;
constexpr int kKeywordMax = 51;
// The projection's eye distance: a depth of this or more has no perspective.
constexpr int64_t kEyeDistance = 256;

// A counted int array of n entries, zeroed.
int32_t* int_array(int64_t n) { return static_cast<int32_t*>(qcalloc(size_t(n), sizeof(int32_t))); }
// A counted byte array of n entries, zeroed.
uint8_t* byte_array(int64_t n) { return static_cast<uint8_t*>(qcalloc(size_t(n), 1)); }

// Free the point arrays.
void free_points(Object3d* o) {
    for (int32_t** a : {&o->model_x, &o->model_y, &o->model_z, &o->view_x, &o->view_y, &o->view_z}) {
        qfree(*a);
        *a = nullptr;
    }
    o->points = 0;
}

// Free the triangle arrays.
void free_triangles(Object3d* o) {
    for (int32_t** a : {&o->draw_order, &o->depth_key, &o->corner_a, &o->corner_b, &o->corner_c}) {
        qfree(*a);
        *a = nullptr;
    }
    for (uint8_t** a : {&o->texture, &o->tex_ua, &o->tex_va, &o->tex_ub, &o->tex_vb, &o->tex_uc, &o->tex_vc,
                        &o->masked}) {
        qfree(*a);
        *a = nullptr;
    }
    o->triangles = 0;
}

// Free an object and its arrays.
void free_object(Object3d* o) {
    free_points(o);
    free_triangles(o);
    qfree(o);
}

// Make the point arrays for n points (a negative count is none): 0, or -2
// when memory ran out (no points then).
int make_points(Object3d* o, int64_t n) {
    free_points(o);
    if (n < 0) n = 0;
    for (int32_t** a : {&o->model_x, &o->model_y, &o->model_z, &o->view_x, &o->view_y, &o->view_z})
        if (!(*a = int_array(n + 1))) {
            free_points(o);
            return -2;
        }
    o->points = int32_t(n);
    return 0;
}

// Make the triangle arrays for n triangles: 0, or -2 when memory ran out.
int make_triangles(Object3d* o, int64_t n) {
    free_triangles(o);
    if (n < 0) n = 0;
    for (int32_t** a : {&o->draw_order, &o->depth_key, &o->corner_a, &o->corner_b, &o->corner_c})
        if (!(*a = int_array(n + 1))) {
            free_triangles(o);
            return -2;
        }
    for (uint8_t** a : {&o->texture, &o->tex_ua, &o->tex_va, &o->tex_ub, &o->tex_vb, &o->tex_uc, &o->tex_vc,
                        &o->masked})
        if (!(*a = byte_array(n + 4))) {
            free_triangles(o);
            return -2;
        }
    o->triangles = int32_t(n);
    return 0;
}

// True for a blank or a tab.
bool blank(char c) { return c == ' ' || c == '\t'; }

// Read one line of at most kLineMax characters into `line` (the rest of a
// longer line is dropped, carriage returns are ignored); false at the end
// of the file with nothing read.
bool read_line(FILE* f, char line[kLineMax + 1]) {
    int n = 0, c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') continue;
        if (n < kLineMax) line[n++] = static_cast<char>(c);
    }
    line[n] = 0;
    return any;
}

// A whole number at *p (blanks before it skipped, an optional '-', digits),
// held to 32 bits; *p moves past it. No digits read as 0.
int32_t read_number(const char** p) {
    const char* s = *p;
    while (blank(*s)) ++s;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    int64_t v = 0;
    while (*s >= '0' && *s <= '9') {
        if (v < (int64_t(1) << 32)) v = v * 10 + (*s - '0');
        ++s;
    }
    *p = s;
    if (negative) v = -v;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The numbers of a data line: each after the first follows one separator
// character (blanks around the numbers are skipped; a blank alone also
// separates). Missing numbers are 0.
void read_numbers(const char* line, int32_t* out, int count) {
    const char* p = line;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            while (blank(*p)) ++p;
            if (*p && *p != '-' && !(*p >= '0' && *p <= '9')) ++p;
        }
        out[k] = read_number(&p);
    }
}

// The section data lines belong to.
enum class Section { none, points, triangles, textures };

// The line's keyword, if any: the first word (after blanks, up to a
// blank, the line's end, '"' or '='), compared ignoring case.
enum class Keyword { none, max_x, max_y, zoom, point_number, triangle_number, points, triangles, textures };

Keyword keyword_of(const char* line, const char** rest) {
    const char* s = line;
    while (blank(*s)) ++s;
    char word[kKeywordMax + 1];
    int n = 0;
    while (*s && !blank(*s) && *s != '"' && *s != '=') {
        if (n < kKeywordMax) word[n++] = *s;
        ++s;
    }
    word[n] = 0;
    *rest = s;
    static const struct {
        const char* text;
        Keyword keyword;
    } kWords[] = {
        {"MaxX", Keyword::max_x},
        {"MaxY", Keyword::max_y},
        {"Zoom", Keyword::zoom},
        {"PointNumber", Keyword::point_number},
        {"TriangleNumber", Keyword::triangle_number},
        {"Points:", Keyword::points},
        {"Triangles:", Keyword::triangles},
        {"Textures:", Keyword::textures},
    };
    for (const auto& w : kWords)
        if (str_equal_nocase(word, w.text)) return w.keyword;
    return Keyword::none;
}

// The value of "Keyword = n": the number after the '=' (blanks around it
// skipped).
int32_t keyword_value(const char* rest) {
    while (blank(*rest) || *rest == '"') ++rest;
    if (*rest == '=') ++rest;
    return read_number(&rest);
}

// True for a comment: an empty line, or one whose first non-blank
// character is an apostrophe.
bool comment_line(const char* line) {
    while (blank(*line)) ++line;
    return *line == 0 || *line == '\'';
}

// Read the object file into `o`: 0, or -2 when memory ran out.
int read_object(FILE* f, Object3d* o) {
    char line[kLineMax + 1];
    Section section = Section::none;
    int32_t next_point = 0, next_triangle = 0, next_texture = 0;
    while (read_line(f, line)) {
        if (comment_line(line)) continue;
        const char* rest = nullptr;
        switch (keyword_of(line, &rest)) {
            case Keyword::max_x: o->max_x = keyword_value(rest); continue;
            case Keyword::max_y: o->max_y = keyword_value(rest); continue;
            case Keyword::zoom: o->zoom = keyword_value(rest); continue;
            case Keyword::point_number:
                if (make_points(o, keyword_value(rest))) return -2;
                next_point = 0;
                continue;
            case Keyword::triangle_number:
                if (make_triangles(o, keyword_value(rest))) return -2;
                next_triangle = next_texture = 0;
                continue;
            case Keyword::points: section = Section::points; next_point = 0; continue;
            case Keyword::triangles: section = Section::triangles; next_triangle = 0; continue;
            case Keyword::textures: section = Section::textures; next_texture = 0; continue;
            case Keyword::none: break;
        }
        int32_t v[8];
        switch (section) {
            case Section::points:
                if (next_point >= o->points) break;
                read_numbers(line, v, 3);
                o->model_x[next_point] = v[0];
                o->model_y[next_point] = v[1];
                o->model_z[next_point] = v[2];
                o->view_x[next_point] = o->view_y[next_point] = o->view_z[next_point] = 0;
                ++next_point;
                break;
            case Section::triangles:
                if (next_triangle >= o->triangles) break;
                read_numbers(line, v, 3);
                o->corner_a[next_triangle] = v[0];
                o->corner_b[next_triangle] = v[1];
                o->corner_c[next_triangle] = v[2];
                ++next_triangle;
                break;
            case Section::textures:
                if (next_texture >= o->triangles) break;
                read_numbers(line, v, 8);
                o->texture[next_texture] = static_cast<uint8_t>(v[0]);
                o->tex_ua[next_texture] = static_cast<uint8_t>(v[1]);
                o->tex_va[next_texture] = static_cast<uint8_t>(v[2]);
                o->tex_ub[next_texture] = static_cast<uint8_t>(v[3]);
                o->tex_vb[next_texture] = static_cast<uint8_t>(v[4]);
                o->tex_uc[next_texture] = static_cast<uint8_t>(v[5]);
                o->tex_vc[next_texture] = static_cast<uint8_t>(v[6]);
                o->masked[next_texture] = v[7] == 1 ? 1 : 0;
                ++next_texture;
                break;
            case Section::none: break;
        }
    }
    return 0;
}

// A float truncated toward zero to 32 bits; out of range (and NaN) gives
// -2147483648, as every conversion of the language does.
int32_t trunc_int(float f) {
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// A 64-bit value held to 32 bits.
int32_t hold32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// Turn and project every point: view x and y relative to the centre, the
// final depth in view z.
void transform_points(Object3d* o, float ax, float ay, float az, int32_t offset) {
    const float sx = std::sin(ax), cx = std::cos(ax);
    const float sy = std::sin(ay), cy = std::cos(ay);
    const float sz = std::sin(az), cz = std::cos(az);
    for (int32_t i = 0; i < o->points; ++i) {
        float x = float(o->model_x[i]), y = float(o->model_y[i]), z = float(o->model_z[i]);
        // About the x axis.
        float ny = y * cx - z * sx;
        float nz = y * sx + z * cx;
        y = ny;
        z = float(trunc_int(nz));
        // About the y axis.
        nz = z * cy - x * sy;
        float nx = x * cy + z * sy;
        x = float(trunc_int(nx));
        y = float(trunc_int(y));
        // About the z axis.
        nx = x * cz - y * sz;
        ny = x * sz + y * cz;
        const int64_t depth = int64_t(trunc_int(nz)) + offset;
        // A depth at or beyond the eye would divide by zero or turn the
        // picture over: it is drawn as if at the nearest depth before it.
        const int64_t divisor = depth < kEyeDistance ? kEyeDistance - depth : 1;
        o->view_x[i] = hold32(int64_t(trunc_int(nx)) * 256 / divisor);
        o->view_y[i] = hold32(int64_t(trunc_int(ny)) * 256 / divisor);
        o->view_z[i] = hold32(depth);
    }
}

// True when all three corners of triangle t are points of the object.
bool corners_ok(const Object3d* o, int32_t t) {
    for (int32_t c : {o->corner_a[t], o->corner_b[t], o->corner_c[t]})
        if (c < 0 || c >= o->points) return false;
    return true;
}

// Each triangle's depth key and the draw order, far triangles first
// (neighbours swapped while a later key is smaller, until a pass swaps none).
void sort_triangles(Object3d* o) {
    for (int32_t t = 0; t < o->triangles; ++t) {
        o->draw_order[t] = t;
        o->depth_key[t] = corners_ok(o, t) ? hold32((int64_t(o->view_z[o->corner_a[t]]) + o->view_z[o->corner_b[t]] +
                                                     o->view_z[o->corner_c[t]]) / 3)
                                           : 0;
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t t = 0; t + 1 < o->triangles; ++t) {
            int32_t& a = o->draw_order[t];
            int32_t& b = o->draw_order[t + 1];
            if (o->depth_key[b] < o->depth_key[a]) {
                std::swap(a, b);
                swapped = true;
            }
        }
    }
}


// Fill every triangle in draw order: 0, or the first texture failure.
int draw_triangles(const Object3d* o, int32_t centre_x, int32_t centre_y, int32_t stride, uint8_t* pixels) {
    for (int32_t k = 0; k < o->triangles; ++k) {
        const int32_t t = o->draw_order[k];
        if (sprite_store_empty()) return -2;
        const SpriteRecord* image = sprite_record(o->texture[t]);
        if (!image) return -3;
        if (image->width != kTextureSize || image->height != kTextureSize || !image->image) return -4;
        if (!corners_ok(o, t)) continue;
        TriVertex v[3];
        const int32_t corner[3] = {o->corner_a[t], o->corner_b[t], o->corner_c[t]};
        const uint8_t us[3] = {o->tex_ua[t], o->tex_ub[t], o->tex_uc[t]};
        const uint8_t vs[3] = {o->tex_va[t], o->tex_vb[t], o->tex_vc[t]};
        for (int c = 0; c < 3; ++c)
            v[c] = {image->image + 4, hold32(int64_t(centre_x) + o->view_x[corner[c]]),
                    hold32(int64_t(centre_y) + o->view_y[corner[c]]), us[c], vs[c]};
        draw_triangle(o->masked[t] ? maskcol : -1, v, stride, pixels);
    }
    return 0;
}

}  // namespace

Object3d* lookup_3d_object(const char* name) {
    for (Object3d* o = top_3d_object; o; o = o->next)
        if (str_equal_nocase(o->name, name)) return o;
    return nullptr;
}

int load_3d_object(const char* file, const char* name) {
    FILE* f = dos_fopen(file, "rb");
    if (!f) return -1;
    auto* o = static_cast<Object3d*>(qcalloc(1, sizeof(Object3d)));
    if (!o) {
        std::fclose(f);
        return -2;
    }
    std::strncpy(o->name, name ? name : "", kObject3dNameMax);
    o->name[kObject3dNameMax] = 0;
    o->next = top_3d_object;
    top_3d_object = o;
    const int status = read_object(f, o);
    std::fclose(f);
    return status;
}

void erase_3d_object(const char* name) {
    for (Object3d** link = &top_3d_object; *link; link = &(*link)->next) {
        if (!str_equal_nocase((*link)->name, name)) continue;
        Object3d* gone = *link;
        *link = gone->next;
        free_object(gone);
        return;
    }
}

void free_3d_objects() {
    while (top_3d_object) {
        Object3d* gone = top_3d_object;
        top_3d_object = gone->next;
        free_object(gone);
    }
}

int find_3d_object(const char* name) {
    const Object3d* o = lookup_3d_object(name);
    if (!o) return 0;
    object_picture_width = o->max_x;
    object_picture_height = o->max_y;
    return 1;
}

int set_3d_object_point(const char* name, int32_t index, int32_t x, int32_t y, int32_t z) {
    Object3d* o = lookup_3d_object(name);
    if (!o) return -1;
    if (index < 0 || index >= o->points) return 0;
    o->model_x[index] = x;
    o->model_y[index] = y;
    o->model_z[index] = z;
    return 0;
}

int draw_3d_object(int32_t x, int32_t y, int32_t zoom, float ax, float ay, float az, const char* name,
                   int32_t target) {
    Object3d* o = lookup_3d_object(name);
    if (!o) return -1;
    uint8_t* pixels;
    int32_t stride, centre_x, centre_y, offset;
    if (target == kObjectPicture) {
        const int32_t w = o->max_x > 0 ? o->max_x : 0, h = o->max_y > 0 ? o->max_y : 0;
        const int64_t size = int64_t(w) * h;
        if (size > INT32_MAX - 8) return -5;
        object_picture = static_cast<uint8_t*>(qel_alloc(&td_mem_count, size_t(size) + 8));
        if (!object_picture) return -5;
        std::memset(object_picture, 0, size_t(size));
        object_picture_width = w;
        object_picture_height = h;
        tri_clip_x1 = 0;
        tri_clip_y1 = 0;
        tri_clip_x2 = w - 1;
        tri_clip_y2 = h - 1;
        pixels = object_picture;
        stride = w;
        centre_x = w / 2;
        centre_y = h / 2;
        offset = o->zoom;
    } else {
        ScreenBuf screen;
        if (!triangle_target(&screen)) return 0;
        pixels = screen.pixels;
        stride = screen.width;
        centre_x = x;
        centre_y = y;
        offset = zoom;
    }
    transform_points(o, ax, ay, az, offset);
    sort_triangles(o);
    const int status = draw_triangles(o, centre_x, centre_y, stride, pixels);
    if (status && target == kObjectPicture) {
        // A picture that failed part way is nobody's: it goes at once.
        qel_free(&td_mem_count, object_picture);
        object_picture = nullptr;
    }
    return status;
}
