#!/usr/bin/env python3
"""Writes the seeds of the screens fuzz target (tests/fuzz/corpus/fuzz_screens):
a mode byte, bank 1's bytes behind a 16-bit length, then steps of four
bytes (what to do and three arguments, as screens_fuzz.cpp reads them).
The banks are whole screens, screens whose header promises more than the
bank holds, and text banks; the steps select, show, copy, mirror, remap,
scroll, clear, grab, place and compose.

Usage: make_screens_seeds.py [DIRECTORY]
"""
import os
import struct
import sys


def screen_bank(w, h, pixel=7, palette=True):
    """A screen bank's bytes: kind 23, width, height, pixels and the palette."""
    return bytes([23]) + struct.pack("<HH", w, h) + bytes([pixel]) * (w * h) + (bytes(range(256)) * 3 if palette else b"")


def seed(mode, bank, steps):
    return bytes([mode]) + struct.pack(">H", len(bank)) + bank + b"".join(bytes(s) for s in steps)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "corpus", "fuzz_screens")
    os.makedirs(out, exist_ok=True)
    seeds = {
        # Mode 3: bank 1 a 40 x 30 screen, drawn on, shown scrolled, copied both ways.
        "copies-and-scroll": seed(0, screen_bank(40, 30), [
            (0, 1, 0, 0), (8, 0, 1, 9), (0, 0, 0, 0), (2, 1, 40, 40), (2, 0x44, 50, 30), (1, 1, 0, 0),
            (6, 0, 40, 35), (7, 0, 0, 0), (4, 1, 2, 0), (1, 0, 0, 0), (7, 0, 0, 0)]),
        # A header that promises 200 x 200 pixels in a bank of 100 bytes, then poked.
        "header-too-large": seed(1, bytes([23, 200, 0, 200, 0]) + bytes(95), [
            (0, 1, 0, 0), (1, 1, 0, 0), (2, 1, 10, 10), (4, 1, 0, 0), (13, 0, 1, 10), (0, 1, 0, 0),
            (7, 0, 0, 0)]),
        # Images grabbed from the screen and placed, turned, zoomed and mirrored, in y order.
        "sprites": seed(3, screen_bank(8, 8, 5), [
            (8, 0, 1, 4), (11, 0, 40, 40), (11, 1, 40, 40), (12, 0, 1, 90), (12, 1, 2, 60),
            (12, 2, 12, 70), (20, 1, 0, 0), (7, 0, 0, 0), (23, 1, 40, 40)]),
        # The VESA 640 x 480 mode with a small bank shown and mirrored both ways.
        "vesa": seed(4, screen_bank(16, 16), [(1, 1, 0, 0), (4, 1, 2, 0), (6, 0, 60, 60), (7, 0, 0, 0),
                                              (16, 0, 1, 3)]),
        # The text mode: a text bank put back and a rectangle saved over it.
        "text-bank": seed(5, bytes([7, 3, 1]) + b"a\x07b\x07c\x07d\x07e\x07f\x07g\x07h\x07", [
            (22, 0, 5, 5), (21, 1, 1, 4), (22, 1, 70, 20), (13, 0, 1, 200), (22, 0, 1, 1)]),
        # Double buffering with page copies and swaps in mode 4.
        "pages": seed(1, screen_bank(4, 4), [(18, 0, 1, 0), (8, 0, 1, 2), (19, 0, 0, 0), (14, 0, 8, 8),
                                             (14, 2, 8, 8), (23, 0, 0, 0), (18, 0, 0, 0), (17, 2, 0, 0)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
