// The palette, font and image-file commands as typed functions for both
// callers: setting, reading and fading the palette, the nearest colour,
// the font of graphics text, and BMP and PCX pictures loaded onto the main
// screen or into screen banks and saved from them. Each checks in the
// language's order (the mode first, then each argument) and returns 0 or
// the status of the first failing check.
#pragma once

#include <cstdint>

// FadeOut and FadeIn: the shown palette from `our_pal` to black and back.
int fade_out();
int fade_in();
// SetColour: entry 0 to 255 takes red colour / 65536, green
// (colour mod 65536) / 256 and blue colour mod 256 (colour 0 to FFFFFFh).
int set_colour(int32_t entry, int32_t colour);
// GetColour: red x 65536 + green x 256 + blue of an entry.
int get_colour(int32_t entry, int32_t* value);
// SetPalette: the first 768 bytes of a bank (all of it when shorter).
int set_palette_from_bank(int32_t bank);
// Rgb: red x 65536 + green x 256 + blue, unchecked (wrapping at 32 bits).
int32_t rgb_value(int32_t red, int32_t green, int32_t blue);
// PaletteBlack: every hardware entry black, `our_pal` kept.
int palette_black();
// FindClosest: the entry nearest a colour 0 to FFFFFFh.
int find_closest_colour(int32_t colour, int32_t* entry);
// DefaultPalette: `our_pal` takes the default palette.
int set_default_palette();
// GetPalette: with a palette bank (1 to the bank count; 0 is refused), a
// new bank "Palette" holding `our_pal`; then, when screen bank `screen` (0
// for none) carries a palette, that palette is copied into the palette bank
// or, without one, into `our_pal`. A bank carries a palette when its length
// exceeds its pixels by more than 100 bytes and all 768 bytes are there.
int get_palette(int32_t screen, bool with_palette_bank, int32_t palette_bank);
// LoadBmp: onto the main screen (bank 0; the picture must have the mode's
// size) or into bank n as a screen bank of any size.
int load_bmp(const char* file, int32_t bank);
// SaveBmp: the main screen (bank 0) or screen bank n as an 8-bit BMP.
int save_bmp(const char* file, int32_t bank);
// LoadPcx: onto the main screen (bank 0) or into bank n as a screen bank.
int load_pcx(const char* file, int32_t bank);
