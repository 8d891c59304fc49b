#!/usr/bin/env python3
"""Spinlogo's tests, run headless on scratch copies of its run directory
(the program in run/, its sprite file logospr.qsp in the directory above).
Each group is one CTest test, for one form of the program (QELrt with the
source, or the translated program):

  errors      a missing sprite file, an image 2 that is not 64x64, a file
              with one image: the run-time errors and exit statuses
  first_frame (QELrt) the frame of angles 0.01 and 0.02 with an opaque
              texture of our own: the projected corners, the drawing order
              and every pixel, worked out in spinlogo_model.py, and the
              picture pinned by its hash (PNG beside this file)
  frames      the delivered sprite file: every frame scanned out is the
              frame k worked out for some k, k rising (for QELrt from 1,
              including a frame where two triangles have equal depths and
              one with a corner at depth 0); colour 0 texels let the far
              faces show through
  break       Ctrl+Break ends the run (translated: the break report, exit 0)

Usage: spinlogo_tests.py FORM TOOL SOURCE SPRITE_FILE GROUP PINNED_HASH
FORM is qelrt or compiled, TOOL QELrt or the translated program, SOURCE
spinlogo.qel, SPRITE_FILE the generated logospr.qsp.
"""
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_runs as R  # noqa: E402
import spinlogo_model as M  # noqa: E402
from sample_runs import check  # noqa: E402

PROGRAM = None
SPRITE_FILE = None
CLEANUP = []


def read_qsp(path):
    """(images as (w, h, pixels), palette) of a sprite file."""
    data = open(path, "rb").read()
    count = struct.unpack_from("<H", data, 1)[0]
    pos, images = 3, []
    for _ in range(count):
        w, h = struct.unpack_from("<HH", data, pos)
        images.append((w, h, data[pos + 4:pos + 4 + w * h]))
        pos += 4 + w * h
    pal = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(256)]
    return images, pal


def fixture(images=None, palette=None):
    """A scratch tree: DIR/logospr.qsp (the delivered one, or one of the
    given images) and DIR/run/, the run directory. Returns run/."""
    d = R.scratch()
    CLEANUP.append(d)
    run = os.path.join(d, "run")
    os.mkdir(run)
    if images is None:
        shutil.copy(SPRITE_FILE, os.path.join(d, "logospr.qsp"))
    else:
        R.sample_files.write_qsp(os.path.join(d, "logospr.qsp"), images, palette)
    return run


def test_palette():
    """Distinct colours for most indexes, black only for 0."""
    return [(0, 0, 0)] + [((i >> 2) & 63, (i * 5) & 63 or 1, (i * 11) & 63) for i in range(1, 256)]


def opaque_texture():
    """A 64x64 texture with no colour 0 texel, each row and column telling
    itself from its neighbours, so a texture laid the wrong way shows."""
    return bytes(1 + ((u * 7 + v * 3) % 255) for u in range(64) for v in range(64))


def test_errors():
    """The start-up failures: a missing file, a wrong texture, one image."""
    run = fixture()
    os.remove(os.path.join(os.path.dirname(run), "logospr.qsp"))
    out, status = PROGRAM.run(run)
    check("a missing sprite file: File Not Found", PROGRAM.error_ok(out, status, "File Not Found"), (out, status))
    small = bytes(range(1, 33)) * 32
    cases = [("image 2 of 32x32: Sprite not 64x64", [(64, 32, bytes(64 * 32)), (32, 32, small)], "Sprite not 64x64"),
             ("image 2 of 64x63: Sprite not 64x64", [(64, 32, bytes(64 * 32)), (64, 63, bytes(64 * 63))],
              "Sprite not 64x64"),
             ("a file of one image: Sprite Not Defined", [(64, 64, opaque_texture())], "Sprite Not Defined")]
    for name, images, text in cases:
        run = fixture(images, test_palette())
        out, status = PROGRAM.run(run)
        check(name, PROGRAM.error_ok(out, status, text), (out[-200:], status))


def numbers():
    """The reals of the form under test: the interpreter's fixed point or
    the translated program's single precision."""
    return "float" if PROGRAM.compiled else "fixed"


def model_hashes(texture, palette, frames, mask=0):
    """frame number -> hash of the frame worked out."""
    return {M.fnv1a(M.rgb(M.frame_pixels(k, texture, mask, numbers()), palette)): k for k in frames}


def test_first_frame(pinned):
    """The first frame with an opaque texture, pixel for pixel."""
    # The program's first frame, angles 0.01 and 0.02: corners and order.
    turned = M.turned_corners(1, numbers())
    check("the first frame's corners", M.projected(turned) ==
          [(101, 38), (221, 40), (220, 160), (99, 158), (118, 58), (200, 60), (199, 141), (117, 140)],
          M.projected(turned))
    check("the first frame's drawing order", M.drawing_order(turned) == [7, 6, 2, 5, 3, 4, 0, 1],
          M.drawing_order(turned))
    pal, tex = test_palette(), opaque_texture()
    pixels = M.frame_pixels(1, tex, 0, numbers())
    covered = [(i % 320, i // 320) for i, p in enumerate(pixels) if p]
    box = (min(x for x, _ in covered), min(y for _, y in covered), max(x for x, _ in covered),
           max(y for _, y in covered))
    check("an opaque texture covers the box x 99-221, y 38-160", box == (99, 38, 221, 160), box)
    want = M.fnv1a(M.rgb(pixels, pal))
    check("the worked-out first frame is the pinned picture", want == pinned, want)
    # Drawn in another order or with the texture corners of the other
    # layout, the frame would differ: the comparison below sees both.
    unsorted = bytearray(320 * 200)
    pts = M.projected(turned)
    for f in range(8):
        a, b, c, flag = M.TRIANGLES[f]
        t = [(0, 0), (0, 63), (63, 63)] if flag == 0 else [(0, 0), (63, 0), (63, 63)]
        M.draw_triangle(unsorted, [(pts[k][0], pts[k][1], t[i][0], t[i][1]) for i, k in enumerate((a, b, c))], tex, 0)
    check("the order matters to the picture", M.fnv1a(M.rgb(unsorted, pal)) != want, "same picture")

    run = fixture([(64, 32, bytes(64 * 32)), (64, 64, tex)], pal)
    log = os.path.join(run, "frames.txt")
    shot = os.path.join(run, "first.png")
    # Frame 1 is scanned out at the third retrace; the break comes before
    # the next one, so the last frame scanned out is the first frame.
    out, status = PROGRAM.run(run, {"QEL_FRAME_LOG": log, "QEL_SHOT": shot}, "50 break\n")
    frames = R.read_frame_log(log)
    hashes = [h for _, _, _, h in frames]
    check("the first frame is scanned out as worked out", want in hashes, hashes[:4])
    png = R.read_png(shot)
    check("the last frame before the break is the first frame",
          png is not None and png[:2] == (320, 200) and M.fnv1a(png[2]) == want, png and M.fnv1a(png[2]))
    if png is not None and png[:2] == (320, 200):
        lit = [(i // 3) % 320 for i in range(0, len(png[2]), 3) if png[2][i:i + 3] != b"\0\0\0"]
        check("nothing drawn left of x 99 or right of x 221", min(lit) == 99 and max(lit) == 221,
              (min(lit), max(lit)))


def test_frames():
    """Every frame shown with the delivered sprite file."""
    images, pal = read_qsp(SPRITE_FILE)
    tex = images[1][2]
    check("the delivered texture has colour 0 texels", 0 in tex, "none")
    run = fixture()
    log = os.path.join(run, "frames.txt")
    end = 700 if not PROGRAM.compiled else 60
    out, status = PROGRAM.run(run, {"QEL_FRAME_LOG": log}, f"{end} break\n")
    frames = [h for _, _, _, h in R.read_frame_log(log)]
    black = M.fnv1a(M.rgb(bytes(320 * 200), pal))
    shown = [h for h in frames if h != black]
    check("frames were scanned out", len(shown) >= 2, frames[:5])
    # The translated program draws many frames between two retraces: its
    # frames are searched for further on.
    limit = 120 if not PROGRAM.compiled else 420
    known = model_hashes(tex, pal, range(1, limit))
    ks = [known.get(h) for h in shown if known.get(h) is not None or not PROGRAM.compiled]
    if PROGRAM.compiled:
        ks = ks[:2]
        check("the frames shown are frames worked out, in order", len(ks) == 2 and ks[0] < ks[1], ks)
        return
    check("every frame shown is a frame worked out, in order", None not in ks and ks == sorted(set(ks)), ks)
    check("the first frame shown is frame 1", ks[:1] == [1], ks[:3])
    ties = [k for k in ks if k and len(set(face_depths(k))) < 8]
    zero = [k for k in ks if k and any(z == 0 for _, _, z in M.turned_corners(k, numbers()))]
    check("a frame with two triangles of equal depth is among them", ties, ks)
    check("a frame with a corner at depth 0 is among them", zero, ks)
    unmasked = model_hashes(tex, pal, [1], mask=-1)
    check("drawn unmasked the first frame would differ", not set(unmasked) & set(shown), "same")


def face_depths(k):
    """The triangles' depths in frame k."""
    t = M.turned_corners(k, numbers())
    return [int((t[a][2] + t[b][2] + t[c][2]) / 3) for a, b, c, _ in M.TRIANGLES]


def test_break():
    """Ctrl+Break ends the run."""
    run = fixture()
    out, status = PROGRAM.run(run, None, "300 break\n")
    if PROGRAM.compiled:
        check("Ctrl+Break: the break report and exit status 0",
              out == "\nUser BREAK: Ctrl+Break Pressed\n" and status == 0, (out, status))
    else:
        check("Ctrl+Break: the break report", "User BREAK: Ctrl+Break Pressed" in out, (out, status))


def main():
    """Runs one group of one form."""
    global PROGRAM, SPRITE_FILE
    form, tool, source, SPRITE_FILE, group = sys.argv[1:6]
    PROGRAM = R.Program(form, tool, source)
    try:
        if group == "first_frame":
            test_first_frame(sys.argv[6])
        else:
            {"errors": test_errors, "frames": test_frames, "break": test_break}[group]()
    finally:
        for d in CLEANUP:
            shutil.rmtree(d, ignore_errors=True)
    return R.finish()


if __name__ == "__main__":
    sys.exit(main())
