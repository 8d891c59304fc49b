#!/usr/bin/env python3
"""Writes the seeds of the keyboard-path fuzz target: each seed is a length
byte, an input script of that many bytes, then steps of two bytes (what to
do, a value) as tests/fuzz/input_fuzz.cpp reads them.

Usage: make_input_seeds.py [DIR]   (default tests/fuzz/corpus/fuzz_input)
"""
import os
import sys

# Steps: 0 scan byte, 1 FastKey, 2 read the ring, 3 Inkey, 4 ScanCode,
# 5 KeyPressed (value - 64), 6 clock on by value ms, 7 ClearKey.
SEEDS = {
    "typed-keys": ("10 type Ab1\n+10 key up\n+10 down lshift\n+500 up lshift\n",
                   [6, 50, 4, 0, 4, 0, 3, 0, 4, 0, 6, 200, 4, 0]),
    "fastkey-bytes": ("", [1, 1, 0, 0x1E, 0, 0x9E, 0, 0xE0, 0, 0x48, 0, 0xE0, 0, 0xC8, 2, 0, 2, 0,
                           5, 64 + 0x1E, 1, 0]),
    "pause-and-break": ("5 key pause\n+5 break\n+5 key printscreen\n",
                        [1, 1, 6, 30, 3, 0, 0, 0xE1, 0, 0x1D, 0, 0x45, 1, 0, 6, 10, 4, 0]),
    "held-key-repeats": ("0 down a\n+1200 up a\n",
                         [6, 250, 6, 250, 6, 250, 6, 250, 6, 250, 7, 0, 1, 1, 0, 0x1D, 0, 0x46, 2, 0]),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_input")
    os.makedirs(out, exist_ok=True)
    for name, (script, steps) in SEEDS.items():
        data = script.encode()
        assert len(data) < 256
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes([len(data)]) + data + bytes(steps))


if __name__ == "__main__":
    main()
