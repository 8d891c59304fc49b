// Entry points of the palette, font and image-file commands for translated
// programs built so far: loading fonts, and loading and saving screen
// files, over the runtime's bank and screen-file functions.
#include "compiled/entry.h"
#include "runtime/core/banks.h"
#include "runtime/screen_io.h"

using namespace compiled;

extern "C" {

void s_LoadFont(const char* file, long bank) { failed(bank_load(text(file), i32(bank), BankFileKind::font)); }
void s_LoadScreen1(const char* file) { failed(load_screen(text(file), 0)); }
void s_LoadScreen2(const char* file, long bank) { failed(load_screen(text(file), i32(bank))); }
void s_SaveScreen1(const char* file) { failed(save_screen(text(file), 0)); }
void s_SaveScreen2(const char* file, long bank) { failed(save_screen(text(file), i32(bank))); }

}  // extern "C"
