#!/usr/bin/env python3
"""A generated module played by a Qel Basic program headless, heard in the
WAV capture: two runs write the same capture byte for byte, and every row
of the module starts at the frame the tick rule gives.

The module is rows4.mod of assets/mods/make_mods.py: one channel (channel
0, heard left) plays a note on every row it reads, a 64-byte sample of +100
with no loop at C-3. At the default rate of 11,000 Hz the player's step for
C-3 (period 214) is 21,326,279 / 214 = 99,655 (16.16), so each note sounds
43 frames at (100 x 64) >> 7 = 50 above the silence 128, then silence until
the next row. A tick lasts 11,000 / tempo frames and a row `speed` ticks:
rows 0-7 at speed 6 and tempo 50 (1,320 frames), rows 8-11 after F20
(tempo 32 x 2 / 5 = 12: 916 frames a tick, 5,496 a row), rows 12-15 after
F03 (2,748), a break at row 15 to row 2 of the next entry, rows 2-5 at the
same speed and tempo (2,748), and a break past the song's end at row 5,
which sounds for its row before the player stops.

Usage: mod_check.py QELRT MODDIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

RATE = 11000        # the player's rate: the card's frames come one for one
CARD_RATE = 10989   # a 4.05 card at 11,000 Hz plays at its time constant's rate
NOTE_FRAMES = 43
LEVEL = 128 + 50
GAPS = [1320] * 8 + [5496] * 4 + [2748] * 7
LAST_ROW = 2748

PROGRAM = 'LoadMod "rows4.mod",1\nModPlay 1\nWait 6000\nPrint ModActive;ModGetPlayRow\n'
OUTPUT = b"00\n\nEnd Of Program:(line 4:offset 0)\n"


def run(qelrt, work, capture):
    """Runs the program in `work`, the capture written to `capture`; its bytes."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QEL_CLOCK", "QEL_SOUNDCARD", "BLASTER"):
        env.pop(name, None)
    env.update({"QEL_HEADLESS": "1", "QEL_AUDIO": "wav:" + capture})
    proc = subprocess.run([qelrt, "play.qel"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if proc.returncode != 0 or proc.stdout != OUTPUT or b"Sanitizer" in proc.stderr:
        raise SystemExit(f"the program failed ({proc.returncode}):\n{proc.stdout.decode()}{proc.stderr.decode()}")
    with open(os.path.join(work, capture), "rb") as f:
        return f.read()


def frames_of(wav):
    """The rate, channels and frames (tuples of bytes) of an 8-bit capture."""
    channels, rate = struct.unpack("<H", wav[22:24])[0], struct.unpack("<I", wav[24:28])[0]
    size = struct.unpack("<I", wav[40:44])[0]
    data = wav[44:44 + size]
    return rate, channels, [tuple(data[i:i + channels]) for i in range(0, len(data), channels)]


def check(wav):
    """The problems with the capture's sound, or an empty list."""
    rate, channels, frames = frames_of(wav)
    if (rate, channels) != (CARD_RATE, 2):
        return [f"the capture is {rate} Hz with {channels} channels, expected {CARD_RATE} Hz stereo"]
    problems = []
    if any(fr[1] != 128 for fr in frames):
        problems.append("the right channel is not silent")
    # The runs of sound on the left: where each starts, how long and how loud.
    runs, start = [], None
    for i, fr in enumerate(frames + [(128, 128)]):
        if fr[0] != 128 and start is None:
            start = i
        elif fr[0] == 128 and start is not None:
            runs.append((start, i - start, set(f[0] for f in frames[start:i])))
            start = None
    if len(runs) != len(GAPS) + 1:
        return problems + [f"{len(runs)} notes heard, expected {len(GAPS) + 1}"]
    for k, (at, length, levels) in enumerate(runs):
        if length != NOTE_FRAMES or levels != {LEVEL}:
            problems.append(f"note {k} lasts {length} frames at {sorted(levels)}, expected {NOTE_FRAMES} at {LEVEL}")
    gaps = [b[0] - a[0] for a, b in zip(runs, runs[1:])]
    if gaps != GAPS:
        problems.append(f"rows start {gaps} frames apart, expected {GAPS}")
    # After the last row's frames the player is silent for good: the capture
    # goes on with silence only (the program waits on).
    if len(frames) < runs[-1][0] + LAST_ROW:
        problems.append("the capture ends before the last row has sounded")
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    qelrt, mods = os.path.abspath(argv[1]), argv[2]
    with tempfile.TemporaryDirectory(prefix="qel-mod-") as work:
        shutil.copy(os.path.join(mods, "rows4.mod"), work)
        with open(os.path.join(work, "play.qel"), "w") as f:
            f.write(PROGRAM)
        first = run(qelrt, work, "one.wav")
        second = run(qelrt, work, "two.wav")
        problems = [] if first == second else ["two headless runs wrote different captures"]
        problems += check(first)
    for p in problems:
        print("mod_check:", p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
