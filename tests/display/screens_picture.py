#!/usr/bin/env python3
"""The picture test of the screens: a Qel Basic program (screens_picture.qel)
fills the main screen and two screen banks, mirrors a bank, copies
rectangles between the banks and the main screen (plain, masked, partly off
the screen, overlapping within the main screen) and updates. Run through
QELrt headless, its last frame (QEL_SHOT) must equal pixel for pixel the
picture worked out here from what the commands do, and hash to the value
pinned beside the PNG (screens_picture.png).

With --example PROGRAM instead of the hash, it runs that program (the
graphics example) headless and checks only that it ends normally and leaves
a 320x240 frame.

Usage: screens_picture.py QELRT HASH
       screens_picture.py QELRT --example PROGRAM
Exit status 0 when every check holds, 1 otherwise.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngread  # noqa: E402
from pngread import fnv1a  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The default palette's colours used, widened from 6 to 8 bits.
COLOURS = {0: (0, 0, 0), 1: (0, 0, 170), 2: (0, 170, 0), 4: (170, 0, 0), 14: (255, 255, 85), 15: (255, 255, 255)}


class Screen:
    """A screen of colour indices."""

    def __init__(self, w, h, colour=0):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def cls(self, x1, y1, x2, y2, c):
        """Fill columns x1..x2-1 of rows y1..y2-1, clamped to the screen."""
        clamp = lambda v, hi: max(0, min(v, hi))
        for y in range(clamp(y1, self.h), clamp(y2, self.h)):
            for x in range(clamp(x1, self.w), clamp(x2, self.w)):
                self.px[y][x] = c

    def hrev(self):
        for row in self.px:
            row.reverse()


def copy(src, x1, y1, x2, y2, dst, dx, dy, mask=None):
    """A rectangle of src to (dx, dy) of dst, from an untouched copy of the
    source, clipped to both; with a mask colour its pixels are not copied."""
    block = [row[:] for row in src.px]
    for y in range(y1, min(y2, src.h)):
        for x in range(x1, min(x2, src.w)):
            tx, ty = dx + x - x1, dy + y - y1
            if 0 <= tx < dst.w and 0 <= ty < dst.h and block[y][x] != mask:
                dst.px[ty][tx] = block[y][x]


def expected():
    """The picture the program leaves, step by step as it draws."""
    main = Screen(320, 240)
    main.cls(0, 0, 320, 240, 1)
    b1 = Screen(64, 48)
    b1.cls(0, 0, 64, 48, 4)
    b1.cls(8, 8, 24, 40, 14)
    b1.cls(40, 4, 60, 20, 2)
    b1.hrev()
    copy(b1, 0, 0, 64, 48, main, 16, 16)
    copy(b1, 0, 0, 64, 48, main, 250, 200)
    copy(b1, 0, 0, 64, 48, main, 120, 100, mask=4)
    b2 = Screen(100, 60)
    b2.cls(0, 0, 100, 60, 15)
    copy(main, 16, 16, 80, 64, b2, 10, 5)
    copy(b2, 0, 0, 100, 60, main, 200, 20)
    copy(main, 16, 16, 56, 40, main, 20, 30)
    return main


def run(qelrt, program):
    """Runs a program headless; (width, height, RGB) of its last frame, or None."""
    with tempfile.TemporaryDirectory() as work:
        shot = os.path.join(work, "shot.png")
        env = dict(os.environ, QEL_HEADLESS="1", QEL_VIDEO="none", QEL_SHOT=shot, QEL_STDIN_KEYS="0")
        env.pop("DISPLAY", None)
        proc = subprocess.run([qelrt, program], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60)
        out = proc.stdout.decode(errors="replace")
        if proc.returncode != 0 or "End Of Program" not in out:
            print(out)
            print(f"QELrt ended with status {proc.returncode}")
            return None
        with open(shot, "rb") as f:
            return pngread.read_rgb(f.read())


def compare(frame, want, pinned):
    """Checks a frame (width, height, RGB rows) against the picture worked
    out (a Screen of palette indices) pixel for pixel and against the pinned
    hash; prints each difference and gives the test's exit status."""
    w, h, rgb = frame
    problems = []
    if (w, h) != (want.w, want.h):
        problems.append(f"the shot is {w}x{h}, not {want.w}x{want.h}")
    else:
        wrong = [(x, y) for y in range(h) for x in range(w)
                 if tuple(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3]) != COLOURS[want.px[y][x]]]
        if wrong:
            x, y = wrong[0]
            problems.append(f"{len(wrong)} pixels differ from the picture worked out; the first at {x},{y} is "
                            f"{tuple(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3])}, not {COLOURS[want.px[y][x]]}")
        got = f"{fnv1a(rgb):016x}"
        if got != pinned:
            problems.append(f"the picture hashes to {got}, not the pinned {pinned}")
    for p in problems:
        print(p)
    return 1 if problems else 0


def main():
    qelrt = sys.argv[1]
    if sys.argv[2] == "--example":
        frame = run(qelrt, sys.argv[3])
        if frame is None or frame[:2] != (320, 240):
            print("the example left no 320x240 frame")
            return 1
        return 0
    pinned = sys.argv[2]
    frame = run(qelrt, os.path.join(HERE, "screens_picture.qel"))
    if frame is None:
        return 1
    return compare(frame, expected(), pinned)


if __name__ == "__main__":
    sys.exit(main())
