#!/usr/bin/env python3
"""Drifto's tests, run headless on scratch copies of its run directory
(its generated data, or a map of the test's own). Each group is one CTest
test, for one form of the program (QELrt with the source, or the
translated program):

  startup   a missing carbreak.wav; no sound card; maps that are short, name a tile 0 or
            one past the tiles: refused before the game starts; the start-up
            texts on the screen while the cars' images are built
  driving   car 1 driven by a script (cursor up held from rest, released,
            then the brake): every frame scanned out must be the frame
            worked out in drifto_model.py (the track, the view, the four
            cars, the tyre marks) up to the first frame where the cars
            might touch; car 1 at y 153, 183, 189, 249, 258 and 360 after
            1, 11, 12, 22, 23 and 34 frames of throttle and shown at y 200
            from frame 14; the speed falling a step every 11 frames after
            the release; the computer cars straight down until y > 650;
            the tyre marks of the brake and its screech in the WAV capture
  grass     a map with a patch of grass in car 4's way: a step lost every
            frame down to the first step, tyre marks on the grass
  walls     a map with a wall across car 3's way: the car knocked back out
            the way it came (never into the wall), and the knock heard

Usage: drifto_tests.py FORM TOOL SOURCE DATA_DIR GROUP
"""
import copy
import math
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drifto_model as D  # noqa: E402
import sample_runs as R  # noqa: E402
from sample_runs import check  # noqa: E402

PROGRAM = None
DATA = None
CLEANUP = []
PERIOD_US = 14268          # one retrace of the 320x400 mode (70 Hz)


def read_qsp(path):
    """(images as (w, h, pixels), palette) of a sprite file."""
    data = open(path, "rb").read()
    count = struct.unpack_from("<H", data, 1)[0]
    pos, images = 3, []
    for _ in range(count):
        w, h = struct.unpack_from("<HH", data, pos)
        images.append((w, h, data[pos + 4:pos + 4 + w * h]))
        pos += 4 + w * h
    return images, [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(256)]


def fixture(map_bytes=None, drop=()):
    """A run directory holding the generated data; map_bytes replaces
    drifto.map, files in drop are left out."""
    d = R.scratch()
    CLEANUP.append(d)
    run = os.path.join(d, "run")
    os.mkdir(run)
    for f in os.listdir(DATA):
        if f.endswith((".qsp", ".map", ".wav")) and f not in drop:
            shutil.copy(os.path.join(DATA, f), run)
    if map_bytes is not None:
        with open(os.path.join(run, "drifto.map"), "wb") as f:
            f.write(map_bytes)
    return run


def delivered_tiles():
    """The delivered map's tile bytes."""
    return list(open(os.path.join(DATA, "drifto.map"), "rb").read()[6:506])


class Pictures:
    """What the frames are worked out from: the palette, the tiles, the
    cars' turned images."""

    def __init__(self):
        """Reads the generated sprite files."""
        tiles, self.palette = read_qsp(os.path.join(DATA, "drifto_bk.qsp"))
        self.tiles = tiles
        cars, _ = read_qsp(os.path.join(DATA, "drifto.qsp"))
        self.turned = {c: D.turned_images(cars[D.CAR_IMAGES[c] - 1]) for c in (1, 2, 3, 4)}
        self.table = [bytes(((v << 2) | (v >> 4)) for v in self.palette[i]) for i in range(256)]

    def hash(self, pixels):
        """The frame log's hash of a picture."""
        return fnv1a(b"".join(self.table[p] for p in pixels))


def fnv1a(data):
    """The 64-bit FNV-1a hash of a picture's RGB rows."""
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def cars_touch(game, pics):
    """Whether two cars' drawn pixels overlap (a collision is possible)."""
    seen = {}
    for c in (1, 2, 3, 4):
        sx, sy = game.screen_position(c)
        sx, sy = sx + game.offset[0], sy + game.offset[1]
        img = pics.turned[c][40 - game.cars[c].facing]
        for i in range(30):
            for j in range(40):
                if img[i * 40 + j] != 4:
                    key = (sx + j, sy + i)
                    if key in seen and seen[key] != c:
                        return True
                    seen[key] = c
    return False


class Replay:
    """Follows the frames scanned out from index `first` (game frame 1)
    with the model, frame by frame, keeping the game after each frame so
    that a key change can be tried from any frame on."""

    def __init__(self, tiles, pics, hashes, first):
        """Starts before game frame 1."""
        self.pics, self.hashes, self.first = pics, hashes, first
        game = D.Game(tiles, D.track_bank(pics.tiles, tiles))
        self.games = [game]          # the game before frame n is games[n - 1]

    def matches(self, game, n):
        """Whether frame n worked out from game is the frame scanned out."""
        i = self.first + n - 1
        if i >= len(self.hashes) or cars_touch(game, self.pics):
            return False
        return self.pics.hash(D.frame(game, self.pics.turned, game.bank)) == self.hashes[i]

    def run(self, start, keys, keep=False, limit=None):
        """Plays frames from `start` with keys(n); returns the last frame
        that matched (start - 1 when none). keep stores the games."""
        game = copy.deepcopy(self.games[start - 1])
        n = start - 1
        while limit is None or n < limit:
            nxt = copy.deepcopy(game) if not keep else game
            nxt.step(*keys(n + 1))
            if not self.matches(nxt, n + 1):
                break
            n += 1
            game = nxt
            if keep:
                del self.games[n:]
                self.games.append(copy.deepcopy(game))
        return n


def solve(replay, plan):
    """Finds the game frames at which the script's key changes took
    effect: plan is a list of (steer, throttle) changes in order; each is
    placed at the frame from which the model matches the most frames
    (the earliest of equals). Returns the events and the frames matched."""
    events = []
    matched = replay.run(1, keys_of(events), keep=True)
    for steer, throttle in plan:
        best = None
        low = max(events[-1][0] + 1 if events else 1, matched - 12)
        for f in range(low, matched + 2):
            got = replay.run(f, keys_of(events + [(f, steer, throttle)]), limit=matched + 40)
            if best is None or got > best[1]:
                best = (f, got)
        events.append((best[0], steer, throttle))
        matched = replay.run(best[0], keys_of(events), keep=True)
    return events, matched


def snapshot(game):
    """The cars' state after a frame."""
    return {"offset": game.offset,
            "cars": [None] + [dict(x=c.x, y=c.y, facing=c.facing, speed=c.speed, course=c.course,
                                   screen=game.screen_position(i), screech=c.screeched, marks=c.marks)
                              for i, c in enumerate(game.cars[1:], 1)]}


def first_game_frame(tiles, pics, hashes):
    """The index of the frame log line showing game frame 1 (car 1 idle)."""
    game = D.Game(tiles, D.track_bank(pics.tiles, tiles))
    game.step(0, 0)
    want = pics.hash(D.frame(game, pics.turned, game.bank))
    return hashes.index(want) if want in hashes else None


# ---------------------------------------------------------------- startup

def test_startup():
    """The start-up failures and the start-up texts."""
    run = fixture(drop=("carbreak.wav",))
    out, status = PROGRAM.run(run)
    check("no carbreak.wav: Error Loading Sample", PROGRAM.error_ok(out, status, "Error Loading Sample"), (out, status))
    run = fixture()
    out, status = PROGRAM.run(run, {"QEL_SOUNDCARD": "none"})
    check("no sound card: SamVol's driver installation fails",
          PROGRAM.error_ok(out, status, "Failed to Init SoundBlaster"), (out, status))
    good = open(os.path.join(DATA, "drifto.map"), "rb").read()
    count = 7
    for name, data in [("a map cut short", good[:400]), ("a map naming tile 0", good[:100] + b"\0" + good[101:]),
                       ("a map naming a tile past the tiles", good[:300] + bytes([count + 1]) + good[301:])]:
        run = fixture(data)
        out, status = PROGRAM.run(run, {"QEL_SHOT": os.path.join(run, "shot.png")})
        check(f"{name}: refused before the game starts",
              out.startswith(f"Error::drifto.map is not a map of 20 x 25 tiles from 1 to {count}\n") and
              not os.path.exists(os.path.join(run, "shot.png")), (out, status))
    # The texts of the start-up screen, in the built-in font (lines 10
    # pixels apart) in colour 77 of the game's palette.
    sys.path.insert(0, os.path.join(R.HERE, "..", "..", "assets", "display"))
    import builtin_display_data as font
    pics = Pictures()
    screen = bytearray(320 * 400)
    for line, text in enumerate(["Drifto v1.0", "Written in QEL Basic", "", "Building GFX::Please Wait..."]):
        x = 0
        for ch in text:
            width, rows = font.glyph(ord(ch))
            for i, row in enumerate(rows):
                for j, bit in enumerate(row):
                    if bit:
                        screen[(line * 10 + i) * 320 + x + j] = 77
            x += width
    want = pics.hash(screen)
    run = fixture()
    log = os.path.join(run, "frames.txt")
    PROGRAM.run(run, {"QEL_FRAME_LOG": log}, "3000 end\n")
    hashes = [h for _, _, _, h in R.read_frame_log(log)]
    if PROGRAM.compiled:
        # Translated, the cars' images are built within one retrace: the
        # texts are on the screen too briefly to be scanned out headless.
        print("skip the start-up texts' frame (translated: shown for less than a retrace)")
    else:
        check("the start-up texts are shown while the cars are built", want in hashes, hashes[:6])


# ---------------------------------------------------------------- driving

def keys_of(events):
    """keys(n) for a list of (from frame, steer, throttle)."""
    def keys(n):
        """The keys held in game frame n."""
        steer = throttle = 0
        for f, s, t in events:
            if n >= f:
                steer, throttle = s, t
        return steer, throttle
    return keys


def test_driving():
    """Car 1 driven from rest: throttle, release and brake."""
    tiles = delivered_tiles()
    pics = Pictures()
    # The game's first frame, found in a run without keys.
    run = fixture()
    log = os.path.join(run, "frames.txt")
    PROGRAM.run(run, {"QEL_FRAME_LOG": log}, "4000 end\n")
    frames = R.read_frame_log(log)
    hashes = [h for _, _, _, h in frames]
    first = first_game_frame(tiles, pics, hashes)
    check("the game's first frame is scanned out as worked out", first is not None, hashes[:8])
    if first is None:
        return
    start_ms = frames[first][1] // 1000
    press = start_ms + 30
    at = lambda frames: press + int(frames * PERIOD_US / 1000)

    # Up held from rest for 34 frames, then released.
    PROGRAM.run(run, {"QEL_FRAME_LOG": log}, f"{press} down up\n{at(34.5)} up up\n{at(75)} end\n")
    hashes = [h for _, _, _, h in R.read_frame_log(log)]
    first = first_game_frame(tiles, pics, hashes)
    replay = Replay(tiles, pics, hashes, first)
    events, matched = solve(replay, [(0, 1), (0, 0)])
    states = [snapshot(g) for g in replay.games[1:]]
    p, rel = events[0][0], events[1][0]
    print(f"throttle from frame {p}, released at {rel}; {matched} frames as worked out")
    car1 = lambda n: states[p + n - 2]["cars"][1]
    want = {1: 153, 11: 183, 12: 189, 22: 249, 23: 258, 34: 360}
    got = {n: car1(n)["y"] for n in want}
    check("car 1 at y 153, 183, 189, 249, 258, 360 after 1, 11, 12, 22, 23, 34 frames",
          all(got[n] == want[n] for n in want) and p + 33 <= matched and rel == p + 34, (got, events, matched))
    screen_y = [car1(n)["screen"][1] for n in range(12, 30)]
    check("car 1 shows at y 200 from frame 14", screen_y[:2] == [189, 195] and set(screen_y[2:]) == {200}, screen_y)
    speeds = [states[n - 1]["cars"][1]["speed"] for n in range(rel - 1, matched + 1)]
    drops = [rel - 1 + i for i in range(1, len(speeds)) if speeds[i] < speeds[i - 1]]
    check("after the release the speed falls a step every 11 frames",
          len(drops) >= 3 and [b - a for a, b in zip(drops, drops[1:])] == [11] * (len(drops) - 1), (speeds, drops))
    for c in (2, 3, 4):
        track = [s["cars"][c] for s in states[:matched]]
        leave = next((i for i, s in enumerate(track) if s["course"] != 0), None)
        straight = leave is not None and all(s["facing"] == 0 and s["x"] == track[0]["x"] for s in track[:leave])
        # The course is looked at before the move: the frame that finds the
        # car past 650 is the first that steers.
        check(f"car {c} goes straight down until y > 650", straight and leave >= 2 and
              track[leave - 2]["y"] <= 650 < track[leave - 1]["y"] and track[leave]["facing"] != 0,
              leave and track[leave - 2:leave + 1])

    # Up held for 34 frames, then the brake: tyre marks and the screech.
    wav = os.path.join(run, "drifto.wav")
    PROGRAM.run(run, {"QEL_FRAME_LOG": log, "QEL_AUDIO": f"wav:{wav}"},
                f"{press} down up\n{at(34.5)} up up\n{at(34.5) + 1} down down\n{at(60)} end\n")
    hashes = [h for _, _, _, h in R.read_frame_log(log)]
    first = first_game_frame(tiles, pics, hashes)
    replay = Replay(tiles, pics, hashes, first)
    events, matched = solve(replay, [(0, 1), (0, 2)])
    states = [snapshot(g) for g in replay.games[1:]]
    brake = events[1][0]
    print(f"throttle from frame {events[0][0]}, brake at {brake}; {matched} frames as worked out")
    marks = [n for n in range(brake, matched + 1) if states[n - 1]["cars"][1]["marks"]]
    check("the brake leaves tyre marks in the frames shown", len(marks) >= 6, (marks, matched))
    screech = next((n for n in range(1, len(states) + 1) if states[n - 1]["cars"][1]["screech"]), None)
    check("the screech is due after 6 frames of braking", screech == brake + 5 and screech <= matched,
          (screech, brake, matched))
    onset = screech_onset(wav)
    engine = sound_onset(wav)
    if onset is None or engine is None or screech is None:
        check("the screech is heard", False, (onset, engine))
    else:
        # The engine starts with the first frame at speed (game frame 2).
        due = (screech - 2) * PERIOD_US / 1e6
        check("the screech is heard when it is due", abs((onset - engine) - due) < 0.06, (onset - engine, due))
    before = screech_onset(wav, until=engine + due - 0.05) if engine is not None and screech else None
    check("no screech before", before is None, before)


def read_wav(path):
    """(rate, channels, 8-bit samples) of a WAV capture."""
    data = open(path, "rb").read() if os.path.exists(path) else b""
    if len(data) < 44:
        return 0, 0, b""
    rate = struct.unpack_from("<I", data, 24)[0]
    channels = struct.unpack_from("<H", data, 22)[0]
    pos = 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if tag == b"data":
            return rate, channels, data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return rate, channels, b""


def mono(path):
    """The capture as one channel of signed values and its rate."""
    rate, channels, data = read_wav(path)
    if channels == 2:
        data = data[0::2]
    return rate, [b - 128 for b in data]


def sound_onset(path):
    """Seconds to the first sound of the capture."""
    rate, s = mono(path)
    i = next((i for i, v in enumerate(s) if abs(v) > 2), None)
    return None if i is None else i / rate


def screech_onset(path, freq=2750.0, until=None):
    """Seconds to the first 20 ms window strong in the screech's tone
    (before `until` seconds when given)."""
    rate, s = mono(path)
    if not rate:
        return None
    n = rate // 50
    w = 2 * math.pi * freq / rate
    end = len(s) - n if until is None else min(len(s) - n, int(until * rate))
    for start in range(0, end, n // 4):
        re = sum(s[start + k] * math.cos(w * k) for k in range(n))
        im = sum(s[start + k] * math.sin(w * k) for k in range(n))
        if math.hypot(re, im) / n > 15:
            return start / rate
    return None


# ---------------------------------------------------------------- grass and walls

def patched_map(cells, tile):
    """The delivered map with the given cells set to a tile."""
    tiles = delivered_tiles()
    for c, r in cells:
        tiles[c + 20 * r] = tile
    return tiles, R.sample_files.map_bytes(20, 25, 32, tiles)


def run_without_keys(tiles, data):
    """A run without keys: (pictures, frame hashes, index of frame 1)."""
    run = fixture(data)
    log = os.path.join(run, "frames.txt")
    wav = os.path.join(run, "d.wav")
    PROGRAM.run(run, {"QEL_FRAME_LOG": log, "QEL_AUDIO": f"wav:{wav}"}, "5000 end\n")
    pics = Pictures()
    hashes = [h for _, _, _, h in R.read_frame_log(log)]
    return pics, hashes, first_game_frame(tiles, pics, hashes), wav


def test_grass():
    """A car meeting grass at the top step."""
    # Car 4 (x 130, from y 190) meets grass at y 448 at the top step.
    tiles, data = patched_map([(4, 14), (4, 15)], D.GRASS)
    pics, hashes, first, _ = run_without_keys(tiles, data)
    check("the first frame is found", first is not None, hashes[:6])
    if first is None:
        return
    replay = Replay(tiles, pics, hashes, first)
    matched = replay.run(1, lambda n: (0, 0), keep=True)
    states = [snapshot(g) for g in replay.games[1:]]
    speeds = [s["cars"][4]["speed"] for s in states[:matched]]
    on = next((i for i, s in enumerate(states[:matched]) if 448 <= s["cars"][4]["y"] < 512), None)
    check("car 4 reaches the grass at the top step", on is not None and speeds[on - 1] == 160, (on, speeds))
    if on is not None:
        check("on grass a step is lost every frame down to the first",
              speeds[on:on + 4] == [120, 80, 40, 40] and matched > on + 3, (speeds[on - 1:on + 5], matched))


def test_walls():
    """A car meeting a wall."""
    # A wall across car 3's column (x 100) at y 448: car 3 meets it at the top step.
    tiles, data = patched_map([(3, 14)], 2)
    pics, hashes, first, wav = run_without_keys(tiles, data)
    check("the first frame is found", first is not None, hashes[:6])
    if first is None:
        return
    replay = Replay(tiles, pics, hashes, first)
    matched = replay.run(1, lambda n: (0, 0), keep=True)
    states = [snapshot(g) for g in replay.games[1:]]
    ys = [s["cars"][3]["y"] for s in states[:matched]]
    hit = next((i for i in range(1, len(ys)) if ys[i] < ys[i - 1]), None)
    check("car 3 is knocked back up the way it came", hit is not None and matched > hit + 2, (hit, ys[-8:]))
    check("car 3 never stands in the wall", all(not 448 <= y < 480 for y in ys), [y for y in ys if 448 <= y < 480])
    check("the knock is heard", sound_has(wav, 200.0), "no 200 Hz")


def sound_has(path, freq):
    """Whether some 20 ms of the capture is strong in a tone."""
    rate, s = mono(path)
    if not rate:
        return False
    n = rate // 50
    w = 2 * math.pi * freq / rate
    for start in range(0, len(s) - n, n):
        re = sum(s[start + k] * math.cos(w * k) for k in range(n))
        im = sum(s[start + k] * math.sin(w * k) for k in range(n))
        if math.hypot(re, im) / n > 10:
            return True
    return False


def main():
    """Runs one group of one form."""
    global PROGRAM, DATA
    form, tool, source, DATA, group = sys.argv[1:6]
    PROGRAM = R.Program(form, tool, source)
    try:
        {"startup": test_startup, "driving": test_driving, "grass": test_grass, "walls": test_walls}[group]()
    finally:
        for d in CLEANUP:
            shutil.rmtree(d, ignore_errors=True)
    return R.finish()


if __name__ == "__main__":
    sys.exit(main())
