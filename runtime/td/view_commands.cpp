// The Td commands of the views over the current view: its direction, its
// rectangle, its light distance; and the fitting of every view to the
// screen that each change of graphics mode configures.
#include "runtime/td/view_commands.h"

#include "runtime/core/status.h"
#include "runtime/screens.h"
#include "runtime/td/core.h"
#include "runtime/td/latch.h"
#include "runtime/td/view.h"

namespace {

// The light distance's limits, whole units.
constexpr int32_t kLightMin = 1;
constexpr int32_t kLightMax = 1024;

// A value clamped to lo..hi.
int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A 64-bit value wrapped to 32 bits.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A view's size cut to the configured screen and its place kept on it
// (negative places, which switch the copy off, stay).
void fit_rectangle(TdView* v) {
    const int32_t sw = td_screen.width, sh = td_screen.height;
    if (v->x > sw) v->x = static_cast<int16_t>(sw);
    if (v->y > sh) v->y = static_cast<int16_t>(sh);
    v->w = static_cast<int16_t>(clamp(v->w, 1, sw));
    v->h = static_cast<int16_t>(clamp(v->h, 1, sh));
}

}  // namespace

TdView* td_view_for_command() {
    TdView* v = td_current_view;
    if (!v || !v->viewer) {
        td_latch(-1, "Td Map Not Loaded");
        return nullptr;
    }
    return v;
}

void td_set_view_dir(int32_t angle, int32_t pitch) {
    TdView* v = td_view_for_command();
    if (v) td_set_view_direction(v, static_cast<int16_t>(angle), pitch);
}

void td_set_screen_size(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t sw = td_screen.width, sh = td_screen.height;
    td_screen_size.set = 1;
    td_screen_size.x = static_cast<int16_t>(clamp(x, 0, sw));
    td_screen_size.y = static_cast<int16_t>(clamp(y, 0, sh));
    // A view is at least one pixel wide and high.
    td_screen_size.w = static_cast<int16_t>(clamp(w, 1, sw));
    td_screen_size.h = static_cast<int16_t>(clamp(h, 1, sh));
    // Before a level is loaded only the setting is kept: the level's first
    // view takes it.
    TdView* v = td_current_view;
    if (!v) return;
    v->x = td_screen_size.x;
    v->y = td_screen_size.y;
    SetViewSize(v, td_screen_size.w, td_screen_size.h, nullptr, 0);
    // The horizon row follows the new height.
    td_set_view_direction(v, v->angle, v->pitch);
}

void td_set_light(int32_t distance) {
    TdView* v = td_view_for_command();
    if (v) v->light = td_fix(clamp(distance, kLightMin, kLightMax));
}

void td_fit_views_to_screen() {
    const bool configured = td_screen.width > 0 && td_screen.height > 0;
    if (configured && td_screen_size.set) {
        td_screen_size.x = static_cast<int16_t>(clamp(td_screen_size.x, 0, td_screen.width));
        td_screen_size.y = static_cast<int16_t>(clamp(td_screen_size.y, 0, td_screen.height));
        td_screen_size.w = static_cast<int16_t>(clamp(td_screen_size.w, 1, td_screen.width));
        td_screen_size.h = static_cast<int16_t>(clamp(td_screen_size.h, 1, td_screen.height));
    }
    // Views with buffers of their own first, so an inset finds its host's
    // buffer where it now is.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < td_views.used; ++i) {
            TdView* v = td_rec<TdView>(td_views, i);
            if ((v->inset_of != nullptr) != (pass == 1)) continue;
            if (configured) fit_rectangle(v);
            TdView* host = v->inset_of;
            if (host && host->rows && v->x >= 0 && v->y >= 0 && v->x + v->w <= host->w && v->y + v->h <= host->h) {
                SetViewSize(v, v->w, v->h, host->rows[v->y] + v->x, host->stride);
            } else {
                // An inset that no longer fits its host draws into a buffer of its own.
                v->inset_of = nullptr;
                SetViewSize(v, v->w, v->h, nullptr, 0);
            }
            td_set_view_direction(v, v->angle, v->pitch);
        }
    }
}

int td_cmd_set_view_dir(int32_t angle, int32_t pitch) {
    td_set_view_dir(wrap32(int64_t{angle} * 5), wrap32(int64_t{pitch} * 5));
    return kOk;
}

int td_cmd_get_view_dir(int32_t which, int32_t* result) {
    *result = 0;
    const TdView* v = td_view_for_command();
    if (v) *result = (which == 0 ? v->angle : v->pitch) / 5;
    return kOk;
}

int td_cmd_set_screen_size(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t sw = get_screen_width(), sh = get_screen_height();
    if (x < 0 || x > sw) return kOutOfRange;
    if (y < 0 || y > sh) return kOutOfRange;
    if (w < 1 || w > sw) return kOutOfRange;
    if (h < 1 || h > sh) return kOutOfRange;
    td_set_screen_size(x, y, w, h);
    return kOk;
}

int td_cmd_get_light(int32_t* result) {
    *result = 0;
    const TdView* v = td_view_for_command();
    if (v) *result = td_whole(v->light);
    return kOk;
}

int td_cmd_set_light(int32_t distance) {
    td_set_light(distance);
    return kOk;
}
