#!/usr/bin/env python3
"""Keys typed into the SDL2 window reach a program as the input script's
keys do. One program reads keys through the console (Inkey$ and WaitKey),
then through its own keyboard handler (FastKey); it is run headless with an
input script and in a real window under Xvfb, where xdotool types the same
keys (the test waits for the window with `xdotool search --sync`, focuses
it, and sends each group of keys once the program has said it is ready,
waiting up to 30 s for what it prints). Both runs must print the codes the
keyboard gives: a 97, Shift+a 65, F1 59 (Inkey$ gives the low byte of 315),
cursor up 72 (the low byte of 328), Esc 27, cursor up 328 from WaitKey;
with FastKey a 97, Shift+a 65, Ctrl+a 1, F1 315, cursor up 328, Esc 27.
A key held with the typematic delay at 1 s and the rate at 2 a second
gives the press and one repeat in 1.4 s (X's own repeats would give more);
with FastKey a held key is one key. Last the pointer moves to (200, 240)
of the 640x480 window, which shows the 320x200 picture of mode 13h: pixel
(100, 100), so driver position (200, 100) with x in half pixels, and the
left button is pressed.

Usage: window_keys.py QELRT
Without a display it runs itself under xvfb-run; without xvfb-run or
xdotool it skips (exit status 77).
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

WAIT_S = 30

PROGRAM = """SetReg 8,19
Int86 16
Print "console"
For I=1 To 4
 Repeat
  K$=Inkey$
 Until K$<>""
 Print Asc(K$)
Next I
For I=1 To 2
 Print WaitKey
Next I
SetTypeRate 3,31
Print "hold"
A$=""
Repeat
 K$=Inkey$
 A$=A$+K$
Until K$="."
Print Len(A$)-1
FastKey 1
Print "fastkey"
For I=1 To 6
 Print WaitKey
Next I
Print "hold"
Repeat
 Wait 1
Until KeyPressed(30)=1
Print "down"
Repeat
 Wait 1
Until KeyPressed(30)=0
N=0
Repeat
 K$=Inkey$
 If K$<>"" Then Inc N
Until K$=""
Print N
Print "mouse"
Print WaitMouse
SetReg 8,3
Int86 51
Print ReadReg(9);",";ReadReg(10);",";ReadReg(11)
"""

# The same keys as an input script, at times that leave the program room.
SCRIPT = """200 key a
+50 down lshift
+10 key a
+10 up lshift
+50 key f1
+50 key up
+50 key esc
+50 key up
+300 down a
+1400 up a
+50 key .
+300 key a
+50 down lshift
+10 key a
+10 up lshift
+50 down ctrl
+10 key a
+10 up ctrl
+50 key f1
+50 key up
+50 key esc
+300 down a
+1500 up a
+300 mouse 200 100
+0 buttons 1
"""

WANT = ["console", "97", "65", "59", "72", "27", "328", "hold", "2", "fastkey",
        "97", "65", "1", "315", "328", "27", "hold", "down", "1", "mouse", "1", "200,100,1"]
# The line giving the repeats of the held key: the press and one repeat
# (a second only if the host is very late).
HELD = 8


def check(lines, how):
    """The lines the program printed against the ones it must print."""
    got = [l for l in lines if l.strip() and not l.startswith("End Of Program")]
    want = list(WANT)
    if len(got) > HELD and got[HELD] in ("2", "3"):
        want[HELD] = got[HELD]
    if got != want:
        print(f"{how}: printed {got}, not {want}")
        return False
    return True


def headless(qelrt, work):
    """The run with the input script."""
    script = os.path.join(work, "keys.txt")
    with open(script, "w") as f:
        f.write(SCRIPT)
    env = dict(os.environ, QEL_HEADLESS="1", QEL_VIDEO="none", QEL_INPUT=script, QEL_STDIN_KEYS="0")
    env.pop("DISPLAY", None)
    proc = subprocess.run([qelrt, os.path.join(work, "keys.qel")], env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, timeout=60, text=True)
    return proc.stdout.splitlines()


class Lines:
    """A program's standard output read line by line as it comes."""

    def __init__(self, proc):
        self.proc = proc
        self.buf = b""
        self.lines = []
        self.pos = 0

    def wait_for(self, text):
        """Read until a line equal to text arrives after the last one
        waited for; False after WAIT_S."""
        deadline = time.monotonic() + WAIT_S
        while text not in self.lines[self.pos:]:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                return False
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                return False
            self.buf += chunk
            *done, self.buf = self.buf.split(b"\n")
            self.lines += [d.decode("latin-1") for d in done]
        self.pos = self.lines.index(text, self.pos) + 1
        return True

    def rest(self):
        """Everything up to the end of the program (what came, when it
        does not end in time)."""
        try:
            out, _ = self.proc.communicate(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            self.proc.terminate()
            try:
                out, _ = self.proc.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                out, _ = self.proc.communicate()
            self.lines.append("(the program did not end)")
        self.buf += out
        self.lines += [d.decode("latin-1") for d in self.buf.split(b"\n")]
        return self.lines


def xdo(*args):
    subprocess.run(["xdotool", *args], timeout=20, check=True)


def windowed(qelrt, work):
    """The run in a window, xdotool typing the keys."""
    env = dict(os.environ, QEL_VIDEO="window", QEL_SCALE="2", SDL_RENDER_DRIVER="software", QEL_STDIN_KEYS="0")
    env.pop("QEL_HEADLESS", None)
    proc = subprocess.Popen([qelrt, os.path.join(work, "keys.qel")], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE)
    try:
        out = Lines(proc)
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--name", "Qel Basic"], stdout=subprocess.PIPE,
                                   timeout=WAIT_S, text=True)
        except subprocess.TimeoutExpired:
            print(f"no window appeared in {WAIT_S} s")
            return []
        window = found.stdout.split()[0]
        xdo("windowfocus", "--sync", window)
        steps = [
            ("console", lambda: xdo("key", "--delay", "100", "a", "shift+a", "F1", "Up", "Escape", "Up")),
            ("hold", lambda: (xdo("keydown", "a"), time.sleep(1.4), xdo("keyup", "a"), xdo("key", "period"))),
            ("fastkey", lambda: xdo("key", "--delay", "100", "a", "shift+a", "ctrl+a", "F1", "Up", "Escape")),
            ("down", None),
            ("mouse", lambda: (xdo("mousemove", "--window", window, "200", "240"), time.sleep(0.3),
                               xdo("mousedown", "1"))),
        ]
        for line, keys in steps:
            if line == "down":
                if not out.wait_for("hold"):
                    break
                xdo("keydown", "a")
                if out.wait_for("down"):
                    time.sleep(1.5)
                xdo("keyup", "a")
                continue
            if not out.wait_for(line):
                break
            keys()
        lines = out.rest()
        xdo("mouseup", "1")
        return lines
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    qelrt = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("xvfb-run is missing: skipped")
            return 77
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    if not shutil.which("xdotool"):
        print("xdotool is missing: skipped")
        return 77
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "keys.qel"), "w") as f:
            f.write(PROGRAM)
        ok = check(headless(qelrt, work), "headless with the input script")
        ok = check(windowed(qelrt, work), "in the window with xdotool") and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
