#!/usr/bin/env python3
"""Zorbit's tests, run headless in a copy of its run directory, either
through QELrt (the runner is QELrt) or as the translated program. Groups:

  data       the generated sprite file and samples
  title      the first frames: title texts, life icons, score, the ground
  formation  the formation's place in every frame from the first: offset
             (30, 30), one pixel a frame, the turns at frames 32, 73 and
             115 with their drops of 3, the animation frame every 6 frames
  shooting   one shot at the formation scores 5; the sound capture holds
             the shot
  divers     Space held for 20 s: the score grows by 5 for an alien shot in
             the formation and by 10 for a diver (this run's random numbers
             send divers through the line of fire), drawn digit by digit
             16 pixels apart up to 100
  ship_hit   the first bomb or diver that hits the ship (at 5.3 s of this
             run's random numbers): the explosion runs images 5 to 12, a
             life icon goes, and the ship is back 30 frames later

Expected pictures are worked out from the game's rules and the images'
geometry, never taken from an earlier run.

Usage: zorbit_tests.py RUN_DIR GROUP RUNNER
"""
import os
import shutil
import struct
import atexit
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "display"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples"))
import pngread  # noqa: E402
from sample_runs import check, finish  # noqa: E402


def rgb(entry):
    """The 8-bit colour the scan-out gives a 6-bit palette entry."""
    return tuple((c << 2) | (c >> 4) for c in entry)


RED = rgb((60, 10, 10))       # row-1 aliens
GREEN = rgb((10, 60, 10))     # rows 2 and 3
PINK = rgb((60, 40, 60))      # rows 4 and 5
TITLE = rgb((48, 9, 16))
SHIP = rgb((10, 40, 63))
DIGIT = rgb((63, 63, 0))
GROUND = rgb((0, 40, 0))
BLACK = (0, 0, 0)
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111",
          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
          "111101111101111", "111101111001111"]
# The first retrace comes 13.139 ms after the start, then one every 14.268 ms;
# a shot half-way between two retraces captures the frame of the first.
RETRACE0, PERIOD = 13.139, 14.268


class Picture:
    """A captured frame."""

    def __init__(self, path):
        self.w, self.h, self.px = pngread.read_rgb(open(path, "rb").read())

    def at(self, x, y):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return None
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])


def run(runner, script_lines, env=None, timeout=120):
    """Runs Zorbit in a scratch copy of its run directory with an input
    script: (exit status, output, the directory)."""
    d = tempfile.mkdtemp(prefix="zorbit")
    atexit.register(shutil.rmtree, d, True)
    for f in os.listdir(RUN_DIR):
        if f.endswith((".QEL", ".qsp", ".wav")):
            shutil.copy(os.path.join(RUN_DIR, f), d)
    with open(os.path.join(d, "input.txt"), "w") as f:
        f.write("\n".join(script_lines) + "\n")
    e = dict(os.environ)
    e.update({"QEL_HEADLESS": "1", "QEL_STDIN_KEYS": "0", "QEL_INPUT": "input.txt",
              "QEL_DATETIME": "2001-02-03 04:05:06.07"})
    e.update(env or {})
    cmd = [runner, "ZORBIT.QEL"] if os.path.basename(runner).startswith("QELrt") else [runner]
    p = subprocess.run(cmd, cwd=d, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=timeout)
    return p.returncode, p.stdout.decode("latin-1"), d


def shot_script(count, extra=()):
    """Shots s0.png ... between retraces 0 .. count-1, the extra events, the end."""
    lines = list(extra)
    for k in range(count):
        lines.append(f"{round(RETRACE0 + PERIOD * k + 7)} shot s{k}.png")
    lines.append(f"{round(RETRACE0 + PERIOD * count + 7)} end")
    lines.sort(key=lambda l: int(l.split()[0]))
    return lines


# Pixels of a row-1 alien image (both frames): body from column 2 to 13 and
# row 3 to 11, eyes at (5, 6) and (10, 6), nothing at rows 2 and 12 between
# the antennae and the legs.
SIGNATURE = [(2, 4, True), (13, 10, True), (7, 6, True), (1, 4, False), (14, 4, False),
             (7, 2, False), (5, 6, False), (10, 6, False), (7, 12, False)]


def formation(pic):
    """(offset x, offset y, animation frame) of the formation in a picture,
    found from the top row's red aliens: each alien's body starts 2 pixels
    into its 16-pixel image and 3 below its top; legs of animation frame 0
    stand in the image's column 1, of frame 1 in column 3. None when fewer
    than 10 of the 14 aliens are found."""
    best = None
    for oy in range(20, 60):
        for ox in range(-2, 50):
            n = 0
            for c in range(14):
                x, y = ox + 20 * c + 1, oy + 2
                if all((pic.at(x + ix, y + iy) == RED) == want for ix, iy, want in SIGNATURE):
                    n += 1
            if n >= 10 and (best is None or n > best[0]):
                best = (n, ox, oy)
    if best is None:
        return None
    _, ox, oy = best
    votes = [0, 0]
    for c in range(14):
        x = ox + 20 * c + 1
        leg0 = pic.at(x + 1, oy + 2 + 13) == RED
        leg1 = pic.at(x + 3, oy + 2 + 13) == RED
        if leg0 != leg1:
            image_frame = 0 if leg0 else 1
            # Alien c shows image frame c mod 2 in frame A, the other in B.
            votes[image_frame ^ (c % 2)] += 1
    return ox, oy, (0 if votes[0] > votes[1] else 1)


def model(frames):
    """The formation as frames 1 .. frames show it: the offset before the
    frame's move and the animation frame, for the whole formation (left
    edge x 1, right edge x 261)."""
    ox, oy, right, shown = 30, 30, False, []
    for n in range(1, frames + 1):
        shown.append((ox, oy, (n // 6) % 2))
        if not right:
            ox -= 1
            if ox + 1 < 0:
                right, oy = True, oy + 3
        if right:
            ox += 1
            if ox + 261 > 300:
                right, oy = False, oy + 3
    return shown


def read_score(pic):
    """The number drawn at the score's place (digit k at x 16k, y 375)."""
    text = ""
    for k in range(1, 8):
        cells = ""
        for i in range(15):
            cx, cy = i % 3, i // 3
            cells += "1" if pic.at(16 * k + 4 * cx + 2, 375 + 4 * cy + 2) == DIGIT else "0"
        if cells == "0" * 15:
            break
        text += str(DIGITS.index(cells)) if cells in DIGITS else "?"
    return text


def test_data():
    data = open(os.path.join(RUN_DIR, "zorbit_gfx.qsp"), "rb").read()
    check("sprite file starts with 'f'", data[0] == 102, data[0])
    count = struct.unpack_from("<H", data, 1)[0]
    check("sprite file holds 26 images", count == 26, count)
    pos, sizes = 3, []
    for _ in range(count):
        w, h = struct.unpack_from("<HH", data, pos)
        sizes.append((w, h, data[pos + 4:pos + 4 + w * h]))
        pos += 4 + w * h
    check("a palette block of 769 bytes ends the file", len(data) - pos == 769, len(data) - pos)
    limits = {1: (16, 30), 2: (16, 20), 3: (16, 20), 23: (16, 20), 24: (16, 20), 25: (16, 20), 26: (16, 20)}
    limits.update({n: (16, 25) for n in range(13, 23)})
    for n, (mw, mh) in limits.items():
        w, h, _ = sizes[n - 1]
        check(f"image {n} is at most {mw}x{mh}", 0 < w <= mw and 0 < h <= mh, (w, h))
    check("the ship, the aliens and the shot stand on colour 1 (transparent)",
          all(sizes[n - 1][2][0] == 1 for n in (1, 2, 3, 4, 23, 24, 25, 26)))
    for name in ("boom1b.wav", "robosht.wav"):
        w = open(os.path.join(RUN_DIR, name), "rb").read()
        fmt = struct.unpack_from("<4sI4s4sIHHIIHH", w, 0)
        check(f"{name} is 8-bit mono PCM WAV", fmt[0] == b"RIFF" and fmt[2] == b"WAVE" and fmt[5] == 1
              and fmt[6] == 1 and fmt[10] == 8, fmt)


def test_title():
    rc, out, d = run(RUNNER, shot_script(8))
    check("the run ends with status 0 and prints nothing", rc == 0 and out == "", (rc, out))
    pic = Picture(os.path.join(d, "s7.png"))
    check("the picture is 320x400", (pic.w, pic.h) == (320, 400), (pic.w, pic.h))
    title1 = {pic.at(x, y) for x in range(140, 220) for y in range(370, 378)}
    title2 = {pic.at(x, y) for x in range(115, 275) for y in range(380, 388)}
    check("'* Zorbit *' is written at (140,370) in the title colour", TITLE in title1, title1)
    check("'Written in QEL Basic' is written at (115,380) in the title colour", TITLE in title2, title2)
    check("nothing of the title left of x 115 or below y 390",
          all(pic.at(x, y) != TITLE for x in range(0, 115) for y in range(360, 400))
          and all(pic.at(x, y) != TITLE for x in range(0, 320) for y in range(390, 400)))
    # The ship image's bottom row spans its whole width: icons at 260 and 276.
    for x in (260, 276):
        check(f"a life icon at ({x},365)", pic.at(x + 7, 365 + 15) == SHIP and pic.at(x + 7, 365 + 2) == SHIP,
              pic.at(x + 7, 380))
    check("no third life icon", pic.at(292 + 7, 380) == BLACK, pic.at(299, 380))
    check("the score 0 is image 13 at (16,375)", read_score(pic) == "0", read_score(pic))
    check("the ground line runs along y 360", all(pic.at(x, 360) == GROUND for x in range(0, 320)))
    check("the ship at (130,329)", pic.at(130 + 7, 329 + 15) == SHIP and pic.at(129, 344) != SHIP)
    f = formation(pic)
    check("the formation is on the screen", f is not None, f)
    if f:
        ox, oy, _ = f
        for r, colour in ((0, RED), (1, GREEN), (2, GREEN), (3, PINK), (4, PINK)):
            found = sum(pic.at(ox + 20 * c + 1 + 7, oy + 26 * r + 2 + 8) == colour for c in range(14))
            check(f"row {r} of aliens at y offset + {26 * r + 2} in its colour", found >= 10, found)


def test_formation():
    frames = 130
    rc, out, d = run(RUNNER, shot_script(frames + 6))
    check("the run ends with status 0", rc == 0, (rc, out))
    seen = []
    for k in range(frames + 6):
        f = formation(Picture(os.path.join(d, f"s{k}.png")))
        if f is not None and (not seen or seen[-1] != f):
            seen.append(f)
    want = model(frames)
    check("the first frame shows the formation at offset (30,30), animation frame A",
          seen[:1] == want[:1], seen[:1])
    got = seen[:frames]
    for n in (31, 32, 33, 34, 72, 73, 74, 114, 115, 116):
        check(f"frame {n} shows the formation at {want[n - 1]}", len(got) >= n and got[n - 1] == want[n - 1],
              got[n - 1] if len(got) >= n else len(got))
    check("every frame 1 to 130 as the rules give it", got == want,
          next(((i + 1, g, w) for i, (g, w) in enumerate(zip(got, want)) if g != w), len(got)))


def test_shooting():
    # Space pressed in frame 10: the shot rises 10 a frame from y 309 and
    # meets the bottom row of the formation's column above x 135.
    wav = "sound.wav"
    start = round(RETRACE0 + PERIOD * 12)
    rc, out, d = run(RUNNER, shot_script(60, [f"{start} down space", f"{start + 30} up space"]),
                     env={"QEL_AUDIO": "wav:" + wav})
    check("the run ends with status 0", rc == 0, (rc, out))
    scores = [read_score(Picture(os.path.join(d, f"s{k}.png"))) for k in range(60)]
    check("the score starts at 0", scores[6] == "0", scores[6])
    check("one hit in the formation scores 5", scores[-1] == "5", scores[-1])
    changes = [s for i, s in enumerate(scores) if i == 0 or s != scores[i - 1]]
    check("the score goes from 0 to 5 and nothing else", changes[-2:] == ["0", "5"], changes)
    last = Picture(os.path.join(d, "s59.png"))
    check("the idle shot waits at (135,319) above the ship", last.at(136, 320) == rgb((63, 63, 20)),
          last.at(136, 320))
    data = open(os.path.join(d, wav), "rb").read()
    check("the sound capture holds sound (the shot and the explosion)",
          len(data) > 44 and any(b != 128 for b in data[44:]), len(data))


def sprite_at(pic, n, x, y, rows):
    """True when the first rows of image n are drawn with their top-left at
    (x, y) (colour 1 is transparent)."""
    w, h, px = IMAGES[n]
    return all(pic.at(x + i % w, y + i // w) == PALETTE[px[i]] for i in range(w * min(h, rows)) if px[i] != 1)


def load_images():
    """The images and palette (as the screen shows them) of the sprite file."""
    data = open(os.path.join(RUN_DIR, "zorbit_gfx.qsp"), "rb").read()
    count, pos, imgs = struct.unpack_from("<H", data, 1)[0], 3, [None]
    for _ in range(count):
        w, h = struct.unpack_from("<HH", data, pos)
        imgs.append((w, h, data[pos + 4:pos + 4 + w * h]))
        pos += 4 + w * h
    pal = [rgb(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(256)]
    return imgs, pal


def test_divers():
    # One shot every 4 frames at most reaches the formation (15 frames of
    # flight), so a picture every 4 frames sees every hit on its own.
    lines = ["100 down space"] + [f"{1000 + 57 * k} shot s{k}.png" for k in range(350)] + ["21000 end"]
    rc, out, d = run(RUNNER, lines)
    check("the run ends with status 0", rc == 0, (rc, out))
    scores = [read_score(Picture(os.path.join(d, f"s{k}.png"))) for k in range(350)]
    check("every picture shows a score", all(s.isdigit() for s in scores), [s for s in scores if not s.isdigit()][:3])
    values = [int(s) for s in scores if s.isdigit()]
    # A new game (the ships lost or the formation down) starts again at 0.
    steps = [b - a for a, b in zip(values, values[1:]) if b != a and b != 0]
    check("the score only grows, by 5 or by 10, or starts again at 0", steps and all(x in (5, 10) for x in steps), steps)
    check("aliens in the formation score 5", steps.count(5) >= 10, steps)
    check("divers score 10", steps.count(10) >= 1, steps)
    check("three digits are drawn once the score reaches 100", max(values) >= 100, max(values))


def test_ship_hit():
    first = 5000
    count = 100
    lines = [f"{round(RETRACE0 + PERIOD * k + 7)} shot s{k - 350}.png" for k in range(350, 350 + count)]
    lines.append(f"{round(RETRACE0 + PERIOD * (350 + count) + 7)} end")
    assert RETRACE0 + PERIOD * 350 > first
    rc, out, d = run(RUNNER, lines)
    check("the run ends with status 0", rc == 0, (rc, out))
    pics = []
    for k in range(count):
        p = Picture(os.path.join(d, f"s{k}.png"))
        if not pics or pics[-1].px != p.px:
            pics.append(p)
    # The ship's explosion (sprite 2 at (130, 333)) above the row where
    # sprite 1's explosion starts (y 344).
    boom = [next((n for n in range(5, 13) if sprite_at(p, n, 130, 333, 11)), None) for p in pics]
    start = next((i for i, n in enumerate(boom) if n == 5), None)
    check("the ship explodes", start is not None, boom)
    if start is None:
        return
    # A frame that takes longer than a retrace can hide the one after it
    # from the captures, so the counts below allow one frame unseen. The
    # ship waits 30 frames after the one showing image 12 and is drawn in
    # the 31st.
    end = next((i for i in range(start, len(boom)) if boom[i] is None), len(boom))
    run_seen = boom[start:end]
    check("the explosion runs images 5 to 12 in order", run_seen[-1:] == [12] and
          all(b > a for a, b in zip(run_seen, run_seen[1:])) and len(run_seen) >= 7, run_seen)
    last = end - 1
    icons = [(p.at(267, 380) == SHIP, p.at(283, 380) == SHIP) for p in pics]
    check("two life icons until the explosion ends", all(i == (True, True) for i in icons[:last - 1]),
          icons[start:last + 1])
    ship = [sprite_at(p, 1, 130, 329, 16) for p in pics]
    back = next((i for i in range(last + 1, len(ship)) if ship[i]), None)
    check("one life icon from the last explosion frame on", back is not None and
          all(i == (True, False) for i in icons[last:back + 1]), icons[last:last + 2])
    check("no ship after the explosion until it comes back", not any(ship[start:last + 1]))
    check("the ship is back at (130,329) 30 frames after the explosion",
          back is not None and 30 <= back - last <= 31, (last, back))


def main():
    global RUN_DIR, RUNNER
    global IMAGES, PALETTE
    RUN_DIR, group, RUNNER = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    IMAGES, PALETTE = load_images()
    {"data": test_data, "title": test_title, "formation": test_formation,
     "shooting": test_shooting, "ship_hit": test_ship_hit,
     "divers": test_divers}[group]()
    sys.exit(finish())


if __name__ == "__main__":
    main()
