// The renderer's shared state and steps: the view and pass being drawn,
// the stamps that keep points, areas and walls from being worked out twice,
// the sorted list of wall-slice nodes, and the drawers of walls, floors,
// ceilings, the sky and objects that the traversal hands its nodes to.
#pragma once

#include <cstdint>

#include "runtime/td/types.h"

// Node kind flags (a wall's own type bits are read from the wall).
inline constexpr uint32_t kTdNodeBack = 1u << 0;      // the wall is seen from its back side
inline constexpr uint32_t kTdNodeTwoSided = 1u << 1;  // the wall has an area on either side
inline constexpr uint32_t kTdNodeObject = 1u << 2;    // the node stands for an object

// Wall and area type bits the renderer reads or sets.
inline constexpr uint32_t kTdWallHoles = 1u << 0;        // far side shows, middle with holes
inline constexpr uint32_t kTdWallTranslucent = 1u << 3;  // far side shows, middle translucent
inline constexpr uint32_t kTdWallDrawn = 1u << 25;
inline constexpr uint32_t kTdNoDepthShading = 1u << 26;
inline constexpr uint32_t kTdAreaAnchored = 1u << 1;

// Nothing nearer than 8.0 is drawn.
inline constexpr TdFixed kTdNearDepth = 8 * kTdOne;
// Nodes per pass and see-through records per view.
inline constexpr int32_t kTdNodesPerPass = 999;
inline constexpr int32_t kTdSeeThroughLimit = 1919;
// Passes per view.
inline constexpr int32_t kTdPassLimit = 63;

// What the renderer works with while one view is drawn.
struct TdRenderState {
    TdView* view;
    int32_t w, h;
    TdFixed vx, vy;    // the viewer's place
    TdFixed cos, sin;  // of -(viewer angle + view angle)
    int32_t next_stamp;  // the next stamp handed out; all start again before overflow
    int32_t group_id;    // stamp of the points projected for this view
    int32_t pass_id;   // stamp of the areas and walls of this pass
    int32_t pass_index, pass_count;
    TdPass* pass;
    int32_t nodes_used;
    TdSliceNode head, tail;
    const uint8_t* shade;  // level 0 of the view's shade table
    int32_t levels;
};
extern TdRenderState td_rs;

// ---- Traversal and projection (render.cpp) --------------------------------------

// Work out a point's depth, lateral place, edge values and view angle once per view.
void td_project_point(TdPoint* point);
// Traverse an area in the current pass: its walls projected, its objects added.
void td_traverse_area(TdArea* area);
// A node from the pass's buffer, none when 999 are in use.
TdSliceNode* td_new_node();
// Put a node into the list after every node that starts at or before it.
void td_insert_node(TdSliceNode* node);
// The depth (16.16) a node shows at screen column x.
TdFixed td_node_depth_at(const TdSliceNode* node, int32_t x);
// The place along a wall node's wall (16.16, 0 to 1.0) seen at column x.
TdFixed td_node_fraction_at(const TdSliceNode* node, int32_t x);
// The pass that starts from `start` seen through `opening`, made when it
// does not exist yet (all columns closed); none, with -7 "Td Levels"
// latched, when a 64th would be needed.
TdPass* td_pass_for(TdArea* start, TdArea* opening);
// The shade table of a level: depth / light + offset, clamped to the levels
// (the offset alone when `no_depth`).
const uint8_t* td_shade_for(TdFixed depth, int32_t offset, bool no_depth);
// A texture reference drawn: its pictures counted the first time, and stamped.
void td_use_texture(TdTexRef* ref);

// ---- Walls, floors, ceilings, the sky and the loops (render_surfaces.cpp) -------

// Draw a one-sided or two-sided wall node.
void td_draw_wall_node(TdSliceNode* node);
// Draw every floor and ceiling run still open and forget the rows' areas.
void td_flush_spans();
// Draw the see-through records, last collected first.
void td_draw_see_through();
// Keep a column for the back-to-front pass (dropped when 1,919 are kept).
void td_add_see_through(const TdColumnJob& job, bool translucent, bool wrapping);

// ---- Objects (render_objects.cpp) ------------------------------------------------

// Add a node for an object standing in a traversed area.
void td_add_object_node(TdObject* object);
// Draw an object node as see-through columns.
void td_draw_object(TdSliceNode* node);
