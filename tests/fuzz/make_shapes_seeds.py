#!/usr/bin/env python3
"""Writes the seeds of the tile-map and 3D-object fuzz targets
(tests/fuzz/corpus/fuzz_maps, tests/fuzz/corpus/fuzz_objects3d).

A map seed is a mode byte, the map bank's bytes behind a 16-bit length, then
steps of four bytes (what to do and three arguments, as maps_fuzz.cpp reads
them): maps that fit, maps larger than the window, a tile size of 0, a
header promising more tiles than the bank holds, tiles naming no image, with
images added, redraws, scrolls both ways, windows, banks and pokes.
A 3D-object seed is an object file: whole ones, comments and keywords in any
case, corners that name no point, textures of every kind, long lines.

Usage: make_shapes_seeds.py [CORPUS_DIRECTORY]
"""
import os
import struct
import sys


def map_bank(w, h, t, tile=lambda c, r: 1 + (c + r) % 4, cut=0):
    """A map bank's bytes: kind 33, width, height, tile size, tiles row by row."""
    tiles = bytes(tile(c, r) & 255 for r in range(h) for c in range(w))
    data = bytes([33]) + struct.pack("<HHB", w, h, t) + tiles
    return data[:len(data) - cut] if cut else data


def map_seed(mode, bank, steps):
    return bytes([mode]) + struct.pack(">H", len(bank)) + bank + b"".join(bytes(s) for s in steps)


# Steps: 0 draw, 1 move (a, b: 128 is 0), 2 position, 3 add an image a x b,
# 4 window, 5 poke, 6 drawing screen, 7 make bank 2 a screen, 8 map bank, 9 erase a bank.
IMAGES = [(3, 16, 16, 1), (3, 16, 16, 2), (3, 16, 16, 3), (3, 16, 16, 4)]
MAP_SEEDS = {
    "fits": map_seed(0, map_bank(20, 12, 16), IMAGES + [(0, 0, 0, 0), (1, 136, 128, 0), (1, 128, 136, 0)]),
    "scrolls": map_seed(1, map_bank(60, 40, 16), IMAGES + [(0, 0, 0, 0)] + [(1, 136, 128, 0)] * 6 +
                        [(1, 120, 120, 0)] * 6 + [(1, 128, 140, 0)] * 5),
    "small-tiles-window": map_seed(0, map_bank(100, 80, 8), IMAGES + [(4, 10, 10, 60), (0, 0, 0, 0),
                                                                      (1, 132, 132, 0), (1, 124, 124, 0)]),
    "tile-size-0": map_seed(0, map_bank(20, 12, 0), IMAGES + [(0, 0, 0, 0), (1, 136, 128, 0)]),
    "header-too-large": map_seed(0, map_bank(200, 200, 16, cut=39000), IMAGES + [(0, 0, 0, 0), (1, 136, 0, 0)]),
    "bad-tiles": map_seed(0, map_bank(30, 20, 16, tile=lambda c, r: 200 if (c, r) == (3, 2) else (c * 7) % 6),
                          IMAGES + [(0, 0, 0, 0), (1, 136, 128, 0), (3, 0, 0, 0), (0, 0, 0, 0)]),
    "bank-screen": map_seed(0, map_bank(40, 30, 12), IMAGES + [(7, 70, 50, 0), (6, 2, 0, 0), (0, 0, 0, 0),
                                                               (1, 136, 136, 0), (6, 0, 0, 0), (9, 1, 0, 0),
                                                               (1, 136, 0, 0)]),
    "pokes": map_seed(0, map_bank(25, 25, 16), IMAGES + [(0, 0, 0, 0), (5, 0, 5, 0), (0, 0, 0, 0),
                                                         (5, 0, 1, 255), (5, 0, 3, 255), (0, 0, 0, 0),
                                                         (1, 136, 136, 0), (2, 130, 140, 3), (1, 120, 136, 0)]),
}

QUAD = """' a square of two triangles
MaxX = 64
MaxY = 64
Zoom = 0
PointNumber = 4
TriangleNumber = 2
Points:
-32,-32,0
31,-32,0
-32,31,0
31,31,0
Triangles:
0,1,3
0,2,3
Textures:
1,0,0,0,63,63,63,0
3,0,0,63,0,63,63,1
"""

CUBE_POINTS = [(x, y, z) for x in (-20, 20) for y in (-20, 20) for z in (-20, 20)]
CUBE_FACES = [(0, 1, 3), (0, 3, 2), (4, 6, 7), (4, 7, 5), (0, 4, 5), (0, 5, 1),
              (2, 3, 7), (2, 7, 6), (0, 2, 6), (0, 6, 4), (1, 5, 7), (1, 7, 3)]
CUBE = ("maxx=48\r\nMAXY=48\r\nzoom=40\r\nPointNumber=8\r\nPOINTS:\r\n" +
        "".join("%d , %d , %d\r\n" % p for p in CUBE_POINTS) +
        "TriangleNumber=12\r\ntriangles:\r\n" + "".join("%d,%d,%d\r\n" % f for f in CUBE_FACES) +
        "Textures:\r\n" + "".join("%d,0,0,0,63,63,63,%d\r\n" % (1 + i % 3, i % 2) for i in range(12)))

OBJECT_SEEDS = {
    "quad": QUAD,
    "cube": CUBE,
    "bad-corners": "PointNumber=3\nPoints:\n0,0,0\n9,0,0\n0,9,0\nTriangleNumber=3\nTriangles:\n0,1,7\n-1,1,2\n"
                   "0,1,2\nTextures:\n1,0,0,0,63,63,63,0\n2,0,0,0,63,63,63,0\n9,300,-4,70,70,255,0,1\n",
    "textures-of-every-kind": "PointNumber=3\nPoints:\n0,0,0\n30,0,5\n0,30,-5\nTriangleNumber=5\nTriangles:\n"
                              + "0,1,2\n" * 5 + "Textures:\n0,0,0,0,0,0,0,0\n2,1,1,1,1,1,1,0\n4,0,0,63,0,63,63,1\n"
                              "3,255,255,255,255,255,255,1\n1,64,64,64,64,64,64,0\n",
    "counts-before-points": "TriangleNumber=1\nTriangles:\n0,0,0\nPointNumber=1\nPoints:\n5,5,5\n"
                            "Textures:\n1,0,0,0,63,63,63,0\n",
    "long-lines": "PointNumber = 2" + " " * 90 + "9\nPoints:\n" + "1," * 60 + "\n2,2,2\n" + "'" * 200 + "\n",
    "counts-negative-and-large": "PointNumber=-5\nTriangleNumber=-1\nPointNumber=1000\nTriangleNumber=3\n"
                                 "Triangles:\n999,0,1\n",
}


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 "corpus")
    for target, seeds in (("fuzz_maps", MAP_SEEDS), ("fuzz_objects3d", OBJECT_SEEDS)):
        out = os.path.join(corpus, target)
        os.makedirs(out, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data.encode() if isinstance(data, str) else data)


if __name__ == "__main__":
    main()
