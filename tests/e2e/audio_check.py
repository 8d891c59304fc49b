#!/usr/bin/env python3
"""Checks of what Qel Basic programs sound like, beyond what a case file can
say: the headless WAV capture is the same byte for byte on every run; the
PC speaker is heard in the capture and through SDL as a square wave at its
frequency; SDL's disk audio driver, on the wall clock, plays a sample
resampled to the rate SDL obtained (the non-silent span as long as the
sample within one card block, its RMS within 5 %); and a full ring to
SDL's device drops blocks instead of holding the program up.

The samples are made here. Usage: audio_check.py QELRT CHECK, CHECK one of
identical, speaker, sdl-disk, sdl-speaker, ring-full.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import time

CARD_RATE = 10989  # a 4.05 card at 11,000 Hz: 91 us a frame
BLOCK = 24         # frames a sound interrupt mixes


def wav_file(data, rate=11000):
    """An 8-bit mono PCM WAV holding `data`."""
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = b"WAVEfmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(frames, hz=300.0, level=100):
    """A sine of `frames` frames at the card's rate, never silent at its ends."""
    return bytes(128 + int(round(level * math.sin(2 * math.pi * hz * (i + 0.5) / CARD_RATE))) or 1
                 for i in range(frames))


def run(qelrt, work, source, env):
    """Runs a program in `work` with the environment given; fails on a bad end."""
    path = os.path.join(work, "test.qel")
    with open(path, "w") as f:
        f.write(source)
    full = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QEL_AUDIO", "QEL_CLOCK", "QEL_SOUNDCARD", "BLASTER"):
        full.pop(name, None)
    full.update(env)
    proc = subprocess.run([qelrt, "test.qel"], cwd=work, env=full, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if proc.returncode != 0 or b"End Of Program" not in proc.stdout or b"Sanitizer" in proc.stderr:
        raise SystemExit(f"the program failed ({proc.returncode}):\n{proc.stdout.decode()}{proc.stderr.decode()}")


def read_wav(path):
    """The rate, channels and frames (tuples of bytes) of an 8-bit capture."""
    with open(path, "rb") as f:
        b = f.read()
    channels, rate, size = struct.unpack("<H", b[22:24])[0], struct.unpack("<I", b[24:28])[0], \
        struct.unpack("<I", b[40:44])[0]
    data = b[44:44 + size]
    return rate, channels, [tuple(data[i:i + channels]) for i in range(0, len(data), channels)]


def read_stats(path):
    with open(path) as f:
        return {k: int(v) for k, v in (line.split() for line in f)}


def check_identical(qelrt, work):
    with open(os.path.join(work, "tone.wav"), "wb") as f:
        f.write(wav_file(tone(3000)))
    source = 'LoadSam "tone.wav",1\nSamPlay 1\nBeep 440,30\nSamQueue 1 : SamQueue 1\nWait 700\n'
    captures = []
    for n in range(2):
        name = f"out{n}.wav"
        run(qelrt, work, source, {"QEL_HEADLESS": "1", "QEL_AUDIO": "wav:" + name})
        with open(os.path.join(work, name), "rb") as f:
            captures.append(f.read())
    if captures[0] != captures[1]:
        return "two headless runs wrote different captures"
    if len(captures[0]) < 44 + 2 * 3 * 3000:
        return f"the capture holds {len(captures[0])} bytes, less than the three plays"
    return None


def check_speaker(qelrt, work):
    problems = []
    # Alone (no card), and over a card playing silence.
    for card, source, rate, channels in (("none", "Beep 1000,50\n", 22050, 1),
                                         ("4.05", "Print GetDefaultFreq\nBeep 1000,50\n", CARD_RATE, 2)):
        run(qelrt, work, source, {"QEL_HEADLESS": "1", "QEL_AUDIO": "wav:beep.wav", "QEL_SOUNDCARD": card})
        got_rate, got_channels, frames = read_wav(os.path.join(work, "beep.wav"))
        if (got_rate, got_channels) != (rate, channels):
            problems.append(f"card {card}: {got_rate} Hz {got_channels} channels, expected {rate} Hz {channels}")
            continue
        loud = [i for i, fr in enumerate(frames) if any(x != 128 for x in fr)]
        if not loud:
            problems.append(f"card {card}: the speaker is not heard")
            continue
        span = frames[loud[0]:loud[-1] + 1]
        if any(x not in (128 + 32, 128 - 32) for fr in span for x in fr):
            problems.append(f"card {card}: the speaker is not a square wave 32 either side of silence")
        if abs(len(span) - 0.050 * rate) > 0.001 * rate:
            problems.append(f"card {card}: the tone lasts {len(span)} frames, expected {0.050 * rate:.0f}")
        switches = sum(1 for a, b in zip(span, span[1:]) if a != b)
        if abs(switches - 99) > 2:
            problems.append(f"card {card}: {switches} level changes, a 1000 Hz tone for 50 ms has 99")
    return "; ".join(problems) or None


def check_sdl_disk(qelrt, work):
    sound = tone(2000)
    with open(os.path.join(work, "tone.wav"), "wb") as f:
        f.write(wav_file(sound))
    raw = os.path.join(work, "sdl.raw")
    run(qelrt, work, 'LoadSam "tone.wav",1\nSamPlay 1\nWait 600\n',
        {"QEL_AUDIO": "sdl", "QEL_CLOCK": "wall", "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw,
         "QEL_AUDIO_STATS": os.path.join(work, "stats.txt")})
    stats = read_stats(os.path.join(work, "stats.txt"))
    rate = stats["rate"]
    with open(raw, "rb") as f:
        data = f.read()
    samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
    left, right = samples[0::2], samples[1::2]
    loud = [i for i, (l, r) in enumerate(zip(left, right)) if l or r]
    if not loud:
        return "nothing was heard through SDL"
    span = left[loud[0]:loud[-1] + 1]
    want_frames = len(sound) * rate / CARD_RATE
    block = BLOCK * rate / CARD_RATE
    problems = []
    if abs(len(span) - want_frames) > block:
        problems.append(f"the sound lasts {len(span)} frames at {rate} Hz, expected {want_frames:.0f} within "
                        f"{block:.0f} ({stats['underruns']} underruns, {stats['dropped']} blocks dropped)")
    rms = math.sqrt(sum(v * v for v in span) / len(span))
    want_rms = math.sqrt(sum(((b - 128) * 256) ** 2 for b in sound) / len(sound))
    if abs(rms - want_rms) > 0.05 * want_rms:
        problems.append(f"RMS {rms:.0f}, expected {want_rms:.0f} within 5 %")
    if left[loud[0]:loud[-1] + 1] != right[loud[0]:loud[-1] + 1]:
        problems.append("the two channels differ")
    return "; ".join(problems) or None


def check_sdl_speaker(qelrt, work):
    # The speaker alone, through SDL's device on the wall clock: a square
    # wave 32 steps (as 16-bit, 32 x 256) either side of silence.
    raw = os.path.join(work, "sdl.raw")
    run(qelrt, work, "Beep 1000,100\nWait 100\n",
        {"QEL_AUDIO": "sdl", "QEL_CLOCK": "wall", "QEL_SOUNDCARD": "none", "SDL_AUDIODRIVER": "disk",
         "SDL_DISKAUDIOFILE": raw, "QEL_AUDIO_STATS": os.path.join(work, "stats.txt")})
    rate = read_stats(os.path.join(work, "stats.txt"))["rate"]
    with open(raw, "rb") as f:
        data = f.read()
    left = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])[0::2]
    loud = [i for i, v in enumerate(left) if v]
    if not loud:
        return "the speaker is not heard through SDL"
    span = left[loud[0]:loud[-1] + 1]
    problems = []
    if any(v not in (32 * 256, -32 * 256) for v in span):
        problems.append("the speaker is not a square wave 32 steps either side of silence")
    seconds = len(span) / rate
    if not 0.095 <= seconds <= 0.2:
        problems.append(f"the tone lasts {seconds * 1000:.0f} ms, expected 100")
    switches = sum(1 for a, b in zip(span, span[1:]) if a != b)
    if abs(switches - 2000 * seconds) > 4:
        problems.append(f"{switches} level changes in {seconds * 1000:.0f} ms: not 1000 Hz")
    return "; ".join(problems) or None


def check_ring_full(qelrt, work):
    # On the virtual clock the card plays ten seconds at once: far more than
    # the ring holds. The program must not wait for the device.
    raw = os.path.join(work, "sdl.raw")
    start = time.monotonic()
    run(qelrt, work, "Print GetDefaultFreq\nWait 10000\n",
        {"QEL_AUDIO": "sdl", "QEL_CLOCK": "virtual", "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw,
         "QEL_AUDIO_STATS": os.path.join(work, "stats.txt")})
    took = time.monotonic() - start
    stats = read_stats(os.path.join(work, "stats.txt"))
    problems = []
    if stats["dropped"] == 0:
        problems.append("no block was dropped")
    if took > 5:
        problems.append(f"the program took {took:.1f} s for 10 s of sound: it waited for the device")
    return "; ".join(problems) or None


CHECKS = {"identical": check_identical, "speaker": check_speaker, "sdl-disk": check_sdl_disk,
          "sdl-speaker": check_sdl_speaker, "ring-full": check_ring_full}


def main(argv):
    if len(argv) != 3 or argv[2] not in CHECKS:
        print(__doc__)
        return 2
    with tempfile.TemporaryDirectory(prefix="qel-audio-") as work:
        problem = CHECKS[argv[2]](os.path.abspath(argv[1]), work)
    if problem:
        print(f"FAIL {argv[2]}: {problem}")
        return 1
    print(f"ok {argv[2]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
