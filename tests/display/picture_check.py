#!/usr/bin/env python3
"""Checks what the Mode-X picture program shows headless.

Runs it twice with QEL_SHOT and QEL_FRAME_LOG and an input script that
presses a key after half a second: both runs must write byte-identical
captures; the shot must be the mode's size, show the picture's pixels in
the palette's colours (6-bit components widened to 8 bits) and hash, by
the frame log's FNV-1a, to the value pinned here.

Usage: picture_check.py PROGRAM MODE WIDTH HEIGHT HASH
Exit status 0 when every check holds, 1 otherwise.
"""
import os
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngread  # noqa: E402
from pngread import fnv1a  # noqa: E402


def run(program, mode, work, tag):
    """Runs the program headless; returns the shot's and the log's bytes."""
    shot = os.path.join(work, f"shot{tag}.png")
    log = os.path.join(work, f"frames{tag}.log")
    script = os.path.join(work, "keys")
    with open(script, "w") as f:
        f.write("500 key space\n")
    env = dict(os.environ, QEL_HEADLESS="1", QEL_VIDEO="none", QEL_SHOT=shot, QEL_FRAME_LOG=log,
               QEL_INPUT=script, QEL_STDIN_KEYS="0")
    env.pop("DISPLAY", None)
    proc = subprocess.run([program, str(mode)], env=env, stdin=subprocess.DEVNULL, timeout=60)
    if proc.returncode != 0:
        raise SystemExit(f"the program ended with status {proc.returncode}")
    with open(shot, "rb") as f, open(log, "rb") as g:
        return f.read(), g.read()


def widen(c6):
    return (c6 << 2) | (c6 >> 4)


def main():
    program, mode, width, height, pinned = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        shot1, log1 = run(program, mode, work, 1)
        shot2, log2 = run(program, mode, work, 2)
    if shot1 != shot2:
        problems.append("the two runs wrote different shots")
    if log1 != log2:
        problems.append("the two runs wrote different frame logs")
    w, h, rgb = pngread.read_rgb(shot1)
    if (w, h) != (width, height):
        problems.append(f"the shot is {w}x{h}, not {width}x{height}")
    else:
        def px(x, y):
            i = (y * w + x) * 3
            return tuple(rgb[i:i + 3])
        red, green, blue = (255, 0, 0), (0, 255, 0), (0, 0, widen(21))
        white, yellow = (255, 255, 255), (255, 255, 0)
        expect = {
            (0, 1): blue, (11, 10): red, (109, 59): red, (110, 59): blue, (10, 9): blue,
            (w - 50, h - 30): green, (w - 11, h - 11): green, (w - 10, h - 11): blue,
            (5, h // 2): white, (7, 7): yellow, (w - 1, h // 2 - 1): blue,
        }
        for r in range(0, 64, 9):
            if 120 + r < h:
                expect[(200, 120 + r)] = (widen(r),) * 3
        for (x, y), want in expect.items():
            if px(x, y) != want:
                problems.append(f"pixel {x},{y} is {px(x, y)}, not {want}")
        got = f"{fnv1a(rgb):016x}"
        if got != pinned:
            problems.append(f"the shot hashes to {got}, not {pinned}")
        last = [line.split() for line in log1.decode().splitlines() if line.split()[2] == f"{w}x{h}"]
        if not last or last[-1][3] != got:
            problems.append("the frame log's last frame of the mode is not the shot")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
