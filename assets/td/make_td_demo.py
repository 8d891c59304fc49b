#!/usr/bin/env python3
"""Write the data files of the Td demonstration (examples/tddemo.qel) into a
directory: the level tddemo.q3d (a hall with a doorway into a court open to
the sky and a grille into a small room), the pictures tddemo.qtt (walls,
floor, ceiling, grille, sky and a lamp), the lamp lamp.qtt, the four-sided guard guard.qtt and
the palette image tddemo.tdp (a TdP image of one table of one level: the
identity over a palette without duplicate colours). Every picture is drawn
here from a few rules; nothing is copied from elsewhere.

Usage: assets/td/make_td_demo.py DIR
"""
import os
import struct
import sys


def name(text, width):
    raw = text.encode("ascii")[:width]
    return raw + b"\0" * (width - len(raw))


# ---- The palette: black, then four ramps of 63 steps (grey, brick, moss, sky) ----

def palette():
    pal = [(0, 0, 0)]
    for i in range(1, 64):
        pal.append((i, i, i))
    for i in range(1, 64):
        pal.append((i, (i * 9) // 20, (i * 6) // 20))
    for i in range(1, 64):
        pal.append(((i * 6) // 20, i, (i * 7) // 20))
    for i in range(1, 64):
        pal.append(((i * 8) // 20, (i * 11) // 20, i))
    pal += [(63, 63, 0), (63, 0, 63), (63, 32, 0)]
    assert len(pal) == 256 and len(set(pal)) == 256
    return pal


GREY, BRICK, MOSS, SKY = 0, 63, 126, 189  # ramp k is colour base + k (1 to 63)


def tdp_image():
    pal = palette()
    head = b"TdP\0" + struct.pack("<HH", 1, 1)
    return head + bytes(v for rgb in pal for v in rgb) + bytes(32) + bytes(range(256))


# ---- Pictures: column by column, each column top to bottom ----

def picture(pname, length, count, pixel, v=0, h=0):
    pixels = bytes(pixel(c, r) for c in range(count) for r in range(length))
    return name(pname, 10) + struct.pack("<hhhh", length, count, v, h) + pixels


def brick(c, r):
    row, rr = divmod(r, 16)
    cc = (c + (8 if row % 2 else 0)) % 32
    if rr == 15 or cc == 31:
        return GREY + 20
    return BRICK + 30 + ((c * 7 + r * 3) % 9) + (6 if row % 2 else 0)


def stone(c, r):
    return GREY + 28 + ((c * 13 + r * 7) ^ (c * r)) % 12


def floor(c, r):
    return GREY + (34 if (c // 16 + r // 16) % 2 else 22) + (c + r) % 3


def ceiling(c, r):
    return SKY + (12 if c % 32 == 0 or r % 32 == 0 else 20)


def grille(c, r):
    return MOSS + 40 if c % 16 < 3 or r % 16 < 3 else 0


def sky(c, r):
    cloud = ((c // 8) * 5 + (r // 6) * 3) % 11 == 0 and r < 64
    return GREY + 60 if cloud else SKY + 63 - r // 4


def lamp(c, r):
    if r < 12:
        return 254 if abs(c - 8) * 2 + r < 22 else 0
    return GREY + 40 if 5 <= c <= 10 else 0


def guard_side(side):
    # Side 0 shows the front, 2 the back, 1 and 3 the flanks: each its own colour.
    colours = [MOSS + 50, BRICK + 50, SKY + 50, GREY + 50]

    def pixel(c, r):
        if r < 10:
            return GREY + 55 if 8 <= c <= 15 else 0
        if side == 0 and 10 <= r < 14 and c in (10, 13):
            return 252
        return colours[side] if 4 <= c <= 19 else 0
    return pixel


def textures():
    pics = [picture("BRICK", 64, 64, brick), picture("STONE", 64, 64, stone), picture("FLOOR", 64, 64, floor),
            picture("CEIL", 64, 64, ceiling), picture("GRILLE", 64, 64, grille), picture("SKY", 128, 256, sky),
            ]
    return bytes([84, 120, 0, ord("1")]) + b"".join(pics)


def library(sides, names, pictures):
    b = b"Qw\x001" + struct.pack("<HH", sides, 1)
    return b + b"".join(name(n, 10) for n in names) + bytes(len(names)) + b"".join(pictures)


def lamp_library():
    return library(1, ["LAMP"], [picture("LAMP", 48, 16, lamp, v=48, h=8)])


def guard():
    names = ["GUARD%d" % s for s in range(4)]
    return library(4, names, [picture(n, 56, 24, guard_side(s), v=56, h=12) for s, n in enumerate(names)])


# ---- The level ----

POINTS = [(0, 0), (0, 384), (192, 384), (320, 384), (512, 384), (512, 256), (512, 128), (512, 0),
          (768, 256), (768, 128), (320, 512), (192, 512), (96, 192)]
START = 12
HALL, COURT, ROOM = 0, 1, 2
AREAS = [
    {"ceil": 160, "floor": 0, "ctex": "CEIL", "ftex": "FLOOR"},
    {"ceil": 224, "floor": 16, "ctex": "", "ftex": "STONE"},
    {"ceil": 128, "floor": 0, "ctex": "CEIL", "ftex": "FLOOR"},
]
# Each wall runs with its front area on its right.
WALLS = [
    {"p1": 0, "p2": 1}, {"p1": 1, "p2": 2},
    {"p1": 2, "p2": 3, "type": 1, "mid": "GRILLE", "back": ROOM},
    {"p1": 3, "p2": 4}, {"p1": 4, "p2": 5},
    {"p1": 5, "p2": 6, "type": 1, "mid": "", "bot": "STONE", "back": COURT},
    {"p1": 6, "p2": 7}, {"p1": 7, "p2": 0},
    {"p1": 5, "p2": 8, "front": COURT, "mid": "STONE"}, {"p1": 8, "p2": 9, "front": COURT, "mid": "STONE"},
    {"p1": 9, "p2": 6, "front": COURT, "mid": "STONE"},
    {"p1": 2, "p2": 11, "front": ROOM, "mid": "STONE"}, {"p1": 11, "p2": 10, "front": ROOM, "mid": "STONE"},
    {"p1": 10, "p2": 3, "front": ROOM, "mid": "STONE"},
]


def level():
    b = b"Q3D\x001" + name("Td demonstration", 20)
    b += struct.pack("<hhhhHH", len(POINTS), len(AREAS), len(WALLS), START, 0, 50) + name("SKY", 9)
    for x, y in POINTS:
        b += struct.pack("<ii", x, y)
    for a in AREAS:
        b += struct.pack("<HHH", 0, a["ceil"], a["floor"]) + name(a["ctex"], 9) + name(a["ftex"], 9)
        b += struct.pack("<hh", -1, -1)
    for w in WALLS:
        b += struct.pack("<Hhh", w.get("type", 0), w["p1"], w["p2"])
        b += name(w.get("top", "BRICK"), 9) + name(w.get("mid", "BRICK"), 9) + name(w.get("bot", "BRICK"), 9)
        b += struct.pack("<hhHH", w.get("front", HALL), w.get("back", -1), 0, 0)
    return b


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for fname, data in {"tddemo.q3d": level(), "tddemo.qtt": textures(), "guard.qtt": guard(), "lamp.qtt": lamp_library(),
                        "tddemo.tdp": tdp_image()}.items():
        with open(os.path.join(out, fname), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
