// The floor of the Td engine: the eight growable record tables whose records
// never move once handed out, the counted allocations, the engine's limits
// and defaults, the run start and end, and the line tables sized for the
// screen by every change to a graphics mode. Failures are latched in the Td
// error latch, never returned up a call chain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/td/types.h"

// ---- Record tables ------------------------------------------------------------

inline constexpr int32_t kTdTableSlots = 2048;  // record pointers per table
inline constexpr int32_t kTdChunkRecords = 32;  // records per allocated chunk
inline constexpr int32_t kTdMaxChunks = 2047;   // chunks of all tables together

// A table: live records below `used`, allocated spares up to `capacity`.
struct TdTable {
    int32_t used;
    int32_t capacity;
    int32_t record_size;
    void* records[kTdTableSlots];
};

// The eight tables of the world.
extern TdTable td_points, td_areas, td_walls, td_objects, td_views, td_textures, td_pictures,
    td_hooks;

// Record i of a table, typed.
template <typename T>
inline T* td_rec(const TdTable& t, int32_t i) {
    return static_cast<T*>(t.records[i]);
}

// The next record of a table: a spare, or one of a new zero-filled chunk of
// 32. None (latched) when memory runs out, the chunk list is full or the
// table already holds 2,048 records.
void* AddEntry(TdTable* table);
// Remove the live record at `index` by exchanging its pointer with the last
// live one; the record now at `index`, or none when the table became empty.
void* td_remove_at(TdTable* table, int32_t index);
// The same, finding the index by pointer; none when the record is not live.
void* td_remove_record(TdTable* table, void* record);
// AddEntry on the points and objects tables.
TdPoint* td_add_point();
TdObject* td_add_object();
// Remove a point by pointer, searching from the last live record down.
void td_remove_point(TdPoint* point);
// Remove an object after unbinding its hook and taking it out of its area.
void td_remove_object(TdObject* object);

// ---- Counted allocations ------------------------------------------------------

// A heap block counted in td_mem_count (td_calloc zero-filled); none when
// memory runs out.
void* td_alloc(size_t size);
void* td_calloc(size_t size);
// Release a counted block (none is ignored).
void td_free(void* block);
// A zero-filled counted block; a size of 0 or less latches -3, no memory -2 "Td".
void* td_tagged_alloc(int64_t size);
// Read a whole file into a counted block (one zero byte behind its bytes,
// which *size does not count): 0, -4 when it does not open, -2 when memory
// runs out. Nothing is latched here.
int td_read_file(const char* file, uint8_t** data, size_t* size);

// ---- Limits, defaults and state -----------------------------------------------

extern int32_t td_max_objects;  // SETMAXOBJECT (100)
extern int32_t td_max_anims;    // SETMAXANIM (20)
extern int32_t td_gravity;      // whole units per frame (10)
extern TdFixed td_min_wall_height;  // 32.0
extern int32_t td_frame_counter;
extern uint8_t td_level_loaded;
extern TdView* td_current_view;
extern TdTexRef td_sky;

// The screen-size setting (TdSetScreenSize): the first view of a level
// loaded while it is set gets this rectangle.
struct TdScreenSize {
    uint8_t set;
    int16_t x, y, w, h;
};
extern TdScreenSize td_screen_size;

// The renderer's node-list sentinel columns.
extern int32_t td_first_column, td_last_column;

// Object slots (td_max_objects + 1) and animations (td_max_anims + 1).
extern TdObjectSlot* td_slots;
extern TdAnim* td_anims;
// The auto features, newest first.
extern TdAuto* td_autos;
// Free every auto feature.
void td_free_autos();

// ---- Work buffers and the screen configuration -------------------------------

inline constexpr int32_t kTdPendingHooks = 2048;
inline constexpr int32_t kTdSliceNodes = 1000;
inline constexpr int32_t kTdSeeThroughs = 1920;
inline constexpr int32_t kTdPasses = 64;

// One entry of the pending hook stack.
struct TdPending {
    TdHook* hook;
    void* owner;
};
extern TdPending* td_pending;
extern int32_t td_pending_count;
extern TdSliceNode* td_slice_nodes;
extern TdSeeThrough* td_see_through;
extern int32_t td_see_through_count;

// The wall-pointer array of the loaded level.
extern TdWall** td_wall_ptrs;
extern int32_t td_wall_ptr_count;

// The screen the engine draws for, as set by Config.
struct TdScreenConfig {
    int16_t width, height;
    TdFixed aspect;      // (4/3) / (width/height)
    TdSpanRow* rows;     // one per screen row
    int16_t* clips;      // 64 arrays of a top and a bottom row per column
    TdPass passes[kTdPasses];
};
extern TdScreenConfig td_screen;

// ---- Start-up and shut-down ---------------------------------------------------

// Free the auto features and the slot and animation tables left from
// before, then make td_max_objects + 1 slots and td_max_anims + 1
// animations with their initial values; 1 when memory runs out, else 0.
int td_alloc_tables();
// Build the trigonometry tables, run InitMem, register the built-in hooks
// and set the defaults. Once per run, after td_alloc_tables.
void td_init();
// Run end: each object's own picture, ShutMem, the auto features, the slot
// and animation tables and the screen-size setting.
void td_shutdown();
// Empty the eight tables, the chunk list and the level state, clear the
// error latch, set the gravity and allocate the three work buffers.
void InitMem();
// ClearLevel, then free the shade tables, the pictures' pixels, the
// textures' blocks, every chunk, the work buffers and the line tables.
void ShutMem();
// Size the engine for a screen of width x height: the aspect factor, the
// row table and the column clip arrays (zeroed), the passes pointed at them.
void Config(int32_t width, int32_t height);
