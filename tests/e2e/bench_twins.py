#!/usr/bin/env python3
"""The benchmark programs compute what their twins compute: each program of
bench/programs runs under QELrt, and its yabasic and brandy twins under
those interpreters, at a small size, and the three must print the same
words. The size is the number on each program's first assignment to N (N%
in brandy, n in yabasic), which the test sets before the run.

brandy, as Debian builds it, shows its output in an SDL window only, so its
twin runs with "*SPOOL FILE" put in front and the file is read instead.

Twins that are not installed are skipped (with a note); QELrt always runs.
Usage: bench_twins.py QELRT [PROGRAM...]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS_DIR = os.path.join(HERE, "..", "..", "bench", "programs")

# Each program with the size it runs at here: small enough for a
# sanitizer build, large enough to take every path of the program.
SMALL_SIZES = {
    "loop": 1000,
    "strings": 700,
    "arrays": 5,
    "calls": 500,
    "sieve": 3000,
    "reals": 300,
    "switch": 2000,
    "recurse": 16,
    "search": 20,
}

# The size line of each family: (file suffix, pattern of the first
# assignment to the size variable).
FAMILIES = {
    "qel": re.compile(r"^N=\d+$", re.M),
    "yab": re.compile(r"^n=\d+$", re.M),
    "bas": re.compile(r"^N%=\d+$", re.M),
}

END_REPORT = re.compile(r"\n*End Of Program:\(line \d+:offset \d+\)\n*$")


def sized(path, family, size):
    """The program's text with its size set to `size`."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    pattern = FAMILIES[family]
    if not pattern.search(text):
        raise SystemExit("%s: no size line (%s)" % (path, pattern.pattern))
    name = pattern.pattern[1:pattern.pattern.index("=")].replace("\\", "")
    return pattern.sub("%s=%d" % (name, size), text, count=1)


def run(command, cwd, env=None, timeout=120):
    """Standard output of a command run with no input."""
    done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=timeout)
    return done.returncode, done.stdout.decode("latin-1")


def words(text):
    """The words a program printed, however each interpreter spaces them."""
    return text.replace("\r", "").split()


def qel_words(qelrt, program, work):
    """What the Qel Basic program prints, less QELrt's end report."""
    src = os.path.join(work, program + ".qel")
    with open(src, "w", encoding="latin-1") as f:
        f.write(sized(os.path.join(PROGRAMS_DIR, program + ".qel"), "qel", SMALL_SIZES[program]))
    env = dict(os.environ, QEL_HEADLESS="1", SDL_VIDEODRIVER="dummy")
    status, out = run([qelrt, src], work, env)
    if status != 0 or not END_REPORT.search(out):
        raise AssertionError("%s.qel did not run to its end (status %d):\n%s" % (program, status, out))
    return words(END_REPORT.sub("", out))


def yabasic_words(program, work):
    """What the yabasic twin prints."""
    src = os.path.join(work, program + ".yab")
    with open(src, "w", encoding="latin-1") as f:
        f.write(sized(os.path.join(PROGRAMS_DIR, program + ".yab"), "yab", SMALL_SIZES[program]))
    status, out = run(["yabasic", src], work)
    if status != 0:
        raise AssertionError("%s.yab failed (status %d):\n%s" % (program, status, out))
    return words(out)


def brandy_words(program, work):
    """What the brandy twin prints, spooled to a file; brandy's closing prompt is dropped."""
    spool = os.path.join(work, program + ".out")
    src = os.path.join(work, program + ".bas")
    with open(src, "w", encoding="latin-1") as f:
        f.write("*SPOOL %s\n" % spool)
        f.write(sized(os.path.join(PROGRAMS_DIR, program + ".bas"), "bas", SMALL_SIZES[program]))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    run(["brandy", "-quit", src], work, env)
    if not os.path.exists(spool):
        raise AssertionError("%s.bas wrote no output" % program)
    with open(spool, encoding="latin-1") as f:
        out = words(f.read())
    if out and out[-1] == ">":
        out.pop()
    return out


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    qelrt = os.path.abspath(sys.argv[1])
    programs = sys.argv[2:] or sorted(SMALL_SIZES)
    twins = []
    if shutil.which("yabasic"):
        twins.append(("yabasic", yabasic_words))
    else:
        print("note: yabasic is not installed; its twins are not compared")
    if shutil.which("brandy"):
        twins.append(("brandy", brandy_words))
    else:
        print("note: brandy is not installed; its twins are not compared")
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for program in programs:
            expected = qel_words(qelrt, program, work)
            if not expected:
                print("FAIL %s: QELrt printed nothing" % program)
                failures += 1
                continue
            agree = True
            for name, twin in twins:
                got = twin(program, work)
                if got != expected:
                    print("FAIL %s: QELrt printed %s, %s %s" % (program, expected, name, got))
                    agree = False
            if agree:
                print("ok   %s: %s" % (program, " ".join(expected)))
            else:
                failures += 1
    # Every program of the folder has a size here, so a new one is not left out.
    listed = {os.path.splitext(n)[0] for n in os.listdir(PROGRAMS_DIR) if n.endswith(".yab")}
    for program in sorted(listed - set(SMALL_SIZES)):
        print("FAIL %s: no small size for this benchmark program" % program)
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
