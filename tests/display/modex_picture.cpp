// A program of the kind translated programs are: it sets a Mode-X mode
// through the Mode-X library, draws a picture once (a background, boxes,
// lines, a band of one colour per row) and waits for a key through the
// BIOS, then returns to text. The display tests run it headless and in a
// window and compare what each shows.
//
// Usage: modex_picture [MODE]   (library mode 1..6; default 2, 320x240)
#include <cstdlib>

#include "platform/conio.h"
#include "runtime/modex/modex.h"

namespace {

// The palette: 1 red, 2 green, 3 dark blue, 4 white, 5 yellow; 16 + r a
// grey of level r (0..63) for the band's rows.
void load_palette() {
    static unsigned char pal[768];
    const unsigned char named[6][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 21}, {63, 63, 63}, {63, 63, 0}};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k) pal[i * 3 + k] = named[i][k];
    for (int r = 0; r < 64; ++r) pal[(16 + r) * 3] = pal[(16 + r) * 3 + 1] = pal[(16 + r) * 3 + 2] = static_cast<unsigned char>(r);
    x_set_palette(pal);
}

}  // namespace

int main(int argc, char** argv) {
    int mode = argc > 1 ? std::atoi(argv[1]) : 2;
    if (!x_set_mode(mode)) return 2;
    load_palette();
    int w = ScrnPhysicalPixelWidth, h = ScrnPhysicalHeight;
    x_rect_fill(0, 0, w, h, 0, 3);
    x_rect_fill(10, 10, 110, 60, 0, 1);
    x_rect_fill(w - 50, h - 30, w - 10, h - 10, 0, 2);
    for (int x = 0; x < w; ++x) x_put_pixel(x, h / 2, 0, 4);
    for (int y = 0; y < h; ++y) x_put_pixel(y % w, y, 0, 5);
    // The band: rows 120.. of one grey each, so every row of the picture
    // tells where it came from.
    for (int r = 0; r < 64 && 120 + r < h; ++r) x_rect_fill(130, 120 + r, 250, 121 + r, 0, 16 + r);
    getch();
    x_set_text_mode();
    return 0;
}
