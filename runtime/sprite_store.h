// The sprite store: the numbered images (1 to N, no gaps) that sprites,
// pastes, tiles, triangles and 3D objects refer to, as a list of records in
// descending number order with an index by number, and the sprite files
// (.qsp) it is loaded from and saved to. Every reader goes through the
// index, so it is rebuilt after every change of the list.
#pragma once

#include <cstdint>
#include <cstdio>

// One image: its size, its number, the next record (lower number) and its
// sprite image (u16 width, u16 height, pixels), none for an empty image.
// Readers take the size from the record, never from the image's header,
// which programs may change through GetSpriteBase and Poke.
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

// The first byte of a sprite file.
inline constexpr int kSpriteFileMagic = 102;
// The largest image count a sprite file's 16-bit count holds.
inline constexpr int32_t kSpriteFileMaxCount = 65535;

// True when the store holds no image (or its list or index is missing).
inline bool sprite_store_empty() { return top_sprite_no <= 0 || !top_sprite || !sprite_table; }
// Image n's record, or null when n is not 1 to N.
inline SpriteRecord* sprite_record(int32_t n) {
    return sprite_store_empty() || n < 1 || n > top_sprite_no ? nullptr : sprite_table[n - 1];
}

// An image number without its mirror part, the part (1 left-right, 2
// top-bottom, 3 both) in *mirror: above 19999 gives 2 and loses 20000, then
// above 9999 one more and loses 10000.
inline int32_t split_image_number(int32_t number, int32_t* mirror) {
    *mirror = 0;
    if (number > 19999) {
        *mirror = 2;
        number -= 20000;
    }
    if (number > 9999) {
        *mirror += 1;
        number -= 10000;
    }
    return number;
}

// Free every image and record and the index; N becomes 0.
void free_sprites();
// Find the record numbered n: 1 with it in `tmp_sprite`, or 0.
int find_sprite(int32_t n);
// Subtract 1 from the number of every record above n.
void sprite_dec_all(int32_t n);
// Add 1 to the number of every record from n up.
void sprite_inc_all(int32_t n);
// Delete image n, the images above it moving down by one: 0, or 1 when n
// is not in the store.
int del_sprite(int32_t n);
// Insert an empty image as image p (p above N + 1 becomes N + 1), the
// images from p up moving up by one; `tmp_sprite` is the new record. 0, or
// 1 when memory ran out (the store unchanged).
int ins_sprite(int32_t p);
// Rebuild the index from the list: 0, or 1 when memory ran out (no index then).
int built_sprite_table();

// Append the images of a sprite file and read its palette block into
// `sprite_pal`: 0; 21 when it does not open; 29 when it is not a sprite
// file; 47 when it is cut short or an image's pixels are more than the file
// holds; 3 when memory runs out. Images read before a failure stay (one
// whose pixels could not be read as an empty image). The index is not
// rebuilt.
int merge_sprite(const char* file);
// The same from an open stream (left open).
int merge_sprite_stream(FILE* f);
// Write every image and the current palette as a sprite file: 0, or 23
// when the file cannot be created or written, or the store holds more
// images than the file's count can say.
int save_sprite(const char* file);
