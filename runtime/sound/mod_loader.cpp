// The MOD loader: a module file, or a module image in memory, read into an
// `sb_mod_file` record with every cell's period turned into a note number,
// and the record's release. Both loaders run the same steps over their own
// byte stream; a stream that ends early reads as zeros, every field read is
// brought into the range the player relies on, and any failure frees what
// the load had taken.
#include <cstring>

#include "platform/arena.h"
#include "platform/dos_file.h"
#include "platform/dpmi.h"
#include "runtime/sound/sb_mod.h"

char sb_mod_error[80] = "";
int totalPatterns = 0;

namespace {

// The periods of notes 1..36 (C-1 to B-3) at finetune 0.
constexpr int kNotePeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                  428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                  214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

constexpr int32_t kTagOffset = 1080;

// Leave the text of a failure for the caller.
void set_error(const char* text) {
    std::strncpy(sb_mod_error, text, sizeof sb_mod_error - 1);
    sb_mod_error[sizeof sb_mod_error - 1] = 0;
}

// Lock a block through the DPMI host; true when locked.
bool lock(const void* p, size_t n) {
    return dpmi_lock_linear_region(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)), static_cast<uint32_t>(n)) == 0;
}

// A zeroed block of n bytes (at least one) from the arena, or null.
void* zeroed_block(size_t n) {
    void* p = arena_alloc(n ? n : 1);
    if (p) std::memset(p, 0, n ? n : 1);
    return p;
}

// The note number of a period: 8 x n for the first note whose period lies
// within 1 of it, else 4095.
int note_of_period(int period) {
    for (int n = 0; n < 36; ++n) {
        int d = period - kNotePeriods[n];
        if (d >= -1 && d <= 1) return 8 * (n + 1);
    }
    return kModNoNote;
}

// The channels and instruments a tag gives (anything unknown: 4 and 15).
void decide_layout(const char* tag, int* channels, int* instruments) {
    *channels = 4;
    *instruments = 15;
    if (!std::memcmp(tag, "M.K.", 4) || !std::memcmp(tag, "FLT4", 4) || !std::memcmp(tag, "M!K!", 4)) {
        *instruments = 31;
    } else if (!std::memcmp(tag, "6CHN", 4)) {
        *instruments = 31;
        *channels = 6;
    } else if (!std::memcmp(tag, "8CHN", 4)) {
        *instruments = 31;
        *channels = 8;
    }
}

// Turn every cell of the pattern buffer from the file's form into the
// player's. An instrument number beyond the module's instruments is dropped.
void convert_cells(uint8_t* cells, size_t count, int instruments) {
    for (size_t k = 0; k < count; ++k) {
        uint8_t* c = cells + 4 * k;
        int instrument = (c[0] & 0xF0) | (c[2] >> 4);
        int period = (c[0] & 0x0F) << 8 | c[1];
        int effect = c[2] & 0x0F;
        int note = note_of_period(period);
        if (instrument > instruments) instrument = 0;
        c[0] = static_cast<uint8_t>(instrument);
        c[1] = static_cast<uint8_t>(effect << 4 | note >> 8);
        c[2] = static_cast<uint8_t>(note & 0xFF);
    }
}

// The module file as a stream; bytes past its end read as zeros.
struct FileStream {
    FILE* f;
    void seek(int32_t at) { std::fseek(f, at, SEEK_SET); }
    void block(uint8_t* dst, size_t n) {
        size_t got = std::fread(dst, 1, n, f);
        if (got < n) std::memset(dst + got, 0, n - got);
    }
    uint8_t byte() {
        int c = std::fgetc(f);
        return c == EOF ? 0 : static_cast<uint8_t>(c);
    }
    uint32_t word() { return readHiLoWord(f); }
    // The words of a field x 2, not yet kept in 16 bits.
    uint32_t words_x2() {
        uint32_t hi = byte();
        return (hi << 8 | byte()) * 2;
    }
    void skip(uint32_t n) { std::fseek(f, static_cast<long>(n), SEEK_CUR); }
};

// The module image in memory as a stream.
struct MemStream {
    sb_mem_stream s;
    void seek(int32_t at) { s.position = at; }
    void block(uint8_t* dst, size_t n) { sb_mem_read_block(&s, dst, static_cast<int32_t>(n)); }
    uint8_t byte() { return sb_mem_read_byte(&s); }
    uint32_t word() { return sb_mem_read_hilo_word(&s); }
    uint32_t words_x2() {
        uint32_t hi = byte();
        return (hi << 8 | byte()) * 2;
    }
    void skip(uint32_t n) {
        if (s.position >= s.size) return;
        int64_t to = int64_t(s.position) + n;
        s.position = static_cast<int32_t>(to > s.size ? s.size : to);
    }
};

// Free a record and whatever of it has been allocated.
void free_partial(sb_mod_file* m) {
    if (!m) return;
    if (m->instrument) {
        for (int i = 0; i < m->instrumentCount; ++i) arena_free(m->instrument[i].sample);
        arena_free(m->instrument);
    }
    arena_free(m->patternBuffer);
    arena_free(m);
}

// Fail a load: the text left for the caller, the record freed; null.
sb_mod_file* fail(sb_mod_file* m, const char* text) {
    set_error(text);
    free_partial(m);
    return nullptr;
}

// Read one instrument header; its sample's length in the file (which may be
// longer than the 16 bits the record keeps) goes to *file_bytes.
template <class Stream>
void read_instrument(Stream& in, sb_mod_instrument* ins, uint32_t* file_bytes) {
    in.block(reinterpret_cast<uint8_t*>(ins->name), 22);
    ins->name[21] = 0;
    *file_bytes = in.words_x2();
    ins->length = static_cast<uint16_t>(*file_bytes);
    int finetune = in.byte() & 0x0F;
    ins->finetune = static_cast<int8_t>(finetune > 7 ? finetune - 16 : finetune);
    int volume = in.byte();
    ins->volume = static_cast<uint8_t>(volume > 64 ? 64 : volume);
    int loop_start = static_cast<uint16_t>(in.word());
    // A loop of one word is the trackers' mark for no loop.
    uint32_t loop_bytes = in.words_x2();
    int loop_length = loop_bytes == 2 ? 0 : static_cast<uint16_t>(loop_bytes);
    int length = ins->length;
    if (loop_start + loop_length > length) {
        if (loop_length > length) {
            loop_length = length;
            loop_start = 0;
        } else {
            loop_start = length - loop_length;
        }
    }
    ins->loopStart = static_cast<uint16_t>(loop_start);
    ins->loopLength = static_cast<uint16_t>(loop_length);
}

// The load itself, on an open stream; the record was made by the caller.
template <class Stream>
sb_mod_file* load_mod(Stream& in, sb_mod_file* m) {
    in.seek(kTagOffset);
    in.block(reinterpret_cast<uint8_t*>(m->tag), 4);
    in.seek(0);
    decide_layout(m->tag, &m->channels, &m->instrumentCount);

    size_t instruments_bytes = sizeof(sb_mod_instrument) * static_cast<size_t>(m->instrumentCount);
    auto* instruments = static_cast<sb_mod_instrument*>(zeroed_block(instruments_bytes));
    if (!instruments) return fail(m, "Out of memory!");
    m->instrument = instruments;
    if (!lock(instruments, instruments_bytes)) return fail(m, "Could not lock appropriate memory (mod->instrument)");
    in.block(reinterpret_cast<uint8_t*>(m->title), 20);

    uint32_t file_bytes[31] = {};
    for (int i = 0; i < m->instrumentCount; ++i) read_instrument(in, &m->instrument[i], &file_bytes[i]);

    m->songLength = in.byte();
    if (m->songLength > 128) return fail(m, "Bad .MOD file!");
    m->restart = in.byte();
    in.block(m->order, 128);
    if (m->instrumentCount == 31) {
        char again[4];
        in.block(reinterpret_cast<uint8_t*>(again), 4);
        if (std::memcmp(again, m->tag, 4)) return fail(m, "Bad .MOD file!");
    }

    int patterns = 0;
    for (uint8_t p : m->order)
        if (p > patterns) patterns = p;
    patterns += 1;
    totalPatterns = patterns;
    size_t cells = static_cast<size_t>(patterns) * static_cast<size_t>(m->channels) * kModRows;
    m->patternBuffer = static_cast<uint8_t*>(zeroed_block(cells * 4));
    if (!m->patternBuffer) return fail(m, "Out of memory!");
    if (!lock(m->patternBuffer, cells * 4)) return fail(m, "Could not lock appropriate memory (mod->patternBuffer)");
    in.block(m->patternBuffer, cells * 4);
    convert_cells(m->patternBuffer, cells, m->instrumentCount);

    for (int i = 0; i < m->instrumentCount; ++i) {
        sb_mod_instrument& ins = m->instrument[i];
        ins.sample = static_cast<int8_t*>(zeroed_block(ins.length));
        if (!ins.sample) return fail(m, "Out of memory!");
        if (!lock(ins.sample, ins.length ? ins.length : 1))
            return fail(m, "Could not lock appropriate memory (mod->instrument.sample)");
        in.block(reinterpret_cast<uint8_t*>(ins.sample), ins.length);
        // A sample longer than 16 bits can count keeps the shorter length;
        // the rest of its bytes are passed over so the next one starts right.
        in.skip(file_bytes[i] - ins.length);
    }
    return m;
}

// A new zeroed, locked record, or null with the failure's text.
sb_mod_file* new_record() {
    auto* m = static_cast<sb_mod_file*>(zeroed_block(sizeof(sb_mod_file)));
    if (!m) {
        set_error("Out of memory!");
        return nullptr;
    }
    if (!lock(m, sizeof *m)) return fail(m, "Could not lock appropriate memory (sb_mod_file)");
    return m;
}

}  // namespace

uint16_t readHiLoWord(FILE* f) {
    int hi = std::fgetc(f);
    int lo = std::fgetc(f);
    uint32_t word = static_cast<uint32_t>((hi == EOF ? 0 : hi) << 8 | (lo == EOF ? 0 : lo));
    return static_cast<uint16_t>(word * 2);
}

uint8_t sb_mem_read_byte(sb_mem_stream* s) {
    if (s->position < 0 || s->position >= s->size) return 0;
    return s->data[s->position++];
}

void sb_mem_read_block(sb_mem_stream* s, uint8_t* dst, int32_t n) {
    for (int32_t i = 0; i < n; ++i) dst[i] = sb_mem_read_byte(s);
}

uint32_t sb_mem_read_hilo_word(sb_mem_stream* s) {
    uint32_t hi = sb_mem_read_byte(s);
    return ((hi << 8 | sb_mem_read_byte(s)) * 2) & 0xFFFF;
}

sb_mod_file* sb_load_mod_file(const char* file) {
    sb_mod_file* m = new_record();
    if (!m) return nullptr;
    FILE* f = dos_fopen(file, "rb");
    if (!f) return fail(m, "File not found!");
    FileStream in{f};
    sb_mod_file* loaded = load_mod(in, m);
    std::fclose(f);
    return loaded;
}

sb_mod_file* sb_load_mod_mem(const uint8_t* data, int32_t size) {
    if (!data) return nullptr;
    sb_mod_file* m = new_record();
    if (!m) return nullptr;
    MemStream in{sb_mem_stream{data, size < 0 ? 0 : size, 0}};
    return load_mod(in, m);
}

void sb_free_mod_file(sb_mod_file* m) { free_partial(m); }
