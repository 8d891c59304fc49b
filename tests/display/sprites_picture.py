#!/usr/bin/env python3
"""The picture test of the sprite pastes: a Qel Basic program
(sprites_picture.qel) draws three images, grabs them into the sprite store
and pastes them into the main screen and into a screen bank: plain and
masked, mirrored each way, turned by Rotate, scaled by ZoomIn, and partly
off the screen. Run through QELrt headless, its last frame (QEL_SHOT) must
equal pixel for pixel the picture worked out here from the paste rules
(the mirror codes, the turn through the one-degree single-precision sine
and cosine tables, the zoom scaling), and hash to the value pinned beside
the PNG (sprites_picture.png).

Usage: sprites_picture.py QELRT HASH
Exit status 0 when every check holds, 1 otherwise.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screens_picture  # noqa: E402
from screens_picture import Screen, copy  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MASK = 0


def f32(v):
    """v rounded to single precision."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def trig_tables():
    """720 entries one degree apart: the angle accumulated in single
    precision by 0.017453 a step, its sine and cosine rounded to single."""
    sin_t, cos_t, angle, step = [], [], 0.0, f32(0.017453)
    for _ in range(720):
        sin_t.append(f32(math.sin(angle)))
        cos_t.append(f32(math.cos(angle)))
        angle = f32(angle + step)
    return sin_t, cos_t


SIN, COS = trig_tables()


class Image:
    """A sprite image: width, height and rows of colour indices."""

    def __init__(self, w, h, px):
        self.w, self.h, self.px = w, h, px


def grab(screen, x1, y1, x2, y2):
    """Columns x1..x2-1 of rows y1..y2-1 (the corners put in order); 0 off the screen."""
    x1, x2 = min(x1, x2), max(x1, x2)
    y1, y2 = min(y1, y2), max(y1, y2)
    inside = lambda x, y: 0 <= x < screen.w and 0 <= y < screen.h
    return Image(x2 - x1, y2 - y1, [[screen.px[y][x] if inside(x, y) else 0 for x in range(x1, x2)]
                                    for y in range(y1, y2)])


def split(number):
    """An image number's mirror code and the number without it."""
    m = 0
    if number > 19999:
        m, number = 2, number - 20000
    if number > 9999:
        m, number = m + 1, number - 10000
    return m, number


def put(screen, x, y, c):
    if 0 <= x < screen.w and 0 <= y < screen.h:
        screen.px[y][x] = c


def paste(screen, x, y, img, mirror, masked):
    """Pixel (i, j) of the destination from row i (h-1-i for code 2) and
    column j (w-1-j for code 1) of the image; masked skips the mask colour."""
    for i in range(img.h):
        for j in range(img.w):
            r = img.h - 1 - i if mirror & 2 else i
            c = img.w - 1 - j if mirror & 1 else j
            p = img.px[r][c]
            if not masked or p != MASK:
                put(screen, x + j, y + i, p)


def rotate(screen, x, y, img, angle, masked):
    """Each radius r below the larger side and degree j: the source pixel at
    (w div 2 + r cos j, h div 2 + r sin j) goes to (x + w div 2 + r cos (j+a),
    y + h div 2 + r sin (j+a)), every position truncated toward zero, in
    single precision."""
    a = (angle % 360 + 360) % 360
    cx, cy = float(img.w // 2), float(img.h // 2)
    for r in range(max(img.w, img.h)):
        for j in range(360):
            sc = int(f32(cx + f32(r * COS[j])))
            sr = int(f32(cy + f32(r * SIN[j])))
            if not (0 <= sc < img.w and 0 <= sr < img.h):
                continue
            p = img.px[sr][sc]
            if masked and p == MASK:
                continue
            put(screen, x + int(f32(cx + f32(r * COS[j + a]))), y + int(f32(cy + f32(r * SIN[j + a]))), p)


def zoom_counts(src, dst):
    """How many times each source column is written when src is scaled to dst."""
    counts = []
    if dst >= src:
        extra = dst - src
        per = extra // src
        rest = extra - src * per
        step = src // rest if rest else 0
        counter = 0
        for _ in range(src):
            n = 1 + per
            counter += 1
            if step and counter > step:
                n += 1
                counter = 0
            counts.append(n)
        return counts
    ratio = f32(f32(src) / f32(src - dst))
    counter = 0
    for _ in range(src):
        counter += 1
        if ratio > counter:
            counts.append(1)
        else:
            counts.append(0)
            counter = 0
    return counts


def zoom(screen, x, y, img, zw, zh, masked):
    """Columns and rows written as often as the scaling says, from (x, y) on."""
    cols, rows = zoom_counts(img.w, zw), zoom_counts(img.h, zh)
    ty = y
    for i in range(img.h):
        for _ in range(rows[i]):
            tx = x
            for j in range(img.w):
                p = img.px[i][j]
                for _ in range(cols[j]):
                    if not masked or p != MASK:
                        put(screen, tx, ty, p)
                    tx += 1
            ty += 1


def expected():
    """The picture the program leaves, step by step as it draws."""
    main = Screen(320, 200)
    main.cls(0, 0, 6, 4, 4)
    main.cls(0, 0, 2, 2, 2)
    main.cls(5, 3, 6, 4, 14)
    main.cls(3, 1, 4, 3, 0)
    store = {1: grab(main, 0, 0, 6, 4)}
    main.cls(10, 0, 11, 10, 15)
    store[2] = grab(main, 10, 0, 11, 10)
    main.cls(20, 0, 28, 8, 2)
    main.cls(20, 0, 24, 4, 4)
    main.cls(26, 2, 28, 8, 0)
    main.cls(20, 7, 28, 8, 14)
    store[3] = grab(main, 20, 0, 28, 8)
    main.cls(0, 0, 320, 200, 1)

    def icon(s, x, y, number, masked=False):
        m, n = split(number)
        paste(s, x, y, store[n], m, masked)

    for k, code in enumerate((1, 10001, 20001, 30001)):
        icon(main, 10 + 10 * k, 10, code)
        icon(main, 10 + 10 * k, 20, code, masked=True)
    rotate(main, 100, 40, store[2], 90, True)
    rotate(main, 120, 40, store[3], -45, True)
    rotate(main, 140, 40, store[1], 180, False)
    rotate(main, 160, 40, store[3], 30, False)
    rotate(main, 200, 40, store[3], 0, True)
    zoom(main, 10, 100, store[1], 15, 10, True)
    zoom(main, 40, 100, store[3], 3, 2, False)
    zoom(main, 60, 100, store[3], 20, 20, True)
    zoom(main, 90, 100, store[1], 5, 13, False)
    icon(main, -3, 150, 10001)
    icon(main, 316, 196, 1, masked=True)
    zoom(main, 150, -30, store[3], 12, 40, False)
    bank = Screen(40, 30, 14)
    icon(bank, 30, 20, 30003)
    rotate(bank, 5, 5, store[3], 90, True)
    zoom(bank, 15, 2, store[1], 16, 4, True)
    copy(bank, 0, 0, 40, 30, main, 250, 120)
    return main


def main():
    qelrt, pinned = sys.argv[1], sys.argv[2]
    frame = screens_picture.run(qelrt, os.path.join(HERE, "sprites_picture.qel"))
    if frame is None:
        return 1
    return screens_picture.compare(frame, expected(), pinned)


if __name__ == "__main__":
    sys.exit(main())
