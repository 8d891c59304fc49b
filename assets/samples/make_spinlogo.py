#!/usr/bin/env python3
"""Draws Spinlogo's sprite file logospr.qsp: image 1 a 64x32 banner, image
2 the 64x64 texture of the cube's faces (a framed gradient with a ring of
colour 0 texels that the masked triangles leave undrawn, so the far faces
show through), and the palette the program takes from the file.

Usage: make_spinlogo.py OUTFILE
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_files  # noqa: E402

FRAME = 15          # white frame of the texture
MARK = 14           # yellow cross in the middle


def palette():
    """0 black, 1 to 13 greys, 14 yellow, 15 white, 16 to 79 a blue to
    cyan ramp, 80 to 143 a red to yellow ramp, the rest a green ramp."""
    pal = [(0, 0, 0)]
    pal += [(4 * i, 4 * i, 4 * i) for i in range(1, 14)]
    pal += [(63, 60, 10), (63, 63, 63)]
    pal += [(0, i // 2, 20 + (i * 43) // 63) for i in range(64)]
    pal += [(30 + (i * 33) // 63, i, 0) for i in range(64)]
    pal += [(0, 10 + (i * 53) // 111, i // 8) for i in range(112)]
    assert len(pal) == 256
    return pal


def texture():
    """The 64x64 face texture, rows top to bottom: a diagonal blue ramp
    framed in white, a yellow cross, and a ring of transparent texels."""
    pix = bytearray()
    for u in range(64):
        for v in range(64):
            c = 16 + (u + v) // 2
            r = math.hypot(u - 31.5, v - 31.5)
            if u < 3 or v < 3 or u > 60 or v > 60:
                c = FRAME
            elif 18 <= r < 22:
                c = 0
            elif abs(u - 31.5) < 2 or abs(v - 31.5) < 2:
                c = MARK
            pix.append(c)
    return pix


def banner():
    """A 64x32 banner: a red ramp with a white frame."""
    pix = bytearray()
    for y in range(32):
        for x in range(64):
            pix.append(FRAME if y in (0, 31) or x in (0, 63) else 80 + x)
    return pix


def images():
    """Spinlogo's two images."""
    return [(64, 32, banner()), (64, 64, texture())]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sample_files.write_qsp(sys.argv[1], images(), palette())


if __name__ == "__main__":
    main()
