// The rules every MOD image keeps, whatever its bytes, checked by the MOD
// fuzz target and by the damaged-module tests of the normal run: the loader
// from memory (the way a bank is loaded) and the loader from a file read it
// alike, a loaded record holds only values the player relies on, playing it
// stays inside the module's memory and never takes a period to 0, and
// freeing it (or failing to load it) leaves no memory behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/arena.h"
#include "platform/dos_file.h"
#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_driver.h"
#include "runtime/sound/sb_mod.h"

namespace modcheck {

// The patterns a record's order table names.
inline int patterns_named(const sb_mod_file* m) {
    int highest = 0;
    for (uint8_t p : m->order) highest = p > highest ? p : highest;
    return highest + 1;
}

// The first field of a loaded record outside what the player relies on, or "".
inline std::string record_fault(const sb_mod_file* m) {
    if (m->channels != 4 && m->channels != 6 && m->channels != 8) return "channels " + std::to_string(m->channels);
    if (m->instrumentCount != 15 && m->instrumentCount != 31) return "instrument count";
    if (m->songLength > 128) return "song length above 128";
    if (!m->instrument || !m->patternBuffer) return "a table missing";
    for (int i = 0; i < m->instrumentCount; ++i) {
        const sb_mod_instrument& in = m->instrument[i];
        std::string which = "instrument " + std::to_string(i + 1) + ": ";
        if (!in.sample) return which + "no sample block";
        if (arena_block_size(in.sample) < in.length) return which + "a sample block shorter than its length";
        if (in.finetune < -8 || in.finetune > 7) return which + "finetune";
        if (in.volume > 64) return which + "volume";
        if (in.loopStart + in.loopLength > in.length) return which + "a loop past the sample's end";
        if (in.name[21] != 0) return which + "an unterminated name";
    }
    const size_t cells = size_t(patterns_named(m)) * size_t(m->channels) * kModRows;
    if (arena_block_size(m->patternBuffer) < cells * 4) return "a pattern buffer shorter than its patterns";
    for (size_t k = 0; k < cells; ++k) {
        const uint8_t* c = m->patternBuffer + 4 * k;
        int note = (c[1] & 0x0F) << 8 | c[2];
        if (c[0] > m->instrumentCount) return "cell " + std::to_string(k) + ": an instrument the module lacks";
        if (note != kModNoNote && (note % 8 != 0 || note < 8 || note > 288))
            return "cell " + std::to_string(k) + ": note number " + std::to_string(note);
    }
    return "";
}

// The first difference between two records of the same image, or "".
inline std::string record_difference(const sb_mod_file* a, const sb_mod_file* b) {
    if (std::memcmp(a->title, b->title, 20) || std::memcmp(a->tag, b->tag, 4)) return "title or tag";
    if (a->songLength != b->songLength || a->restart != b->restart || std::memcmp(a->order, b->order, 128))
        return "song";
    if (a->channels != b->channels || a->instrumentCount != b->instrumentCount) return "layout";
    for (int i = 0; i < a->instrumentCount; ++i) {
        const sb_mod_instrument &x = a->instrument[i], &y = b->instrument[i];
        if (std::memcmp(x.name, y.name, 22) || x.length != y.length || x.finetune != y.finetune ||
            x.volume != y.volume || x.loopStart != y.loopStart || x.loopLength != y.loopLength)
            return "instrument " + std::to_string(i + 1);
        if (std::memcmp(x.sample, y.sample, x.length)) return "sample " + std::to_string(i + 1);
    }
    size_t bytes = size_t(patterns_named(a)) * size_t(a->channels) * kModRows * 4;
    if (std::memcmp(a->patternBuffer, b->patternBuffer, bytes)) return "patterns";
    return "";
}

// The first broken rule of the player's state while it plays `m`, or "".
inline std::string player_fault(const sb_mod_file* m) {
    if (currentOrderIndex < 0 || currentOrderIndex > 128) return "order index " + std::to_string(currentOrderIndex);
    if (currentRow < 0 || currentRow > kModRows) return "row " + std::to_string(currentRow);
    const size_t bytes = size_t(patterns_named(m)) * size_t(m->channels) * kModRows * 4;
    if (currentNote < m->patternBuffer || currentNote > m->patternBuffer + bytes) return "a cell outside the patterns";
    for (int c = 0; c < m->channels; ++c) {
        const sb_mod_channel& ch = ci[c];
        const char* broken = nullptr;
        if (ch.period < 1) broken = "a period below 1";
        else if (ch.volume < 0 || ch.volume > 64) broken = "a volume outside 0..64";
        else if (ch.instrument < 0 || ch.instrument >= m->instrumentCount) broken = "an instrument the module lacks";
        else if (ch.end > m->instrument[ch.instrument].length) broken = "an end past its sample";
        if (broken) return "channel " + std::to_string(c) + ": " + broken;
    }
    return "";
}

// Play `m` for `blocks` blocks at `rate`, mono and stereo in turn, checking
// the player after every block and every sum against what 8 channels can
// add; the player is stopped at the end. The mixing buffer must exist.
inline std::string play_fault(sb_mod_file* m, int rate, int blocks) {
    if (!sb_mixing_buffer) return "no mixing buffer";
    sb_sample_frequency = rate;
    sb_mod_initialize_player();
    sb_mod_play(m);
    std::string fault;
    constexpr int kLoudest = 8 * 2048;  // 8 channels of -128 x 64 >> 2
    for (int b = 0; b < blocks && sb_mod_active && fault.empty(); ++b) {
        for (int i = 0; i < 96; ++i) sb_mixing_buffer[i] = 128;
        if (b & 1) sb_mod_parse_file();
        else sb_mod_parse_file_mono();
        fault = player_fault(m);
        for (int i = 0; i < 96 && fault.empty(); ++i)
            if (sb_mixing_buffer[i] < 128 - kLoudest || sb_mixing_buffer[i] > 128 + kLoudest) fault = "a sum too loud";
        if (!fault.empty()) fault = "block " + std::to_string(b) + ": " + fault;
    }
    sb_mod_pause();
    currentMod = nullptr;
    return fault;
}

// Load an image from memory (a block of exactly its size, so a read past
// its end is caught) and from a file at `path`, compare the two, check the
// record, play it for `blocks` blocks at `rate` and free everything: the
// first broken rule, or "".
inline std::string image_fault(const uint8_t* data, size_t size, const std::string& path, int rate, int blocks) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return "cannot write " + path;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
    // The first file lookup sets up the machine's memory; it is not the load's.
    if (FILE* warm = dos_fopen(path.c_str(), "rb")) std::fclose(warm);
    // The mixing buffer lives on from one image to the next.
    if (!sb_mixing_buffer && sb_digi_initialize() != 0) return "no mixing buffer";
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!copy) return "";
    if (size) std::memcpy(copy, data, size);

    const size_t before = arena_used_bytes();
    sb_mod_error[0] = 0;
    sb_mod_file* mem = sb_load_mod_mem(copy, static_cast<int32_t>(size));
    const std::string mem_error = sb_mod_error;
    const int mem_patterns = totalPatterns;
    sb_mod_error[0] = 0;
    sb_mod_file* file = sb_load_mod_file(path.c_str());
    const std::string file_error = sb_mod_error;

    std::string fault;
    if (!mem != !file) {
        fault = std::string("one loader refused what the other loaded: ") + (mem ? file_error : mem_error);
    } else if (!mem) {
        if (mem_error.empty()) fault = "a refusal without a message";
        else if (mem_error != file_error) fault = "the loaders refused with " + mem_error + " and " + file_error;
    } else {
        if (mem_patterns != patterns_named(mem) || totalPatterns != mem_patterns) fault = "totalPatterns";
        if (fault.empty()) fault = record_fault(mem);
        if (fault.empty()) fault = record_difference(mem, file);
        if (fault.empty()) fault = play_fault(mem, rate, blocks);
    }
    sb_free_mod_file(mem);
    sb_free_mod_file(file);
    std::free(copy);
    if (fault.empty() && arena_used_bytes() != before) fault = "memory left behind";
    return fault;
}

}  // namespace modcheck
