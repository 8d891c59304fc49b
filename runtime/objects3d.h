// 3D objects: small named models of points and textured triangles loaded
// from a text file, drawn by turning their points about the three axes,
// projecting them with a simple perspective, sorting the triangles from far
// to near and filling each through the triangle rasteriser with a 64 x 64
// sprite image as texture, either onto the current drawing screen or into
// a picture of the object's own size (what the Td engine shows).
#pragma once

#include <cstdint>

// One loaded object. Every array and the record are counted blocks; the
// point arrays hold points + 1 entries, the int triangle arrays
// triangles + 1, the byte triangle arrays triangles + 4.
struct Object3d {
    int32_t points;
    int32_t triangles;
    int32_t* draw_order;           // triangle numbers, far to near after a draw
    int32_t* depth_key;            // per triangle: the mean depth of its corners
    int32_t *model_x, *model_y, *model_z;  // the points as loaded or set
    int32_t *view_x, *view_y, *view_z;     // projected x and y, final depth
    int32_t *corner_a, *corner_b, *corner_c;  // point numbers of each triangle
    uint8_t* texture;              // sprite image number of each triangle
    uint8_t *tex_ua, *tex_va, *tex_ub, *tex_vb, *tex_uc, *tex_vc;  // texture corners
    uint8_t* masked;               // 1: texels of the mask colour left unpainted
    char name[8];                  // up to 7 characters, matched ignoring case
    Object3d* next;
    int32_t max_x, max_y;          // the picture's size when rendered on its own
    int32_t zoom;                  // the depth offset when rendered on its own
};

// The loaded objects, the most recently loaded first.
extern Object3d* top_3d_object;

// The picture the last draw with target kObjectPicture made (the caller
// takes it over: a block of width x height + 8 bytes counted in the Td
// engine's counter, rows of width pixels) and its size; find_3d_object
// sets the size too.
extern uint8_t* object_picture;
extern int32_t object_picture_width, object_picture_height;

// The target that renders into a new picture instead of the drawing screen.
inline constexpr int32_t kObjectPicture = 255;
// The longest object name.
inline constexpr int kObject3dNameMax = 7;

// Load the object file `file` as object `name` (cut to 7 characters): 0;
// -1 when the file cannot be opened; -2 when memory ran out (the object
// stays listed with what it had by then).
int load_3d_object(const char* file, const char* name);
// Remove and free the first object called `name`.
void erase_3d_object(const char* name);
// Free every object.
void free_3d_objects();
// 1 when an object called `name` is loaded (its picture size is then in
// object_picture_width and object_picture_height), else 0.
int find_3d_object(const char* name);
// The first object called `name`, or null.
Object3d* lookup_3d_object(const char* name);
// Move point `index` of object `name` to (x, y, z): 0, or -1 without such
// an object; an index outside the points changes nothing.
int set_3d_object_point(const char* name, int32_t index, int32_t x, int32_t y, int32_t z);
// Draw object `name` turned by the three angles (radians) centred at
// (x, y) with depth offset `zoom` onto the current drawing screen (target
// 0), or into a new picture of its own size (target kObjectPicture, its own
// depth offset and centre): 0; -1 no such object; -2 the sprite store is
// empty; -3 a texture number not in the store; -4 a texture not 64 x 64;
// -5 no memory for the picture. What was drawn on the screen before an
// error stays; a picture that fails part way is freed (none is made).
int draw_3d_object(int32_t x, int32_t y, int32_t zoom, float ax, float ay, float az, const char* name,
                   int32_t target);
