#!/usr/bin/env python3
"""Writes the seed corpus of the MOD fuzz target (tests/fuzz/corpus/fuzz_mod):
the modules of assets/mods/make_mods.py with their samples cut to a few
bytes (so the seeds stay small and the fuzzer spends its time on the
headers and patterns), a 6-channel and a 15-instrument one, and damaged
ones: cut before the tag, inside the patterns and inside the samples, a song
length of 129, lengths and loops past the file, out-of-range finetune and
volume bytes, instrument 255 in cells, an order table naming pattern 127."""
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "mods"))
import make_mods  # noqa: E402
from make_mods import Instrument, Module, period  # noqa: E402


def shrunk(module, length=32):
    """The module with every sample cut to `length` bytes and its loop kept inside."""
    for inst in module.instruments:
        inst.data = inst.data[:length]
        if inst.loop_length:
            inst.loop_start, inst.loop_length = 0, len(inst.data)
    return module


def six_channels():
    """Six channels: notes and effects spread over every channel."""
    m = Module("six", channels=6)
    sq = m.instrument(Instrument("sq", make_mods.square(32), loop_start=0, loop_length=32))
    dr = m.instrument(Instrument("dr", make_mods.noise(40)))
    p, rows = m.pattern()
    for r in range(0, 64, 2):
        rows[r][r % 6] = ((sq, dr)[r % 2], make_mods.PERIODS[r % 36], (r // 2) % 16, r * 5 & 0xFF)
    rows[62][5] = (0, 0, 0xD, 0)
    m.order = [p, p]
    return m


def damaged(data, at, values):
    """`data` with bytes from offset `at` replaced."""
    b = bytearray(data)
    b[at:at + len(values)] = values
    return bytes(b)


def main():
    seeds = {}
    for name, build in make_mods.MODULES.items():
        seeds[name] = shrunk(build()).build()
    seeds["six.mod"] = six_channels().build()
    rows = seeds["rows4.mod"]
    seeds["cut-before-tag.mod"] = rows[:1000]
    seeds["cut-in-patterns.mod"] = rows[:1084 + 700]
    seeds["cut-in-samples.mod"] = seeds["effects4.mod"][:-40]
    song = 20 + 30 * 31
    seeds["song-length-129.mod"] = damaged(rows, song, [129])
    seeds["order-127.mod"] = damaged(rows, song, [128, 127] + [127] * 128)
    # The first instrument: length, finetune, volume, loop start and loop length.
    seeds["long-sample.mod"] = damaged(rows, 20 + 22, struct.pack(">HBBHH", 0xFFFF, 0x0F, 0xFF, 0xFFFF, 0xFFFF))
    seeds["loop-past-end.mod"] = damaged(rows, 20 + 22, struct.pack(">HBBHH", 16, 0x87, 80, 12, 20))
    cells = bytearray(rows)
    for k in range(1084, 1084 + 1024, 16):
        cells[k] = 0xFF
        cells[k + 2] = cells[k + 2] | 0xF0
    seeds["instrument-255.mod"] = bytes(cells)
    rng = random.Random(4104)
    noisy = bytearray(seeds["sequence_a4.mod"])
    for _ in range(40):
        noisy[rng.randrange(1084, len(noisy))] = rng.randrange(256)
    seeds["noisy-cells.mod"] = bytes(noisy)

    out = os.path.join(HERE, "corpus", "fuzz_mod")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
