// Screen files: a screen laid out as a screen bank (byte 23, width and
// height as 16-bit little-endian values, the pixels row by row, the
// 768-byte palette), read into and written from a screen buffer (width,
// height, pixels) and a palette.
#pragma once

#include <cstdint>

// Read a screen file into `screen` (a buffer of `width` x `height` pixels
// behind its 4-byte header) and `palette` (768 bytes): 0; 21 when it cannot
// be opened; 57 when it is not a screen file; 58 when its size or the
// buffer's is not `width` x `height`. A file cut short is read as far as it
// goes.
int screen_file_read(const char* file, uint8_t* screen, int32_t width, int32_t height, uint8_t* palette);
// Write a screen buffer and a palette as a screen file: 0, or 23 when the
// file cannot be created or written.
int screen_file_write(const char* file, const uint8_t* screen, const uint8_t* palette);
