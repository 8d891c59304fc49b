#!/usr/bin/env python3
"""Airfray's data files: the background af_back.bmp (320 x 410, 8 bits, the
game's palette; the airfield, the tree in the middle and the logo strip at
y 365 to 405), the sprite file af_gfxs.qsp (71 images on the transparent
colour 0) and the 8-bit mono samples prop1.wav (engine) and boom1b.wav
(explosions and shots).

Usage: make_airfray.py OUTDIR
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples"))
import sample_files  # noqa: E402

W, H = 320, 410
# Palette entries the pictures use; 200 to 209 are the bright colours the
# title line blinks in, and (48, 9, 16) is held by entry 40 only.
SKY0, GRASS, EARTH, TRUNK, LEAVES, RUNWAY = 1, 10, 11, 12, 13, 14
LOGO, LOGO_EDGE = 20, 21
PLANE1, PLANE1_DARK, PLANE2, PLANE2_DARK, BULLET = 30, 31, 32, 33, 34
BALLOON, BASKET, CLOUD, FIRE, FIRE_HOT, DIGIT = 35, 36, 37, 38, 39, 41


def palette():
    """The 256 entries (red, green, blue 0-63)."""
    pal = [((i * 5) % 30 + 3, (i * 11) % 30 + 3, (i * 7) % 30 + 3) for i in range(256)]
    for k in range(9):                      # sky, light at the horizon
        pal[SKY0 + k] = (10 + 3 * k, 20 + 3 * k, 50 + k)
    named = {0: (0, 0, 0), GRASS: (8, 40, 8), EARTH: (30, 20, 8), TRUNK: (25, 14, 4), LEAVES: (4, 30, 4),
             RUNWAY: (24, 24, 24), LOGO: (63, 50, 0), LOGO_EDGE: (40, 20, 0), PLANE1: (60, 10, 10),
             PLANE1_DARK: (35, 4, 4), PLANE2: (10, 20, 60), PLANE2_DARK: (4, 8, 35), BULLET: (63, 63, 63),
             BALLOON: (63, 40, 0), BASKET: (30, 16, 4), CLOUD: (58, 58, 60), FIRE: (63, 30, 0),
             FIRE_HOT: (63, 60, 30), 40: (48, 9, 16), DIGIT: (63, 63, 20)}
    for k in range(10):
        named[200 + k] = (63, 20 + 4 * k, 63 - 5 * k)
    for k, v in named.items():
        pal[k] = v
    return pal


def background():
    """The picture, rows top to bottom."""
    rows = []
    for y in range(H):
        if y < 300:
            row = [SKY0 + min(8, y // 34)] * W
        elif y < 345:
            row = [GRASS] * W
        elif y < 365:
            row = [EARTH] * W
        else:
            row = [0] * W
        rows.append(row)
    for x in range(0, W):                   # the runways at both ends
        if x < 100 or x > 180:
            for y in range(343, 347):
                rows[y][x] = RUNWAY
    for y in range(286, 345):               # the tree in the middle
        for x in range(134, 142):
            rows[y][x] = TRUNK
    for y in range(230, 300):
        for x in range(112, 165):
            if ((x - 138) / 26.0) ** 2 + ((y - 262) / 34.0) ** 2 <= 1.0:
                rows[y][x] = LEAVES
    # The logo strip, y 365 to 405: "AIRFRAY" in block letters on colour 0.
    letters = {"A": "010101111101101", "I": "111010010010111", "R": "110101110101101",
               "F": "111100110100100", "Y": "101101010010010"}
    for i, ch in enumerate("AIRFRAY"):
        for j, c in enumerate(letters[ch]):
            if c == "1":
                cx, cy = j % 3, j // 3
                for y in range(368 + cy * 7, 368 + cy * 7 + 7):
                    for x in range(10 + i * 40 + cx * 9, 10 + i * 40 + cx * 9 + 9):
                        rows[y][x] = LOGO if (x + y) % 9 else LOGO_EDGE
    return rows


def write_bmp(path, rows, pal):
    """Writes an uncompressed 8-bit BMP (bottom-up rows, 4-byte aligned)."""
    body = b"".join(bytes(r) for r in reversed(rows))
    colours = b"".join(bytes((b << 2, g << 2, r << 2, 0)) for r, g, b in pal)
    offset = 14 + 40 + len(colours)
    head = b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset)
    head += struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(body), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(head + colours + body)


def blank(w, h):
    return [[0] * w for _ in range(h)]


def disc(w, h, cx, cy, rx, ry, colour, p=None):
    """An ellipse filled into a picture (a new one when p is None)."""
    p = p or blank(w, h)
    for y in range(h):
        for x in range(w):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                p[y][x] = colour
    return p


def aircraft(angle, body, dark):
    """A 24 x 24 aircraft whose nose points at the screen angle (degrees,
    clockwise from the right): a fuselage, wings across it, a tail fin."""
    p = blank(24, 24)
    a = math.radians(angle)
    ux, uy = math.cos(a), math.sin(a)
    vx, vy = -uy, ux
    for t in range(-90, 91):
        s = t / 10.0
        for q in (-0.6, 0.0, 0.6):
            x, y = 11.5 + ux * s + vx * q, 11.5 + uy * s + vy * q
            p[int(round(y))][int(round(x))] = body
    for t in range(-70, 71):                # wings, a little ahead of the centre
        s = t / 10.0
        x, y = 11.5 + ux * 1.5 + vx * s, 11.5 + uy * 1.5 + vy * s
        p[int(round(y))][int(round(x))] = dark
    for t in range(0, 31):                  # the tail fin, on the upper side at heading 0
        s = t / 10.0
        x, y = 11.5 - ux * 8 - vx * s, 11.5 - uy * 8 - vy * s
        p[int(round(y))][int(round(x))] = dark
    x, y = 11.5 + ux * 9.5, 11.5 + uy * 9.5  # the nose tip
    p[int(round(y))][int(round(x))] = BULLET
    return p


DIGIT_SHAPES = ["111101101101111", "010110010010111", "111001111100111", "111001111001111",
                "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                "111101111101111", "111101111001111"]


def digit(n):
    """A 24 x 30 digit: 3 x 5 cells of 8 x 6 pixels."""
    p = blank(24, 30)
    for j, c in enumerate(DIGIT_SHAPES[n]):
        if c == "1":
            cx, cy = j % 3, j // 3
            for y in range(cy * 6, cy * 6 + 6):
                for x in range(cx * 8, cx * 8 + 8):
                    p[y][x] = DIGIT
    return p


def images():
    """The 71 images in their numbering."""
    filler = [[0, 0], [0, 0]]
    imgs = {1: filler, 2: filler, 9: filler}
    imgs[3] = [[BULLET] * 2 for _ in range(2)]
    balloon = disc(12, 16, 5.5, 5.5, 5.5, 5.5, BALLOON)
    for y in range(12, 16):
        for x in range(4, 8):
            balloon[y][x] = BASKET
    imgs[4] = balloon
    for k in range(4):                      # clouds of four sizes
        w, h = 24 + 8 * k, 10 + 3 * k
        p = disc(w, h, w * 0.35, h * 0.55, w * 0.3, h * 0.45, CLOUD)
        imgs[5 + k] = disc(w, h, w * 0.62, h * 0.5, w * 0.36, h * 0.48, CLOUD, p)
    for k in range(4):                      # explosion: image 13 first, 10 last and largest
        r = 3 + 2 * (3 - k)
        p = disc(16, 16, 7.5, 7.5, r, r, FIRE)
        imgs[10 + k] = disc(16, 16, 7.5, 7.5, r / 2.0, r / 2.0, FIRE_HOT, p)
    for k in range(24):
        imgs[14 + k] = aircraft(15 * k, PLANE1, PLANE1_DARK)
        imgs[38 + k] = aircraft(180 + 15 * k, PLANE2, PLANE2_DARK)
    for n in range(10):
        imgs[62 + n] = digit(n)
    return [imgs[i] for i in range(1, 72)]


def write_qsp(path, imgs, pal):
    """Writes a sprite file of images given as lists of pixel rows."""
    sample_files.write_qsp(path, [(len(p[0]), len(p), b"".join(bytes(row) for row in p)) for p in imgs], pal)


def write_wav(path, samples, rate=11025):
    """Writes 8-bit unsigned mono PCM samples as a WAV file."""
    sample_files.write_file(path, sample_files.wav_bytes(samples, rate))


def engine():
    """A low buzz of 0.03 s."""
    return [128 + (40 if (i // 20) % 2 else -40) for i in range(330)]


def boom():
    """A burst of noise dying away over 0.4 s."""
    out, seed, n = [], 777, 4410
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(128 + int(110 * (n - i) / n * (((seed >> 16) & 255) / 127.5 - 1.0)))
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pal = palette()
    write_bmp(os.path.join(out, "af_back.bmp"), background(), pal)
    write_qsp(os.path.join(out, "af_gfxs.qsp"), images(), pal)
    write_wav(os.path.join(out, "prop1.wav"), engine())
    write_wav(os.path.join(out, "boom1b.wav"), boom())


if __name__ == "__main__":
    main()
