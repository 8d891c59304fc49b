#!/usr/bin/env python3
"""Generates the runtime's built-in display data: the graphics-text font
`infont` (a font bank of 96 proportional glyphs from code 32, 9 rows high)
and the default palette (256 entries of red, green and blue, 0 to 63).

The glyphs are drawn below as pictures of their inked columns ('#' set);
every glyph gets one blank column on its right, which counts in its width.
Capitals stand on row 6 with two rows below for descenders. The palette is
the sixteen text colours, a grey ramp and a 6 x 6 x 6 colour cube, with the
entries the runtime's own drawing relies on set to colours chosen for them:
77 the default ink, 15 and 207 the mouse pointer's outline and fill, 143,
35 and 170 the file requester's frame, list and box.

Usage: builtin_display_data.py OUTPUT.cpp   (writes the C++ tables; without
an argument the text goes to standard output)
"""
import sys

HEIGHT = 9
FIRST = 32
COUNT = 96

# ---- Glyph pictures: rows of inked columns, top row first --------------------
# Missing rows at the bottom are blank; a row shorter than the glyph's widest
# is blank on its right.

GLYPHS = {
    " ": "... ... ... ... ... ... ... ... ...",
    "!": "# # # # # . #",
    '"': "#.# #.#",
    "#": ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.",
    "$": "..#.. .#### #.#.. .###. ..#.# ####. ..#..",
    "%": "##..# ##..# ...#. ..#.. .#... #..## #..##",
    "&": ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#",
    "'": "# #",
    "(": "..# .#. #.. #.. #.. .#. ..#",
    ")": "#.. .#. ..# ..# ..# .#. #..",
    "*": "..... #.#.# .###. ##### .###. #.#.#",
    "+": "..... ..#.. ..#.. ##### ..#.. ..#..",
    ",": ".. .. .. .. .. .# .# #.",
    "-": ".... .... .... ####",
    ".": ". . . . . . #",
    "/": ".# .# .# ## #. #. #.",
    "0": ".##. #..# #.## ##.# #..# #..# .##.",
    "1": ".#.. ##.. .#.. .#.. .#.. .#.. ###.",
    "2": ".##. #..# ...# ..#. .#.. #... ####",
    "3": ".##. #..# ...# ..#. ...# #..# .##.",
    "4": "..#. .##. #.#. #.#. #### ..#. ..#.",
    "5": "#### #... ###. ...# ...# #..# .##.",
    "6": ".##. #... #... ###. #..# #..# .##.",
    "7": "#### ...# ..#. ..#. .#.. .#.. .#..",
    "8": ".##. #..# #..# .##. #..# #..# .##.",
    "9": ".##. #..# #..# .### ...# ...# .##.",
    ":": ". . # . . # .",
    ";": ".. .. .# .. .. .# .# #.",
    "<": "... ..# .#. #.. .#. ..#",
    "=": ".... .... #### .... ####",
    ">": "... #.. .#. ..# .#. #..",
    "?": ".##. #..# ...# ..#. .#.. .... .#..",
    "@": ".###. #...# #.### #.#.# #.### #.... .###.",
    "A": "..#.. .#.#. #...# #...# ##### #...# #...#",
    "B": "####. #...# #...# ####. #...# #...# ####.",
    "C": ".###. #...# #.... #.... #.... #...# .###.",
    "D": "####. #...# #...# #...# #...# #...# ####.",
    "E": "##### #.... #.... ####. #.... #.... #####",
    "F": "##### #.... #.... ####. #.... #.... #....",
    "G": ".###. #...# #.... #.### #...# #...# .####",
    "H": "#...# #...# #...# ##### #...# #...# #...#",
    "I": "### .#. .#. .#. .#. .#. ###",
    "J": "...# ...# ...# ...# #..# #..# .##.",
    "K": "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "L": "#.... #.... #.... #.... #.... #.... #####",
    "M": "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    "N": "#...# ##..# #.#.# #..## #...# #...# #...#",
    "O": ".###. #...# #...# #...# #...# #...# .###.",
    "P": "####. #...# #...# ####. #.... #.... #....",
    "Q": ".###. #...# #...# #...# #.#.# #..#. .##.#",
    "R": "####. #...# #...# ####. #.#.. #..#. #...#",
    "S": ".#### #.... #.... .###. ....# ....# ####.",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U": "#...# #...# #...# #...# #...# #...# .###.",
    "V": "#...# #...# #...# #...# #...# .#.#. ..#..",
    "W": "#...# #...# #...# #.#.# #.#.# ##.## #...#",
    "X": "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "Z": "##### ....# ...#. ..#.. .#... #.... #####",
    "[": "### #.. #.. #.. #.. #.. ###",
    "\\": "#. #. #. ## .# .# .#",
    "]": "### ..# ..# ..# ..# ..# ###",
    "^": "..#.. .#.#. #...#",
    "_": "..... ..... ..... ..... ..... ..... ..... #####",
    "`": "#. .#",
    "a": ".... .... .##. ...# .### #..# .###",
    "b": "#... #... ###. #..# #..# #..# ###.",
    "c": "... ... .## #.. #.. #.. .##",
    "d": "...# ...# .### #..# #..# #..# .###",
    "e": ".... .... .##. #..# #### #... .###",
    "f": ".## #.. ### #.. #.. #.. #..",
    "g": ".... .... .### #..# #..# #..# .### ...# .##.",
    "h": "#... #... ###. #..# #..# #..# #..#",
    "i": "# . # # # # #",
    "j": ".# .. .# .# .# .# .# .# #.",
    "k": "#... #... #..# #.#. ##.. #.#. #..#",
    "l": "# # # # # # #",
    "m": "..... ..... ####. #.#.# #.#.# #.#.# #.#.#",
    "n": ".... .... ###. #..# #..# #..# #..#",
    "o": ".... .... .##. #..# #..# #..# .##.",
    "p": ".... .... ###. #..# #..# #..# ###. #... #...",
    "q": ".... .... .### #..# #..# #..# .### ...# ...#",
    "r": "... ... #.# ##. #.. #.. #..",
    "s": ".... .... .### #... .##. ...# ###.",
    "t": ".#. .#. ### .#. .#. .#. ..#",
    "u": ".... .... #..# #..# #..# #..# .###",
    "v": "..... ..... #...# #...# #...# .#.#. ..#..",
    "w": "..... ..... #...# #...# #.#.# #.#.# .#.#.",
    "x": ".... .... #..# #..# .##. #..# #..#",
    "y": ".... .... #..# #..# #..# #..# .### ...# .##.",
    "z": ".... .... #### ...# .##. #... ####",
    "{": "..# .#. .#. #.. .#. .#. ..#",
    "|": "# # # # # # # #",
    "}": "#.. .#. .#. ..# .#. .#. #..",
    "~": "..... ..... .#... #.#.# ...#.",
    "\x7f": "..... ..#.. .#.#. #...# #...# #####",
}


def glyph(code):
    """The glyph of a character: its width (ink and the blank column) and
    its 9 rows as lists of 0 and 1, leftmost column first."""
    rows = GLYPHS[chr(code)].split()
    ink = max(len(r) for r in rows)
    width = ink + 1
    if width > 8:
        raise ValueError(f"glyph {code} is {width} pixels wide")
    if len(rows) > HEIGHT:
        raise ValueError(f"glyph {code} has {len(rows)} rows")
    pixels = [[1 if c == "#" else 0 for c in r.ljust(width, ".")] for r in rows]
    pixels += [[0] * width for _ in range(HEIGHT - len(rows))]
    return width, pixels


def row_byte(row):
    """A glyph row as the font byte: bit j the pixel in column j."""
    return sum(1 << j for j, b in enumerate(row) if b)


def font_bytes():
    """The built-in font as a font bank: 'i', glyph count, first code,
    height, fixed width 0 (proportional), then per glyph its rows and its
    width."""
    out = bytearray([105, COUNT & 255, COUNT >> 8, FIRST & 255, FIRST >> 8, HEIGHT, 0])
    for code in range(FIRST, FIRST + COUNT):
        width, pixels = glyph(code)
        out += bytes(row_byte(r) for r in pixels)
        out.append(width)
    return bytes(out)


# ---- The default palette -------------------------------------------------------

# The sixteen colours of the text screen.
TEXT_COLOURS = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
    (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63),
]

# Entries the runtime's own drawing uses, with the colour chosen for each.
NAMED = {
    77: (52, 60, 63),    # the default graphics ink: a near-white, slightly blue
    15: (63, 63, 63),    # the mouse pointer's outline: white
    207: (6, 6, 14),     # the mouse pointer's fill: a dark navy
    143: (22, 34, 54),   # the file requester's frame, title and highlighted row
    35: (56, 56, 50),    # the file requester's list background, under black text
    170: (40, 42, 46),   # the file requester's box background
}


def palette_entries():
    """The 256 entries: text colours 0-15, a grey ramp 16-31 (from 0 to 63),
    the colour cube 32-247 (red, green, blue each in six levels, blue fastest)
    and greys 248-255; then the named entries."""
    entries = list(TEXT_COLOURS)
    entries += [(round(i * 63 / 15),) * 3 for i in range(16)]
    levels = [round(i * 63 / 5) for i in range(6)]
    entries += [(r, g, b) for r in levels for g in levels for b in levels]
    entries += [(round(8 + i * 47 / 7),) * 3 for i in range(8)]
    assert len(entries) == 256
    for index, colour in NAMED.items():
        entries[index] = colour
    return entries


def palette_bytes():
    return bytes(c for entry in palette_entries() for c in entry)


# ---- The C++ source --------------------------------------------------------------


def c_array(name, data, per_line=16):
    lines = [f"const uint8_t {name}[{len(data)}] = {{"]
    for i in range(0, len(data), per_line):
        lines.append("    " + ", ".join(f"{b}" for b in data[i:i + per_line]) + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    font = font_bytes()
    palette = palette_bytes()
    assert len(font) == 967 and len(palette) == 768
    text = "\n".join([
        "// The runtime's built-in display data: the graphics-text font and the",
        "// default palette. Generated by assets/display/builtin_display_data.py;",
        "// do not edit by hand.",
        '#include "runtime/builtin_data.h"',
        "",
        c_array("infont", font),
        "",
        c_array("default_palette", palette),
        "",
    ])
    if len(sys.argv) > 1:
        with open(sys.argv[1], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
