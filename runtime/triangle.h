// The triangle rasteriser: one triangle filled with a texture taken from a
// 64 x 64 sprite image, straight into a pixel array with a given row
// stride, clipped to a rectangle the caller sets first. The textured
// triangle and rectangle commands and the 3D objects draw through it.
#pragma once

#include <cstdint>

// One corner: the texture's pixels (64 x 64, row by row; only the first
// corner's is read), the screen position and the texture coordinates
// (u the texture row, v its column, each 0 to 63).
struct TriVertex {
    const uint8_t* texture;
    int32_t x, y;
    int32_t u, v;
};

// The texture's side in texels.
inline constexpr int32_t kTextureSize = 64;

// The clip rectangle, all four bounds inclusive.
extern int32_t tri_clip_x1, tri_clip_y1, tri_clip_x2, tri_clip_y2;

// Fill the triangle of the three corners into `pixels` (rows of `stride`
// bytes), leaving texels of colour `mask` unpainted (-1 paints every
// texel). Texture coordinates outside 0 to 63 are taken as the nearest
// edge of the texture. Nothing is drawn without pixels or a texture.
void draw_triangle(int32_t mask, const TriVertex vertices[3], int32_t stride, uint8_t* pixels);

struct ScreenBuf;

// Make the current drawing screen the triangles' destination: its pixels
// and row stride in *out, the clip rectangle the graphics window cut to
// the mode and to the screen itself (a bank smaller than the window too).
// False, with nothing set, when the drawing screen is missing or a bank
// that does not hold a whole screen.
bool triangle_target(ScreenBuf* out);
