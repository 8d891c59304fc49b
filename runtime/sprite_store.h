// The sprite store: the numbered images (1 to N, no gaps) that sprites,
// pastes, tiles, triangles and 3D objects refer to, as a list of records in
// descending number order with an index by number. Every reader goes
// through the index, so it is rebuilt after every change of the list.
#pragma once

#include <cstdint>

// One image: its size, its number, the next record (lower number) and its
// sprite image (u16 width, u16 height, pixels), none for an empty image.
struct SpriteRecord {
    int32_t width, height;
    int32_t number;
    SpriteRecord* next;
    uint8_t* image;
};

extern SpriteRecord* top_sprite;     // the head: the highest number
extern int32_t top_sprite_no;        // N, the number of images
extern SpriteRecord* tmp_sprite;     // the record found or made last
// Index of N + 2 entries: entry i is image i + 1; entries N and N + 1 empty.
extern SpriteRecord** sprite_table;
// The palette block of the last sprite file read (768 bytes of palette, one more).
extern uint8_t sprite_pal[769];

// True when the store holds no image (or its list or index is missing).
inline bool sprite_store_empty() { return top_sprite_no <= 0 || !top_sprite || !sprite_table; }
// Image n's record, or null when n is not 1 to N.
inline SpriteRecord* sprite_record(int32_t n) {
    return sprite_store_empty() || n < 1 || n > top_sprite_no ? nullptr : sprite_table[n - 1];
}

// Free every image and record and the index; N becomes 0.
void free_sprites();
// Insert an empty image as image p (p above N + 1 becomes N + 1), the
// images from p up moving up by one; `tmp_sprite` is the new record. 0, or
// 1 when memory ran out (the store unchanged).
int ins_sprite(int32_t p);
// Rebuild the index from the list: 0, or 1 when memory ran out (no index then).
int built_sprite_table();
