#!/usr/bin/env python3
"""Zorbit's data files: the sprite file zorbit_gfx.qsp (26 images on the
transparent colour 1, with the game's palette) and the two 8-bit mono WAV
samples boom1b.wav (explosions) and robosht.wav (shots and bombs).

Usage: make_zorbit.py OUTDIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples"))
import sample_files  # noqa: E402

# Palette entries the pictures use. Entry 1 is the transparent colour (the
# game turns it black); 60 is the ground line, 170 the stars; the title
# colour (48, 9, 16) is held by entry 40 only.
SHIP, SHIP_LIGHT, SHOT, FLAME, FLAME_HOT = 20, 21, 22, 23, 24
ALIEN1, ALIEN2, ALIEN3, EYE, DIGIT = 30, 31, 32, 33, 34


def palette():
    """The 256 entries (red, green, blue 0-63) of the sprite file."""
    pal = []
    for i in range(256):
        # A dim ramp for the unused entries, never matching the named ones.
        pal.append(((i * 7) % 40 + 2, (i * 3) % 30 + 2, (i * 5) % 36 + 2))
    named = {0: (0, 0, 0), 1: (63, 0, 63), SHIP: (10, 40, 63), SHIP_LIGHT: (50, 60, 63),
             SHOT: (63, 63, 20), FLAME: (63, 30, 0), FLAME_HOT: (63, 58, 30),
             ALIEN1: (60, 10, 10), ALIEN2: (10, 60, 10), ALIEN3: (60, 40, 60), EYE: (63, 63, 63),
             DIGIT: (63, 63, 0), 40: (48, 9, 16), 60: (0, 40, 0), 170: (63, 63, 63)}
    for k, v in named.items():
        pal[k] = v
    return pal


def blank(w, h):
    """A w x h picture of the transparent colour."""
    return [[1] * w for _ in range(h)]


def ship():
    """Image 1, 16 x 16: the player's ship, nose up."""
    p = blank(16, 16)
    for y in range(16):
        half = y // 2
        for x in range(8 - half - 1, 8 + half + 1):
            if 0 <= x < 16:
                p[y][x] = SHIP
    for y in range(4, 10):
        p[y][7] = p[y][8] = SHIP_LIGHT
    return p


def alien(colour, frame, kind):
    """An alien, 16 x 16, in one of its two animation frames."""
    p = blank(16, 16)
    for y in range(3, 12):
        for x in range(2 + (kind % 2), 14 - (kind % 2)):
            p[y][x] = colour
    for x in (5, 10):
        p[6][x] = EYE
    legs = (1, 4, 11, 14) if frame == 0 else (3, 6, 9, 12)
    for x in legs:
        p[12][x] = p[13][x] = p[14][x] = colour
    if kind == 2:
        p[1][4] = p[2][5] = p[1][11] = p[2][10] = colour
    return p


def shot():
    """Image 4, 3 x 8: the shot and the bombs."""
    p = blank(3, 8)
    for y in range(8):
        p[y][1] = SHOT
        if 2 <= y <= 5:
            p[y][0] = p[y][2] = SHOT
    return p


def explosion(k):
    """Images 5 to 12, 16 x 16: a fireball growing (k 0 to 7) and breaking up."""
    p = blank(16, 16)
    r = 2 + k if k < 5 else 7
    for y in range(16):
        for x in range(16):
            d2 = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d2 <= r * r and (k < 5 or (x + y + k) % 3 == 0):
                p[y][x] = FLAME_HOT if d2 <= (r * r) / 4 else FLAME
    return p


# 3 x 5 digit shapes, scaled by 4 x 4 into 12 x 20 images.
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111",
          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
          "111101111101111", "111101111001111"]


def digit(n):
    """Images 13 to 22, 12 x 20: the digits 0 to 9."""
    p = blank(12, 20)
    for i, c in enumerate(DIGITS[n]):
        if c == "1":
            cx, cy = i % 3, i // 3
            for y in range(cy * 4, cy * 4 + 4):
                for x in range(cx * 4, cx * 4 + 4):
                    p[y][x] = DIGIT
    return p


def images():
    """The 26 images in their numbering."""
    imgs = [ship(), alien(ALIEN2, 0, 0), alien(ALIEN2, 1, 0), shot()]
    imgs += [explosion(k) for k in range(8)]
    imgs += [digit(n) for n in range(10)]
    imgs += [alien(ALIEN3, 0, 1), alien(ALIEN3, 1, 1), alien(ALIEN1, 0, 2), alien(ALIEN1, 1, 2)]
    assert len(imgs) == 26
    return imgs


def write_qsp(path, imgs, pal):
    """Writes a sprite file of images given as lists of pixel rows."""
    sample_files.write_qsp(path, [(len(p[0]), len(p), b"".join(bytes(row) for row in p)) for p in imgs], pal)


def write_wav(path, samples, rate=11025):
    """Writes 8-bit unsigned mono PCM samples as a WAV file."""
    sample_files.write_file(path, sample_files.wav_bytes(samples, rate))


def boom():
    """A burst of noise dying away over 0.4 s."""
    out, seed, n = [], 12345, 4410
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        amp = 110 * (n - i) / n
        out.append(128 + int(amp * (((seed >> 16) & 255) / 127.5 - 1.0)))
    return out


def zap():
    """A square wave falling in pitch over 0.12 s."""
    out, phase = [], 0.0
    for i in range(1323):
        phase += (1800 - i) / 11025.0
        out.append(128 + (80 if (phase % 1.0) < 0.5 else -80))
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_qsp(os.path.join(out, "zorbit_gfx.qsp"), images(), palette())
    write_wav(os.path.join(out, "boom1b.wav"), boom())
    write_wav(os.path.join(out, "robosht.wav"), zap())


if __name__ == "__main__":
    main()
