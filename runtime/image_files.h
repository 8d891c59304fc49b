// Picture files: BMP read at 1, 4 and 8 bits per pixel and written at 8,
// and PCX read (8-bit run-length with a trailing palette), onto the main
// screen or into screen banks. BMP loading has a header pass and a pixel
// pass, so a command can check the picture's size before any pixel is read.
// Every field read from a file is checked before it sizes or indexes
// anything: a damaged file gives a failure, never an overrun.
#pragma once

#include <cstddef>
#include <cstdint>

// The BMP state: the headers of the last picture read or the one to be
// written, its palette and its pixels as stored in the file. The pixel
// block and the buffers made from it are counted in `bmp_malfree`.
struct BmpState {
    // File header.
    uint16_t type;
    uint32_t file_size;
    uint16_t reserved1, reserved2;
    uint32_t pixel_offset;
    // Information header.
    uint32_t info_size;
    int32_t width, height;
    uint16_t planes, bits;
    uint32_t compression, image_size;
    uint8_t rest[16];
    // Worked out by the header pass: the picture's rows counted from the top
    // in the file (a negative height), and the bytes of one stored row.
    bool top_down;
    int32_t row_bytes;
    // The palette (components 0 to 63) and the pixel block.
    uint8_t cur_pal[768];
    uint8_t* BMPimage;
    size_t image_bytes;
    // Why the last loadbmp failed: 3 compressed, 4 cannot open, 5
    // unsupported bits per pixel, 6 out of memory, 1 not a picture.
    int fail_kind;
};
extern BmpState bmp_state;

// Run start and end: no picture held (the pixel block freed).
void image_files_reset();

// Fill the BMP state for an 8-bit picture of w x h to be written.
void set_the_header(int32_t w, int32_t h);
// The header pass: both headers and the palette read into the state. -1
// when the picture is usable, 2 for bits per pixel other than 1, 4 or 8, 3
// when compressed, 4 when the file cannot be opened.
int AccessBMP(const char* file);
// The pixel pass: the stored rows read from the pixel offset into a new
// pixel block (a short file leaves the rest zero): 0, or -1 with kind 6.
int loadrestofBMP(const char* file);
// Both passes: 0, or -1 with `fail_kind` set. The width becomes the stored
// row length (from the image size field, or the padded row when that is 0);
// a negative height is a picture stored top row first.
int loadbmp(const char* file);
// Free the pixel block.
void free_bmp_image();

// A new screen buffer (as_bank false: width, height, pixels) or screen bank
// (as_bank true: 23, width, height, pixels, the BMP palette) made from the
// pixel block, counted in `bmp_malfree`; a screen buffer also gives its
// palette to `our_pal`. Null when memory ran out (`old` is then kept);
// `old` itself when no picture is held. On success `old` is freed.
uint8_t* unpack_2_mem(uint8_t* old, bool as_bank);
// Move a buffer made here from the image-file count to the runtime's.
void bmp_hand_over(void* block);
// Pack the picture of the state's size at `source` + `offset` (rows top
// first) into the pixel block, bottom row first; the palette is the 768
// bytes after the source's pixels (palette_from_source) or `our_pal`. 0; 1
// without a source; -1 when memory ran out.
int repack_2_mem(const uint8_t* source, int32_t offset, bool palette_from_source);
// Write the state's headers, palette and pixel block as a BMP file (rows of
// exactly `width` bytes): 0, or -1 when it cannot be created or written.
int saveBMP(const char* file);

// Load a PCX file onto the main screen and set its palette: 0; 21 when it
// cannot be opened; 58 when its size is not the mode's; 35 without a main
// screen (a text mode).
int load_straight_pcx(const char* file);
// Load a PCX file into bank n as a screen bank with the file's palette
// (the bank's old block is freed first; n must be a valid bank number): 0;
// 21 when it cannot be opened; 23 when its size is negative or beyond a
// screen's; 3 when memory runs out.
int load_pcx_bank(const char* file, int32_t n);
