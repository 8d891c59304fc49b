#!/usr/bin/env python3
"""Print the data files of the Td end-to-end cases (tests/e2e/cases/td.case)
as the escaped lines of a "--- file NAME escaped" section: the fixture
levels and a plain texture file, written by the Td seed writers of
tests/fuzz/make_td_seeds.py.

Usage: tests/e2e/make_td_files.py NAME
  NAME: box.q3d, corridor24.q3d, corridor40.q3d or walls.qtt
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz"))
import make_td_seeds as td  # noqa: E402


def corridor(floor):
    pts = [(0, 0), (256, 0), (256, 256), (0, 256), (512, 0), (512, 256), (128, 128)]
    walls = [{"p1": 0, "p2": 3}, {"p1": 3, "p2": 2}, {"p1": 2, "p2": 1, "back": 1, "mid": "NULL"},
             {"p1": 1, "p2": 0}, {"p1": 2, "p2": 5, "front": 1}, {"p1": 5, "p2": 4, "front": 1},
             {"p1": 4, "p2": 1, "front": 1}]
    return td.level(pts, [{}, {"floor": floor}], walls, 6)


FILES = {
    "box.q3d": lambda: td.box_room(),
    "corridor24.q3d": lambda: corridor(24),
    "corridor40.q3d": lambda: corridor(40),
    "walls.qtt": lambda: td.plain([td.picture("STONE", 8, 8), td.picture("BRICK", 8, 8)]),
}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in FILES:
        sys.exit(__doc__)
    print("".join("\\x%02x" % b for b in FILES[sys.argv[1]]()))


if __name__ == "__main__":
    main()
