// Objects drawn as upright pictures that face the viewer: the side of a
// many-sided texture that matches the object's heading as the viewer sees
// it, its columns across the screen, and its rows as see-through columns
// that the end of the view draws back to front over walls and floors.
#include <algorithm>

#include "runtime/objects3d.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/objects.h"
#include "runtime/td/render.h"
#include "runtime/td/view.h"

namespace {

// Behaviour bits that move an object's sorting depth.
constexpr uint32_t kTdNearer = 1u << 16;
constexpr uint32_t kTdFarther = 1u << 17;
constexpr TdFixed kDepthBias = 16 * kTdOne;

// The column (0 to w, unclamped) at which a lateral place shows at depth d.
int64_t lateral_column(int64_t lateral, int64_t d) {
    const int64_t dt = (d * td_rs.view->half_tan) >> 16;
    if (dt <= 0) return 0;
    return ((dt - lateral) * td_rs.w) / (2 * dt);
}

// The messages of the 3D drawing's failures, by its result -1 to -4.
const char* const kModelErrors[] = {"3d Object not found", "No Sprites", "Sprite Not Defined", "Sprite not 64x64"};

// Draw the 3D object the model picture is named after into a new picture
// of the object's own, column by column as pictures are kept (the drawing
// gives rows); false, with the failure latched, when it cannot be drawn.
bool draw_model(TdObject* o, const TdPicture* model, TdPicture* out) {
    const int status = draw_3d_object(0, 0, 0, o->model_angle[0], o->model_angle[1], o->model_angle[2],
                                      model->name, kObjectPicture);
    if (status == -5) {
        td_latch(-2, "Out of Memory");
        return false;
    }
    if (status < 0) {
        td_latch(-1, kModelErrors[std::min(-status, 4) - 1]);
        return false;
    }
    uint8_t* rows = object_picture;
    object_picture = nullptr;
    const int32_t w = object_picture_width, h = object_picture_height;
    auto* columns = static_cast<uint8_t*>(td_alloc(static_cast<size_t>(w) * static_cast<size_t>(h) + 8));
    if (!rows || !columns || w <= 0 || h <= 0) {
        td_free(rows);
        td_free(columns);
        if (w > 0 && h > 0) td_latch(-2, "Out of Memory");
        return false;
    }
    for (int32_t c = 0; c < w; ++c)
        for (int32_t r = 0; r < h; ++r) columns[size_t(c) * size_t(h) + size_t(r)] = rows[size_t(r) * size_t(w) + size_t(c)];
    td_free(rows);
    td_free(o->own_picture);
    o->own_picture = columns;
    *out = *model;
    out->col_len = static_cast<int16_t>(h);
    out->col_count = static_cast<int16_t>(w);
    out->pixels = columns;
    return true;
}

}  // namespace

void td_add_object_node(TdObject* o) {
    if (!o || !o->point || o->pass_stamp == td_rs.pass_id) return;
    o->pass_stamp = td_rs.pass_id;
    TdTexture* t = o->ref.texture;
    if (!t || !t->info || t->slot_count <= 0) return;
    td_project_point(o->point);
    const TdPoint* p = o->point;
    if (p->depth < td_rs.pass->opening_depth || p->depth < kTdNearDepth) return;

    // The side the object shows: its heading against the line of sight.
    const TdView* v = td_rs.view;
    const int32_t a = int32_t{o->angle} - v->viewer->angle - v->angle - (p->angle >> 16) + 1024;
    int32_t side;
    if (t->model_flag)
        side = ((a + 16) >> 5) & 61;
    else
        side = ((a + t->units_per_side / 2) >> t->selector_shift) & (t->sides > 0 ? t->sides - 1 : 0);
    const int32_t first_slot = o->ref.frame ? *o->ref.frame : 0;
    o->side_shown = t->model_flag ? side : first_slot + side;
    int32_t slot = t->model_flag ? 0 : first_slot + side;
    if (slot < 0 || slot >= t->slot_count) slot = 0;
    o->ref.picture = t->pictures[slot];
    o->ref.mirror = t->mirrors[slot];
    const TdPicture* pic = o->ref.picture;
    if (!pic || pic->col_count <= 0 || pic->col_len <= 0) return;

    // Its width in world units around the point's lateral place.
    int64_t left = pic->h_origin, right = int64_t{pic->col_count} - pic->h_origin;
    if (o->ref.mirror) std::swap(left, right);
    const int64_t first = lateral_column(int64_t{p->lateral} + (left << 16), p->depth);
    const int64_t last = lateral_column(int64_t{p->lateral} - (right << 16), p->depth);
    if (last <= 0 || first >= td_rs.w || first >= last) return;
    TdSliceNode* n = td_new_node();
    if (!n) return;
    TdFixed depth = p->depth;
    if (o->flags & kTdNearer) depth -= kDepthBias;
    if (o->flags & kTdFarther) depth += kDepthBias;
    n->kind = kTdNodeObject;
    n->item = o;
    n->first_col = static_cast<int32_t>(std::max<int64_t>(first, 0));
    n->last_col = static_cast<int32_t>(std::min<int64_t>(last, td_rs.w));
    n->depth1 = n->depth2 = n->depth_base = depth;
    td_insert_node(n);
}

void td_draw_object(TdSliceNode* n) {
    auto* o = static_cast<TdObject*>(n->item);
    TdTexture* t = o->ref.texture;
    if (!t || !o->ref.picture) return;
    // A model is drawn afresh from its 3D object every time the object is drawn.
    TdPicture drawn_model;
    const TdPicture* pic = o->ref.picture;
    if (t->model_flag) {
        if (!draw_model(o, o->ref.picture, &drawn_model)) return;
        pic = &drawn_model;
    } else {
        td_use_texture(&o->ref);
    }
    if (!pic->pixels) return;
    const TdView* v = td_rs.view;
    const int64_t d = o->point->depth;
    if (d < kTdNearDepth) return;
    // Rows of the picture's top and bottom, 16.16.
    const int64_t scale = (int64_t{v->vfocal} << 16) / d;
    const int64_t top = (int64_t{v->horizon} << 16) +
                        ((scale * (int64_t{v->eye_z} - (int64_t{pic->v_origin} << 16) - o->step_base)) >> 16);
    const int64_t bottom = top + scale * pic->col_len;
    if (bottom < kTdOne || top >= (int64_t{td_rs.h - 1} << 16)) return;
    const uint8_t* shade = td_shade_for(o->point->depth, o->light_offset, (o->flags & kTdNoDepthShade) != 0);
    const int64_t v_step = (d << 16) / std::max<int64_t>(v->vfocal, 1);

    // Texels across: one per world unit from the picture's left edge.
    int64_t left = pic->h_origin;
    if (o->ref.mirror) left = int64_t{pic->col_count} - pic->h_origin;
    const int64_t dt = (d * v->half_tan) >> 16;
    const int32_t r_top = static_cast<int32_t>(std::clamp<int64_t>((top + 0xFFFF) >> 16, 0, td_rs.h));
    const int32_t r_bottom = static_cast<int32_t>(std::clamp<int64_t>((bottom + 0xFFFF) >> 16, 0, td_rs.h));
    o->first_col = n->first_col;
    o->last_col = n->last_col;
    bool drawn = false;
    for (int32_t x = n->first_col; x < n->last_col; ++x) {
        const int16_t* c = td_rs.pass->clip + 2 * x;
        const int32_t r0 = std::max<int32_t>(r_top, c[0]), r1 = std::min<int32_t>(r_bottom, c[1]);
        if (r1 <= r0) continue;
        const int64_t lat = dt - (2 * dt * x) / td_rs.w;
        int64_t u = (int64_t{o->point->lateral} + (left << 16) - lat) >> 16;
        if (u < 0 || u >= pic->col_count) continue;
        if (o->ref.mirror) u = pic->col_count - 1 - u;
        int64_t v0 = ((((int64_t{r0} << 16) - top) * v_step) >> 16);
        v0 = std::clamp<int64_t>(v0, 0, (int64_t{pic->col_len} << 16) - 1);
        // The rows never read past the column's last texel.
        int64_t count = r1 - r0;
        const int64_t room = ((int64_t{pic->col_len} << 16) - 1 - v0) / std::max<int64_t>(v_step, 1) + 1;
        count = std::min(count, room);
        if (count <= 0) continue;
        const TdColumnJob job{pic->pixels + static_cast<size_t>(u) * static_cast<size_t>(pic->col_len), shade,
                              v->rows[r0] + x, static_cast<int32_t>(v0), static_cast<int32_t>(v_step), 0, v->stride,
                              static_cast<int32_t>(count)};
        td_add_see_through(job, (o->flags & kTdTranslucent) != 0, false);
        drawn = true;
    }
    if (drawn) o->flags |= kTdDrawn;
}
