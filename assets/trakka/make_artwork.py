#!/usr/bin/env python3
"""Draws Trakka's artwork, trakka2.bmp: a 320x400 picture of 256 colours
whose top strip holds the 26 icons the program cuts out at start-up
(clef, scroll arrows, pointers, note glyphs, the play panel's buttons) and
whose bottom holds the play panel (position fields, level meters and the
five buttons). Everything is drawn here from rectangles and pixel maps.

Usage: make_artwork.py OUTFILE
"""
import struct
import sys

W, H = 320, 400

# Palette entries the program relies on, as 6-bit components.
BLACK, NEAR_BLACK, BACKGROUND, FACE, PANEL = 0, 1, 36, 37, 207
BLUE, GREY, RED, YELLOW = 32, 8, 40, 44
WHITE, DARK_PANEL, MID_GREY = 15, 20, 7
NAMED = {
    BLACK: (0, 0, 0),
    NEAR_BLACK: (2, 2, 3),         # dark pixels of sprites: 0 is the mask colour
    BACKGROUND: (34, 36, 40),      # main area, unlit bevel edge
    FACE: (44, 46, 50),            # button face, play panel text
    PANEL: (56, 57, 60),           # panels, lit bevel edge
    BLUE: (5, 5, 62),              # highlights and meters
    GREY: (10, 10, 10),            # dark frames
    RED: (50, 0, 0),
    YELLOW: (61, 60, 11),
    WHITE: (63, 63, 63),
    DARK_PANEL: (22, 23, 26),      # play panel body
    MID_GREY: (28, 28, 30),
}


def palette():
    """256 entries: the named ones, the rest a spread of colours that never
    equals a named entry, so the nearest-colour searches find those."""
    pal = []
    taken = set(NAMED.values())
    for i in range(256):
        if i in NAMED:
            pal.append(NAMED[i])
            continue
        c = ((i * 7) % 64, (i * 13 + 20) % 64, (i * 29 + 40) % 64)
        while c in taken:
            c = ((c[0] + 1) % 64, c[1], c[2])
        taken.add(c)
        pal.append(c)
    return pal


class Picture:
    """An 8-bit picture with the few drawing operations the artwork needs."""

    def __init__(self, w, h, colour=0):
        self.w, self.h = w, h
        self.px = bytearray([colour]) * (w * h)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def fill(self, x1, y1, x2, y2, c):
        """Fills x1..x2-1, y1..y2-1."""
        for y in range(y1, y2):
            for x in range(x1, x2):
                self.put(x, y, c)

    def frame(self, x1, y1, x2, y2, c):
        """Outlines x1..x2-1, y1..y2-1."""
        for x in range(x1, x2):
            self.put(x, y1, c)
            self.put(x, y2 - 1, c)
        for y in range(y1, y2):
            self.put(x1, y, c)
            self.put(x2 - 1, y, c)

    def bitmap(self, x, y, rows, colours):
        """Draws a pixel map: each character of a row picks a colour ('.' is
        left as it is)."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch != '.':
                    self.put(x + i, y + j, colours[ch])


# Pixel maps of the icons; '#' the dark colour, 'w' white, 'b' blue.
CLEF = [
    "......##....",
    ".....#..#...",
    ".....#..#...",
    ".....#..#...",
    ".....#.#....",
    ".....##.....",
    "....##......",
    "...#.#......",
    "..#..#......",
    ".#...#......",
    ".#..####....",
    "#..#.#..#...",
    "#.#..#...#..",
    "#.#..#...#..",
    "#..#.#..#...",
    ".#...#.#....",
    "..####......",
    ".....#......",
    ".....#......",
    "..##.#......",
    "..##.#......",
    "...##.......",
]
POINTER = [
    "#.......",
    "##......",
    "#w#.....",
    "#ww#....",
    "#www#...",
    "#wwww#..",
    "#wwwww#.",
    "#wwwwww#",
    "#wwww###",
    "#w#ww#..",
    "##.#ww#.",
    "#..#ww#.",
    "....#ww#",
    "....#ww#",
    ".....##.",
    "........",
]
NOTE_CURSOR = [  # its point is the top-left pixel, where the pointer is
    "##......",
    "#w#.....",
    ".#w#....",
    "..#w#...",
    "...#w#..",
    "....#w#.",
    ".....##.",
    "......#.",
    "......#.",
    "......#.",
    "......#.",
    "....###.",
    "...####.",
    "...####.",
    "....##..",
    "........",
]
NOTE = [  # a stem and a head; width 4 (image 13) and 5 (image 14)
    "...#",
    "...#",
    "...#",
    "...#",
    "...#",
    "...#",
    "...#",
    "...#",
    ".###",
    "####",
    "####",
    ".##.",
]
NOTE_FX = [
    "...##",
    "...#.",
    "...#.",
    "...#.",
    "...#.",
    "...#.",
    "...#.",
    "...#.",
    ".###.",
    "####.",
    "####.",
    ".##..",
]
SHARP_FX = [  # width 8 (image 15): a sharp sign beside a flagged note
    ".......#",
    "......##",
    ".......#",
    ".#.#...#",
    "####...#",
    ".#.#...#",
    "####...#",
    ".#.#...#",
    "......##",
    ".....###",
    ".....###",
    "......#.",
    "........",
    "........",
    "........",
]
SHARP = [  # width 9 (image 16)
    "........#",
    "........#",
    "........#",
    ".#.#....#",
    "####....#",
    ".#.#....#",
    "####....#",
    ".#.#....#",
    "......###",
    ".....####",
    ".....####",
    "......##.",
    "........",
    "........",
    "........",
]
UP = [
    "......#",
    ".....###",
    "....#####",
    "...#######",
    "..#########",
]
SYMBOLS = {
    "pause": ["##.##", "##.##", "##.##", "##.##", "##.##", "##.##", "##.##"],
    "play": ["#....", "###..", "####.", "#####", "####.", "###..", "#...."],
    "stop": ["#####", "#####", "#####", "#####", "#####", "#####", "#####"],
    "pattern": ["#.###", "#.#.#", "#.###", "#.#..", "#.#..", "#.#..", "#.#.."],
    "loop": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}
COLOURS = {'#': NEAR_BLACK, 'w': WHITE, 'b': BLUE, 'y': YELLOW, 'r': RED}


def arrow(pic, x, y, w, h, direction, pressed):
    """A scroll arrow button of w x h at (x, y): a raised (or sunk) face and
    a triangle pointing up, down, left or right."""
    lit, unlit = (BACKGROUND, PANEL) if pressed else (PANEL, BACKGROUND)
    pic.fill(x, y, x + w, y + h, FACE)
    pic.fill(x, y, x + w, y + 1, lit)
    pic.fill(x, y, x + 1, y + h, lit)
    pic.fill(x, y + h - 1, x + w, y + h, unlit)
    pic.fill(x + w - 1, y, x + w, y + h, unlit)
    cx, cy = x + w // 2 + pressed, y + h // 2 + pressed
    for k in range(4):
        for d in range(-k, k + 1):
            if direction == "up":
                pic.put(cx + d, cy - 2 + k, NEAR_BLACK)
            elif direction == "down":
                pic.put(cx + d, cy + 1 - k, NEAR_BLACK)
            elif direction == "left":
                pic.put(cx - 2 + k, cy + d, NEAR_BLACK)
            else:
                pic.put(cx + 1 - k, cy + d, NEAR_BLACK)


def play_button(pic, x, y, symbol, pressed, lit_colour=None):
    """A play-panel button of 13 x 27 at (x, y) with its symbol; pressed
    buttons are sunk and their symbol moves by a pixel."""
    lit, unlit = (GREY, PANEL) if pressed else (PANEL, GREY)
    pic.fill(x, y, x + 13, y + 27, FACE)
    pic.fill(x, y, x + 13, y + 1, lit)
    pic.fill(x, y, x + 1, y + 27, lit)
    pic.fill(x, y + 26, x + 13, y + 27, unlit)
    pic.fill(x + 12, y, x + 13, y + 27, unlit)
    colours = dict(COLOURS)
    if lit_colour is not None:
        colours['#'] = lit_colour
    pic.bitmap(x + 4 + pressed, y + 10 + pressed, SYMBOLS[symbol], colours)


def icons(pic):
    """The icon strip at the top, each icon inside the rectangle the program
    grabs (right and bottom edges exclusive)."""
    pic.fill(0, 0, 320, 34, 0)
    pic.bitmap(0, 5, CLEF, COLOURS)                            # 1: (0,0)-(12,32)
    arrow(pic, 17, 0, 14, 11, "up", 0)                         # 2
    arrow(pic, 17, 13, 14, 11, "up", 1)                        # 3
    arrow(pic, 31, 0, 14, 11, "down", 0)                       # 4
    arrow(pic, 31, 13, 14, 11, "down", 1)                      # 5
    arrow(pic, 45, 0, 12, 15, "left", 0)                       # 6
    arrow(pic, 57, 0, 12, 15, "left", 1)                       # 7
    arrow(pic, 69, 0, 12, 15, "right", 0)                      # 8
    arrow(pic, 81, 0, 12, 15, "right", 1)                      # 9
    pic.bitmap(102, 0, NOTE_CURSOR, COLOURS)                   # 10: (102,0)-(110,16)
    pic.bitmap(93, 0, POINTER, COLOURS)                        # 11: (93,0)-(101,16)
    pic.bitmap(111, 0, NOTE, COLOURS)                          # 13: (111,0)-(115,12)
    pic.bitmap(115, 0, NOTE_FX, COLOURS)                       # 14: (115,0)-(120,12)
    pic.bitmap(120, 0, SHARP_FX, COLOURS)                      # 15: (120,0)-(128,15)
    pic.bitmap(129, 0, SHARP, COLOURS)                         # 16: (129,0)-(138,15)
    for n, (symbol, x) in enumerate([("pause", 139), ("play", 165), ("stop", 191),
                                     ("pattern", 217)]):
        play_button(pic, x, 0, symbol, 0)                      # 17, 19, 21, 23
        play_button(pic, x + 13, 0, symbol, 1)                 # 18, 20, 22, 24
    play_button(pic, 244, 0, "loop", 0)                        # 25: loop off
    play_button(pic, 257, 0, "loop", 1, BLUE)                  # 26: loop on


def play_panel(pic):
    """The play panel (y 334 to 399): its body, the five buttons at their
    regions, the three position fields and the eight meter wells."""
    pic.fill(0, 334, 320, 400, DARK_PANEL)
    pic.fill(0, 334, 320, 335, BLACK)
    pic.frame(2, 337, 318, 398, GREY)
    pic.fill(3, 362, 92, 399 - 2, MID_GREY)
    for symbol, x in [("pause", 6), ("play", 21), ("stop", 36), ("pattern", 56)]:
        play_button(pic, x, 369, symbol, 0)
    play_button(pic, 75, 369, "loop", 0)
    # Position fields (the program clears and writes them) with a frame.
    for (x1, y1, x2, y2) in [(149, 351, 168, 362), (124, 365, 168, 375), (149, 382, 168, 392)]:
        pic.frame(x1 - 1, y1 - 1, x2 + 1, y2 + 1, GREY)
        pic.fill(x1, y1, x2, y2, BLACK)
    # Small marks beside the fields: one, two and three dots.
    for n, y in enumerate([355, 369, 386]):
        for k in range(n + 1):
            pic.fill(108 + 4 * k, y, 110 + 4 * k, y + 2, FACE)
    # Meter wells for tracks 1 to 8.
    pic.frame(204, 356, 310, 394, GREY)
    for k in range(1, 9):
        pic.fill(195 + 13 * k, 359, 205 + 13 * k, 391, BLACK)


def bmp_bytes(pic, pal):
    """The picture as an uncompressed 8-bit BMP with a 256-entry palette."""
    image = bytearray()
    for y in range(pic.h - 1, -1, -1):
        image += pic.px[y * pic.w:(y + 1) * pic.w]
    offset = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, pic.w, pic.h, 1, 8, 0, len(image), 2835, 2835, 256, 0)
    table = bytearray()
    for (r, g, b) in pal:
        table += bytes([b * 4, g * 4, r * 4, 0])
    return header + info + table + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_artwork.py OUTFILE")
    pic = Picture(W, H, BACKGROUND)
    icons(pic)
    play_panel(pic)
    with open(sys.argv[1], "wb") as f:
        f.write(bmp_bytes(pic, palette()))


if __name__ == "__main__":
    main()
