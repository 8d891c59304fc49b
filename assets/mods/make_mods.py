#!/usr/bin/env python3
"""Generates the MOD modules that the tests, the benchmark and the fuzzer's
seeds use: 4- and 8-channel modules whose patterns exercise every effect the
player carries out (arpeggio, slides, tone portamento, vibrato, tremolo,
sample offset, volume, position jumps, pattern breaks, loops and delays,
speed and tempo, the extended commands), a 15-instrument module of the old
layout, and a plain one whose every row starts a short note, so a capture
shows where each row begins. The samples are drawn here (square, saw, a
sine made of integers, a noise burst), so everything is ours.

Usage: make_mods.py OUTDIR   (writes every module into OUTDIR)
       make_mods.py OUTDIR NAME...   (only the modules named)
"""
import math
import os
import struct
import sys

# The periods of notes C-1 to B-3 at finetune 0.
PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]
NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]


def period(note):
    """The period of a note written "C-2", "F#1", ... (octaves 1 to 3)."""
    return PERIODS[(int(note[2]) - 1) * 12 + NAMES.index(note[:2])]


class Instrument:
    """A sample with its name, finetune (-8..7), volume and loop in bytes."""

    def __init__(self, name, data, finetune=0, volume=64, loop_start=0, loop_length=0):
        self.name, self.data = name, bytes(data)
        self.finetune, self.volume = finetune, volume
        self.loop_start, self.loop_length = loop_start, loop_length

    def header(self):
        words = len(self.data) // 2
        loop_words = self.loop_length // 2 if self.loop_length else 1
        return (self.name.encode()[:22].ljust(22, b"\0") + struct.pack(">H", words) +
                bytes([self.finetune & 0x0F, self.volume]) +
                struct.pack(">HH", self.loop_start // 2, loop_words))


class Module:
    """A module being written: instruments, patterns of 64 rows of cells
    (instrument, period, effect, parameter) and the order table."""

    def __init__(self, title, channels=4, instruments=31):
        self.title, self.channels, self.slots = title, channels, instruments
        self.instruments = []
        self.patterns = []
        self.order = []
        self.beyond = []  # order entries after the song's end

    def instrument(self, inst):
        """Adds an instrument; its number (from 1)."""
        self.instruments.append(inst)
        return len(self.instruments)

    def pattern(self):
        """A new empty pattern; its number and its rows (lists of cells)."""
        rows = [[(0, 0, 0, 0) for _ in range(self.channels)] for _ in range(64)]
        self.patterns.append(rows)
        return len(self.patterns) - 1, rows

    def tag(self):
        return {4: b"M.K.", 6: b"6CHN", 8: b"8CHN"}[self.channels]

    def build(self):
        """The module file's bytes."""
        out = bytearray(self.title.encode()[:20].ljust(20, b"\0"))
        insts = self.instruments + [Instrument("", b"")] * (self.slots - len(self.instruments))
        for inst in insts[:self.slots]:
            out += inst.header()
        table = (self.order + self.beyond + [0] * 128)[:128]
        out += bytes([len(self.order), 127]) + bytes(table)
        if self.slots == 31:
            out += self.tag()
        for p in range(max(table) + 1):
            rows = self.patterns[p] if p < len(self.patterns) else \
                [[(0, 0, 0, 0)] * self.channels for _ in range(64)]
            for row in rows:
                for inst, per, eff, par in row:
                    out += bytes([(inst & 0xF0) | (per >> 8), per & 0xFF, ((inst & 0x0F) << 4) | eff, par])
        for inst in insts[:self.slots]:
            out += inst.data
        return bytes(out)


# ---- Samples -----------------------------------------------------------------------------

def signed(values):
    return bytes(v & 0xFF for v in values)


def square(length, level=90, half=8):
    return signed(level if (i // half) % 2 == 0 else -level for i in range(length))


def saw(length, level=100, period_bytes=32):
    return signed(int(-level + 2 * level * (i % period_bytes) / period_bytes) for i in range(length))


def sine(length, level=110, period_bytes=32):
    return signed(int(round(level * math.sin(2 * math.pi * i / period_bytes))) for i in range(length))


def noise(length, level=100, seed=12345):
    out, x = [], seed
    for i in range(length):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        fade = (length - i) / length
        out.append(int(((x >> 16) % (2 * level + 1) - level) * fade))
    return signed(out)


def standard_instruments(m):
    """A looped square, a looped saw, a looped sine and an unlooped drum;
    their numbers."""
    return (m.instrument(Instrument("square", square(512), loop_start=0, loop_length=512)),
            m.instrument(Instrument("saw", saw(1024), volume=48, loop_start=256, loop_length=768)),
            m.instrument(Instrument("sine", sine(2048), finetune=-2, loop_start=1024, loop_length=1024)),
            m.instrument(Instrument("drum", noise(3000), volume=60)))


# ---- Modules -----------------------------------------------------------------------------

def rows_module():
    """One channel of short unlooped notes, a note on every row it plays:
    rows 0-7 at speed 6 and 125 BPM (1,320 frames a row at 11,000 Hz), rows
    8-11 after F20 (12 ticks a second: 916 frames a tick, 5,496 a row),
    rows 12-15 after F03 (3 ticks of 916: 2,748), row 15 breaks to the next
    entry at row 2, whose rows 2-5 play at speed 3 and tempo 12 until a break
    past the song's end at row 5, which sounds before the song stops."""
    m = Module("rows")
    blip = m.instrument(Instrument("blip", bytes([100]) * 64))
    p0, rows0 = m.pattern()
    p1, rows1 = m.pattern()
    for r in range(16):
        rows0[r][0] = (blip, period("C-3"), 0, 0)
    rows0[8][0] = (blip, period("C-3"), 0xF, 0x20)
    rows0[12][0] = (blip, period("C-3"), 0xF, 0x03)
    rows0[15][0] = (blip, period("C-3"), 0xD, 0x02)
    for r in range(2, 6):
        rows1[r][0] = (blip, period("C-3"), 0, 0)
    rows1[5][0] = (blip, period("C-3"), 0xD, 0x00)
    m.order = [p0, p1]
    return m


def sequence_a():
    """Four channels. Speed and tempo changes, a pattern loop, a pattern
    delay, a break with a decimal row, F00, a jump past the song's end (to
    its last entry) and a break out of the last entry, which ends the song.
    The order table names pattern 5 beyond the song's end."""
    m = Module("sequence a")
    sq, sw, si, dr = standard_instruments(m)
    p0, a = m.pattern()
    p1, b = m.pattern()
    p2, c = m.pattern()
    p3, d = m.pattern()
    for r in range(0, 64, 4):
        a[r][3] = (dr, period("C-2"), 0, 0)
    a[0][0] = (sq, period("C-2"), 0xF, 0x03)      # speed 3
    a[4][1] = (sw, period("E-2"), 0xF, 0x40)      # tempo 64: 25 ticks a second
    a[8][2] = (si, period("G-2"), 0xF, 0x7D)      # tempo 125: 50 ticks a second
    a[10][0] = (sq, period("C-3"), 0xF, 0x06)     # speed 6
    a[12][1] = (0, 0, 0xE, 0x60)                   # loop start
    a[13][0] = (sq, period("D-2"), 0, 0)
    a[14][2] = (0, 0, 0xE, 0x62)                   # two more times
    a[16][0] = (sq, period("A-1"), 0xE, 0xE2)     # hold for two rows more
    a[20][3] = (dr, period("C-2"), 0xD, 0x12)     # next entry, row 12
    b[12][0] = (sw, period("C-2"), 0, 0)
    b[16][1] = (si, period("E-2"), 0xF, 0x00)     # every tick a row tick
    for r in range(17, 24):
        b[r][0] = (sq, PERIODS[r], 0, 0)
    b[24][2] = (0, 0, 0xF, 0x05)
    b[30][3] = (dr, period("G-1"), 0xB, 0x07)     # past the song: its last entry
    c[0][0] = (sq, period("C-1"), 0, 0)           # never played
    d[0][0] = (si, period("C-3"), 0xF, 0x08)
    d[1][1] = (0, 0, 0xE, 0x60)
    d[3][2] = (0, 0, 0xE, 0x61)                    # once more
    d[5][0] = (sw, period("F-2"), 0xF, 0xFF)      # tempo 255: 102 ticks a second
    d[9][3] = (dr, period("C-2"), 0xD, 0x70)      # out of the last entry: the end
    m.order = [p0, p1, p2, p3]
    m.beyond = [5]
    return m


def sequence_b():
    """Eight channels. Loops whose marks and counts sit in different
    channels, a break to row 45, F00 then a slow tempo, a pattern delay on
    the last row of a pattern, a jump back that a loop count keeps finite,
    and a song that ends when its last entry's 64th row has sounded."""
    m = Module("sequence b", channels=8)
    sq, sw, si, dr = standard_instruments(m)
    p0, a = m.pattern()
    p1, b = m.pattern()
    p2, c = m.pattern()
    for ch in range(8):
        for r in range(ch, 64, 8):
            a[r][ch] = ((sq, sw, si, dr)[ch % 4], PERIODS[(r + 3 * ch) % 36], 0, 0)
    a[2][5] = (0, 0, 0xE, 0x60)
    a[6][1] = (0, 0, 0xE, 0x63)                    # rows 2-6 four times in all
    a[9][7] = (0, 0, 0xF, 0x00)                    # every tick a row tick
    a[20][4] = (0, 0, 0xF, 0x21)                   # tempo 33: 13 ticks a second
    a[21][0] = (0, 0, 0xF, 0x02)
    a[24][6] = (0, 0, 0xD, 0x45)                   # next entry, row 45
    b[45][3] = (dr, period("C-2"), 0xF, 0x96)      # tempo 150: 60 ticks a second
    b[63][2] = (0, 0, 0xE, 0xE3)                    # the pattern's last row held three more
    c[0][0] = (si, period("A-2"), 0xE, 0x60)
    c[4][7] = (0, 0, 0xE, 0x62)
    c[10][1] = (sw, period("C-2"), 0xF, 0x04)
    for r in range(11, 64, 3):
        c[r][r % 8] = (dr, PERIODS[r % 36], 0, 0)
    m.order = [p0, p1, p2, p1, p2]
    return m


def effects():
    """Four channels; one pattern for each family of effects, every row of
    it a case: arpeggio, slides (and their limits), tone portamento with and
    without a new note, vibrato, tremolo, their volume-slide forms, sample
    offset (inside and past the sample), volume, fine slides and volumes,
    finetune, retrigger, note cut, note delay, pattern delay, and a note
    with no instrument."""
    m = Module("effects")
    sq, sw, si, dr = standard_instruments(m)
    p0, a = m.pattern()
    p1, b = m.pattern()
    p2, c = m.pattern()
    p3, d = m.pattern()
    # Arpeggio, slides, tone portamento.
    a[0][0] = (sq, period("C-2"), 0x0, 0x37)
    a[4][0] = (0, 0, 0x0, 0x00)                    # arpeggio goes on, parameter 0
    a[8][0] = (sq, period("C-2"), 0x1, 0x08)
    a[9][0] = (0, 0, 0, 0)                          # slide in force, parameter 0
    a[12][0] = (sq, period("B-3"), 0x1, 0xFF)      # slide up to its limit
    a[16][0] = (sq, period("C-1"), 0x2, 0xFF)      # slide down to its limit
    a[20][0] = (sq, period("C-2"), 0, 0)
    a[21][0] = (0, period("C-3"), 0x3, 0x10)       # tone portamento to C-3
    a[24][0] = (0, 0, 0x3, 0x00)                    # goes on at its speed
    a[28][0] = (0, period("G-1"), 0x5, 0x04)       # portamento + volume slide down
    a[32][1] = (sw, period("E-2"), 0xE, 0x1F)      # fine slide up
    a[33][1] = (0, 0, 0xE, 0x2F)                    # fine slide down
    a[34][1] = (0, 0, 0xE, 0x1F)
    a[36][2] = (si, period("C-2"), 0xE, 0x57)      # finetune 7 for later notes
    a[40][2] = (si, period("C-2"), 0, 0)
    a[44][2] = (si, period("C-2"), 0xE, 0x58)      # finetune -8
    a[48][2] = (si, period("C-2"), 0, 0)
    a[52][3] = (dr, period("C-2"), 0, 0)
    a[54][3] = (0, period("G-2"), 0, 0)            # a note without an instrument
    a[56][0] = (sq, period("B-3"), 0x0, 0xFF)      # arpeggio past the table's end
    a[60][1] = (0, 0, 0x0, 0x47)                    # arpeggio on the saw's last note
    # Vibrato, tremolo and their volume-slide forms.
    b[0][0] = (si, period("A-2"), 0x4, 0x47)
    b[4][0] = (0, 0, 0, 0)                          # vibrato goes on
    b[8][0] = (0, 0, 0x4, 0x8F)                     # faster, deeper
    b[12][0] = (0, 0, 0x6, 0x02)                    # vibrato + volume slide down
    b[16][1] = (sw, period("C-2"), 0x7, 0x48)
    b[20][1] = (0, 0, 0x7, 0x00)                    # tremolo goes on
    b[24][1] = (0, 0, 0xA, 0x40)                    # volume slide up
    b[28][1] = (0, 0, 0xA, 0x04)                    # down
    b[32][1] = (0, 0, 0xA, 0x44)                    # both: nothing
    b[36][2] = (sq, period("D-2"), 0xC, 0x20)      # volume 32
    b[40][2] = (0, 0, 0xC, 0x50)                    # volume 80: 64
    b[44][2] = (0, 0, 0xE, 0xA8)                    # fine volume up
    b[45][2] = (0, 0, 0xE, 0xBF)                    # fine volume down
    b[48][3] = (0, period("C-1"), 0x4, 0xFF)       # fast deep vibrato on a note without an instrument
    # Sample offset, retrigger, note cut, note delay, pattern delay.
    c[0][3] = (dr, period("C-2"), 0x9, 0x04)       # from byte 1,024
    c[4][3] = (dr, period("C-2"), 0x9, 0x10)       # 4,096 is past the end: from 0
    c[8][0] = (sq, period("E-2"), 0xE, 0x92)       # retrigger every 2 ticks
    c[12][0] = (sq, period("E-2"), 0xE, 0xC0)      # cut at the first effect tick
    c[14][0] = (sq, period("E-2"), 0xE, 0xC3)      # cut at the fourth
    c[16][1] = (sw, period("G-2"), 0xE, 0xD3)      # sounds three ticks late
    c[20][2] = (si, period("C-3"), 0xE, 0xE2)      # held two rows more
    c[24][0] = (sq, period("C-2"), 0x8, 0x55)      # 8xx: nothing
    c[28][0] = (sq, period("C-2"), 0xE, 0x35)      # E3x, E4x, E7x: nothing
    c[29][0] = (0, 0, 0xE, 0x45)
    c[30][0] = (0, 0, 0xE, 0x75)
    c[32][1] = (40, period("C-2"), 0, 0)           # an instrument the module lacks
    c[36][2] = (0, 0, 0xE, 0x55)                    # E5x with no instrument in the cell
    c[40][0] = (sq, period("C-2"), 0xE, 0x90)      # retrigger every 0 ticks: none
    # Speed and tempo, a jump forward over the rest of the pattern.
    d[0][0] = (sw, period("C-2"), 0xF, 0x02)
    d[8][1] = (si, period("G-2"), 0xF, 0x20)
    d[12][2] = (sq, period("E-2"), 0xF, 0x06)
    d[16][3] = (dr, period("C-2"), 0xF, 0x7D)
    m.order = [p0, p1, p2, p3]
    return m


def song8():
    """Eight channels of music that plays for ever: bass, chords, a lead
    with vibrato and slides, drums; the last pattern jumps back to the
    first entry."""
    m = Module("song8", channels=8)
    sq, sw, si, dr = standard_instruments(m)
    chords = [("C-2", "E-2", "G-2"), ("A-1", "C-2", "E-2"), ("F-1", "A-1", "C-2"), ("G-1", "B-1", "D-2")]
    lead = ["C-3", "D-3", "E-3", "G-3", "E-3", "D-3", "C-3", "A-2"]
    order = []
    for k, chord in enumerate(chords):
        p, rows = m.pattern()
        for r in range(64):
            if r % 16 == 0:
                rows[r][0] = (sw, period(chord[0][:2] + "1"), 0, 0)
                for j, note in enumerate(chord):
                    rows[r][1 + j] = (si, period(note), 0x0, 0x37 if j == 0 else 0)
            if r % 8 == 0:
                rows[r][4] = (dr, period("C-2"), 0, 0)
            if r % 8 == 4:
                rows[r][5] = (dr, period("G-2"), 0xC, 0x28)
            if r % 4 == 2:
                rows[r][6] = (sq, period(lead[(r // 4 + k) % 8]), 0x4, 0x34)
            if r % 16 == 10:
                rows[r][7] = (sw, period(lead[(r + k) % 8]), 0x3, 0x08)
            if r % 16 == 14:
                rows[r][7] = (0, 0, 0xA, 0x02)
        order.append(p)
    rows[63][0] = (0, 0, 0xB, 0x00)
    m.order = order
    return m


def old15():
    """The old layout: 15 instruments, no tag, patterns at offset 600."""
    m = Module("old fifteen", instruments=15)
    sq, sw, si, dr = standard_instruments(m)
    p0, a = m.pattern()
    for r in range(0, 64, 2):
        a[r][r % 4] = ((sq, sw, si, dr)[r % 4], PERIODS[r % 36], 0, 0)
    m.order = [p0, p0]
    return m


MODULES = {
    "rows4.mod": rows_module,
    "sequence_a4.mod": sequence_a,
    "sequence_b8.mod": sequence_b,
    "effects4.mod": effects,
    "song8.mod": song8,
    "old15.mod": old15,
}


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name in argv[2:] or MODULES:
        data = MODULES[name]().build()
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
