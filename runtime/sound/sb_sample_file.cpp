// Sample files and sample records: raw, WAV and VOC readers, the record's
// allocation and release, and resampling. Every field read from a file is
// checked against what the file holds before anything is allocated for it,
// so a damaged or hostile file fails with a message and nothing left over.
#include <cstring>

#include "platform/arena.h"
#include "platform/dos_file.h"
#include "platform/dpmi.h"
#include "runtime/sound/sb_digi.h"

namespace {

void set_error(const char* text) {
    std::strncpy(sb_digi_error, text, sizeof sb_digi_error - 1);
    sb_digi_error[sizeof sb_digi_error - 1] = 0;
}

// Lock a block through the DPMI host; true when locked.
bool lock(const void* p, size_t n) {
    return dpmi_lock_linear_region(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)), static_cast<uint32_t>(n)) == 0;
}

// A new record: no data, both volumes 32, no callback.
sb_sample* new_record() {
    auto* s = static_cast<sb_sample*>(arena_alloc(sizeof(sb_sample)));
    if (!s) {
        set_error("Out of memory!");
        return nullptr;
    }
    if (!lock(s, sizeof *s)) {
        arena_free(s);
        set_error("Could not lock appropriate memory.");
        return nullptr;
    }
    *s = sb_sample{nullptr, 0, {0, 0}, 32, 32, nullptr};
    return s;
}

// Little-endian values of a byte buffer.
uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

// A file being read: its bytes from the current position, and how many
// remain, so no length from the file is trusted beyond what is there.
struct Reader {
    FILE* f;
    long size;  // bytes from the start of the file to its end, -1 when unknown

    // Bytes from the current position to the end (0 when unknown).
    uint64_t remaining() const {
        long at = std::ftell(f);
        return at < 0 || size < 0 || at > size ? 0 : static_cast<uint64_t>(size - at);
    }
    bool read(void* dst, size_t n) { return std::fread(dst, 1, n, f) == n; }
};

// The sound of the data block `d` of n bytes becomes the record's data.
void take_data(sb_sample* s, int8_t* d, int32_t n) {
    s->data = d;
    s->length = n;
}

// An arena block of n bytes (at least one), or null with "Out of memory!".
int8_t* new_data(uint64_t n) {
    if (n >= 0x7FFFFFFF) {
        set_error("Out of memory!");
        return nullptr;
    }
    auto* d = static_cast<int8_t*>(arena_alloc(n ? static_cast<size_t>(n) : 1));
    if (!d) set_error("Out of memory!");
    // Programs address a sample's sound through GetSamBase.
    else arena_share(d, kArenaWholeBlock);
    return d;
}

// The whole file is the sound.
bool read_raw(Reader& r, sb_sample* s) {
    if (std::fseek(r.f, 0, SEEK_END) != 0) {
        set_error("Seek error!");
        return false;
    }
    long end = std::ftell(r.f);
    if (end < 0) {
        set_error("Tell error!");
        return false;
    }
    if (std::fseek(r.f, 0, SEEK_SET) != 0) {
        set_error("Seek error!");
        return false;
    }
    int8_t* d = new_data(static_cast<uint64_t>(end));
    if (!d) return false;
    if (!r.read(d, static_cast<size_t>(end))) {
        arena_free(d);
        set_error("Error reading file!");
        return false;
    }
    take_data(s, d, static_cast<int32_t>(end));
    return true;
}

// RIFF, its size, "WAVE", the format chunk (its fields read and ignored),
// then "fact" chunks skipped until "data"; the data is taken as 8-bit mono.
bool read_wav(Reader& r, sb_sample* s) {
    uint8_t h[12];
    if (!r.read(h, 12)) {
        set_error("Error reading file!");
        return false;
    }
    if (std::memcmp(h + 8, "WAVE", 4) != 0) {
        set_error("Not a valid .WAV file!");
        return false;
    }
    uint8_t fmt[8];
    if (!r.read(fmt, 8)) {
        set_error("Error reading file!");
        return false;
    }
    uint32_t n = le32(fmt + 4);
    // A format chunk must hold at least the tag, channels and rate read below.
    if (n < 8) {
        set_error("Not a valid .WAV file!");
        return false;
    }
    if (n > 240) n = 240;
    uint8_t rest[240];
    if (!r.read(rest, n)) {
        set_error("Error reading file!");
        return false;
    }
    uint8_t id[4];
    for (;;) {
        if (!r.read(id, 4)) {
            set_error("Error reading file!");
            return false;
        }
        if (!std::memcmp(id, "data", 4)) break;
        if (std::memcmp(id, "fact", 4) != 0) {
            set_error("Not a supported .WAV file!");
            return false;
        }
        uint8_t skip[8];
        if (!r.read(skip, 8)) {
            set_error("Error reading file!");
            return false;
        }
    }
    uint8_t len[4];
    if (!r.read(len, 4)) {
        set_error("Error reading file!");
        return false;
    }
    uint32_t length = le32(len);
    if (length > r.remaining()) {
        set_error("Error reading file!");
        return false;
    }
    int8_t* d = new_data(uint64_t(length) + 1);
    if (!d) return false;
    if (!r.read(d, length)) {
        arena_free(d);
        set_error("Error reading file!");
        return false;
    }
    take_data(s, d, static_cast<int32_t>(length));
    return true;
}

// "Creative Voice File", 1Ah, the offset of the first block, the version
// and its check, then blocks until a type 0 block or the end of the file:
// sound data (replacing what came before), continuations (appended), others
// skipped.
bool read_voc(Reader& r, sb_sample* s) {
    uint8_t h[26];
    if (!r.read(h, 26)) {
        set_error("Not a valid .VOC file!");
        return false;
    }
    if (std::memcmp(h, "Creative Voice File", 19) != 0 || h[19] != 0x1A) {
        set_error("Not a valid .VOC file!");
        return false;
    }
    uint32_t offset = le16(h + 20), version = le16(h + 22), check = le16(h + 24);
    if (version > 0x010A) {
        set_error("Unsupported .VOC file version!");
        return false;
    }
    if (check != ((0x1233 - version) & 0xFFFF)) {
        set_error("Not a valid .VOC file!");
        return false;
    }
    if (std::fseek(r.f, static_cast<long>(offset), SEEK_SET) != 0) {
        set_error("Seek error!");
        return false;
    }
    int8_t* sound = nullptr;
    uint64_t have = 0, room = 0;
    for (;;) {
        uint8_t b[4];
        if (!r.read(b, 1) || b[0] == 0) break;  // the end of the file ends the list too
        if (!r.read(b + 1, 3)) break;
        uint32_t type = b[0], length = b[1] | (b[2] << 8) | (uint32_t(b[3]) << 16);
        if (type == 1) {
            // Sound data: a time-constant byte, a pack byte, then the sound.
            if (length < 2) {
                arena_free(sound);
                set_error("Not a valid .VOC file!");
                return false;
            }
            uint8_t tp[2];
            if (!r.read(tp, 2)) {
                arena_free(sound);
                set_error("Error reading file!");
                return false;
            }
            if (tp[1] != 0) {
                arena_free(sound);
                set_error("Can't handle packed .VOCs!");
                return false;
            }
            length -= 2;
            have = 0;
        } else if (type != 2) {
            if (std::fseek(r.f, static_cast<long>(length), SEEK_CUR) != 0) {
                arena_free(sound);
                set_error("Seek error!");
                return false;
            }
            continue;
        }
        if (length > r.remaining()) {
            arena_free(sound);
            set_error("Error reading file!");
            return false;
        }
        if (have + length > room) {
            uint64_t want = room * 2 > have + length ? room * 2 : have + length;
            if (want >= 0x7FFFFFFF) {
                arena_free(sound);
                set_error("Out of memory!");
                return false;
            }
            auto* grown = static_cast<int8_t*>(arena_realloc(sound, static_cast<size_t>(want ? want : 1)));
            if (!grown) {
                arena_free(sound);
                set_error("Out of memory!");
                return false;
            }
            sound = grown;
            room = want;
        }
        if (!r.read(sound + have, length)) {
            arena_free(sound);
            set_error("Error reading file!");
            return false;
        }
        have += length;
    }
    if (!sound && !(sound = new_data(0))) return false;
    take_data(s, sound, static_cast<int32_t>(have));
    return true;
}

}  // namespace

sb_sample* sb_load_sample_stream(FILE* f, int type) {
    sb_sample* s = new_record();
    if (!s) return nullptr;
    Reader r{f, -1};
    long at = std::ftell(f);
    if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        r.size = std::ftell(f);
        std::fseek(f, at, SEEK_SET);
    }
    bool ok = false;
    switch (type) {
        case kSampleRaw: ok = read_raw(r, s); break;
        case kSampleWav: ok = read_wav(r, s); break;
        case kSampleVoc: ok = read_voc(r, s); break;
        default: set_error("Invalid file format!"); break;
    }
    if (!ok) {
        arena_free(s);
        return nullptr;
    }
    // The file's unsigned bytes become signed: 128 is silence.
    for (int32_t i = 0; i < s->length; ++i) s->data[i] = static_cast<int8_t>(static_cast<uint8_t>(s->data[i]) - 128);
    if (!lock(s->data, static_cast<size_t>(s->length))) {
        sb_free_sample(s);
        set_error("Could not lock appropriate memory.");
        return nullptr;
    }
    return s;
}

sb_sample* sb_load_sample(const char* file, int type) {
    FILE* f = dos_fopen(file, "rb");
    if (!f) {
        set_error("File not found!");
        return nullptr;
    }
    sb_sample* s = sb_load_sample_stream(f, type);
    std::fclose(f);
    return s;
}

void sb_free_sample(sb_sample* s) {
    if (!s) return;
    arena_free(s->data);
    arena_free(s);
}

sb_sample* sb_convert_frequency(sb_sample* s, int32_t f1, int32_t f0) {
    if (!s || f1 <= 0 || f0 <= 0) return nullptr;
    double r = static_cast<double>(f1) / static_cast<double>(f0);
    double new_length = static_cast<double>(s->length) / r;
    if (new_length >= 2147483647.0) {
        set_error("Out of memory!");
        return nullptr;
    }
    auto length = static_cast<int32_t>(new_length);
    auto step = static_cast<uint64_t>(r * 4294967296.0);
    sb_sample* c = new_record();
    if (!c) return nullptr;
    int8_t* d = new_data(static_cast<uint64_t>(length));
    if (!d || !lock(d, static_cast<size_t>(length))) {
        if (d) set_error("Could not lock appropriate memory.");
        arena_free(d);
        arena_free(c);
        return nullptr;
    }
    uint64_t pos = 0;
    for (int32_t k = 0; k < length; ++k, pos += step) {
        uint64_t i = pos >> 32;
        d[k] = s->data[i < uint64_t(s->length) ? i : uint64_t(s->length) - 1];
    }
    *c = sb_sample{d, length, {s->spare[0], s->spare[1]}, s->left_volume, s->right_volume, s->callback};
    return c;
}
