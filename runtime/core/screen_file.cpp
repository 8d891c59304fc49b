// Screen files of a screen buffer. The buffer holds its width and height in
// its first four bytes and the pixels behind them; a screen file adds the
// kind byte in front and the palette behind.
#include "runtime/core/screen_file.h"

#include <cstdio>

#include "platform/dos_file.h"
#include "runtime/core/banks.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/status.h"

namespace {

constexpr size_t kPaletteBytes = 768;

// Pixels of a screen buffer (its header gives width and height).
size_t buffer_pixels(const uint8_t* screen) {
    return static_cast<size_t>(load_le16(screen)) * static_cast<size_t>(load_le16(screen + 2));
}

}  // namespace

int screen_file_read(const char* file, uint8_t* screen, int32_t width, int32_t height, uint8_t* palette) {
    FILE* f = open_dos_file(file, "rb");  // a directory does not open
    if (!f) return kFileNotFound;
    uint8_t header[5];
    size_t got = std::fread(header, 1, sizeof header, f);
    if (got < 1 || header[0] != 23) {
        std::fclose(f);
        return kNotScreenFile;
    }
    if (got < 5 || load_le16(header + 1) != width || load_le16(header + 3) != height ||
        load_le16(screen) != width || load_le16(screen + 2) != height) {
        std::fclose(f);
        return kScreenDifferentSize;
    }
    // A short file is read as far as it goes.
    std::fread(screen + 4, 1, buffer_pixels(screen), f);
    std::fread(palette, 1, kPaletteBytes, f);
    std::fclose(f);
    return kOk;
}

int screen_file_write(const char* file, const uint8_t* screen, const uint8_t* palette) {
    FILE* f = dos_fopen(file, "wb");
    if (!f) return kFileError;
    const uint8_t kind = 23;
    size_t pixels = buffer_pixels(screen);
    bool ok = std::fwrite(&kind, 1, 1, f) == 1;
    ok = std::fwrite(screen, 1, 4 + pixels, f) == 4 + pixels && ok;
    ok = std::fwrite(palette, 1, kPaletteBytes, f) == kPaletteBytes && ok;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? kOk : kFileError;
}
