#!/usr/bin/env python3
"""The picture test of the built-in font: a Qel Basic program
(font_picture.qel) prints the 96 glyphs of the font and a few lines (one in
italics, one in another ink) in mode 3. Run through QELrt headless, its last
frame (QEL_SHOT) must equal pixel for pixel the picture worked out here from
the glyph pictures of assets/display/builtin_display_data.py and the
printer's rules (each glyph drawn from its row bits at the cursor, the
cursor moved on by the glyph's width, 10 rows a line, italics moving the
top three rows one pixel right), and hash to the value pinned beside the PNG
(font_picture.png, which shows the font).

Usage: font_picture.py QELRT HASH [--write-png]
Exit status 0 when every check holds, 1 otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "display"))
import builtin_display_data as font  # noqa: E402
import pngread  # noqa: E402
from pngread import fnv1a  # noqa: E402

LINES = [
    ("".join(chr(32 + r * 32 + c) for c in range(32)), 77, False) for r in range(3)
] + [
    ("LL/ Qel Basic draws its own glyphs.", 77, False),
    ("Italic: the top three rows lean.", 77, True),
    ("Ink 14, one width of 'L' = 6", 14, False),
]


def colour(index):
    """A palette entry of the default palette as the adapter shows it."""
    r, g, b = font.palette_entries()[index]
    return tuple(((c & 63) << 2) | ((c & 63) >> 4) for c in (r, g, b))


def expected():
    """The 320 x 200 picture as colour indices, None for the background."""
    px = [[None] * 320 for _ in range(200)]
    for line, (text, ink, italic) in enumerate(LINES):
        x, y = 0, line * 10
        for ch in text:
            width, rows = font.glyph(ord(ch))
            for i, row in enumerate(rows):
                shift = 1 if italic and i < font.HEIGHT // 2 - 1 else 0
                for j, bit in enumerate(row):
                    if bit and x + j + shift < 320:
                        px[y + i][x + j + shift] = ink
            x += width
    return px


def main():
    qelrt, pinned = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        shot = os.path.join(work, "shot.png")
        env = dict(os.environ, QEL_HEADLESS="1", QEL_VIDEO="none", QEL_SHOT=shot, QEL_STDIN_KEYS="0")
        env.pop("DISPLAY", None)
        proc = subprocess.run([qelrt, os.path.join(HERE, "font_picture.qel")], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, timeout=60)
        if proc.returncode != 0:
            print(proc.stdout.decode(errors="replace"))
            print(f"QELrt ended with status {proc.returncode}")
            return 1
        with open(shot, "rb") as f:
            w, h, rgb = pngread.read_rgb(f.read())
        if "--write-png" in sys.argv:
            shutil.copy(shot, os.path.join(HERE, "font_picture.png"))
    problems = []
    if (w, h) != (320, 200):
        problems.append(f"the shot is {w}x{h}, not 320x200")
    else:
        want = expected()
        background = colour(0)
        wrong = []
        for y in range(h):
            for x in range(w):
                c = want[y][x]
                if tuple(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3]) != (background if c is None else colour(c)):
                    wrong.append((x, y))
        if wrong:
            x, y = wrong[0]
            problems.append(f"{len(wrong)} pixels differ from the picture worked out; the first at {x},{y}")
        got = f"{fnv1a(rgb):016x}"
        if got != pinned:
            problems.append(f"the picture hashes to {got}, not the pinned {pinned}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
