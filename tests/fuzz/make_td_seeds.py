#!/usr/bin/env python3
"""Write the seed corpora of the Td readers' fuzz targets: Q3D levels (a box
room, a step corridor, a room with a hole in its ceiling, one with a sky and
a few damaged ones), texture files in both forms, and TdP images with a
few tables of a few levels, built here by the engine's fading and
nearest-colour rule over a palette of our own.

Usage: tests/fuzz/make_td_seeds.py [CORPUS_DIR]   (default tests/fuzz/corpus)
"""
import os
import struct
import sys


def name(text, width):
    raw = text.encode("ascii")[:width]
    return raw + b"\0" * (width - len(raw))


def level(points, areas, walls, start, sky="", start_height=0, player_height=50):
    b = b"Q3D\x002" + name("seed", 20)
    b += struct.pack("<hhhhHH", len(points), len(areas), len(walls), start, start_height, player_height)
    b += name(sky, 9)
    for x, y in points:
        b += struct.pack("<ii", x, y)
    for a in areas:
        b += struct.pack("<HHH", a.get("type", 0), a.get("ceil", 128), a.get("floor", 0))
        b += name(a.get("ctex", "STONE"), 9) + name(a.get("ftex", "STONE"), 9)
        b += struct.pack("<hh", a.get("above", -1), a.get("below", -1))
    for w in walls:
        b += struct.pack("<Hhh", w.get("type", 0), w["p1"], w["p2"])
        b += name(w.get("top", "BRICK"), 9) + name(w.get("mid", "BRICK"), 9) + name(w.get("bot", "BRICK"), 9)
        b += struct.pack("<hhHH", w.get("front", 0), w.get("back", -1), w.get("tx", 0), w.get("ty", 0))
    return b


def box_room(**kw):
    pts = [(0, 0), (256, 0), (256, 256), (0, 256), (128, 128)]
    walls = [{"p1": 0, "p2": 3}, {"p1": 3, "p2": 2}, {"p1": 2, "p2": 1}, {"p1": 1, "p2": 0}]
    return level(pts, [{}], walls, 4, **kw)


def step_corridor():
    pts = [(0, 0), (256, 0), (256, 256), (0, 256), (512, 0), (512, 256), (128, 128)]
    walls = [{"p1": 0, "p2": 3}, {"p1": 3, "p2": 2}, {"p1": 2, "p2": 1, "back": 1, "mid": "NULL"},
             {"p1": 1, "p2": 0}, {"p1": 2, "p2": 5, "front": 1}, {"p1": 5, "p2": 4, "front": 1},
             {"p1": 4, "p2": 1, "front": 1}]
    return level(pts, [{}, {"floor": 24}], walls, 6)


def ceiling_hole():
    pts = [(0, 0), (256, 0), (256, 256), (0, 256), (96, 96), (160, 96), (160, 160), (96, 160), (32, 128)]
    inner = [(4, 7), (7, 6), (6, 5), (5, 4)]
    walls = [{"p1": 0, "p2": 3}, {"p1": 3, "p2": 2}, {"p1": 2, "p2": 1}, {"p1": 1, "p2": 0}]
    walls += [{"p1": a, "p2": b, "front": 1, "back": 0, "mid": ""} for a, b in inner]
    areas = [{}, {"ctex": "", "above": 2}, {"floor": 128, "ceil": 256}]
    return level(pts, areas, walls, 8)


def picture(pname, length, count, v=0, h=0):
    pixels = bytes((i * 7 + 1) & 255 for i in range(length * count))
    return name(pname, 10) + struct.pack("<hhhh", length, count, v, h) + pixels


def plain(pictures):
    return bytes([84, 120, 0, ord("1")]) + b"".join(pictures)


def library(sides, frames, names, mirrors, pictures):
    b = b"Qw\x001" + struct.pack("<HH", sides, frames)
    b += b"".join(name(n, 10) for n in names) + bytes(mirrors)
    return b + b"".join(pictures)


def palette():
    pal = []
    for i in range(256):
        pal.append((i, i, i) if i < 64 else ((i * 5) % 64, (i * 11) % 64, (i * 17) % 64))
    return pal


def shade_image(tables, levels, fades=None):
    pal = palette()
    out = []
    for _ in range(tables):
        for j in range(levels):
            for c in range(256):
                target = [pal[c][k] + j * (0 - pal[c][k]) / (levels + 16) for k in range(3)]
                best, index = 16777216.0, 0
                for e in range(256):
                    d = sum((pal[e][k] - target[k]) ** 2 for k in range(3))
                    if d < best:
                        best, index = d, e
                out.append(index)
    fades = (fades or []) + [0] * (32 - len(fades or []))
    head = b"TdP\0" + struct.pack("<HH", tables, levels)
    return head + bytes(v for rgb in pal for v in rgb) + bytes(fades) + bytes(out)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    box = box_room()
    seeds = {
        "fuzz_q3d": {
            "box.q3d": box,
            "corridor.q3d": step_corridor(),
            "hole.q3d": ceiling_hole(),
            "sky.q3d": box_room(sky="SKY"),
            "start-outside.q3d": level([(0, 0), (256, 0), (256, 256), (0, 256), (900, 9)], [{}],
                                       [{"p1": 0, "p2": 3}, {"p1": 3, "p2": 2}, {"p1": 2, "p2": 1},
                                        {"p1": 1, "p2": 0}], 4),
            "bad-point.q3d": level([(0, 0), (256, 0), (256, 256), (0, 256), (128, 128)], [{}],
                                   [{"p1": 0, "p2": 3}, {"p1": 3, "p2": 9}, {"p1": 2, "p2": 2},
                                    {"p1": 1, "p2": 0, "front": 4}], 4),
            "cut.q3d": box[:-7],
        },
        "fuzz_qtt": {
            "plain.qtt": plain([picture("STONE", 8, 8), picture("BRICK", 16, 4, 10, 2)]),
            "library.qtt": library(4, 3, ["P%d" % i for i in range(12)], [i % 2 for i in range(12)],
                                   [picture("P%d" % i, 8, 4) for i in range(12)]),
            "odd-sides.qtt": library(3, 2, ["P%d" % i for i in range(6)], [1] * 6,
                                     [picture("P%d" % i, 4, 4) for i in range(6)]),
            "cut.qtt": plain([picture("A", 8, 8)])[:-3],
        },
        "fuzz_tdp": {
            "one.tdp": shade_image(1, 2),
            "three.tdp": shade_image(3, 2, [5, 9]),
            "short.tdp": shade_image(2, 2)[:900],
        },
    }
    for target, files in seeds.items():
        os.makedirs(os.path.join(root, target), exist_ok=True)
        for fname, data in files.items():
            with open(os.path.join(root, target, fname), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
