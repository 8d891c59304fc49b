#!/usr/bin/env python3
"""Airfray's tests, run headless in a copy of its run directory, either
through QELrt (the runner is QELrt) or as the translated program. Groups:

  data     the generated background, sprite file and samples
  title    the title screen: texts, the scores 0, both aircraft parked at
           their start places with their first images
  leaving  Esc on the title screen ends the run with status 0 (the
           translated program prints nothing)
  pitch    one pitch step turns an aircraft's image by one, wrapping 14 and
           37 for aircraft 1 and 38 and 61 for aircraft 2
  crash    a take-off with the nose down rolls into the tree: the explosion
           shows images 13, 12, 11, 10 and the other player's score becomes
           1 (image 63) 8 frames after the crash
  takeoff  a take-off with the nose up leaves the ground and climbs, the
           engine heard in the sound capture
  wrap     flying level to the right past x 310 comes back at x -20
  tenth    ten take-offs into the tree: player 2's score 10 is drawn as
           images 63 and 62 extending left of x 285, and the game goes back
           to the title screen

Expected pictures are worked out from the game's rules, the start places
and the images of the sprite file, never taken from an earlier run.

Usage: airfray_tests.py RUN_DIR GROUP RUNNER
"""
import atexit
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "display"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples"))
import pngread  # noqa: E402
from sample_runs import check, finish  # noqa: E402
TITLE_AT = 2500      # ms: the title screen is up (the clock measurement takes under 2 s)


def rgb(entry):
    """The 8-bit colour the scan-out gives a 6-bit palette entry."""
    return tuple((c << 2) | (c >> 4) for c in entry)


class Picture:
    """A captured frame."""

    def __init__(self, path):
        self.w, self.h, self.px = pngread.read_rgb(open(path, "rb").read())

    def at(self, x, y):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return None
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def same(self, other):
        return self.px == other.px


def load_data():
    """The sprite images and the palette the game shows (the background's,
    entry 0 black)."""
    bmp = open(os.path.join(RUN_DIR, "af_back.bmp"), "rb").read()
    pal = [(bmp[54 + 4 * i + 2] >> 2, bmp[54 + 4 * i + 1] >> 2, bmp[54 + 4 * i] >> 2) for i in range(256)]
    pal[0] = (0, 0, 0)
    data = open(os.path.join(RUN_DIR, "af_gfxs.qsp"), "rb").read()
    count, pos, imgs = struct.unpack_from("<H", data, 1)[0], 3, [None]
    for _ in range(count):
        w, h = struct.unpack_from("<HH", data, pos)
        imgs.append((w, h, data[pos + 4:pos + 4 + w * h]))
        pos += 4 + w * h
    return imgs, [rgb(p) for p in pal]


def run(runner, script_lines, env=None, timeout=120):
    """Runs Airfray in a scratch copy of its run directory with an input
    script: (exit status, output, the directory)."""
    d = tempfile.mkdtemp(prefix="airfray")
    atexit.register(shutil.rmtree, d, True)
    for f in os.listdir(RUN_DIR):
        if f.endswith((".QEL", ".qsp", ".wav", ".bmp")):
            shutil.copy(os.path.join(RUN_DIR, f), d)
    with open(os.path.join(d, "input.txt"), "w") as f:
        f.write("\n".join(script_lines) + "\n")
    e = dict(os.environ)
    e.update({"QEL_HEADLESS": "1", "QEL_STDIN_KEYS": "0", "QEL_INPUT": "input.txt",
              "QEL_DATETIME": "2001-02-03 04:05:06.07", "QEL_FRAME_LOG": "frames.txt"})
    e.update(env or {})
    cmd = [runner, "AIRFRAY.QEL"] if os.path.basename(runner).startswith("QELrt") else [runner]
    p = subprocess.run(cmd, cwd=d, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=timeout)
    return p.returncode, p.stdout.decode("latin-1"), d


def retraces():
    """(time of the first retrace, period) in ms, from a short run's frame log."""
    _, _, d = run(RUNNER, ["100 end"])
    times = [int(l.split()[1]) for l in open(os.path.join(d, "frames.txt"))]
    return times[0] / 1000.0, (times[-1] - times[0]) / 1000.0 / (len(times) - 1)


def mid(first, k):
    """The time half-way between the k-th and the next retrace after `first`
    ms (a key pressed or released there is seen from the next frame on)."""
    t0, period = retraces()
    k0 = int((first - t0) / period) + 1
    return round(t0 + period * (k0 + k) + period / 2)


def shots(first, count, events=()):
    """A script: the events, shots s0.png ... half-way between the retraces
    from the one after `first` ms on, then the end."""
    t0, period = retraces()
    k0 = int((first - t0) / period) + 1
    lines = [(int(e.split()[0]), e) for e in events]
    for k in range(count):
        t = round(t0 + period * (k0 + k) + period / 2)
        lines.append((t, f"{t} shot s{k}.png"))
    end = round(t0 + period * (k0 + count) + period / 2)
    lines.append((end, f"{end} end"))
    lines.sort(key=lambda p: p[0])
    return [l for _, l in lines]


def frames(d, count):
    """The captured pictures, each run of repeats taken once."""
    out = []
    for k in range(count):
        p = Picture(os.path.join(d, f"s{k}.png"))
        if not out or not out[-1].same(p):
            out.append(p)
    return out


PLANE1 = (30, 31)        # palette entries of aircraft 1's body and wings
PLANE2 = (32, 33)
FIRE = (38, 39)


def find_sprite(pic, entries, candidates):
    """(image, x, y) of the first candidate image drawn in the picture whose
    pixels of the given palette entries line up with the picture's pixels of
    those colours (aligned by their top-left or bottom-right corner); None
    when none does."""
    cols = {PAL[e] for e in entries}
    pts = [(x, y) for y in range(0, pic.h) for x in range(0, pic.w) if pic.at(x, y) in cols]
    if not pts:
        return None
    bx0, by0 = min(p[0] for p in pts), min(p[1] for p in pts)
    bx1, by1 = max(p[0] for p in pts), max(p[1] for p in pts)
    for n in candidates:
        w, h, px = IMGS[n]
        mine = [(i % w, i // w) for i in range(w * h) if px[i] in entries]
        if not mine:
            continue
        ix0, iy0 = min(p[0] for p in mine), min(p[1] for p in mine)
        ix1, iy1 = max(p[0] for p in mine), max(p[1] for p in mine)
        for ox, oy in ((bx0 - ix0, by0 - iy0), (bx1 - ix1, by1 - iy1)):
            ok = True
            for i in range(w * h):
                if px[i] in entries:
                    c = pic.at(ox + i % w, oy + i // w)
                    if c is not None and c != PAL[px[i]]:
                        ok = False
                        break
            if ok:
                return n, ox, oy
    return None


def digit_at(pic, x, y):
    """The digit image (62 to 71) drawn with its top-left at (x, y), or None."""
    for n in range(62, 72):
        w, h, px = IMGS[n]
        if all((pic.at(x + i % w, y + i // w) == PAL[px[i]]) for i in range(w * h) if px[i]) and \
                all(pic.at(x + i % w, y + i // w) == (0, 0, 0) for i in range(w * h) if not px[i]):
            return n
    return None


def test_data():
    bmp = open(os.path.join(RUN_DIR, "af_back.bmp"), "rb").read()
    w, h, planes, bpp, comp = struct.unpack_from("<iiHHI", bmp, 18)
    check("af_back.bmp is 320 wide, at least 406 high, 8 bits, uncompressed",
          w == 320 and h >= 406 and bpp == 8 and comp == 0, (w, h, bpp, comp))
    check("the sprite file holds 71 images", len(IMGS) - 1 == 71, len(IMGS) - 1)
    for n in list(range(14, 62)) + [4] + list(range(5, 9)) + list(range(10, 14)):
        wd, ht, px = IMGS[n]
        check(f"image {n} stands on colour 0", px[0] == 0 and px[-1] == 0, (px[0], px[-1]))
    for n in range(62, 72):
        wd, ht, _ = IMGS[n]
        check(f"digit image {n} is at most 32x31", 0 < wd <= 32 and 0 < ht <= 31, (wd, ht))
    for name in ("prop1.wav", "boom1b.wav"):
        f = open(os.path.join(RUN_DIR, name), "rb").read()
        fmt = struct.unpack_from("<4sI4s4sIHHIIHH", f, 0)
        check(f"{name} is 8-bit mono PCM WAV", fmt[0] == b"RIFF" and fmt[5] == 1 and fmt[6] == 1
              and fmt[10] == 8, fmt)


def test_title():
    rc, out, d = run(RUNNER, shots(TITLE_AT, 3))
    check("the run ends with status 0", rc == 0, (rc, out))
    pic = Picture(os.path.join(d, "s2.png"))
    title = PAL[40]
    t1 = {pic.at(x, y) for x in range(130, 218) for y in range(370, 378)}
    t2 = {pic.at(x, y) for x in range(115, 275) for y in range(380, 388)}
    check("'* Airfray *' is written at (130,370) in the title colour", title in t1, t1)
    check("'Written in QEL Basic' is written at (115,380) in the title colour", title in t2, t2)
    blink = {PAL[200 + k] for k in range(10)}
    t3 = {pic.at(x, y) for x in range(110, 326) for y in range(250, 258)}
    check("'Press '1' or '2' to play...' at (110,250) in an ink of 200 to 209", t3 & blink, t3)
    check("nothing of it above y 250 or left of x 110",
          not ({pic.at(x, 249) for x in range(100, 320)} & blink)
          and not ({pic.at(109, y) for y in range(250, 258)} & blink))
    check("score 0 (image 62) at (0,369)", digit_at(pic, 0, 369) == 62, digit_at(pic, 0, 369))
    check("score 0 (image 62) at (285,369)", digit_at(pic, 285, 369) == 62, digit_at(pic, 285, 369))
    a1 = find_sprite(pic, PLANE1, range(14, 38))
    a2 = find_sprite(pic, PLANE2, range(38, 62))
    check("aircraft 1 parked at (-4,337) with image 14", a1 == (14, -4, 337), a1)
    check("aircraft 2 parked at (288,337) with image 38", a2 == (38, 288, 337), a2)
    # The frame delay is kept within Wait's 0 to 2: the clouds move on at
    # every retrace of the title screen.
    log = [l.split() for l in open(os.path.join(d, "frames.txt"))]
    title_frames = [h for _, t, _, h in log if int(t) > TITLE_AT * 1000 - 300000]
    check("a new frame at every retrace of the title screen",
          len(title_frames) > 20 and all(a != b for a, b in zip(title_frames, title_frames[1:])), title_frames[:4])
    logo = {pic.at(x, y) for x in range(40, 300) for y in range(163, 200)}
    check("the logo strip is copied to (30,160)", PAL[20] in logo, len(logo))


def test_leaving():
    rc, out, d = run(RUNNER, [f"{TITLE_AT} key esc", "60000 end"])
    last = [int(l.split()[1]) for l in open(os.path.join(d, "frames.txt"))][-1]
    check("Esc ends the run with status 0", rc == 0, rc)
    check("the run ends at Esc, not at the script's end", last < (TITLE_AT + 500) * 1000, last)
    if os.path.basename(RUNNER).startswith("QELrt"):
        check("QELrt reports the end of the program", out.startswith("\nEnd Of Program"), repr(out))
    else:
        check("the translated program prints nothing", out == "", repr(out))


def image_after(events, count, entries, candidates):
    """The sprite images of an aircraft in the captured frames after the events."""
    rc, out, d = run(RUNNER, shots(TITLE_AT, count, events))
    check("the run ends with status 0", rc == 0, (rc, out))
    return [find_sprite(p, entries, candidates) for p in frames(d, count)], d


def test_pitch():
    start = mid(TITLE_AT, 5)
    # One player: Down (pitch +1) turns aircraft 1 from image 14 to 15, Up twice
    # (held for two frames) from 15 back through 14 to 37.
    seen, _ = image_after([f"{TITLE_AT} key 1", f"{start} down down", f"{start + 14} up down",
                           f"{start + 200} down up", f"{start + 228} up up"], 30, PLANE1, range(14, 38))
    images = [s[0] for s in seen if s]
    runs = [n for i, n in enumerate(images) if i == 0 or n != images[i - 1]]
    check("aircraft 1: 14, then 15 after pitch +1, then 14 and 37 after two pitch -1", runs == [14, 15, 14, 37], runs)
    # Two players: Q (pitch +1) turns aircraft 2 to 39, A twice back to 38 and 61.
    seen, _ = image_after([f"{TITLE_AT} key 2", f"{start} down q", f"{start + 14} up q",
                           f"{start + 200} down a", f"{start + 228} up a"], 30, PLANE2, range(38, 62))
    images = [s[0] for s in seen if s]
    runs = [n for i, n in enumerate(images) if i == 0 or n != images[i - 1]]
    check("aircraft 2: 38, then 39 after pitch +1, then 38 and 61 after two pitch -1", runs == [38, 39, 38, 61], runs)


def test_crash():
    start = mid(TITLE_AT, 5)
    # One frame of Down: a take-off with the nose 15 degrees down, which
    # never leaves the ground and meets the tree at x 112.
    rc, out, d = run(RUNNER, shots(TITLE_AT, 110, [f"{TITLE_AT} key 1", f"{start} down down",
                                                  f"{start + 14} up down"]))
    check("the run ends with status 0", rc == 0, (rc, out))
    pics = frames(d, 110)
    states = []
    for p in pics:
        plane = find_sprite(p, PLANE1, range(14, 38))
        fire = find_sprite(p, FIRE, range(10, 14))
        states.append((plane[0] if plane else None, fire[0] if fire else None, digit_at(p, 285, 369)))
    first_fire = next((i for i, s in enumerate(states) if s[1] is not None), None)
    check("aircraft 1 crashes", first_fire is not None, states[-5:])
    if first_fire is None:
        return
    seq = [s[1] for s in states[first_fire:first_fire + 8]]
    check("the crash shows images 13, 12, 11, 10, then 10 for three frames", seq == [13, 12, 11, 10, 10, 10, 10, None], seq)
    check("the aircraft's own image is gone while it crashes", all(s[0] is None for s in states[first_fire:first_fire + 7]))
    # The crash counter runs 1 to 8 in the 8 frames after the crash; at 8 the
    # aircraft is back and the point is drawn.
    check("player 2's score is 0 until the crash ends", all(s[2] == 62 for s in states[:first_fire + 7]),
          [s[2] for s in states[:first_fire + 8]])
    check("8 frames after the crash player 2's score shows image 63", states[first_fire + 7][2] == 63,
          [s[2] for s in states[first_fire:first_fire + 9]])
    check("player 1's score stays 0", digit_at(pics[-1], 0, 369) == 62, digit_at(pics[-1], 0, 369))
    back = find_sprite(pics[first_fire + 7], PLANE1, range(14, 38))
    check("aircraft 1 is back at its start with image 14", back == (14, -4, 337), back)


def test_takeoff():
    start = TITLE_AT + 100
    # Up held for four frames: heading 300 (image 34); the roll speeds up
    # and past speed 15 the aircraft climbs off the runway, clear of the tree
    # (two players, so that the right aircraft stays parked).
    rc, out, d = run(RUNNER, shots(TITLE_AT, 70, [f"{TITLE_AT} key 2", f"{mid(TITLE_AT, 5)} down up",
                                                 f"{mid(TITLE_AT, 9)} up up"]), env={"QEL_AUDIO": "wav:sound.wav"})
    sound = open(os.path.join(d, "sound.wav"), "rb").read()
    check("the engine is heard", len(sound) > 44 and any(b != 128 for b in sound[44:]), len(sound))
    check("the run ends with status 0", rc == 0, (rc, out))
    seen = [find_sprite(p, PLANE1, range(14, 38)) for p in frames(d, 70)]
    ys = [s[2] for s in seen if s]
    check("the aircraft is seen all along (no crash)", all(seen) and len(seen) > 40, seen[-3:])
    check("it starts on the runway at y 337", ys[:1] == [337], ys[:3])
    check("it climbs above y 300 and on above y 200", min(ys) < 200, min(ys))
    top = ys.index(min(ys))
    check("it climbs at heading 300 (image 34)", seen[top][0] == 34, seen[top])
    check("its height never drops while it climbs", all(b <= a for a, b in zip(ys[:top], ys[1:top + 1])), ys)


def test_wrap():
    # The climbing take-off, then Down for four frames back to heading 0:
    # level flight to the right at speed 20 (12.5 pixels a frame).
    events = [f"{TITLE_AT} key 2", f"{mid(TITLE_AT, 5)} down up", f"{mid(TITLE_AT, 9)} up up",
              f"{mid(TITLE_AT, 33)} down down", f"{mid(TITLE_AT, 37)} up down"]
    rc, out, d = run(RUNNER, shots(TITLE_AT, 75, events))
    check("the run ends with status 0", rc == 0, (rc, out))
    seen = [find_sprite(p, PLANE1, range(14, 38)) for p in frames(d, 75)]
    level = [s for s in seen if s and s[0] == 14]
    check("it flies level (image 14) after the turn", len(level) > 10, seen[-3:])
    # Near the right edge the sprite leaves the screen (and at x -20 it is
    # not yet on it): one frame seen before the wrap, the next seen after it.
    gap = [i for i, s in enumerate(seen) if s is None]
    check("the aircraft is out of sight for at most 2 frames", 0 < len(gap) <= 2 and gap == list(range(gap[0], gap[0] + len(gap))), gap)
    if not gap:
        return
    before, after = seen[gap[0] - 1], seen[gap[-1] + 1]
    step = before[1] - seen[gap[0] - 2][1]
    check("before the gap it flies right towards x 310", 310 - 2 * step < before[1] <= 310 and step > 0, (before, step))
    check("after it it comes in from x -20 at the same height", -20 < after[1] <= -20 + step + 1
          and after[2] == before[2], (before, after))
    check("and flies on to the right", seen[-1][1] > after[1], seen[-1])


def test_tenth():
    events = [f"{TITLE_AT} key 2"]
    for k in range(10):
        events += [f"{mid(TITLE_AT, 5 + 60 * k)} down down", f"{mid(TITLE_AT, 6 + 60 * k)} up down"]
    _, period = retraces()
    rc, out, d = run(RUNNER, shots(TITLE_AT + period * 620, 2, events))
    check("the run ends with status 0", rc == 0, (rc, out))
    pic = Picture(os.path.join(d, "s1.png"))
    check("player 2's 10: image 63 at (253,369)", digit_at(pic, 253, 369) == 63, digit_at(pic, 253, 369))
    check("player 2's 10: image 62 at (285,369)", digit_at(pic, 285, 369) == 62, digit_at(pic, 285, 369))
    check("player 1's 0 at (0,369)", digit_at(pic, 0, 369) == 62, digit_at(pic, 0, 369))
    blink = {PAL[200 + k] for k in range(10)}
    t3 = {pic.at(x, y) for x in range(110, 326) for y in range(250, 258)}
    check("the title screen is back", bool(t3 & blink), t3)
    a1 = find_sprite(pic, PLANE1, range(14, 38))
    check("aircraft 1 parked at its start again", a1 == (14, -4, 337), a1)


def main():
    global RUN_DIR, RUNNER, IMGS, PAL
    RUN_DIR, group, RUNNER = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    IMGS, PAL = load_data()
    {"data": test_data, "title": test_title, "leaving": test_leaving, "pitch": test_pitch,
     "crash": test_crash, "takeoff": test_takeoff, "wrap": test_wrap,
     "tenth": test_tenth}[group]()
    sys.exit(finish())


if __name__ == "__main__":
    main()
