#!/usr/bin/env python3
"""The host's requests to end a run: a program whose output goes to a pipe
is sent SIGTERM, SIGHUP or SIGINT while it loops, and must end as Ctrl+Break
ends it, with everything it printed written out. SIGINT stays the Ctrl+Break
of the terminal, which a break handler takes; SIGTERM and SIGHUP end the run
whatever the program's break handler says.

Usage: signals.py QELRT
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Each program prints, then writes the file "started" (so the test knows it
# runs: its output is still held in the pipe's buffer), then loops in one
# statement.
LOOP = b'Print "hello"\nOpen 1,F_Write,"started": Close 1\nAgain: Goto Again\n'
HANDLED = (b'OnBreakGosub Caught\nPrint "hello"\nOpen 1,F_Write,"started": Close 1\nAgain: Goto Again\n'
           b'Caught: Print "handled"\nEnd\n')
WAITS = b'Print "hello"\nOpen 1,F_Write,"started": Close 1\nInput A\n'

BREAK_REPORT = b"\nError: User BREAK: Ctrl+Break Pressed:(line %d:offset %d)\n"

CASES = [
    # (name, program, signal (or signals sent at once), expected output, expected exit status)
    ("SIGTERM ends a loop as Ctrl+Break does", LOOP, signal.SIGTERM, b"hello\n" + BREAK_REPORT % (2, 1), 1),
    ("SIGHUP ends a loop as Ctrl+Break does", LOOP, signal.SIGHUP, b"hello\n" + BREAK_REPORT % (2, 1), 1),
    ("SIGINT is the Ctrl+Break that ends a loop", LOOP, signal.SIGINT, b"hello\n" + BREAK_REPORT % (2, 1), 1),
    ("SIGTERM passes a break handler by", HANDLED, signal.SIGTERM, b"hello\n" + BREAK_REPORT % (3, 1), 1),
    ("SIGINT goes to the break handler", HANDLED, signal.SIGINT,
     b"hello\nhandled\n\nEnd Of Program:(line 5:offset 0)\n", 0),
    # timeout sends its signal to the program and to its process group.
    ("SIGTERM sent twice at once still ends the run as Ctrl+Break does", LOOP, (signal.SIGTERM, signal.SIGTERM),
     b"hello\n" + BREAK_REPORT % (2, 1), 1),
    # The input ended by the break ends its line.
    ("SIGTERM ends a wait for input that never comes", WAITS, signal.SIGTERM, b"hello\n\n" + BREAK_REPORT % (2, 0), 1),
]


def run(qelrt, name, program, sig, expected, status):
    """Runs one program, signals it once it runs; the problems found."""
    work = tempfile.mkdtemp(prefix="qel-signals-")
    try:
        with open(os.path.join(work, "prog.qel"), "wb") as f:
            f.write(program)
        env = dict(os.environ)
        env["QEL_HEADLESS"] = "1"
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        # Standard input is a pipe that stays open and silent: keys never come.
        proc = subprocess.Popen([qelrt, "prog.qel"], cwd=work, env=env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        started = os.path.join(work, "started")
        deadline = time.monotonic() + 20
        while not os.path.exists(started) and proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.01)
        time.sleep(0.05)
        for s in sig if isinstance(sig, tuple) else (sig,):
            proc.send_signal(s)
        try:
            out, err = proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            return [f"{name}: the run did not end"]
        problems = []
        if out != expected:
            problems.append(f"{name}: printed {out!r}, expected {expected!r}")
        if proc.returncode != status:
            problems.append(f"{name}: exit status {proc.returncode}, expected {status}")
        if b"Sanitizer" in err or b"runtime error" in err:
            problems.append(f"{name}: sanitizer report:\n{err.decode('latin-1')}")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    qelrt = os.path.abspath(argv[1])
    problems = []
    for case in CASES:
        problems += run(qelrt, *case)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
