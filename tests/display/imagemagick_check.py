#!/usr/bin/env python3
"""Picture files between QELrt and a common viewer's library (ImageMagick):

- a BMP that SaveBmp writes of the mode 3 screen opens in `identify` as a
  320x200 palette picture, and `convert` reads back the palette entries set
  by SetColour on the pixels drawn with them;
- a picture `convert` writes as an uncompressed 256-colour BMP3 and as a
  PCX loads through LoadBmp and LoadPcx, onto the screen (the frame shown
  equals ImageMagick's own reading of the file, each component through the
  DAC's 6 bits) and into a bank (its length counting pixels and palette).

Skipped (status 77) without ImageMagick.
Usage: imagemagick_check.py QELRT
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import pngread  # noqa: E402

SAVE_PROGRAM = """Mode 3
SetColour 1,Rgb(63,0,0)
SetColour 2,Rgb(0,32,16)
SetColour 3,Rgb(5,10,15)
Cls 1
Cls 2,10,10 To 100,50
Cls 3,200,150 To 320,200
SaveBmp "saved.bmp"
Mode 1
Print "saved"
"""

LOAD_PROGRAM = """Mode 3
{load} "{file}"
Update
WaitVbl
{load} "{file}",1
A=Length(1)
Mode 1
Print A
"""


def run_qelrt(qelrt, work, source, shot=None):
    path = os.path.join(work, "prog.qel")
    with open(path, "w") as f:
        f.write(source)
    env = dict(os.environ, QEL_HEADLESS="1", QEL_VIDEO="none", QEL_STDIN_KEYS="0")
    env.pop("DISPLAY", None)
    if shot:
        env["QEL_SHOT"] = shot
    proc = subprocess.run([qelrt, path], env=env, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          timeout=60)
    return proc.returncode, proc.stdout.decode(errors="replace")


def magick_rgb(path):
    """ImageMagick's reading of a picture as 8-bit RGB bytes."""
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout


def through_dac(v):
    """An 8-bit component as the DAC keeps it (6 bits) and the adapter shows it."""
    c = v >> 2
    return (c << 2) | (c >> 4)


def main():
    if not shutil.which("convert") or not shutil.which("identify"):
        print("ImageMagick is not installed")
        return 77
    qelrt = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        status, out = run_qelrt(qelrt, work, SAVE_PROGRAM)
        saved = os.path.join(work, "saved.bmp")
        if status != 0 or not os.path.exists(saved):
            print(out)
            return 1
        info = subprocess.run(["identify", "-format", "%m %w %h %k", saved], stdout=subprocess.PIPE,
                              check=True).stdout.decode().split()
        if info[:3] != ["BMP3", "320", "200"] and info[:3] != ["BMP", "320", "200"]:
            problems.append(f"identify reads the saved BMP as {info}")
        rgb = magick_rgb(saved)
        # Bottom rows first in the file: ImageMagick must give the top row first.
        for (x, y), want in {(0, 0): (252, 0, 0), (10, 10): (0, 128, 64), (99, 49): (0, 128, 64),
                             (319, 199): (20, 40, 60), (100, 50): (252, 0, 0)}.items():
            got = tuple(rgb[(y * 320 + x) * 3:(y * 320 + x) * 3 + 3])
            if got != want:
                problems.append(f"saved BMP pixel {x},{y} reads {got} in ImageMagick, not {want}")

        source = ["-size", "320x200", "gradient:red-blue", "-swirl", "120", "-type", "Palette", "-colors", "256"]
        subprocess.run(["convert", *source, "-compress", "none", "BMP3:" + os.path.join(work, "in.bmp")], check=True)
        subprocess.run(["convert", *source, os.path.join(work, "in.pcx")], check=True)
        for load, name in (("LoadBmp", "in.bmp"), ("LoadPcx", "in.pcx")):
            shot = os.path.join(work, name + ".png")
            status, out = run_qelrt(qelrt, work, LOAD_PROGRAM.format(load=load, file=name), shot)
            if status != 0:
                problems.append(f"{load} of ImageMagick's {name}: {out.strip()}")
                continue
            if out.split()[0] != str(320 * 200 + 773):
                problems.append(f"{load} of {name} into a bank gives the length {out.split()[0]}")
            with open(shot, "rb") as f:
                w, h, shown = pngread.read_rgb(f.read())
            want = bytes(through_dac(v) for v in magick_rgb(os.path.join(work, name)))
            if (w, h) != (320, 200) or shown != want:
                wrong = sum(1 for a, b in zip(shown, want) if a != b)
                problems.append(f"{load} of {name} shows a {w}x{h} frame with {wrong} components unlike ImageMagick's")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
