#!/usr/bin/env python3
"""Run end-to-end cases: Qel Basic programs through QELrt, headless.

A case file holds any number of cases. Each case starts with a line
"=== name"; the lines after it, up to the first section line, are the
program's source. Section lines start with "--- " and hold until the next
section or case:

  --- stdout                 expected standard output, exactly
  --- stdout escaped         the same, with \\n, \\t, \\xNN, \\\\ escapes
  --- stdin                  standard input given to the program
  --- stdin escaped
  --- status N               expected exit status (default 0)
  --- args A B ...           arguments after the source file name
  --- argv A B ...           the whole argument list instead (no source named)
  --- source NAME            the source's file name (default test.qel)
  --- run-from DIR           run from DIR (relative to the case directory),
                             naming the source by its path from there
  --- file NAME              a file placed beside the source before the run
  --- file NAME escaped
  --- expect-file NAME       a file the program must have written, exactly
  --- expect-file NAME escaped
  --- expect-file-hex NAME   the same, given as hexadecimal bytes
  --- expect-no-file NAME    a file that must not exist after the run
  --- expect-file-lines NAME a file the program (or the PC stand-in) must
                             have written, holding these lines in this
                             order (other lines may come between them)
  --- expect-shot NAME       a PNG capture the run must have written
                             (QEL_SHOT or a script's shot), described by
                             lines "size WxH", "rect X1 Y1 X2 Y2 R G B"
                             (every pixel of X1..X2-1, Y1..Y2-1 has that
                             8-bit colour), "pixel X Y R G B" and "hash H"
                             (the FNV-1a hash of the RGB rows, as the frame
                             log gives it)
  --- expect-wav NAME        a WAV capture the run must have written: lines
                             "rate N" and "channels N" for its header (8-bit
                             PCM), and "sound HEX..." lines giving its sound
                             from the first frame that is not silence (128 on
                             every channel) to the last one
  --- script                 input script for the PC stand-in (QEL_INPUT)
  --- env NAME=VALUE         an environment variable for the run
  --- timeout SECONDS        run-time limit (default 20)

Sections for the dual run (tests/dual/run_dual.py), which runs the same
program translated by qel2c and built by qelcc as well; this runner keeps
them and does not use them:

  --- compiled REASON        the translated program differs from QELrt
                             here, for the reason given (a difference
                             between the two families)
  --- compiled-stdout        what the translated program prints instead
  --- compiled-stdout escaped
  --- compiled-status N      its exit status instead
  --- not-compiled REASON    the program is not run translated, for the
                             reason given
  --- not-interpreted REASON the program is run translated only (what it
                             shows is the translated family's own), for the
                             reason given
  --- refused TEXT           QELrt refuses the program and qel2c must refuse
                             it too, reporting the line TEXT
  --- compare-frames         both runs log their frames (QEL_FRAME_LOG) and
                             show the same pictures: the frame hashes, each
                             run of repeats taken once, agree in order
  --- compare-frames last REASON
                             only the last frames agree: the families show
                             other pictures on the way, for the reason given
  --- compare-wav            both runs capture their sound (QEL_AUDIO=wav)
                             and the captures agree in rate, channels and
                             sound from the first frame that is not silence
                             to the last

Text sections end with the newline of their last line (blank lines
before the next "===" separate cases and are not part of it); in an escaped
section the line breaks are dropped and the escapes give every byte. Lines starting with
"#" before the first case are comments. A case fails when standard output,
the exit status or an expected file differ, or when the output holds a
"QEL MemoryError Magic No" report that the case does not expect.

Usage: run_cases.py QELRT CASEFILE... [-k SUBSTRING]
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "display"))
import casefile  # noqa: E402
import pngread  # noqa: E402

MEMORY_REPORT = b"QEL MemoryError Magic No"
TEXT_SECTIONS = ("stdout", "stdin", "script", "compiled-stdout")
NAMED_SECTIONS = ("file", "expect-file", "expect-file-hex", "expect-wav", "expect-file-lines", "expect-shot")


class Case(casefile.Case):
    """A case run through QELrt: its input, run directory, script, environment and time limit."""

    def __init__(self, name, where):
        super().__init__(name, where)
        self.run_from = None
        self.stdin = b""
        self.args = []
        self.script = None
        self.env = {}
        self.timeout = 20.0
        self.expect_wavs = {}
        self.expect_lines = {}
        self.expect_shots = {}
        self.compiled_reason = None
        self.compiled_stdout = None
        self.compiled_status = None
        self.not_compiled = None
        self.not_interpreted = None
        self.refused = None
        self.compare_frames = None
        self.compare_wav = False


def store_text(case, kind, name, escaped, lines):
    """Keeps a text section in the case."""
    data = casefile.section_bytes(lines, escaped)
    if kind == "stdout":
        case.stdout = data
    elif kind == "stdin":
        case.stdin = data
    elif kind == "file":
        case.files[name] = data
    elif kind == "expect-file":
        case.expect_files[name] = data
    elif kind == "expect-file-hex":
        case.expect_files[name] = bytes.fromhex("".join(lines))
    elif kind == "script":
        case.script = data
    elif kind == "compiled-stdout":
        case.compiled_stdout = data
    elif kind == "expect-file-lines":
        case.expect_lines[name] = [line.rstrip("\n") for line in lines if line.strip()]
    elif kind == "expect-shot":
        case.expect_shots[name] = [line.split("#")[0].split() for line in lines if line.split("#")[0].strip()]
    elif kind == "expect-wav":
        want = {"sound": ""}
        for line in lines:
            words = line.split()
            if words and words[0] == "sound":
                want["sound"] += "".join(words[1:])
            elif words:
                want[words[0]] = int(words[1])
        case.expect_wavs[name] = want


def store_value(case, kind, rest):
    """Keeps a one-line section in the case; False for an unknown one."""
    if kind == "status":
        case.status = int(rest)
    elif kind == "args":
        case.args = rest.split()
    elif kind == "argv":
        case.argv = rest.split()
    elif kind == "source":
        case.source_name = rest
    elif kind == "run-from":
        case.run_from = rest
    elif kind == "expect-no-file":
        case.expect_no_files.append(rest)
    elif kind == "env":
        key, _, value = rest.partition("=")
        case.env[key] = value
    elif kind == "timeout":
        case.timeout = float(rest)
    elif kind == "compiled":
        case.compiled_reason = rest
    elif kind == "compiled-status":
        case.compiled_status = int(rest)
    elif kind == "not-compiled":
        case.not_compiled = rest
    elif kind == "not-interpreted":
        case.not_interpreted = rest
    elif kind == "refused":
        case.refused = rest
    elif kind == "compare-frames":
        case.compare_frames = rest or "all"
    elif kind == "compare-wav":
        case.compare_wav = True
    else:
        return False
    return True


def wav_sound(path):
    """A WAV capture's rate, channels and sound (hex) from its first frame
    that is not silence (128 on every channel) to its last, and the problem
    with its header (None when it is whole 8-bit PCM); None when it is not
    a WAV file."""
    with open(path, "rb") as f:
        b = f.read()
    u16 = lambda at: int.from_bytes(b[at:at + 2], "little")
    u32 = lambda at: int.from_bytes(b[at:at + 4], "little")
    if len(b) < 44 or b[0:4] != b"RIFF" or b[8:16] != b"WAVEfmt " or b[36:40] != b"data":
        return None
    channels, rate, size = u16(22), u32(24), u32(40)
    header = (u32(16), u16(20), u16(34), u16(32), u32(28), u32(4))
    bad = None
    if header != (16, 1, 8, channels, rate * channels, 36 + size + (size & 1)) or 44 + size + (size & 1) != len(b):
        bad = f"a wrong header: {b[:44].hex()} for {len(b)} bytes"
    data = b[44:44 + size]
    frames = [data[i:i + channels] for i in range(0, len(data) - channels + 1, channels)]
    loud = [i for i, fr in enumerate(frames) if any(x != 128 for x in fr)]
    sound = b"".join(frames[loud[0]:loud[-1] + 1]).hex() if loud else ""
    return rate, channels, sound, bad


def check_wav(case, work):
    """The problems with the WAV captures the case expects: a whole 8-bit
    PCM file of the rate and channels given, whose sound between the first
    and the last frame that is not silence is the one given."""
    problems = []
    for name, want in case.expect_wavs.items():
        path = os.path.join(work, name)
        if not os.path.exists(path):
            problems.append(f"capture {name} was not written")
            continue
        got = wav_sound(path)
        if got is None:
            problems.append(f"capture {name} is not a WAV file")
            continue
        rate, channels, sound, bad = got
        if bad:
            problems.append(f"capture {name} has {bad}")
        if (rate, channels) != (want.get("rate"), want.get("channels")):
            problems.append(f"capture {name}: {rate} Hz, {channels} channels; expected "
                            f"{want.get('rate')} Hz, {want.get('channels')} channels")
        if sound != want["sound"].lower():
            problems.append(f"capture {name}: sound\n  {sound}\nexpected\n  {want['sound'].lower()}")
    return problems


def check_lines(case, work):
    """The problems with the files that must hold given lines in order."""
    problems = []
    for name, want in case.expect_lines.items():
        path = os.path.join(work, name)
        if not os.path.exists(path):
            problems.append(f"file {name} was not written")
            continue
        with open(path, "r", errors="replace") as f:
            got = f.read().splitlines()
        at = 0
        for line in want:
            while at < len(got) and got[at] != line:
                at += 1
            if at == len(got):
                problems.append(f"file {name}: line {line!r} missing (or out of order)")
                break
            at += 1
    return problems


def fnv1a(data):
    """The 64-bit FNV-1a hash of some bytes."""
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def check_shots(case, work):
    """The problems with the PNG captures the case describes."""
    problems = []
    for name, lines in case.expect_shots.items():
        path = os.path.join(work, name)
        if not os.path.exists(path):
            problems.append(f"shot {name} was not written")
            continue
        with open(path, "rb") as f:
            w, h, rgb = pngread.read_rgb(f.read())

        def px(x, y):
            i = (y * w + x) * 3
            return tuple(rgb[i:i + 3])
        for words in lines:
            what, nums = words[0], words[1:]
            if what == "size":
                if f"{w}x{h}" != nums[0]:
                    problems.append(f"shot {name} is {w}x{h}, not {nums[0]}")
                    break
            elif what == "hash":
                got = f"{fnv1a(rgb):016x}"
                if got != nums[0].lower():
                    problems.append(f"shot {name} hashes to {got}, not {nums[0]}")
            elif what in ("rect", "pixel"):
                v = [int(n) for n in nums]
                x1, y1 = v[0], v[1]
                x2, y2 = (v[2], v[3]) if what == "rect" else (x1 + 1, y1 + 1)
                want = tuple(v[-3:])
                bad = [(x, y) for y in range(y1, y2) for x in range(x1, x2) if px(x, y) != want]
                if bad:
                    x, y = bad[0]
                    problems.append(f"shot {name}: {len(bad)} pixels of {' '.join(words)} differ, "
                                    f"the first at {x},{y} is {px(x, y)}")
            else:
                problems.append(f"shot {name}: unknown line {' '.join(words)}")
    return problems


def drop_separator(case, lines, at_end):
    """Blank lines that separate one case from the next belong to neither."""
    if lines is None or at_end:
        return
    while lines and lines[-1].strip() == "":
        lines.pop()


def parse(path):
    """The cases of a case file."""
    return casefile.parse_cases(path, Case, TEXT_SECTIONS, NAMED_SECTIONS, store_text,
                                store_value, drop_separator)


def run_case(qelrt, case):
    """Runs the case's program headless and checks what it printed, returned and wrote."""
    with casefile.case_directory("qel-e2e-", case) as (work, src):
        env = dict(os.environ)
        env["QEL_HEADLESS"] = "1"
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        if case.script is not None:
            sp = os.path.join(work, ".input-script")
            with open(sp, "wb") as f:
                f.write(case.script)
            env["QEL_INPUT"] = sp
        env.update(case.env)
        cwd = work
        source_arg = case.source_name
        if case.run_from:
            cwd = os.path.join(work, case.run_from)
            os.makedirs(cwd, exist_ok=True)
            source_arg = os.path.relpath(src, cwd)
        try:
            command = [qelrt] + (case.argv if case.argv is not None else [source_arg] + case.args)
            proc = subprocess.run(command, cwd=cwd, env=env,
                                  input=case.stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=case.timeout)
        except subprocess.TimeoutExpired:
            return [f"timed out after {case.timeout} s"]
        out = proc.stdout
        problems = casefile.check_stdout(case, out)
        if MEMORY_REPORT in out and (case.stdout is None or MEMORY_REPORT not in case.stdout):
            problems.append("allocation counters not zero at the end of the run:\n" + casefile.show(out))
        problems += casefile.check_exit(proc, case.status)
        problems += casefile.check_files(case, work)
        problems += check_wav(case, work)
        problems += check_lines(case, work)
        problems += check_shots(case, work)
        return problems


if __name__ == "__main__":
    sys.exit(casefile.main(sys.argv, __doc__, 1, parse, run_case))
