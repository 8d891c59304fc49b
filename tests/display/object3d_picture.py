#!/usr/bin/env python3
"""The picture test of the 3D objects: a Qel Basic program
(object3d_picture.qel) turns a square object of two textured triangles
about the z axis an eighth of a turn a frame for four frames, reading back
what each frame shows at nine points. The object (written here as quad.obj)
has the points (-32,-32,0), (31,-32,0), (-32,31,0), (31,31,0), so at depth
0 screen (cx+dx, cy+dy) unturned shows texel (row dy+32, column dx+32) of a
texture whose quadrants are blue (1), green (2), red (4) and yellow (14).
Turned by a, the screen offset (x', y') shows the model point
(x' cos a + y' sin a, -x' sin a + y' cos a); the colours expected below are
worked out from that, away from the quadrants' edges. The last frame
(QEL_SHOT) must show the same colours at those points and hash to the value
pinned beside the PNG (object3d_picture.png).

Usage: object3d_picture.py QELRT HASH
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

HERE = os.path.dirname(os.path.abspath(__file__))

QUAD = """' a square of two triangles
PointNumber=4
TriangleNumber=2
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
1,0,0,63,0,63,63,0
"""

# The points read back: four on the diagonals (15, 15 off the centre), four
# on the axes (30 off) and one outside the square whatever its turn.
DIAGONAL = [(145, 85), (175, 85), (175, 115), (145, 115)]
AXES = [(160, 70), (190, 100), (160, 130), (130, 100)]
OUTSIDE = (195, 65)

# Per frame (0, 45, 90 and 135 degrees): the diagonal points' colours where
# they lie away from an edge (0 and 90 degrees), else the axis points'.
EXPECTED = [
    ("1,2,14,4", None),
    (None, "1,2,14,4"),
    ("4,1,2,14", None),
    (None, "4,1,2,14"),
]
RGB = {0: (0, 0, 0), 1: (0, 0, 170), 2: (0, 170, 0), 4: (170, 0, 0), 14: (255, 255, 85)}


def main():
    qelrt, pinned = sys.argv[1], sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(HERE, "object3d_picture.qel"), work)
        with open(os.path.join(work, "quad.obj"), "w") as f:
            f.write(QUAD)
        shot = os.path.join(work, "shot.png")
        env = dict(os.environ, QEL_HEADLESS="1", QEL_VIDEO="none", QEL_SHOT=shot, QEL_STDIN_KEYS="0")
        env.pop("DISPLAY", None)
        proc = subprocess.run([qelrt, os.path.join(work, "object3d_picture.qel")], env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60)
        out = proc.stdout.decode(errors="replace")
        lines = out.splitlines()
        if proc.returncode != 0 or len(lines) < 4 or "End Of Program" not in out:
            print(out)
            print(f"QELrt ended with status {proc.returncode}")
            return 1
        for frame, (line, (diagonal, axes)) in enumerate(zip(lines, EXPECTED)):
            got_diagonal, got_axes, got_outside = line.split(" ")
            if diagonal is not None and got_diagonal != diagonal:
                problems.append(f"frame {frame}: the diagonal points show {got_diagonal}, not {diagonal}")
            if axes is not None and got_axes != axes:
                problems.append(f"frame {frame}: the axis points show {got_axes}, not {axes}")
            if got_outside != "0":
                problems.append(f"frame {frame}: the point outside the square shows {got_outside}, not 0")
        with open(shot, "rb") as f:
            w, h, rgb = pngread.read_rgb(f.read())
    if (w, h) != (320, 200):
        problems.append(f"the shot is {w}x{h}, not 320x200")
    else:
        pixel = lambda x, y: tuple(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3])
        for (x, y), colour in zip(AXES + [OUTSIDE], [4, 1, 2, 14, 0]):
            if pixel(x, y) != RGB[colour]:
                problems.append(f"the last frame at {x},{y} is {pixel(x, y)}, not {RGB[colour]}")
        got = f"{fnv1a(rgb):016x}"
        if got != pinned:
            problems.append(f"the picture hashes to {got}, not the pinned {pinned}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
