// Drawing what a wall node stands for: the wall column by column with its
// textures, the floor and ceiling of the area in front of it as runs of
// row spans, the sky where there is neither, the rows handed to the pass
// of an area seen through an opening, and the see-through columns kept for
// the end of the view. Every pixel goes through a shade table; columns and
// spans step affinely, so there is no division per pixel.
#include <algorithm>
#include <cstring>

#include "runtime/td/core.h"
#include "runtime/td/render.h"
#include "runtime/td/shade.h"
#include "runtime/td/view.h"

namespace {

// 1.2361 (the secant of 36 degrees) in 16.16.
constexpr int64_t kSecant = 81009;
// Heights this far from the eye are folded nearer for close walls.
constexpr int64_t kFoldLimit = int64_t{1024} * kTdOne;
constexpr int64_t kFoldBase = int64_t{512} * kTdOne;

// A row (16.16) to the first whole row at or below it, held to -1 .. h + 1.
int32_t row_at(int64_t row16) {
    const int64_t r = (row16 + 0xFFFF) >> 16;
    return static_cast<int32_t>(std::clamp<int64_t>(r, -1, td_rs.h + 1));
}

// The screen row (16.16) of a height at a depth.
int64_t height_row(int64_t height, int64_t depth) {
    const TdView* v = td_rs.view;
    return (int64_t{v->horizon} << 16) + ((int64_t{v->eye_z} - height) * v->vfocal) / depth;
}

// A height folded toward the eye for a node drawn closer than its scale 1.0.
int64_t fold(int64_t height, bool folding) {
    if (!folding) return height;
    const int64_t eye = td_rs.view->eye_z;
    const int64_t off = height - eye;
    if (off > kFoldLimit) return eye + kFoldBase + off % kFoldBase;
    if (off < -kFoldLimit) return eye - (kFoldBase + (-off) % kFoldBase);
    return height;
}

// ---- Column and span loops ---------------------------------------------------------

// A wall column: v wraps with the mask.
void wall_column(const TdColumnJob& j) {
    uint8_t* d = j.dest;
    uint32_t v = static_cast<uint32_t>(j.v);
    for (int32_t i = 0; i < j.count; ++i) {
        *d = j.shade[j.source[(v >> 16) & static_cast<uint32_t>(j.mask)]];
        v += static_cast<uint32_t>(j.v_step);
        d += j.stride;
    }
}

// A see-through wall column: texel 0 is a hole.
void holed_wall_column(const TdColumnJob& j) {
    uint8_t* d = j.dest;
    uint32_t v = static_cast<uint32_t>(j.v);
    for (int32_t i = 0; i < j.count; ++i) {
        const uint8_t t = j.source[(v >> 16) & static_cast<uint32_t>(j.mask)];
        if (t) *d = j.shade[t];
        v += static_cast<uint32_t>(j.v_step);
        d += j.stride;
    }
}

// A translucent wall column: the table's row of the texel, column of the pixel below.
void translucent_wall_column(const TdColumnJob& j) {
    uint8_t* d = j.dest;
    uint32_t v = static_cast<uint32_t>(j.v);
    for (int32_t i = 0; i < j.count; ++i) {
        const uint8_t t = j.source[(v >> 16) & static_cast<uint32_t>(j.mask)];
        *d = j.shade[size_t{t} * 256 + *d];
        v += static_cast<uint32_t>(j.v_step);
        d += j.stride;
    }
}

// An object column: the source advances by the step, texel 0 is a hole.
void object_column(const TdColumnJob& j) {
    uint8_t* d = j.dest;
    int64_t v = j.v;
    for (int32_t i = 0; i < j.count; ++i) {
        const uint8_t t = j.source[v >> 16];
        if (t) *d = j.shade[t];
        v += j.v_step;
        d += j.stride;
    }
}

// A translucent object column.
void translucent_object_column(const TdColumnJob& j) {
    uint8_t* d = j.dest;
    int64_t v = j.v;
    for (int32_t i = 0; i < j.count; ++i) {
        *d = j.shade[size_t{j.source[v >> 16]} * 256 + *d];
        v += j.v_step;
        d += j.stride;
    }
}

// Column u (wrapped) of a picture for the wrapping loops, and its mask;
// no source without pixels.
struct PictureColumn {
    const uint8_t* source;
    int32_t mask;
};
// The column of a picture that texture column u (any whole number) shows.
PictureColumn picture_column(const TdPicture* p, int64_t u) {
    if (!p || !p->pixels || p->col_len <= 0 || p->col_count <= 0) return {nullptr, 0};
    // The mask keeps v inside the column (at most 256 texels): a length that
    // is not a power of two wraps within the largest power of two below it.
    const int32_t len = std::min<int32_t>(p->col_len, 256);
    int32_t mask = 1;
    while (mask * 2 <= len) mask *= 2;
    int64_t c = u % p->col_count;
    if (c < 0) c += p->col_count;
    return {p->pixels + static_cast<size_t>(c) * static_cast<size_t>(p->col_len), mask - 1};
}

// ---- The sky -------------------------------------------------------------------------

// Rows [r0, r1) of column x show the sky (colour 0 without a sky picture).
void sky_column(int32_t x, int32_t r0, int32_t r1) {
    if (r1 <= r0) return;
    const TdView* v = td_rs.view;
    uint8_t* d = v->rows[r0] + x;
    const TdPicture* p = td_sky.picture;
    if (!p || !p->pixels || p->col_len <= 0 || p->col_count <= 0) {
        for (int32_t r = r0; r < r1; ++r, d += v->stride) *d = 0;
        return;
    }
    // The sky turns with the current view's viewer and tilts with its pitch.
    const TdView* cur = td_current_view ? td_current_view : v;
    const int32_t angle = cur->viewer ? cur->viewer->angle : 0;
    int32_t c = (x - angle) % p->col_count;
    if (c < 0) c += p->col_count;
    const int32_t table = v->shade >= 0 && v->shade < td_shades.tables ? v->shade : 0;
    const uint8_t* shade = td_rs.shade + size_t{td_shades.fade[table]} * 256;
    const uint8_t* src = p->pixels + static_cast<size_t>(c) * static_cast<size_t>(p->col_len);
    // Rows above or below the picture wrap around it rather than read past it.
    int32_t t = (r0 + p->col_len / 2 - cur->pitch - p->h_origin) % p->col_len;
    if (t < 0) t += p->col_len;
    for (int32_t r = r0; r < r1; ++r, d += v->stride) {
        *d = shade[src[t]];
        if (++t == p->col_len) t = 0;
    }
}

// Rows [r0, r1) of column x drawn from a picture's column u with v at r0
// and its step; the sky when there is no picture.
void picture_rows(const TdPicture* pic, int64_t u, int32_t x, int32_t r0, int32_t r1, int64_t v0, int64_t step,
                  const uint8_t* shade) {
    if (r1 <= r0) return;
    const PictureColumn col = picture_column(pic, u);
    if (!col.source) {
        sky_column(x, r0, r1);
        return;
    }
    TdColumnJob j{col.source, shade, td_rs.view->rows[r0] + x, static_cast<int32_t>(v0), static_cast<int32_t>(step),
                  col.mask, td_rs.view->stride, r1 - r0};
    wall_column(j);
}

// ---- Floors and ceilings -------------------------------------------------------------

// Draw the open run of a row and empty it.
void flush_row(int32_t r) {
    TdSpanRow& row = td_screen.rows[r];
    if (row.length > 0 && row.pixels && row.shade) {
        uint8_t* d = td_rs.view->rows[r] + row.first_col;
        uint32_t u = static_cast<uint32_t>(row.u + int64_t{row.du} * row.first_col);
        uint32_t v = static_cast<uint32_t>(row.v + int64_t{row.dv} * row.first_col);
        const uint32_t du = static_cast<uint32_t>(row.du), dv = static_cast<uint32_t>(row.dv);
        const int32_t s = row.size_shift;
        if (row.col_len == (1 << s) && row.col_count == (1 << s)) {
            // A square of 2^s texels: u and v wrap at 2^s, texel = v x 2^s + u.
            const uint32_t m = (1u << s) - 1;
            for (int32_t i = 0; i < row.length; ++i) {
                d[i] = row.shade[row.pixels[(((v >> 16) & m) << s) | ((u >> 16) & m)]];
                u += du;
                v += dv;
            }
        } else {
            // Any other picture wraps at its own sides, so nothing is read past it.
            for (int32_t i = 0; i < row.length; ++i) {
                const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(v) >> 16) % 65536u;
                const uint32_t t = static_cast<uint32_t>(static_cast<int32_t>(u) >> 16) % 65536u;
                d[i] = row.shade[row.pixels[(c % static_cast<uint32_t>(row.col_count)) * static_cast<uint32_t>(row.col_len) +
                                            t % static_cast<uint32_t>(row.col_len)]];
                u += du;
                v += dv;
            }
        }
    }
    row.length = 0;
}

// Start the run of row r at column x showing the floor or ceiling of an area.
void start_row(int32_t r, TdArea* area, bool ceiling, const TdPicture* pic, int32_t x) {
    TdSpanRow& row = td_screen.rows[r];
    const TdView* v = td_rs.view;
    row.area = area;
    row.ceiling = ceiling;
    row.first_col = x;
    row.length = 1;
    row.pixels = pic->pixels;
    row.col_len = pic->col_len;
    row.col_count = pic->col_count;
    row.size_shift = pic->size_shift;
    // The distance of the surface seen in this row (a row at the horizon counts as 1 away).
    const int64_t height = ceiling ? area->ceil_h : area->floor_h;
    int32_t dr = r - v->horizon;
    if (dr == 0) dr = 1;
    int64_t dist = ((int64_t{v->eye_z} - height) * v->vfocal) / (int64_t{dr} << 16);
    if (dist < 0) dist = -dist;
    row.shade = td_shade_for(static_cast<TdFixed>(std::min<int64_t>(dist, INT32_MAX)), area->light_offset,
                             (area->type & kTdNoDepthShading) != 0);
    // The texture coordinates at column 0 and per column, fixed to the world:
    // the frustum's sine is that of the negated angle, so y takes it negated.
    const int64_t k = (dist * kSecant) >> 16;
    int64_t u = td_rs.vx + ((k * v->cos0) >> 16);
    int64_t w = td_rs.vy - ((k * v->sin0) >> 16);
    if ((area->type & kTdAreaAnchored) && area->wall_count > 0 && area->walls[0] && area->walls[0]->p1) {
        u -= area->walls[0]->p1->x;
        w -= area->walls[0]->p1->y;
    }
    row.u = static_cast<int32_t>(static_cast<uint32_t>(u));
    row.v = static_cast<int32_t>(static_cast<uint32_t>(w));
    row.du = static_cast<int32_t>((k * v->dcos) >> 16);
    row.dv = static_cast<int32_t>(-((k * v->dsin) >> 16));
}

// Open rows [r0, r1) of column x in the pass of the area beyond an opening.
void hand_rows(TdArea* beyond, TdArea* area, int32_t x, int32_t r0, int32_t r1) {
    TdPass* p = td_pass_for(beyond, area);
    if (!p) return;
    int16_t* c = p->clip + 2 * x;
    if (c[0] < c[1]) return;
    c[0] = static_cast<int16_t>(r0);
    c[1] = static_cast<int16_t>(r1);
    --p->closed;
}

// Rows [r0, r1) of column x above (ceiling) or below a wall in area F: the
// pass of the area beyond an opening, the surface's picture, or the sky.
void surface_rows(TdArea* f, bool ceiling, int32_t x, int32_t r0, int32_t r1) {
    if (r1 <= r0 || !f) return;
    TdArea* beyond = ceiling ? f->above : f->below;
    const TdPicture* pic = (ceiling ? f->ceil_ref : f->floor_ref).picture;
    if (beyond && !pic) {
        hand_rows(beyond, f, x, r0, r1);
        return;
    }
    if (!pic || !pic->pixels || pic->col_len <= 0 || pic->col_count <= 0) {
        sky_column(x, r0, r1);
        return;
    }
    for (int32_t r = r0; r < r1; ++r) {
        TdSpanRow& row = td_screen.rows[r];
        if (row.length > 0 && row.area == f && row.ceiling == ceiling && row.first_col + row.length == x) {
            ++row.length;
            continue;
        }
        flush_row(r);
        start_row(r, f, ceiling, pic, x);
    }
}

// The passes of the areas above and below F learn how near the opening's walls are.
void lower_opening_depths(const TdArea* f, const TdSliceNode* n) {
    const TdFixed nearest = std::min(n->depth1, n->depth2);
    for (int32_t k = 0; k < td_rs.pass_count; ++k) {
        TdPass* p = &td_screen.passes[k];
        if (p->opening == f && (p->start == f->above || p->start == f->below) && nearest < p->opening_depth)
            p->opening_depth = nearest;
    }
}

// What one column of a wall node needs: its depth, texture column and shade.
struct WallColumn {
    int64_t z;
    int64_t u;
    int64_t step;
    const uint8_t* shade;
};
// The depth, texture column, texel step per row and shade table of column x of a wall node.
WallColumn wall_column_at(const TdSliceNode* n, const TdWall* w, int32_t x) {
    WallColumn c;
    c.z = std::max<int64_t>(td_node_depth_at(n, x), kTdNearDepth);
    const int64_t s = td_node_fraction_at(n, x);
    int64_t ws = n->frac1 + (((int64_t{n->frac2} - n->frac1) * s) >> 16);
    // Seen from its back, the texture runs from point 2.
    if (n->kind & kTdNodeBack) ws = kTdOne - ws;
    c.u = ((((ws * w->length) >> 16) + w->tex_x) >> 16) + 1;
    c.step = (c.z << 16) / std::max<int64_t>(td_rs.view->vfocal, 1);
    c.shade = td_shade_for(static_cast<TdFixed>(std::min<int64_t>(c.z, INT32_MAX)), w->light_offset,
                           (w->type & kTdNoDepthShading) != 0);
    return c;
}

// v at row r of a part whose top lies at row16, plus an offset.
int64_t v_at(int32_t r, int64_t top16, int64_t step, int64_t offset) {
    return ((((int64_t{r} << 16) - top16) * step) >> 16) + step + offset;
}

// Close column x of the pass.
void close_column(int16_t* c) {
    std::swap(c[0], c[1]);
    if (c[0] < c[1]) c[1] = c[0];
    ++td_rs.pass->closed;
}

// A one-sided wall: ceiling, wall and floor rows of each open column.
void draw_one_sided(TdSliceNode* n, TdWall* w) {
    TdArea* f = n->near_area;
    td_use_texture(&w->mid_ref);
    td_use_texture(&f->floor_ref);
    td_use_texture(&f->ceil_ref);
    const bool folding = std::min(n->depth1, n->depth2) < td_rs.view->vfocal;
    const int64_t ceil = fold(f->ceil_h, folding), floor = fold(f->floor_h, folding);
    for (int32_t x = n->first_col; x < n->last_col; ++x) {
        int16_t* c = td_rs.pass->clip + 2 * x;
        const int32_t top = c[0], bot = c[1];
        if (top >= bot) continue;
        const WallColumn wc = wall_column_at(n, w, x);
        const int64_t yc = height_row(ceil, wc.z), yf = height_row(floor, wc.z);
        const int32_t rc = row_at(yc), rf = row_at(yf);
        surface_rows(f, true, x, top, std::min(rc, bot));
        surface_rows(f, false, x, std::max(rf, top), bot);
        const int32_t r0 = std::clamp(rc, top, bot), r1 = std::clamp(rf, r0, bot);
        picture_rows(w->mid_ref.picture, wc.u, x, r0, r1, v_at(r0, yc, wc.step, w->tex_y), wc.step, wc.shade);
        close_column(c);
    }
    lower_opening_depths(f, n);
}

// A two-sided wall: the near area's ceiling and floor, the upper and lower
// parts where the far area's ceiling is lower or its floor higher, and the
// opening between, which the far area may show through.
void draw_two_sided(TdSliceNode* n, TdWall* w) {
    TdArea* na = n->near_area;
    TdArea* fa = n->far_area;
    td_use_texture(&w->top_ref);
    td_use_texture(&w->mid_ref);
    td_use_texture(&w->bot_ref);
    td_use_texture(&na->floor_ref);
    td_use_texture(&na->ceil_ref);
    const bool folding = std::min(n->depth1, n->depth2) < td_rs.view->vfocal;
    const int64_t cn = fold(na->ceil_h, folding), fnh = fold(na->floor_h, folding);
    const int64_t cr = fold(fa->ceil_h, folding), fr = fold(fa->floor_h, folding);
    const int64_t clow = std::min(cn, cr), fhigh = std::max(fnh, fr);
    const TdPicture* mid = w->mid_ref.picture;
    const bool has_mid = mid && mid->pixels;
    const uint32_t see = w->type & (kTdWallHoles | kTdWallTranslucent);
    // Without a middle picture the far area shows through the opening.
    const bool open = see || !has_mid;
    const int64_t top_len = w->top_ref.picture ? w->top_ref.picture->col_len : 0;
    for (int32_t x = n->first_col; x < n->last_col; ++x) {
        int16_t* c = td_rs.pass->clip + 2 * x;
        const int32_t top = c[0], bot = c[1];
        if (top >= bot) continue;
        const WallColumn wc = wall_column_at(n, w, x);
        const int64_t ycn = height_row(cn, wc.z), yfn = height_row(fnh, wc.z);
        const int64_t ycl = height_row(clow, wc.z), yfh = height_row(fhigh, wc.z);
        const int32_t rcn = row_at(ycn), rfn = row_at(yfn), rcl = row_at(ycl), rfh = row_at(yfh);
        surface_rows(na, true, x, top, std::min(rcn, bot));
        surface_rows(na, false, x, std::max(rfn, top), bot);
        // The upper part ends its texture at the far area's ceiling.
        const int32_t u0 = std::clamp(rcn, top, bot), u1 = std::clamp(rcl, u0, bot);
        picture_rows(w->top_ref.picture, wc.u, x, u0, u1,
                     v_at(u0, ycn, wc.step, int64_t{fa->ceil_h} - na->ceil_h - (top_len << 16) + w->tex_y), wc.step,
                     wc.shade);
        const int32_t l0 = std::clamp(rfh, top, bot), l1 = std::clamp(rfn, l0, bot);
        picture_rows(w->bot_ref.picture, wc.u, x, l0, l1, v_at(l0, yfh, wc.step, w->tex_y), wc.step, wc.shade);
        const int32_t o0 = std::clamp(rcl, top, bot), o1 = std::clamp(rfh, o0, bot);
        if (o1 > o0 && has_mid) {
            const int64_t v0 = v_at(o0, ycl, wc.step, w->tex_y);
            if (see) {
                const PictureColumn col = picture_column(mid, wc.u);
                td_add_see_through(TdColumnJob{col.source, wc.shade, td_rs.view->rows[o0] + x,
                                               static_cast<int32_t>(v0), static_cast<int32_t>(wc.step), col.mask,
                                               td_rs.view->stride, o1 - o0},
                                   (see & kTdWallTranslucent) != 0, true);
            } else {
                picture_rows(mid, wc.u, x, o0, o1, v0, wc.step, wc.shade);
            }
        }
        if (open && o1 > o0) {
            c[0] = static_cast<int16_t>(o0);
            c[1] = static_cast<int16_t>(o1);
        } else {
            close_column(c);
        }
    }
    lower_opening_depths(na, n);
    w->type |= kTdWallDrawn;
    if (open) td_traverse_area(fa);
}

}  // namespace

void td_draw_wall_node(TdSliceNode* n) {
    auto* w = static_cast<TdWall*>(n->item);
    if (!w || !n->near_area) return;
    if ((n->kind & kTdNodeTwoSided) && n->far_area) {
        draw_two_sided(n, w);
        return;
    }
    draw_one_sided(n, w);
    w->type |= kTdWallDrawn;
}

void td_flush_spans() {
    for (int32_t r = 0; r < td_rs.h; ++r) {
        flush_row(r);
        td_screen.rows[r].area = nullptr;
    }
}

void td_add_see_through(const TdColumnJob& job, bool translucent, bool wrapping) {
    if (!job.source || job.count <= 0 || td_see_through_count >= kTdSeeThroughLimit) return;
    TdSeeThrough& s = td_see_through[td_see_through_count++];
    s.job = job;
    s.translucent = translucent;
    s.wrapping = wrapping;
}

void td_draw_see_through() {
    for (int32_t i = td_see_through_count - 1; i >= 0; --i) {
        const TdSeeThrough& s = td_see_through[i];
        if (s.wrapping)
            (s.translucent ? translucent_wall_column : holed_wall_column)(s.job);
        else
            (s.translucent ? translucent_object_column : object_column)(s.job);
    }
    td_see_through_count = 0;
}
