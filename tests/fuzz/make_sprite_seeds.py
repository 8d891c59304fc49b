#!/usr/bin/env python3
"""Writes the seeds of the sprite-file fuzz target (tests/fuzz/corpus/fuzz_sprite_file):
sprite files of our own making, whole (several images, an empty one, none
at all), cut inside a header, inside the pixels and inside the palette,
and with sizes promising more pixels than the file holds.

Usage: make_sprite_seeds.py [DIRECTORY]
"""
import os
import struct
import sys


def image(w, h, first=1):
    """One image as a file holds it: width, height, pixels row by row."""
    return struct.pack("<HH", w, h) + bytes((first + i) % 256 for i in range(w * h))


def sprite_file(images, count=None):
    """102, the image count, the images, 768 palette bytes and a 0."""
    n = len(images) if count is None else count
    return bytes([102]) + struct.pack("<H", n) + b"".join(images) + bytes(i % 64 for i in range(768)) + b"\0"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "corpus", "fuzz_sprite_file")
    os.makedirs(out, exist_ok=True)
    three = sprite_file([image(4, 3), image(0, 0), image(16, 16, 50)])
    seeds = {
        "three-images": three,
        "no-images": sprite_file([]),
        "one-wide-row": sprite_file([image(64, 1)]),
        "cut-in-height": three[:6],
        "cut-in-pixels": three[:12],
        "cut-in-palette": three[:-300],
        "count-too-high": sprite_file([image(2, 2)], 9),
        "sizes-too-large": bytes([102, 1, 0]) + struct.pack("<HH", 65535, 65535) + bytes(20),
        "not-a-sprite-file": b"g" + three[1:],
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
