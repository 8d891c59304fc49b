// The palette, font and image-file commands: each checks the mode and its
// arguments in order, then sets or reads `our_pal` and the DAC, or moves a
// picture between a file and the main screen or a screen bank through the
// image-file code, turning the loaders' failures into the language's
// statuses.
#include "runtime/palette_commands.h"

#include <cstring>

#include "runtime/builtin_data.h"
#include "runtime/compositor.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/status.h"
#include "runtime/image_files.h"
#include "runtime/modes.h"
#include "runtime/modex/modex.h"
#include "runtime/screens.h"

namespace {

// 256 entries of three bytes each, in red, green, blue order.
constexpr int32_t kPaletteBytes = 768;
constexpr int32_t kMaxColour = 0xFFFFFF;

// 35 in a text mode, else 0.
int need_graphics() { return in_graphics_mode() ? kOk : kNotInGfxMode; }

// Load the current palette into the DAC.
void load_our_pal() { x_set_palette(our_pal); }

// The palette a screen bank carries behind its pixels, or null: its length
// must exceed the pixels by more than 100 bytes, and the 768 bytes read at
// the end of the pixels must lie inside it.
const uint8_t* carried_palette(int32_t n) {
    // Banks are numbered from 1 but stored from 0. The block has 5 bytes before its pixels, with
    // the width at byte 1 and the height at byte 3, both 16-bit.
    const uint8_t* block = mem_bank[n - 1];
    // The product is taken in 64 bits because two 16-bit sides can multiply past the 32-bit range.
    const int64_t pixels = int64_t(load_le16(block + 1)) * load_le16(block + 3);
    const int64_t length = mem_bsize[n - 1];
    // For 320 x 200 there are 64000 pixels, so the bank must hold at least 5 + 64000 + 768 = 64773
    // bytes; 64772 gives null.
    if (length <= pixels + 100 || length < 5 + pixels + kPaletteBytes) return nullptr;
    return block + 5 + pixels;
}

// The status of a failed loadbmp: its failure kind as the language's message.
int bmp_failure() {
    // Read right after loadbmp fails, as the kind is kept in the shared bmp_state. Kinds without a
    // case of their own become the general file error.
    switch (bmp_state.fail_kind) {
        case 3: return kBmpCompressed;
        case 4: return kFileNotFound;
        case 5: return kBmpTrueColour;
        case 6: return kOutOfMemory;
        default: return kFileError;
    }
}

}  // namespace

int fade_out() {
    // kOk is 0, so the if is entered only on a failure and hands that status straight back; the
    // other commands chain their checks the same way.
    if (int s = need_graphics()) return s;
    x_fade_out(our_pal);
    return kOk;
}

int fade_in() {
    if (int s = need_graphics()) return s;
    x_fade_in(our_pal);
    return kOk;
}

int set_colour(int32_t entry, int32_t colour) {
    if (int s = need_graphics()) return s;
    if (entry < 0 || entry > 255) return kOutOfRange;
    // This bound keeps the red part at 255 or less, so the casts below lose nothing.
    if (colour < 0 || colour > kMaxColour) return kOutOfRange;
    // Colour 1193046 (123456h) splits into red 18, green 13398 / 256 = 52 and blue 86.
    our_pal[entry * 3] = uint8_t(colour / 65536);
    our_pal[entry * 3 + 1] = uint8_t(colour % 65536 / 256);
    our_pal[entry * 3 + 2] = uint8_t(colour % 256);
    load_our_pal();
    return kOk;
}

// Reverses the split in set_colour: bytes 18, 52 and 86 give 1193046 again. On a failed check
// `value` is not written.
int get_colour(int32_t entry, int32_t* value) {
    if (int s = need_graphics()) return s;
    if (entry < 0 || entry > 255) return kOutOfRange;
    *value = our_pal[entry * 3] * 65536 + our_pal[entry * 3 + 1] * 256 + our_pal[entry * 3 + 2];
    return kOk;
}

int set_palette_from_bank(int32_t bank) {
    if (int s = need_graphics()) return s;
    if (int s = bank_check(bank)) return s;
    const int32_t length = mem_bsize[bank - 1];
    // A shorter bank changes only the front of the palette: 300 bytes replace entries 0 to 99 and
    // the rest keep their colours.
    std::memcpy(our_pal, mem_bank[bank - 1], size_t(length < kPaletteBytes ? length : kPaletteBytes));
    load_our_pal();
    return kOk;
}

int32_t rgb_value(int32_t red, int32_t green, int32_t blue) {
    // Unsigned arithmetic makes overflow wrap. Parts above 255 carry into the next one: green 256
    // gives 65536, the same as red 1.
    return int32_t(uint32_t(red) * 65536u + uint32_t(green) * 256u + uint32_t(blue));
}

int palette_black() {
    if (int s = need_graphics()) return s;
    // `our_pal` is not loaded here, since that would bring the colours straight back.
    x_black_palette();
    return kOk;
}

int find_closest_colour(int32_t colour, int32_t* entry) {
    if (int s = need_graphics()) return s;
    if (colour < 0 || colour > kMaxColour) return kOutOfRange;
    *entry = find_closest(colour / 65536, colour / 256 % 256, colour % 256);
    return kOk;
}

int set_default_palette() {
    if (int s = need_graphics()) return s;
    std::memcpy(our_pal, default_palette, kPaletteBytes);
    load_our_pal();
    return kOk;
}

int get_palette(int32_t screen, bool with_palette_bank, int32_t palette_bank) {
    if (int s = need_graphics()) return s;
    // Screen 0 passes, meaning that no screen bank is read.
    if (screen < 0 || screen > mem_bank_count) return kOutOfRange;
    uint8_t* into = nullptr;
    if (with_palette_bank) {
        // Bank 0 is no bank: nothing is freed or read before the table.
        if (!bank_exists(palette_bank)) return kOutOfRange;
        bank_free(palette_bank);
        // The extra byte is set to zero below and is not counted in the bank's length, which stays
        // 768.
        auto* block = static_cast<uint8_t*>(qmalloc(kPaletteBytes + 1));
        if (!block) return kOutOfMemory;
        std::memcpy(block, our_pal, kPaletteBytes);
        block[kPaletteBytes] = 0;
        bank_set_block(palette_bank, block, kPaletteBytes);
        if (int s = bank_rename(palette_bank, "Palette")) return s;
        into = block;
    }
    // The screen bank is checked only after the palette bank is made, so a failure here leaves
    // that bank in place, holding `our_pal`.
    if (screen > 0) {
        if (int s = screen_bank_check(screen)) return s;
        if (const uint8_t* carried = carried_palette(screen)) {
            if (into) {
                // With a palette bank, the carried palette goes there alone; `our_pal` and the DAC
                // stay as they are.
                std::memmove(into, carried, kPaletteBytes);
            } else {
                std::memcpy(our_pal, carried, kPaletteBytes);
                load_our_pal();
            }
        }
    }
    return kOk;
}

int load_bmp(const char* file, int32_t bank) {
    if (bank == 0) {
        if (int s = need_graphics()) return s;
        if (loadbmp(file) != 0) return bmp_failure();
        // The picture is released on this path too, and `vdu_scr` is left as it was.
        if (bmp_state.width != g_winresx || bmp_state.height != g_winresy) {
            free_bmp_image();
            return kScreenDifferentSize;
        }
        uint8_t* screen = unpack_2_mem(vdu_scr, false);
        free_bmp_image();
        if (!screen) return kOutOfMemory;
        bmp_hand_over(screen);
        vdu_scr = screen;
        load_our_pal();
        updatescreen_if_auto();
        return kOk;
    }
    bank_release_screen(bank);
    if (!bank_exists(bank)) return kOutOfRange;
    // The old contents go before the file is read, so a failed load leaves them freed.
    bank_free(bank);
    if (loadbmp(file) != 0) return bmp_failure();
    uint8_t* block = unpack_2_mem(nullptr, true);
    // Worked out before free_bmp_image, so the length does not depend on what the release leaves
    // in bmp_state.
    const int64_t pixels = int64_t(bmp_state.width) * bmp_state.height;
    free_bmp_image();
    if (!block) return kOutOfMemory;
    bmp_hand_over(block);
    // 773 is the 5 bytes before the pixels plus the 768 of the palette, just the length
    // carried_palette needs to find it.
    bank_set_block(bank, block, int32_t(pixels + 773));
    if (int s = bank_rename(bank, "Screen")) return s;
    updatescreen_if_auto();
    return kOk;
}

int save_bmp(const char* file, int32_t bank) {
    int packed;
    if (bank == 0) {
        if (int s = need_graphics()) return s;
        set_the_header(g_winresx, g_winresy);
        packed = repack_2_mem(vdu_scr, 4, false);
        if (packed == 1) return kNotInGfxMode;
    } else {
        if (int s = screen_bank_check(bank)) return s;
        const uint8_t* block = mem_bank[bank - 1];
        set_the_header(load_le16(block + 1), load_le16(block + 3));
        packed = repack_2_mem(block, 5, carried_palette(bank) != nullptr);
        // A result of 1 is reported by source: wrong mode for the main screen, not reserved for a
        // bank. Other nonzero results mean out of memory.
        if (packed == 1) return kNotReserved;
    }
    if (packed != 0) return kOutOfMemory;
    const int written = saveBMP(file);
    // The packed image is released whether or not the write worked.
    free_bmp_image();
    return written == 0 ? kOk : kFileError;
}

int load_pcx(const char* file, int32_t bank) {
    if (bank == 0) {
        // The mode is not checked here; whatever status the loader gives is returned.
        if (int s = load_straight_pcx(file)) return s;
        updatescreen_if_auto();
        return kOk;
    }
    bank_release_screen(bank);
    if (!bank_exists(bank)) return kOutOfRange;
    return load_pcx_bank(file, bank);
}
