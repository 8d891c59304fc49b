#!/usr/bin/env python3
"""Writes the seed corpora of the picture-file fuzzers (tests/fuzz/corpus/
fuzz_bmp, fuzz_pcx, fuzz_font and fuzz_screen_file): small files of our own
making in every layout the readers know (BMP at 1, 4 and 8 bits, bottom-up
and top-down, with and without an image size; PCX with runs and single
bytes; proportional and fixed-width fonts; screen files) and a few damaged
ones (cut short, compressed, 24-bit, sizes that do not fit)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(w, h, bits, image_size=None, compression=0, cut=None):
    entries = {1: 2, 4: 16, 8: 256}.get(bits, 0)
    rows = abs(h)
    row_bytes = (w * bits + 31) // 32 * 4
    offset = 54 + 4 * entries
    pixels = bytearray()
    for y in range(rows):
        row = bytearray(row_bytes)
        for x in range(w):
            v = (x * 3 + y * 5) % (1 << min(bits, 8))
            if bits == 8:
                row[x] = v
            elif bits == 4:
                row[x // 2] |= v << 4 if x % 2 == 0 else v
            elif bits == 1:
                row[x // 8] |= (v & 1) << (7 - x % 8)
            else:
                row[x * bits // 8] = v
        pixels += row
    if image_size is None:
        image_size = len(pixels)
    info = struct.pack("<IiiHHII16x", 40, w, h, 1, bits, compression, image_size)
    palette = b"".join(struct.pack("<BBBB", i * 4 % 256, i * 8 % 256, i * 12 % 256, 0) for i in range(entries))
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    data = head + info + palette + bytes(pixels)
    return data[:cut] if cut is not None else data


def pcx(x0, y0, x1, y1, stream):
    head = struct.pack("<BBBBhhhh", 10, 5, 1, 8, x0, y0, x1, y1) + bytes(116)
    palette = bytes((i * 5 + k) % 256 for i in range(256) for k in range(3))
    return head + bytes(stream) + b"\x0c" + palette


def font(count, first, height, fixed, cut=None):
    data = bytearray(b"i" + struct.pack("<HHBB", count, first, height, fixed))
    for g in range(count):
        data += bytes((g * 7 + i * 3) % 256 for i in range(height))
        if not fixed:
            data.append(1 + g % 8)
    return bytes(data[:cut] if cut is not None else data)


def screen(w, h, cut=None, kind=23):
    data = bytes([kind]) + struct.pack("<HH", w, h) + bytes((i * 11) % 256 for i in range(w * h)) + \
        bytes(i % 64 for i in range(768))
    return data[:cut] if cut is not None else data


SEEDS = {
    "fuzz_bmp": {
        "8bit.bmp": bmp(16, 8, 8),
        "8bit-topdown.bmp": bmp(13, -5, 8),
        "8bit-nosize.bmp": bmp(13, 5, 8, image_size=0),
        "8bit-bigsize.bmp": bmp(10, 4, 8, image_size=60),
        "4bit.bmp": bmp(9, 6, 4),
        "1bit.bmp": bmp(21, 3, 1),
        "rle.bmp": bmp(8, 8, 8, compression=1),
        "24bit.bmp": bmp(4, 4, 24),
        "cut.bmp": bmp(16, 8, 8, cut=600),
        "screen.bmp": bmp(320, 200, 8),
    },
    "fuzz_pcx": {
        "small.pcx": pcx(0, 0, 7, 3, [1, 2, 0xC3, 7, 0xC0, 5, 0xC9, 6] + [9] * 20),
        "origin.pcx": pcx(-4, 10, 3, 13, [0xC8, 1] * 4),
        "negative.pcx": pcx(10, 0, 2, 3, [1, 2, 3]),
        "long-run.pcx": pcx(0, 0, 3, 3, [0xFF, 4]),
        "screen.pcx": pcx(0, 0, 319, 199, [0xFF, 3] * 1016),
    },
    "fuzz_font": {
        "proportional.fnt": font(96, 32, 9, 0),
        "fixed.fnt": font(10, 65, 8, 6),
        "tall.fnt": font(3, 0, 40, 0),
        "cut.fnt": font(20, 32, 9, 0, cut=90),
        "header.fnt": font(0, 32, 9, 0),
    },
    "fuzz_screen_file": {
        "small.scr": screen(8, 4),
        "mode.scr": screen(320, 200),
        "cut.scr": screen(8, 4, cut=20),
        "kind.scr": screen(8, 4, kind=24),
        "empty.scr": screen(0, 0),
    },
}


def main():
    for target, files in SEEDS.items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
