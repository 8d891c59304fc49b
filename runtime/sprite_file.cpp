// Sprite files (.qsp): the byte 102, a 16-bit image count, each image as
// its 16-bit width and height and its pixels row by row, then a 769-byte
// palette block. Reading appends to the store; every field is checked
// against what the file still holds before memory is asked for, so a file
// cut anywhere, or one whose sizes promise more pixels than it has, is a
// "Bad Sprite File" and never a huge allocation.
#include <cstring>

#include "platform/arena.h"
#include "runtime/core/alloc.h"
#include "runtime/core/banks.h"
#include "runtime/core/dos_services.h"
#include "runtime/core/status.h"
#include "runtime/screens.h"
#include "runtime/sprite_store.h"

namespace {

// The bytes from the stream's position to its end, or -1 when it cannot say.
int64_t bytes_left(FILE* f) {
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
    return int64_t(end) - here;
}

// Read one image's header and pixels into a new last image.
int read_image(FILE* f, int64_t* left) {
    uint8_t head[4];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return kBadSpriteFile;
    if (*left >= 0) *left -= 4;
    const int32_t w = load_le16(head), h = load_le16(head + 2);
    if (ins_sprite(top_sprite_no + 1)) return kOutOfMemory;
    SpriteRecord* rec = tmp_sprite;
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    // More pixels than the file holds: the image stays empty.
    if (*left >= 0 && pixels > uint64_t(*left)) return kBadSpriteFile;
    auto* image = static_cast<uint8_t*>(qmalloc(size_t(pixels) + 6));
    if (!image) return kOutOfMemory;
    std::memcpy(image, head, 4);
    if (std::fread(image + 4, 1, size_t(pixels), f) != size_t(pixels)) {
        qfree(image);
        return kBadSpriteFile;
    }
    if (*left >= 0) *left -= int64_t(pixels);
    image[4 + pixels] = image[5 + pixels] = 0;
    arena_share(image, kArenaWholeBlock);
    rec->image = image;
    rec->width = w;
    rec->height = h;
    return kOk;
}

// Write the 16-bit little-endian value v.
bool put16(FILE* f, int32_t v) {
    uint8_t b[2];
    store_le16(b, v);
    return std::fwrite(b, 1, 2, f) == 2;
}

}  // namespace

int merge_sprite_stream(FILE* f) {
    if (std::fgetc(f) != kSpriteFileMagic) return kNotSpriteFile;
    uint8_t count_bytes[2];
    if (std::fread(count_bytes, 1, 2, f) != 2) return kBadSpriteFile;
    const int32_t count = load_le16(count_bytes);
    int64_t left = bytes_left(f);
    for (int32_t i = 0; i < count; ++i)
        if (int s = read_image(f, &left)) return s;
    // Bytes missing at the end read as 255, as a read past the end gives.
    std::memset(sprite_pal, 255, sizeof sprite_pal);
    (void)std::fread(sprite_pal, 1, sizeof sprite_pal, f);
    return kOk;
}

int merge_sprite(const char* file) {
    FILE* f = open_dos_file(file, "rb");
    if (!f) return kFileNotFound;
    const int status = merge_sprite_stream(f);
    std::fclose(f);
    return status;
}

int save_sprite(const char* file) {
    // A count the file cannot hold would misname every image after it.
    if (top_sprite_no > kSpriteFileMaxCount) return kFileError;
    FILE* f = open_dos_file(file, "wb");
    if (!f) return kFileError;
    bool ok = std::fputc(kSpriteFileMagic, f) != EOF && put16(f, top_sprite_no);
    for (int32_t n = 1; n <= top_sprite_no && ok; ++n) {
        const SpriteRecord* rec = sprite_record(n);
        if (!rec || !rec->image || rec->width <= 0 || rec->height <= 0) {
            // An empty image: no pixels.
            const int32_t w = rec && rec->image ? rec->width : 0, h = rec && rec->image ? rec->height : 0;
            ok = put16(f, w < 0 ? 0 : w) && put16(f, h < 0 ? 0 : h);
            continue;
        }
        const size_t pixels = size_t(rec->width) * size_t(rec->height);
        ok = put16(f, rec->width) && put16(f, rec->height) && std::fwrite(rec->image + 4, 1, pixels, f) == pixels;
    }
    ok = ok && std::fwrite(our_pal, 1, sizeof our_pal, f) == sizeof our_pal && std::fputc(0, f) != EOF;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? kOk : kFileError;
}
