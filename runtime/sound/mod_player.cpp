// The MOD player: at every end-of-block interrupt it renders the next 24
// output frames of all channels of the module playing, ending a tick when
// its frames have passed; a row tick reads the next row of the pattern and
// starts notes and instruments, the other ticks of a row move the effects
// on. The song never restarts: past its last order entry (or a pattern
// break past it) the last row sounds out and the player stops.
#include <algorithm>
#include <cstdint>

#include "platform/dpmi.h"
#include "runtime/sound/sb_digi.h"
#include "runtime/sound/sb_driver.h"
#include "runtime/sound/sb_mod.h"

volatile int sb_mod_active = 0;
int sb_mod_volume = 7;
int magic = 0;
int tickHz = 50;
int speed = 6;
int currentTick = 6;
int bytesLeft = 0;
sb_mod_file* currentMod = nullptr;
int currentOrderIndex = 0, currentPattern = 0, currentRow = 0;
const uint8_t* currentNote = nullptr;
int needToJump = 0, rowToJumpTo = 0, indexToJumpTo = 0;
int patternLoopRow = 0, patternLoopTimes = 0;
int patternDelay = 0;
int songEnd = 2;
sb_mod_channel ci[kModMaxChannels];

// Amiga periods in eighths of a semitone: entry 8 x n is note n at finetune
// 0, the seven after it finetunes 1..7, the seven before it -1..-7.
const int frequency[kModPeriods] = {
    907, 900, 894, 887, 881, 875, 868, 862,  // 0-7
    856, 850, 844, 838, 832, 826, 820, 814,  // 8-15
    808, 802, 796, 791, 785, 779, 774, 768,  // 16-23
    762, 757, 752, 746, 741, 736, 730, 725,  // 24-31
    720, 715, 709, 704, 699, 694, 689, 684,  // 32-39
    678, 675, 670, 665, 660, 655, 651, 646,  // 40-47
    640, 636, 632, 628, 623, 619, 614, 610,  // 48-55
    604, 601, 597, 592, 588, 584, 580, 575,  // 56-63
    570, 567, 563, 559, 555, 551, 547, 543,  // 64-71
    538, 535, 532, 528, 524, 520, 516, 513,  // 72-79
    508, 505, 502, 498, 494, 491, 487, 484,  // 80-87
    480, 477, 474, 470, 467, 463, 460, 457,  // 88-95
    453, 450, 447, 444, 441, 437, 434, 431,  // 96-103
    428, 425, 422, 419, 416, 413, 410, 407,  // 104-111
    404, 401, 398, 395, 392, 390, 387, 384,  // 112-119
    381, 379, 376, 373, 370, 368, 365, 363,  // 120-127
    360, 357, 355, 352, 350, 347, 345, 342,  // 128-135
    339, 337, 335, 332, 330, 328, 325, 323,  // 136-143
    320, 318, 316, 314, 312, 309, 307, 305,  // 144-151
    302, 300, 298, 296, 294, 292, 290, 288,  // 152-159
    285, 284, 282, 280, 278, 276, 274, 272,  // 160-167
    269, 268, 266, 264, 262, 260, 258, 256,  // 168-175
    254, 253, 251, 249, 247, 245, 244, 242,  // 176-183
    240, 238, 237, 235, 233, 232, 230, 228,  // 184-191
    226, 225, 223, 222, 220, 219, 217, 216,  // 192-199
    214, 212, 211, 209, 208, 206, 205, 203,  // 200-207
    202, 200, 199, 198, 196, 195, 193, 192,  // 208-215
    190, 189, 188, 187, 185, 184, 183, 181,  // 216-223
    180, 179, 177, 176, 175, 174, 172, 171,  // 224-231
    170, 169, 167, 166, 165, 164, 163, 161,  // 232-239
    160, 159, 158, 157, 156, 155, 154, 152,  // 240-247
    151, 150, 149, 148, 147, 146, 145, 144,  // 248-255
    143, 142, 141, 140, 139, 138, 137, 136,  // 256-263
    135, 134, 133, 132, 131, 130, 129, 128,  // 264-271
    127, 126, 125, 125, 123, 123, 122, 121,  // 272-279
    120, 119, 118, 118, 117, 116, 115, 114,  // 280-287
    113, 113, 112, 111, 110, 109, 109, 108,  // 288-295
};

// Half a sine wave, 0 to 255 and back, for vibrato and tremolo.
const int sineTable[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                           255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

namespace {

// The limits of a slide's period: up (1xx) stops at 54, down (2xx) at 1,800.
constexpr int kSlideMinPeriod = 54;
constexpr int kSlideMaxPeriod = 1800;
// The highest period a fine slide or vibrato may make, so it never overflows.
constexpr int kMaxPeriod = 0xFFFF;

// Code that runs at interrupt time lies between these two markers.
__attribute__((noinline, used)) void topOfFunctions() {}

// The period table's entry at an index, the index kept inside the table
// (an arpeggio on a high note, or on a channel without a note, reaches past it).
inline int period_at(int index) { return frequency[std::clamp(index, 0, kModPeriods - 1)]; }

// The channel's step for its period: one division per change of period.
inline void set_step(sb_mod_channel& ch) {
    ch.step = ch.period > 0 ? static_cast<uint32_t>(magic / ch.period) : 0;
}

// The finetune of the channel's instrument.
inline int finetune_of(const sb_mod_channel& ch) { return currentMod->instrument[ch.instrument].finetune; }

// The first cell of a pattern.
inline const uint8_t* pattern_cells(int pattern) {
    return currentMod->patternBuffer + static_cast<size_t>(pattern) * currentMod->channels * kModRows * 4;
}

// Ask for a jump to an order entry and row before the next row is read.
inline void jump_to(int index, int row) {
    needToJump = 1;
    indexToJumpTo = index;
    rowToJumpTo = row;
}

// The extended effect Exy of a cell whose instrument (null for none or one
// the module lacks) is `ins`.
void extended_effect(sb_mod_channel& ch, int sub, int x, sb_mod_instrument* ins) {
    switch (sub) {
        case 0x1:
            // A fine slide up stops where a slide up does, and never below a
            // period it already had.
            ch.period = std::max(ch.period - x, std::min(ch.period, kSlideMinPeriod));
            set_step(ch);
            break;
        case 0x2:
            ch.period = std::min(ch.period + x, std::max(ch.period, kMaxPeriod));
            set_step(ch);
            break;
        case 0x5:
            // Retunes the module's instrument; a cell without one has nothing to retune.
            if (ins) ins->finetune = static_cast<int8_t>(x > 7 ? x - 16 : x);
            break;
        case 0x6:
            if (x == 0) {
                patternLoopRow = currentRow;
            } else {
                if (patternLoopTimes == 0) patternLoopTimes = x;
                else patternLoopTimes -= 1;
                if (patternLoopTimes > 0) jump_to(currentOrderIndex, patternLoopRow);
            }
            break;
        case 0x9:
            ch.state = kModRetrigger;
            ch.count = x;
            break;
        case 0xA:
            ch.volume = std::min(ch.volume + x, 64);
            break;
        case 0xB:
            ch.volume = std::max(ch.volume - x, 0);
            break;
        case 0xC:
            ch.state = kModNoteCut;
            ch.count = x;
            break;
        case 0xD:
            ch.delay = x;
            break;
        case 0xE:
            patternDelay = x;
            break;
        default:
            break;
    }
}

// Read one channel's cell of the current row: its instrument, note and effect.
void read_cell(sb_mod_channel& ch, const uint8_t* cell) {
    sb_mod_file* m = currentMod;
    int i = cell[0];
    int e = cell[1] >> 4;
    int n = (cell[1] & 0x0F) << 8 | cell[2];
    int p = cell[3];
    ch.param = p;
    bool porta = e == 0x3 || e == 0x5;
    sb_mod_instrument* ins = i >= 1 && i <= m->instrumentCount ? &m->instrument[i - 1] : nullptr;
    if (ins && !porta) {
        ch.state = kModNone;
        ch.instrument = i - 1;
        ch.sample = ins->sample;
        ch.end = ins->length;
        ch.volume = ins->volume;
        ch.position = 0;
    }
    if (n != kModNoNote && !porta) {
        ch.state = kModNone;
        ch.note = n;
        ch.period = period_at(n + finetune_of(ch));
        set_step(ch);
        ch.vibratoPosition = ch.vibratoDirection = 0;
        ch.tremoloPosition = ch.tremoloDirection = 0;
    }
    switch (e) {
        case 0x0:
            if (ch.state == kModNone && p != 0) {
                ch.state = kModArpeggio;
                ch.count = 1;
            }
            break;
        case 0x1:
            ch.state = kModSlideUp;
            break;
        case 0x2:
            ch.state = kModSlideDown;
            break;
        case 0x3:
            ch.state = kModTonePorta;
            if (p != 0) ch.portaSpeed = p;
            if (n != kModNoNote) ch.portaTarget = period_at(n + finetune_of(ch));
            break;
        case 0x4:
            ch.state = kModVibrato;
            if (p != 0) {
                ch.vibratoSpeed = p >> 4;
                ch.vibratoDepth = p & 15;
            }
            break;
        case 0x5:
            ch.state = kModPortaVolumeSlide;
            break;
        case 0x6:
            ch.state = kModVibratoVolumeSlide;
            break;
        case 0x7:
            ch.state = kModTremolo;
            if (p != 0) {
                ch.tremoloSpeed = p >> 4;
                ch.tremoloDepth = p & 15;
            }
            break;
        case 0x9: {
            int offset = p * 256;
            ch.position = offset < ch.end ? static_cast<uint64_t>(offset) << 16 : 0;
            break;
        }
        case 0xA:
            ch.state = kModVolumeSlide;
            break;
        case 0xB:
            // Past the song: its last entry.
            jump_to(p >= m->songLength ? std::max(m->songLength - 1, 0) : p, 0);
            break;
        case 0xC:
            ch.volume = std::min(p, 64);
            break;
        case 0xD: {
            int row = (p >> 4) * 10 + (p & 15);
            if (row > 63) row = 0;
            // Past the last entry the song ends once this row has sounded.
            if (currentOrderIndex + 1 >= m->songLength) songEnd = 1;
            else jump_to(currentOrderIndex + 1, row);
            break;
        }
        case 0xE:
            extended_effect(ch, p >> 4, p & 15, ins);
            break;
        case 0xF:
            if (p <= 31) speed = p;
            else tickHz = p * 2 / 5;
            break;
        default:
            break;
    }
}

// Move the period toward the tone portamento's target, never past it (no
// target yet: it stays).
void tone_portamento(sb_mod_channel& ch) {
    if (ch.portaTarget == 0) return;
    if (ch.period < ch.portaTarget) ch.period = std::min(ch.period + ch.portaSpeed, ch.portaTarget);
    else if (ch.period > ch.portaTarget) ch.period = std::max(ch.period - ch.portaSpeed, ch.portaTarget);
    set_step(ch);
}

// One tick of a volume slide by the parameter's x (up) or y (down).
void volume_slide(sb_mod_channel& ch, int x, int y) {
    if (x != 0 && y == 0) ch.volume = std::min(ch.volume + x, 64);
    else if (x == 0 && y != 0) ch.volume = std::max(ch.volume - y, 0);
}

// One tick of vibrato: the period a step along the sine, which never takes
// it to 0.
void vibrato(sb_mod_channel& ch) {
    int delta = (ch.vibratoDepth * sineTable[ch.vibratoPosition]) >> 7;
    if (ch.vibratoDirection == 0) ch.period = std::max(ch.period - delta, std::min(ch.period, 1));
    else ch.period = std::min(ch.period + delta, std::max(ch.period, kMaxPeriod));
    set_step(ch);
    ch.vibratoPosition += ch.vibratoSpeed;
    if (ch.vibratoPosition > 31) {
        ch.vibratoPosition -= 32;
        ch.vibratoDirection ^= 1;
    }
}

// One tick of tremolo: the volume a step along the sine.
void tremolo(sb_mod_channel& ch) {
    int delta = (ch.tremoloDepth * sineTable[ch.tremoloPosition]) >> 6;
    if (ch.tremoloDirection == 0) ch.volume = std::min(ch.volume + delta, 64);
    else ch.volume = std::max(ch.volume - delta, 0);
    ch.tremoloPosition += ch.tremoloSpeed;
    if (ch.tremoloPosition > 31) {
        ch.tremoloPosition -= 32;
        ch.tremoloDirection ^= 1;
    }
}

// One effect tick of one channel.
void channel_effects(sb_mod_channel& ch) {
    if (ch.delay > 0) ch.delay -= 1;
    int x = ch.param >> 4, y = ch.param & 15;
    switch (ch.state) {
        case kModArpeggio: {
            int add = ch.count == 1 ? 8 * x : ch.count == 2 ? 8 * y : 0;
            ch.period = period_at(ch.note + add + finetune_of(ch));
            if (ch.period != 0) set_step(ch);
            ch.count = ch.count >= 2 ? 0 : ch.count + 1;
            break;
        }
        case kModSlideUp:
            ch.period = std::max(ch.period - ch.param, kSlideMinPeriod);
            set_step(ch);
            break;
        case kModSlideDown:
            ch.period = std::min(ch.period + ch.param, kSlideMaxPeriod);
            set_step(ch);
            break;
        case kModTonePorta:
            tone_portamento(ch);
            break;
        case kModNoteCut:
            if (ch.count > 0) ch.count -= 1;
            else ch.volume = 0;
            break;
        case kModVolumeSlide:
            volume_slide(ch, x, y);
            break;
        case kModVibrato:
            vibrato(ch);
            break;
        case kModPortaVolumeSlide:
            tone_portamento(ch);
            volume_slide(ch, x, y);
            break;
        case kModVibratoVolumeSlide:
            vibrato(ch);
            volume_slide(ch, x, y);
            break;
        case kModTremolo:
            tremolo(ch);
            break;
        case kModRetrigger:
            if (ch.count != 0 && currentTick % ch.count == 0) ch.position = 0;
            break;
        default:
            break;
    }
}

// After a row that ended its pattern: the next order entry from row 0, or,
// past the last one with no jump asked for, the end of the song once this
// row has sounded (the position stays on the last entry meanwhile).
void next_order() {
    int next = currentOrderIndex + 1;
    if (next >= currentMod->songLength && !needToJump) {
        songEnd = 1;
        return;
    }
    currentOrderIndex = next;
    // A jump is taken before the next row is read; the entry past the song
    // is only reported until then.
    if (next < 128) currentPattern = currentMod->order[next];
    currentRow = 0;
    currentNote = pattern_cells(currentPattern);
}

// End the current tick: a row tick reads the next row (or holds the row a
// pattern delay asks for, or stops a song whose last row has sounded), any
// other tick moves the effects on; then the next tick's frames. False when
// the song has ended here.
bool end_tick() {
    if (currentTick >= speed) {
        if (patternDelay > 0) {
            patternDelay -= 1;
        } else if (songEnd == 1) {
            songEnd = 2;
            sb_mod_active = 0;
            return false;
        } else {
            parseRow();
            if (currentRow >= kModRows && songEnd == 0) next_order();
        }
        currentTick = 0;
    } else {
        updateEffects();
    }
    bytesLeft = tickHz > 0 ? sb_sample_frequency / tickHz : 0;
    currentTick += 1;
    return true;
}

// Mix frames [from, to) of one channel into `sums`.
void mix_channel(sb_mod_channel& ch, int32_t* sums, int from, int to) {
    if (ch.volume == 0 || ch.delay != 0 || (ch.position >> 16) >= static_cast<uint64_t>(ch.end)) return;
    const sb_mod_instrument& ins = currentMod->instrument[ch.instrument];
    const int8_t* data = ch.sample;
    const uint64_t step = ch.step;
    const int volume = ch.volume, shift = sb_mod_volume;
    uint64_t pos = ch.position;
    uint64_t limit = static_cast<uint64_t>(ch.end) << 16;
    for (int f = from; f < to; ++f) {
        sums[f] += (data[pos >> 16] * volume) >> shift;
        pos += step;
        if (pos >= limit) {
            // Without a loop the channel is silent from here on.
            if (ins.loopLength <= 1) break;
            pos = static_cast<uint64_t>(ins.loopStart) << 16;
            ch.end = ins.loopStart + ins.loopLength;
            limit = static_cast<uint64_t>(ch.end) << 16;
        }
    }
    ch.position = pos;
}

// Mix frames [from, to) of every channel: all into the mono sums, or in
// stereo channels 0 and 3 of four left and 1 and 2 right, the first half
// of six or eight left and the second half right.
template <bool Stereo>
void mix_frames(int from, int to) {
    if (from >= to) return;
    const int channels = currentMod->channels;
    for (int c = 0; c < channels; ++c) {
        int32_t* sums = sb_mixing_buffer;
        if (Stereo) {
            bool left = channels == 4 ? (c == 0 || c == 3) : c < channels / 2;
            sums = left ? sb_left_buffer : sb_right_buffer;
        }
        mix_channel(ci[c], sums, from, to);
    }
}

// One block of 24 frames: the frames left of the current tick, the tick's
// end, then the next tick's first frames.
template <bool Stereo>
void parse_block() {
    if (!currentMod) {
        sb_mod_active = 0;
        return;
    }
    if (bytesLeft > kBlockFrames) {
        mix_frames<Stereo>(0, kBlockFrames);
        bytesLeft -= kBlockFrames;
        return;
    }
    int first = bytesLeft > 0 ? bytesLeft : 0;
    mix_frames<Stereo>(0, first);
    if (!end_tick()) return;
    mix_frames<Stereo>(first, kBlockFrames);
    bytesLeft -= kBlockFrames - first;
}

}  // namespace

void parseRow() {
    const int channels = currentMod->channels;
    if (needToJump) {
        needToJump = 0;
        currentOrderIndex = indexToJumpTo;
        currentPattern = currentMod->order[currentOrderIndex];
        currentRow = rowToJumpTo;
        currentNote = pattern_cells(currentPattern) + static_cast<size_t>(currentRow) * channels * 4;
    }
    for (int c = 0; c < channels; ++c) read_cell(ci[c], currentNote + 4 * c);
    currentRow += 1;
    currentNote += channels * 4;
}

void updateEffects() {
    const int channels = currentMod->channels;
    for (int c = 0; c < channels; ++c) channel_effects(ci[c]);
}

void sb_mod_parse_file() { parse_block<true>(); }

void sb_mod_parse_file_mono() { parse_block<false>(); }

namespace {
__attribute__((noinline, used)) void bottomOfFunctions() {}

// Lock a block of memory through the DPMI host; true when locked.
bool lock(const void* p, size_t n) {
    return dpmi_lock_linear_region(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)), static_cast<uint32_t>(n)) == 0;
}
}  // namespace

void sb_mod_initialize_player() {
    tickHz = 50;
    sb_mod_volume = 7;
    sb_mod_active = 0;
    magic = sb_sample_frequency > 0 ? static_cast<int>(3579545.25 / sb_sample_frequency * 65536.0) : 0;
}

void sb_mod_play(sb_mod_file* m) {
    if (!m) return;
    sb_mod_active = 0;
    speed = 6;
    currentTick = 6;
    currentMod = m;
    currentOrderIndex = 0;
    currentPattern = m->order[0];
    currentRow = 0;
    currentNote = pattern_cells(currentPattern);
    bytesLeft = 0;
    for (sb_mod_channel& ch : ci) {
        int volume = ch.volume;
        ch = sb_mod_channel{};
        ch.volume = volume;
        ch.position = 1 << 16;
        ch.state = kModNone;
        ch.period = kModNoNote;
        set_step(ch);
    }
    needToJump = patternLoopTimes = patternDelay = 0;
    // A song of no entries is over before it starts.
    songEnd = m->songLength == 0 ? 2 : 0;
    sb_mod_active = m->songLength == 0 ? 0 : 1;
}

void sb_mod_pause() { sb_mod_active = 0; }

void sb_mod_resume() {
    if (currentMod && songEnd != 2) sb_mod_active = 1;
}

void sb_mod_get_position(int32_t* pattern, int32_t* row, int32_t* index) {
    *pattern = currentPattern;
    *row = currentRow;
    *index = currentOrderIndex;
}

int sb_mod_module_lock_your_memory() {
    uintptr_t top = reinterpret_cast<uintptr_t>(topOfFunctions), bottom = reinterpret_cast<uintptr_t>(bottomOfFunctions);
    if (top > bottom) std::swap(top, bottom);
    bool ok = lock(reinterpret_cast<const void*>(top), bottom - top + 1) && lock(ci, sizeof ci) &&
              lock(frequency, sizeof frequency) && lock(sineTable, sizeof sineTable) &&
              lock(const_cast<int*>(&sb_mod_active), sizeof sb_mod_active) && lock(&sb_mod_volume, sizeof sb_mod_volume) &&
              lock(&magic, sizeof magic) && lock(&tickHz, sizeof tickHz) && lock(&speed, sizeof speed) &&
              lock(&currentTick, sizeof currentTick) && lock(&bytesLeft, sizeof bytesLeft) &&
              lock(&currentMod, sizeof currentMod) && lock(&currentOrderIndex, sizeof currentOrderIndex) &&
              lock(&currentPattern, sizeof currentPattern) && lock(&currentRow, sizeof currentRow) &&
              lock(&currentNote, sizeof currentNote) && lock(&needToJump, sizeof needToJump) &&
              lock(&rowToJumpTo, sizeof rowToJumpTo) && lock(&indexToJumpTo, sizeof indexToJumpTo) &&
              lock(&patternLoopRow, sizeof patternLoopRow) && lock(&patternLoopTimes, sizeof patternLoopTimes) &&
              lock(&patternDelay, sizeof patternDelay) && lock(&songEnd, sizeof songEnd);
    return ok ? 1 : 0;
}
