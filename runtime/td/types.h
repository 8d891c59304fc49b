// The records of the Td 3D engine: level points, areas and walls, objects
// and their slots, animations, auto features, views, textures, pictures and
// named hooks, and the renderer's work records. Coordinates, heights and
// speeds are signed 16.16 fixed point; angles run 0 to 2,047 per turn.
#pragma once

#include <cstdint>

// A signed 16.16 fixed-point number (value x 65,536).
using TdFixed = int32_t;

inline constexpr TdFixed kTdOne = 65536;
// A full turn in angle units, and in 16.16 angle units.
inline constexpr int32_t kTdTurn = 2048;
inline constexpr int32_t kTdTurnFixed = kTdTurn * kTdOne;

// Whole units to 16.16 and back, wrapping at 32 bits like the engine's shifts.
inline TdFixed td_fix(int32_t whole) { return static_cast<TdFixed>(static_cast<uint32_t>(whole) << 16); }
inline int32_t td_whole(TdFixed f) { return f >> 16; }

// Picture and texture names hold up to 9 characters and a NUL.
inline constexpr int kTdNameSize = 10;

struct TdPicture;
struct TdTexture;
struct TdArea;
struct TdWall;
struct TdObject;
struct TdView;
struct TdHook;

// A named picture: a bitmap stored column by column with an origin.
struct TdPicture {
    char name[kTdNameSize];
    int16_t col_len;    // pixels per column (the height on screen)
    int16_t col_count;  // number of columns (the width)
    int16_t v_origin;   // objects: height of the top above the base
    int16_t h_origin;   // objects: columns left of the object's point
    uint16_t use_count;
    int16_t size_shift;  // td_size_shift of the column length
    uint8_t* pixels;     // col_len x col_count bytes (at least the size-shift square), or none
};

// A texture: one picture, or frames by sides of pictures with mirror flags.
struct TdTexture {
    char name[kTdNameSize];
    uint16_t frames;
    uint16_t sides;
    uint16_t side_shift;      // td_size_shift of the side count; 0 for one picture
    uint16_t units_per_side;  // 2,048 >> side shift
    uint16_t selector_shift;  // 11 - side shift
    int32_t frame_stamp;      // -1 until drawn, else the frame of its last use
    int16_t* frame_ptr[16];   // start-slot entry of each frame (the last frame's beyond)
    uint8_t* info;            // the one block holding the three tables below
    int16_t* start_slots;     // one per frame: frame << side shift
    TdPicture** pictures;     // frames << side shift slots
    uint8_t* mirrors;         // one mirror byte per slot
    int32_t slot_count;       // frames << side shift
    int32_t model_flag;       // not 0: redrawn from a 3D object
};

// What a wall, area, object or the sky shows.
struct TdTexRef {
    TdTexture* texture;
    int16_t* frame;       // a start-slot entry of the texture, none until a frame is chosen
    TdPicture* picture;   // the picture of the frame's first slot
    uint8_t mirror;
};

// A point of the level (or an object's own point) and its projection.
struct TdPoint {
    TdFixed x, y;
    TdFixed depth, lateral;        // in the current view
    TdFixed edge_left, edge_right; // lateral -/+ depth x half-field tangent
    TdFixed angle;                 // view angle of the point
    int32_t stamp;                 // pass group of the last projection, -1 none
};

// A named engine function attached to an object, area, wall or view.
using TdHookFn = void (*)(void* owner, int32_t event, void* other);
struct TdHook {
    uint32_t mask;
    char name[kTdNameSize];
    TdHookFn fn;
};

// An area of the level: floor, ceiling, the areas above and below, its walls.
struct TdArea {
    uint32_t type;
    TdFixed floor_h, ceil_h;
    TdTexRef floor_ref, ceil_ref;
    TdArea* below;
    TdArea* above;
    int16_t below_index, above_index;  // as read, resolved after every area is made
    int32_t light_offset;              // shade levels added to the depth shading
    int32_t light;                     // the light value the lighting hooks apply
    int16_t view_no;                   // the view whose buffer the ceiling may show
    TdPicture view_picture;            // that buffer as a picture (pixels not owned)
    TdHook* hook;
    TdObject* objects;                 // the objects standing in the area
    TdWall** walls;                    // a run of the level's wall-pointer array
    int32_t wall_count;
    int32_t frame_stamp;               // -1 at load
    int16_t index;                     // index in the file
    uint8_t has_floor_tex, has_ceil_tex;
};

// A wall between two points, with its front area and (two-sided) back area.
struct TdWall {
    uint32_t type;
    TdPoint* p1;
    TdPoint* p2;
    TdTexRef top_ref, mid_ref, bot_ref;
    TdArea* front;
    TdArea* back;
    TdFixed length;
    TdFixed tex_x, tex_y;
    int32_t light_offset;
    int32_t light;  // the light value the lighting hooks apply
    TdHook* hook;
    int32_t frame_stamp;  // -1 at load
    int16_t index;        // index in the file
};

// The four collision records of an object.
struct TdCollision {
    int32_t wall_hit;    // type word of the wall hit, 0 none
    int32_t object_hit;  // flags of the object met, 0 none
    int32_t wall_no;     // index of the wall hit
    int32_t object_no;   // slot of the object that was moving
};

// A thing standing and moving in the level.
struct TdObject {
    uint32_t flags;
    TdPoint* point;
    uint32_t pending;
    int16_t angle;
    TdFixed z;
    TdFixed step_base;
    TdFixed height, width;
    int32_t reserved32;
    int16_t light_offset;
    TdTexRef ref;
    TdFixed req_forward, req_side, req_vertical, req_turn;
    TdFixed vel_forward, vel_side, vel_vertical;
    TdArea* area;
    TdObject* next_in_area;
    TdCollision col;
    TdHook* hook;
    int32_t side_shown;
    float rotation[3];
    float model_angle[3];
    uint8_t* own_picture;
    int32_t first_col, last_col;
    int32_t pass_stamp;  // the renderer's pass that last took the object
};

// The settings of a numbered object, kept while the object does not exist.
struct TdObjectSlot {
    int32_t height, width;
    int32_t reserved;
    uint32_t flags;
    TdObject* object;
};

// A numbered animation of up to 32 frames.
inline constexpr int kTdAnimFrames = 32;
struct TdAnim {
    int32_t frames[kTdAnimFrames];
    int32_t delays[kTdAnimFrames];
    uint8_t type;  // 255 undefined, 0 pictures, 1 textures
};

// One auto feature, in a list newest first.
struct TdAuto {
    uint8_t type;
    int8_t part;
    int32_t end_value, step, position;
    uint8_t backward;
    int32_t p2, mode;
    int32_t target, frame_counter, delay;
    int32_t saved[4];
    TdAuto* prev;
    TdAuto* next;
};

// A camera bound to an object, with its buffer and screen rectangle.
struct TdView {
    int16_t x, y, w, h;
    uint8_t* buffer;
    uint8_t** rows;
    int32_t stride;
    int32_t owned_size;  // w x h for an owned buffer, 0 for a supplied one
    TdObject* viewer;
    TdFixed eye_height, eye_z;
    TdFixed light;
    int16_t shade;
    int16_t angle, pitch, horizon;
    TdHook* hook;
    TdFixed offset;   // sideways offset of a stereo view's viewer
    TdView* inset_of; // the view an inset view draws into, none
    TdFixed focal, vfocal, half_tan, h_fixed;
    TdFixed cos0, sin0, dcos, dsin;
};

// One pass of a view: the area it starts from, the opening it is seen
// through and its column clip array (top and bottom row per column).
struct TdPass {
    TdArea* start;
    TdArea* opening;
    int16_t* clip;
    int32_t closed;
    TdFixed opening_depth;
};

// A wall or object reduced to a run of screen columns, in a sorted list.
// A wall node keeps its two ends as seen (cut at the near limit): their
// edge values at column 0 and their change across the view's width, their
// depths and their places along the wall (16.16, 0 at point 1, 1.0 at 2).
struct TdSliceNode {
    uint32_t kind;
    void* item;
    int32_t first_col, last_col;
    int64_t edge1, edge2, edge1_step, edge2_step;
    TdFixed depth1, depth2, depth_base, depth_span;
    TdFixed frac1, frac2;
    TdArea* near_area;
    TdArea* far_area;
    TdSliceNode* prev;
    TdSliceNode* next;
};

// One column drawn with the renderer's column loops.
struct TdColumnJob {
    const uint8_t* source;
    const uint8_t* shade;
    uint8_t* dest;
    int32_t v, v_step;
    int32_t mask;
    int32_t stride;
    int32_t count;
};

// A column kept for the back-to-front pass of see-through parts.
struct TdSeeThrough {
    TdColumnJob job;
    uint8_t translucent;
    uint8_t wrapping;
};

// The open floor or ceiling run of one screen row: the surface it shows,
// its shade table, the texture coordinates at column 0 of the view and
// their step per column (16.16 texels), and the run's first column and length.
struct TdSpanRow {
    const uint8_t* shade;
    int32_t u, v, du, dv;
    int32_t first_col, length;
    int16_t size_shift;
    TdArea* area;
    const uint8_t* pixels;
    uint8_t ceiling;  // the run shows the area's ceiling, not its floor
    int16_t col_len, col_count;
};
