// Views: each view's pixel buffer, row table and projection values, its
// direction, and the frame: the engine's frame step, then every view in
// turn with its hook told it was rendered.
#include "runtime/td/view.h"

#include <cstdint>

#include "runtime/td/core.h"
#include "runtime/td/hooks.h"
#include "runtime/td/latch.h"
#include "runtime/td/motion.h"

namespace {

// 1.3764 (the cotangent of 36 degrees) in 16.16: a 72-degree field of view.
constexpr int64_t kFocalFactor = 90203;

}  // namespace

TdView* td_rendering_view = nullptr;

void td_free_view(TdView* view) {
    if (!view) return;
    if (view->owned_size > 0) td_free(view->buffer);
    view->buffer = nullptr;
    view->owned_size = 0;
    td_free(view->rows);
    view->rows = nullptr;
}

void SetViewSize(TdView* view, int32_t w, int32_t h, uint8_t* buffer, int32_t stride) {
    if (!view) return;
    if (w > 32767) w = 32767;
    if (h > 32767) h = 32767;
    const int64_t size = int64_t{w} * h;
    if (buffer) {
        if (view->owned_size > 0) td_free(view->buffer);
        view->buffer = buffer;
        view->owned_size = 0;
        view->stride = stride > 0 ? stride : w;
    } else if (!(view->owned_size > 0 && view->owned_size == size && view->buffer)) {
        if (view->owned_size > 0) td_free(view->buffer);
        view->owned_size = 0;
        view->buffer = static_cast<uint8_t*>(td_tagged_alloc(size));
        if (view->buffer) view->owned_size = static_cast<int32_t>(size);
        view->stride = w;
    }
    td_free(view->rows);
    view->rows = static_cast<uint8_t**>(td_tagged_alloc(int64_t{h} * static_cast<int64_t>(sizeof(uint8_t*))));
    if (!view->buffer || !view->rows) {
        td_free(view->rows);
        view->rows = nullptr;
        view->w = 0;
        view->h = 0;
        return;
    }
    view->w = static_cast<int16_t>(w);
    view->h = static_cast<int16_t>(h);
    for (int32_t r = 0; r < h; ++r) view->rows[r] = view->buffer + static_cast<size_t>(r) * view->stride;
    view->focal = static_cast<TdFixed>((w >> 1) * kFocalFactor);
    view->vfocal = static_cast<TdFixed>((int64_t{view->focal} * td_screen.aspect) >> 16);
    // A view one column wide has no focal length to divide by.
    view->half_tan = view->focal > 0 ? static_cast<TdFixed>((int64_t{w} << 31) / view->focal) : 0;
    view->h_fixed = td_fix(h);
}

void td_set_view_direction(TdView* view, int32_t angle, int32_t pitch) {
    if (!view) return;
    if (pitch < -255) pitch = -255;
    if (pitch > 256) pitch = 256;
    view->angle = static_cast<int16_t>(angle);
    view->pitch = static_cast<int16_t>(pitch);
    view->horizon = static_cast<int16_t>(((pitch + 127) * int32_t{view->h}) >> 8);
}

void td_render() {
    if (td_error.set) return;
    if (!td_level_loaded) {
        td_latch(-1, "Td Map Not Loaded");
        return;
    }
    td_frame_step();
    if (!td_error.set) td_render_views();
}

void td_render_views() {
    for (int32_t i = 0; i < td_views.used; ++i) {
        td_render_view(td_rec<TdView>(td_views, i));
        if (td_error.set) break;
    }
    // The counter starts again at 0 rather than overflow.
    td_frame_counter = td_frame_counter == INT32_MAX ? 0 : td_frame_counter + 1;
}
