// The Td engine's record tables, counted allocations, limits and defaults,
// its run start and end, and the screen configuration. Records come from
// chunks of 32 that are released only all together, so a record's address
// stays valid for the whole run.
#include "runtime/td/core.h"

#include <cstdio>
#include <cstring>

#include "runtime/core/alloc.h"
#include "runtime/core/dos_services.h"
#include "runtime/td/hooks.h"
#include "runtime/td/latch.h"
#include "runtime/td/level.h"
#include "runtime/td/maths.h"
#include "runtime/td/motion.h"
#include "runtime/td/shade.h"
#include "runtime/td/texture.h"
#include "runtime/td/view.h"
#include "runtime/td/view_commands.h"

// Slots 0 to used - 1 of a table hold its live records; slots from used to capacity hold spare
// ones, either never handed out or removed and waiting for reuse. A record's number can change
// when another is removed, but its address does not.
TdTable td_points, td_areas, td_walls, td_objects, td_views, td_textures, td_pictures, td_hooks;

int32_t td_max_objects = 100;
int32_t td_max_anims = 20;
int32_t td_gravity = 10;
TdFixed td_min_wall_height = 32 * kTdOne;
int32_t td_frame_counter = 0;
uint8_t td_level_loaded = 0;
TdView* td_current_view = nullptr;
TdTexRef td_sky = {};
TdScreenSize td_screen_size = {};
int32_t td_first_column = -10000;
int32_t td_last_column = 10000;

TdObjectSlot* td_slots = nullptr;
TdAnim* td_anims = nullptr;
TdAuto* td_autos = nullptr;

TdPending* td_pending = nullptr;
int32_t td_pending_count = 0;
TdSliceNode* td_slice_nodes = nullptr;
TdSeeThrough* td_see_through = nullptr;
int32_t td_see_through_count = 0;

TdWall** td_wall_ptrs = nullptr;
int32_t td_wall_ptr_count = 0;

TdScreenConfig td_screen = {};

namespace {

// Every chunk of every table, released together by ShutMem.
void* td_chunks[kTdMaxChunks + 1];
// One list covers the chunks of all eight tables, so the limit of kTdMaxChunks is shared between
// them.
int32_t td_chunk_count = 0;

// Empty a table for records of `size` bytes (its chunks are not freed here).
void reset_table(TdTable* t, int32_t size) {
    t->used = 0;
    t->capacity = 0;
    t->record_size = size;
    // This drops the only pointers to the records held by the table itself, so ShutMem frees
    // through td_chunks and not through the tables.
    std::memset(t->records, 0, sizeof t->records);
}

// Empty all eight tables with their record sizes.
void reset_tables() {
    reset_table(&td_points, sizeof(TdPoint));
    reset_table(&td_areas, sizeof(TdArea));
    reset_table(&td_walls, sizeof(TdWall));
    reset_table(&td_objects, sizeof(TdObject));
    reset_table(&td_views, sizeof(TdView));
    reset_table(&td_textures, sizeof(TdTexture));
    reset_table(&td_pictures, sizeof(TdPicture));
    reset_table(&td_hooks, sizeof(TdHook));
}

// Free the row table and the column clip arrays, unpointing the passes.
void free_line_tables() {
    td_free(td_screen.rows);
    td_screen.rows = nullptr;
    td_free(td_screen.clips);
    td_screen.clips = nullptr;
    // Each pass's clip points into the single td_screen.clips block and would dangle once that is
    // freed.
    for (TdPass& p : td_screen.passes) p.clip = nullptr;
}

}  // namespace

// ---- Counted allocations ------------------------------------------------------

void* td_alloc(size_t size) { return qel_alloc(&td_mem_count, size); }

void* td_calloc(size_t size) { return qel_calloc(&td_mem_count, 1, size); }

void td_free(void* block) { qel_free(&td_mem_count, block); }

// Returns a zeroed block, or null with an error latched: -3 for a size of zero or less, -2 when
// memory runs out. The 64-bit size lets a caller pass a product that has not wrapped.
void* td_tagged_alloc(int64_t size) {
    if (size <= 0) {
        td_latch(-3, "");
        return nullptr;
    }
    void* block = td_calloc(static_cast<size_t>(size));
    if (!block) td_latch(-2, "Td");
    return block;
}

// Reads a whole file into a block the caller must release with td_free. Returns 0, -4 when the
// file cannot be opened or measured, or -2 without memory; nothing is latched here, and on failure
// data stays null and size 0.
int td_read_file(const char* file, uint8_t** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    FILE* f = open_dos_file(file, "rb");
    if (!f) return -4;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // The upper bound keeps length + 1 within 31 bits. Measuring left the position at the end, so
    // the file is rewound before it is read.
    if (length < 0 || length > 0x7FFFFFF0L || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -4;
    }
    auto* block = static_cast<uint8_t*>(td_alloc(static_cast<size_t>(length) + 1));
    if (!block) {
        std::fclose(f);
        return -2;
    }
    const size_t got = std::fread(block, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    // A short read is not an error: size reports the bytes actually got, and the extra zero byte
    // directly follows them.
    block[got] = 0;
    *data = block;
    *size = got;
    return 0;
}

// ---- Record tables ------------------------------------------------------------

void* AddEntry(TdTable* table) {
    // A spare record is handed out as it was left. Only records of a fresh chunk are sure to be
    // zero, so callers cannot count on cleared fields after a removal.
    if (table->used < table->capacity) return table->records[table->used++];
    // The pointer array holds 2,048 records; a further one is refused.
    if (table->capacity + kTdChunkRecords > kTdTableSlots) {
        td_latch(-2, "TdMemBlock");
        return nullptr;
    }
    auto* chunk = static_cast<uint8_t*>(td_tagged_alloc(int64_t{kTdChunkRecords} * table->record_size));
    if (!chunk) return nullptr;
    if (td_chunk_count >= kTdMaxChunks) {
        // The chunk is not in td_chunks yet, so ShutMem would never release it.
        td_free(chunk);
        td_latch(-2, "TdMemBlock");
        return nullptr;
    }
    td_chunks[td_chunk_count++] = chunk;
    for (int32_t i = 0; i < kTdChunkRecords; ++i)
        table->records[table->capacity + i] = chunk + static_cast<size_t>(i) * table->record_size;
    // With used and capacity both 0, the first call fills slots 0 to 31, raises capacity to 32 and
    // returns slot 0; the 33rd record brings in the next chunk.
    table->capacity += kTdChunkRecords;
    return table->records[table->used++];
}

// Removes by swapping with the last live record, which keeps the live ones contiguous but not in
// order. With 5 records, removing number 1 puts record 4 in slot 1 and parks the removed one in
// slot 4, leaving used at 4. Returns the record now at index, or null when the last one was
// removed or index is out of range.
void* td_remove_at(TdTable* table, int32_t index) {
    if (index < 0 || index >= table->used) return nullptr;
    --table->used;
    void* released = table->records[index];
    table->records[index] = table->records[table->used];
    table->records[table->used] = released;
    return table->used > 0 && index < table->used ? table->records[index] : nullptr;
}

// Null does not tell a record that was not found from one that was last in the table.
void* td_remove_record(TdTable* table, void* record) {
    for (int32_t i = 0; i < table->used; ++i)
        if (table->records[i] == record) return td_remove_at(table, i);
    return nullptr;
}

TdPoint* td_add_point() { return static_cast<TdPoint*>(AddEntry(&td_points)); }

TdObject* td_add_object() { return static_cast<TdObject*>(AddEntry(&td_objects)); }

void td_remove_point(TdPoint* point) {
    for (int32_t i = td_points.used - 1; i >= 0; --i) {
        if (td_points.records[i] == point) {
            td_remove_at(&td_points, i);
            return;
        }
    }
}

// The object is detached and its picture freed before the record is parked, because AddEntry may
// hand the same record out again. own_picture must become null, since td_shutdown frees that field
// in spare records too.
void td_remove_object(TdObject* object) {
    if (!object) return;
    td_unbind_proc(object);
    object->hook = nullptr;
    td_unlink_object(object);
    td_free(object->own_picture);
    object->own_picture = nullptr;
    for (int32_t i = td_objects.used - 1; i >= 0; --i) {
        if (td_objects.records[i] == object) {
            td_remove_at(&td_objects, i);
            return;
        }
    }
}

// ---- Slots, animations and auto features --------------------------------------

void td_free_autos() {
    while (td_autos) {
        // The link is read before the feature that holds it is freed.
        TdAuto* next = td_autos->next;
        td_free(td_autos);
        td_autos = next;
    }
}

// Rebuilds the slots and animations at the current limits, dropping all features and old contents.
// A limit of 100 gives 101 entries, so numbers 0 to 100 are valid indexes. Returns 1 without
// memory and latches nothing; a table that was obtained stays for the next call or td_shutdown to
// free.
int td_alloc_tables() {
    td_free_autos();
    td_free(td_slots);
    td_slots = nullptr;
    td_free(td_anims);
    td_anims = nullptr;
    const int32_t slots = td_max_objects > 0 ? td_max_objects + 1 : 1;
    const int32_t anims = td_max_anims > 0 ? td_max_anims + 1 : 1;
    td_slots = static_cast<TdObjectSlot*>(td_calloc(sizeof(TdObjectSlot) * static_cast<size_t>(slots)));
    td_anims = static_cast<TdAnim*>(td_calloc(sizeof(TdAnim) * static_cast<size_t>(anims)));
    if (!td_slots || !td_anims) return 1;
    for (int32_t i = 0; i < slots; ++i) td_slots[i] = TdObjectSlot{60, 16, 0, 48, nullptr};
    for (int32_t i = 0; i < anims; ++i) {
        for (int k = 0; k < kTdAnimFrames; ++k) {
            // A frame of -1 counts as empty: a feature that reaches it latches "Out Of Anim Seq".
            td_anims[i].frames[k] = -1;
            td_anims[i].delays[k] = -1;
        }
        td_anims[i].type = 255;
    }
    return 0;
}

// ---- Start-up and shut-down ---------------------------------------------------

void InitMem() {
    // Tables and pointers are overwritten here, not freed, so a previous run must have gone
    // through ShutMem first or its memory is lost.
    reset_tables();
    td_chunk_count = 0;
    td_current_view = nullptr;
    td_level_loaded = 0;
    td_sky = TdTexRef{};
    td_wall_ptrs = nullptr;
    td_wall_ptr_count = 0;
    td_level_points = 0;
    std::memset(&td_shades, 0, sizeof td_shades);
    td_pending_count = 0;
    td_see_through_count = 0;
    // The error is cleared before the allocations below, so that a failure among them stays
    // latched for the caller to find.
    td_clear_error();
    td_gravity = 10;
    td_pending = static_cast<TdPending*>(td_calloc(sizeof(TdPending) * kTdPendingHooks));
    if (!td_pending) {
        td_latch(-2, "TdinitA");
        return;
    }
    td_slice_nodes = static_cast<TdSliceNode*>(td_calloc(sizeof(TdSliceNode) * kTdSliceNodes));
    if (!td_slice_nodes) {
        td_latch(-2, "TdinitB");
        return;
    }
    td_see_through = static_cast<TdSeeThrough*>(td_calloc(sizeof(TdSeeThrough) * kTdSeeThroughs));
    if (!td_see_through) td_latch(-2, "TdinitC");
}

void ShutMem() {
    ClearLevel();
    td_free_shade_tables();
    td_free_texture_memory();
    // From here every record pointer is stale, which is why the tables, the current view and the
    // sky reference are all cleared before returning.
    for (int32_t i = 0; i < td_chunk_count; ++i) td_free(td_chunks[i]);
    td_chunk_count = 0;
    reset_tables();
    td_free(td_slice_nodes);
    td_slice_nodes = nullptr;
    td_free(td_see_through);
    td_see_through = nullptr;
    free_line_tables();
    td_free(td_pending);
    td_pending = nullptr;
    td_pending_count = 0;
    td_current_view = nullptr;
    td_sky = TdTexRef{};
}

void td_init() {
    td_build_trig_tables();
    InitMem();
    // Registration follows InitMem, which empties the hook table.
    td_register_builtin_hooks();
    td_min_wall_height = 32 * kTdOne;
    td_frame_counter = 0;
    td_level_loaded = 0;
    td_current_view = nullptr;
    td_screen_size = TdScreenSize{};
    td_first_column = -10000;
    td_last_column = 10000;
    td_rendering_view = nullptr;
    td_motion_reset();
}

// The walk runs to capacity, not used, to reach spare records as well, and it must come before
// ShutMem, which frees the records themselves.
void td_shutdown() {
    // Every object record ever handed out may hold a picture drawn for it.
    for (int32_t i = 0; i < td_objects.capacity; ++i) {
        TdObject* o = td_rec<TdObject>(td_objects, i);
        td_free(o->own_picture);
        o->own_picture = nullptr;
    }
    ShutMem();
    td_free_autos();
    td_free(td_slots);
    td_slots = nullptr;
    td_free(td_anims);
    td_anims = nullptr;
    td_screen_size = TdScreenSize{};
}

void Config(int32_t width, int32_t height) {
    // A size outside 1 to 32767 leaves the present configuration untouched; the upper limit is
    // what the 16-bit fields can hold.
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return;
    td_screen.width = static_cast<int16_t>(width);
    td_screen.height = static_cast<int16_t>(height);
    const int64_t four_thirds = (int64_t{4} << 16) / 3;
    const int64_t ratio = (int64_t{width} << 16) / height;
    // Aspect is 4:3 divided by the screen's own ratio, with 16 fraction bits. For 640 x 480 both
    // are 87381, giving 65536, or 1.0; for 320 x 200 the ratio is 104857 and the result 54613,
    // about 0.83.
    td_screen.aspect = static_cast<TdFixed>((four_thirds << 16) / ratio);
    free_line_tables();
    td_screen.rows = static_cast<TdSpanRow*>(td_calloc(sizeof(TdSpanRow) * static_cast<size_t>(height)));
    if (!td_screen.rows) {
        td_latch(-2, "TdConfigA");
        return;
    }
    // Each pass gets two 16-bit entries per column, so at width 320 pass k starts at entry 640 x k
    // of the shared block.
    const size_t per_pass = static_cast<size_t>(width) * 2;
    td_screen.clips = static_cast<int16_t*>(td_calloc(sizeof(int16_t) * per_pass * kTdPasses));
    if (!td_screen.clips) {
        td_latch(-2, "TdConfigB");
        return;
    }
    for (int32_t k = 0; k < kTdPasses; ++k) td_screen.passes[k].clip = td_screen.clips + per_pass * k;
    // Views made for the screen before keep within the new one.
    td_fit_views_to_screen();
}
