#!/usr/bin/env python3
"""Writes Drifto's data into a directory: drifto.qsp (the cars: images 1,
2, 3 and 5 are cars 1 to 4 pointing down, image 4 a spare car, each 20x20
on background colour 255 with the body within 10 pixels of the centre and
no pixel of colour 4, which the game grabs them onto as its mask),
drifto_bk.qsp (the 32x32 tiles: 1 grass, 2 to 4 walls, 5 to 7 road, and
the game's palette), drifto.map (a 6-byte head, then 20 x 25 tile bytes:
road where the computer cars' course runs, grass around it, walls along
the right and bottom edges) and the 8-bit mono samples carbreak.wav (the
screech), doink.wav (the knock) and carx.wav (the engine).

Usage: make_drifto.py OUTDIR
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_files  # noqa: E402

MASK, CAR_BACKGROUND, TEXT, TYRE = 4, 255, 77, 40
GRASS, WALL_GREY, WALL_KERB, WALL_TYRES, ROAD, ROAD_DASH, ROAD_START = 1, 2, 3, 4, 5, 6, 7
RATE = 11000
# Palette ranges: road greys, grass greens, wall colours, and per car its
# own colours (so each car's pixels tell it from the rest).
ROAD_C, GRASS_C, BRICK_C, KERB_RED, KERB_WHITE, TYRE_C = 8, 16, 24, 32, 33, 34
CAR_C = {1: 48, 2: 56, 3: 64, 4: 88, 5: 96}


def palette():
    """The game's palette: every entry named here, the rest a spread that
    keeps away from the tyre-mark colour (23, 10, 0)."""
    pal = [((i * 7) % 64, (i * 13) % 64, 32 + (i * 5) % 32) for i in range(256)]
    pal[0] = (0, 0, 0)
    pal[MASK] = (63, 0, 63)
    for i in range(8):
        pal[ROAD_C + i] = (18 + i, 18 + i, 20 + i)
        pal[GRASS_C + i] = (4 + i, 28 + 2 * i, 6)
        pal[BRICK_C + i] = (30 + i, 30 + i, 30 + i)
    pal[KERB_RED], pal[KERB_WHITE], pal[TYRE_C] = (50, 4, 4), (60, 60, 60), (6, 6, 6)
    pal[TYRE] = (23, 10, 0)
    pal[TEXT] = (63, 63, 63)
    body = {1: (60, 8, 8), 2: (10, 20, 63), 3: (63, 58, 10), 4: (40, 10, 50), 5: (10, 63, 40)}
    for car, base in CAR_C.items():
        r, g, b = body[car]
        pal[base] = (r, g, b)
        pal[base + 1] = (r // 2, g // 2, b // 2)          # windscreen and wheels
        pal[base + 2] = (min(63, r + 10), min(63, g + 10), min(63, b + 10))   # lights
    pal[CAR_BACKGROUND] = (0, 63, 63)
    return pal


def car_image(car):
    """A 20x20 car pointing down: body columns 6 to 13, rows 1 to 18, the
    windscreen near the front (the bottom), lights on the front row."""
    base = CAR_C[car]
    pix = bytearray([CAR_BACKGROUND] * 400)
    for y in range(1, 19):
        for x in range(6, 14):
            c = base
            if 12 <= y <= 14 and 7 <= x <= 12:
                c = base + 1
            if y == 18 and x in (7, 12):
                c = base + 2
            if x in (6, 13) and y in (3, 4, 15, 16):
                c = base + 1
            pix[y * 20 + x] = c
    return pix


def cars():
    """The five car images."""
    return [(20, 20, car_image(c)) for c in (1, 2, 3, 4, 5)]


def tile(kind):
    """One 32x32 tile."""
    pix = bytearray()
    for y in range(32):
        for x in range(32):
            if kind == GRASS:
                c = GRASS_C + ((x * 3 + y * 5 + (x * y) % 7) % 8)
            elif kind == WALL_GREY:
                c = BRICK_C + (0 if y % 8 == 0 or (x + (8 if (y // 8) % 2 else 0)) % 16 == 0 else 4 + (x + y) % 4)
            elif kind == WALL_KERB:
                c = KERB_RED if ((x + y) // 8) % 2 == 0 else KERB_WHITE
            elif kind == WALL_TYRES:
                c = TYRE_C if math.hypot((x % 16) - 7.5, (y % 16) - 7.5) < 7 else BRICK_C
            else:
                c = ROAD_C + ((x * 5 + y * 3) % 4) + (y % 32) // 8
                if kind == ROAD_DASH and 14 <= x <= 17 and y < 16:
                    c = KERB_WHITE
                if kind == ROAD_START and ((x // 8) + (y // 8)) % 2 == 0:
                    c = KERB_WHITE
            pix.append(c)
    return (32, 32, pix)


def tiles():
    """The seven tiles in file order."""
    return [tile(k) for k in (GRASS, WALL_GREY, WALL_KERB, WALL_TYRES, ROAD, ROAD_DASH, ROAD_START)]


# Where the computer cars' top-left corners run: their course, one row of
# map tiles per line ('#' road).
COURSE = [
    "............###.....",
    "....############....",
    "...###........##....",
    "...##.........##....",
    "...##........###....",
    "...##.......###.....",
    "...##......###......",
    "...##.....###.......",
    "...##....###........",
    "...##....##.........",
    "...##...##..........",
    "...##...##..........",
    "...##....##.........",
    "...##....###........",
    "...##.....###.......",
    "...##......###......",
    "...##.......###.....",
    "...##........#####..",
    "...##...........##..",
    "...##............#..",
    "...##...........##..",
    "...###############..",
    "....#############...",
    "....................",
    "....................",
]


def track():
    """The 20 x 25 tile bytes: road on the course and one tile around it,
    walls along the right and bottom edges, grass elsewhere; the start
    line across the start row, dashes down the first straight."""
    road = {(c, r) for r, line in enumerate(COURSE) for c, ch in enumerate(line) if ch == "#"}
    out = []
    for r in range(25):
        for c in range(20):
            near = any((c + dc, r + dr) in road for dc in (-1, 0, 1) for dr in (-1, 0, 1))
            t = ROAD if near else GRASS
            if c == 19 or r == 24:
                t = (WALL_GREY, WALL_KERB, WALL_TYRES)[(c + r) % 3]
            elif near and r == 3 and 2 <= c <= 5:
                t = ROAD_START
            elif near and c == 4 and 5 <= r <= 19 and r % 2:
                t = ROAD_DASH
            out.append(t)
    return out


def tone(length, fn, amplitude):
    """Unsigned 8-bit samples 128 + amplitude x fn(i)."""
    return bytes(max(0, min(255, 128 + int(round(amplitude * fn(i))))) for i in range(length))


def screech():
    """0.4 s of a square wave of period 4 (2,750 Hz)."""
    return tone(RATE * 4 // 10, lambda i: 1 if i % 4 < 2 else -1, 100)


def knock():
    """0.1 s of a decaying 200 Hz sine."""
    return tone(RATE // 10, lambda i: math.exp(-i / 300) * math.sin(2 * math.pi * 200 * i / RATE), 110)


def engine():
    """One frame's worth (160 samples) of a 550 Hz sawtooth."""
    return tone(160, lambda i: (i % 20) / 10 - 1, 90)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pal = palette()
    sample_files.write_qsp(os.path.join(out, "drifto.qsp"), cars(), pal)
    sample_files.write_qsp(os.path.join(out, "drifto_bk.qsp"), tiles(), pal)
    sample_files.write_file(os.path.join(out, "drifto.map"), sample_files.map_bytes(20, 25, 32, track()))
    for name, data in (("carbreak.wav", screech()), ("doink.wav", knock()), ("carx.wav", engine())):
        sample_files.write_file(os.path.join(out, name), sample_files.wav_bytes(data, RATE))


if __name__ == "__main__":
    main()
