#!/usr/bin/env python3
"""The Td demonstration walked through: examples/tddemo.qel runs through
QELrt headless over the data make_td_demo.py generated, its input script
walks the player from the start toward the doorway and turns him to the
grille, taking a shot at each place. Each shot holds the pixels worked out
by hand below from the level, the pictures, the palette and the
projection, and hashes to the value pinned here (td_demo_start.png,
td_demo_walked.png and td_demo_grille.png beside this script show them).

Usage: td_demo.py QELRT DEMO_DIR
Exit status 0 when every check holds, 1 otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngread  # noqa: E402
from pngread import fnv1a  # noqa: E402

# The shots: the script's time (ms) and file.
SCRIPT = """50 shot start.png
60 down up
560 up up
600 shot walked.png
610 down left
1110 up left
1150 shot grille.png
1200 down esc
1400 up esc
"""

# Palette entries of make_td_demo.py widened as the DAC is read: v << 2 | v >> 4.
def dac(r, g, b):
    return tuple((v << 2) | (v >> 4) for v in (r, g, b))


# The ceiling at the top row of the start: 120 units above the eye seen 99
# rows above the horizon is (120 / 99) x 183.5 = 222 units away, level 1 of
# 16 with the light at 160; at column 170 it meets CEIL between its grid
# lines (colour 189 + 20 = (8, 11, 20)), which level 1 keeps (a step of
# 1/32 toward black stays nearest to itself). The floor at the bottom row is
# 40 / 100 x 183.5 = 73 units away, level 0. Below the horizon at the middle
# of the start the court's far wall (STONE) shows through the doorway.
# At the doorway (the player 8 units a frame for 0.5 s from x = 96, stopped
# by nothing) the sky fills the top row: the court has no ceiling, and the
# sky's row 0 + 128 / 2 = 64 is SKY's gradient colour 189 + 63 - 64 / 4
# drawn at the fade level 0 of table 0 (no fade offset was set).
SKY_TOP = dac((47 * 8) // 20, (47 * 11) // 20, 47)
# Turned toward the grille, its bars (MOSS + 40 = (12, 40, 14)) stand in the
# opening below the BRICK upper part that steps down to the room's ceiling;
# at the left edge they lie past 160 units, so level 1 moves them 1/32
# toward black: 38.75 units of green, nearest to MOSS + 39 = (11, 39, 13).
CHECKS = {
    "start.png": {"hash": "9095c4bbd3df4b2f", "pixels": [(170, 0, dac(8, 11, 20)), (247, 110, dac(37, 37, 37))]},
    "walked.png": {"hash": "9a2a87c6bbf6634c", "pixels": [(160, 0, SKY_TOP)]},
    "grille.png": {"hash": "4d0944a980ca35a4", "pixels": [(0, 20, dac(11, 39, 13))]},
}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    qelrt, demo = sys.argv[1], sys.argv[2]
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for name in os.listdir(demo):
            shutil.copy(os.path.join(demo, name), tmp)
        with open(os.path.join(tmp, "in.txt"), "w") as f:
            f.write(SCRIPT)
        env = dict(os.environ, QEL_HEADLESS="1", QEL_INPUT="in.txt")
        run = subprocess.run([qelrt, "tddemo.qel"], cwd=tmp, env=env, capture_output=True, timeout=60)
        if run.returncode != 0:
            print("QELrt ended with", run.returncode, run.stdout.decode(), run.stderr.decode())
            return 1
        for name, want in CHECKS.items():
            path = os.path.join(tmp, name)
            if not os.path.exists(path):
                print("no shot", name)
                ok = False
                continue
            with open(path, "rb") as f:
                w, h, rgb = pngread.read_rgb(f.read())
            if (w, h) != (320, 200):
                print(name, "is", w, "x", h)
                ok = False
                continue
            for x, y, colour in want["pixels"]:
                got = tuple(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3])
                if got != colour:
                    print(name, "pixel", x, y, "is", got, "not", colour)
                    ok = False
            got = f"{fnv1a(rgb):016x}"
            if got != want["hash"]:
                print(name, "hash", got, "not", want["hash"])
                ok = False
            if os.environ.get("TD_DEMO_KEEP"):
                shutil.copy(path, os.environ["TD_DEMO_KEEP"])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
