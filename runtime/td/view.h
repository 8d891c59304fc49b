// Views: cameras bound to an object, each with its pixel buffer, its row
// table and its projection values, and the frame command.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

// Size a view: its buffer (`buffer` is used as it is when given) and row
// table, kept when the size is unchanged, and its projection values.
void SetViewSize(TdView* view, int32_t w, int32_t h, uint8_t* buffer, int32_t stride);
// Store the angle, clamp the pitch to -255 to 256 and set the horizon row.
void td_set_view_direction(TdView* view, int32_t angle, int32_t pitch);
// Free the view's owned buffer and its row table.
void td_free_view(TdView* view);
// TdRender: one frame; without a loaded level -1 "Td Map Not Loaded".
void td_render();
// Every view in table order, stopping at a latched error; then the frame counter rises.
void td_render_views();
// One view: nothing for a view switched off (x and y negative); its hook
// hears that it was rendered.
void td_render_view(TdView* view);
// Copy the view's buffer to its place on the current drawing screen.
void td_blit_view(TdView* view);
// The view being rendered.
extern TdView* td_rendering_view;
