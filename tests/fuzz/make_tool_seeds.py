#!/usr/bin/env python3
"""Write the seed corpora of the 3D-data tools' fuzz targets: DOOM map lumps
(a two-sector map, one naming a vertex that is not there, one with a lump
cut inside a record) joined as fuzz_doom_lumps reads them, and zone files
(one with every kind of record, one as wad2zon writes a map, one cut short).

Usage: tests/fuzz/make_tool_seeds.py [CORPUS_DIR]   (default tests/fuzz/corpus)
"""
import os
import struct
import sys


def name(text, width):
    raw = text.encode("ascii")[:width]
    return raw + b"\0" * (width - len(raw))


def lumps(vertexes, linedefs, sidedefs, sectors):
    """The four lumps behind their 16-bit lengths."""
    v = b"".join(struct.pack("<hh", x, y) for x, y in vertexes)
    l = b"".join(struct.pack("<hhhhhhh", a, b, 1, 0, tag, right, left) for a, b, right, left, tag in linedefs)
    s = b"".join(struct.pack("<hh", 0, 0) + name(up, 8) + name(low, 8) + name(mid, 8) + struct.pack("<h", sec)
                 for sec, up, mid, low in sidedefs)
    c = b"".join(struct.pack("<hh", f, h) + name(ft, 8) + name(ct, 8) + struct.pack("<hhh", 160, 0, tag)
                 for f, h, ft, ct, tag in sectors)
    return struct.pack("<HHHH", len(v), len(l), len(s), len(c)) + v + l + s + c


def two_sector_map(**change):
    m = {
        "vertexes": [(-96, -32), (-32, -32), (32, -32), (32, 32), (-32, 32), (-96, 32)],
        "linedefs": [(0, 1, 0, -1, 0), (1, 4, 1, 7, 3), (4, 5, 2, -1, 0), (5, 0, 3, -1, 0),
                     (1, 2, 4, -1, 0), (2, 3, 5, -1, 0), (3, 4, 6, -1, 0)],
        "sidedefs": [(0, "-", "startan3", "-"), (0, "Bigdoor2", "-", "STEP6"), (0, "-", "STARTAN3", "-"),
                     (0, "-", "SUPPORT2", "-"), (1, "f_sky1", "brown1", "-"), (1, "-", "BROWN1", "-"),
                     (1, "-", "compsta1", "-"), (1, "neveruse", "neveruse", "neveruse")],
        "sectors": [(0, 128, "flat5_4", "F_SKY1", 0), (24, 96, "FLOOR4_8", "ceil3_5", 5)],
    }
    m.update(change)
    return lumps(m["vertexes"], m["linedefs"], m["sidedefs"], m["sectors"])


def zone(paths, points, regions, walls, objects, views, title):
    b = b"ZF6\0" + struct.pack("<hhhhhh", len(paths), len(points), len(regions), len(walls), len(objects),
                               len(views))
    b += b"".join(paths)
    b += b"".join(struct.pack("<iiihh", 0, x, y, 0, link) for x, y, link in points)
    b += b"".join(struct.pack("<ihhhh", t, f, c, below, above) + name(ft, 9) + name(ct, 9) + name("NO_NAME", 9)
                  + struct.pack("<hh", 0, tag) for t, f, c, below, above, ft, ct, tag in regions)
    b += b"".join(struct.pack("<ihhhh", t, p1, p2, front, back) + name(top, 9) + name(mid, 9) + name(bot, 9)
                  + name("NO_NAME", 9) + struct.pack("<hhhhh", 0, tx, ty, 0, tag)
                  for t, p1, p2, front, back, top, mid, bot, tx, ty, tag in walls)
    b += b"".join(objects) + b"".join(views)
    b += name(title, 24) + name("PALETTE", 9) + name("NO_NAME", 9) + name("BACK2", 9) + name("NO_NAME", 9)
    return b + struct.pack("<hhhhhh", 120, -1, 200, 200, 400, 100)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    everything = zone([b"\xee" * 132], [(-70000, 123456, 5), (40, -2, -1)],
                      [(-2, -16, 300, 3, -1, "ABCDEFGH", "ABCDEFGHI", 9)],
                      [(70000, 1, 0, 0, -1, "TOP", "MIDDLE", "", -5, 31000, -1)],
                      [b"\xee" * 54], [b"\xee" * 27], "Small zone")
    doom = zone([], [(0, 0, 0), (128, 0, 0), (128, 128, 0)], [(0, 0, 256, -1, -1, "FLAT5_4", "NO_NAME", -1)],
                [(2, 0, 1, 0, -1, "NO_NAME", "STARTAN3", "NO_NAME", 0, 0, -1),
                 (1, 1, 2, 0, 0, "BIGDOOR2", "NO_NAME", "STEP6", 16, -8, 3)], [], [], "Doom zone")
    cut_sidedefs = two_sector_map()
    seeds = {
        "fuzz_doom_lumps": {
            "two-sector.bin": two_sector_map(),
            "bad-vertex.bin": two_sector_map(linedefs=[(0, 9, 0, -1, 0)]),
            "bad-sector.bin": two_sector_map(sidedefs=[(4, "-", "-", "-")] * 8),
            "cut.bin": cut_sidedefs[:4] + struct.pack("<H", 239) + cut_sidedefs[6:],
            "empty.bin": lumps([], [], [], []),
        },
        "fuzz_zone": {
            "everything.zon": everything,
            "doom.zon": doom,
            "cut.zon": everything[:200],
        },
    }
    for target, files in seeds.items():
        os.makedirs(os.path.join(root, target), exist_ok=True)
        for fname, data in files.items():
            with open(os.path.join(root, target, fname), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
