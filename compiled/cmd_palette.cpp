// Entry points of the palette, font and image-file commands for translated
// programs, over the runtime's palette, font, bank and screen-file
// functions: colours and fades, the font of graphics text, screen files
// and BMP and PCX pictures on the main screen or in screen banks.
#include "compiled/entry.h"
#include "runtime/core/banks.h"
#include "runtime/graphics_text.h"
#include "runtime/palette_commands.h"
#include "runtime/screen_io.h"

using namespace compiled;

extern "C" {

void s_SetColour(long index, long rgb) { failed(set_colour(i32(index), i32(rgb))); }
long s_GetColour(long index) { return int_of(get_colour, i32(index)); }
long s_Rgb(long r, long g, long b) { return rgb_value(i32(r), i32(g), i32(b)); }
long s_FindClosest(long rgb) { return int_of(find_closest_colour, i32(rgb)); }
void s_SetPalette(long bank) { failed(set_palette_from_bank(i32(bank))); }
void s_GetPalette1(long bank) { failed(get_palette(i32(bank), false, 0)); }
void s_GetPalette2(long screen, long palette) { failed(get_palette(i32(screen), true, i32(palette))); }
void s_DefaultPalette(void) { failed(set_default_palette()); }
void s_PaletteBlack(void) { failed(palette_black()); }
void s_FadeIn(void) { failed(fade_in()); }
void s_FadeOut(void) { failed(fade_out()); }
void s_LoadFont(const char* file, long bank) { failed(bank_load(text(file), i32(bank), BankFileKind::font)); }
void s_SetFont(long bank) { failed(set_font(i32(bank))); }
void s_LoadScreen1(const char* file) { failed(load_screen(text(file), 0)); }
void s_LoadScreen2(const char* file, long bank) { failed(load_screen(text(file), i32(bank))); }
void s_SaveScreen1(const char* file) { failed(save_screen(text(file), 0)); }
void s_SaveScreen2(const char* file, long bank) { failed(save_screen(text(file), i32(bank))); }
void s_LoadBmp1(const char* file) { failed(load_bmp(text(file), 0)); }
void s_LoadBmp2(const char* file, long bank) { failed(load_bmp(text(file), i32(bank))); }
void s_SaveBmp1(const char* file) { failed(save_bmp(text(file), 0)); }
void s_SaveBmp2(const char* file, long bank) { failed(save_bmp(text(file), i32(bank))); }
void s_LoadPcx1(const char* file) { failed(load_pcx(text(file), 0)); }
void s_LoadPcx2(const char* file, long bank) { failed(load_pcx(text(file), i32(bank))); }

}  // extern "C"
