#!/usr/bin/env python3
"""The window shows the scanned-out picture: the Mode-X picture program is
run headless for its QEL_SHOT, then in a real SDL2 window (QEL_SCALE=2)
under Xvfb; the test waits for the window, grabs it until it equals the
shot scaled by nearest neighbour (2 x 2, and 320x200 stretched to 640x480
for its 4:3 shape, each output row showing source row (2Y+1) x 200 / 960),
failing after 30 s, then presses a key in the window, which ends the
program. With "close" it closes the window instead (the window manager's
delete request), which presses Ctrl+Break: the program, waiting in the
BIOS, ends by the interrupt signal as DOS ends a program.

Usage: window_test.py PROGRAM MODE [close]
Without a display it runs itself under xvfb-run; without xvfb-run it skips
(exit status 77).
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngread  # noqa: E402

SCALE = 2
WAIT_S = 30


def headless_shot(program, mode, work):
    """The picture as the program's headless run captures it: (w, h, rgb)."""
    shot = os.path.join(work, "shot.png")
    script = os.path.join(work, "keys")
    with open(script, "w") as f:
        f.write("500 key space\n")
    env = dict(os.environ, QEL_HEADLESS="1", QEL_VIDEO="none", QEL_SHOT=shot, QEL_INPUT=script, QEL_STDIN_KEYS="0")
    env.pop("DISPLAY", None)
    subprocess.run([program, str(mode)], env=env, stdin=subprocess.DEVNULL, timeout=60, check=True)
    with open(shot, "rb") as f:
        return pngread.read_rgb(f.read())


def scaled(w, h, rgb):
    """The picture as the window must show it at SCALE: (w, h, rgb)."""
    ow = w * SCALE
    oh = (h * 6 // 5 if w == 320 and h in (200, 400) else h) * SCALE
    out = bytearray()
    for y in range(oh):
        sy = (2 * y + 1) * h // (2 * oh)
        row = rgb[sy * w * 3:(sy + 1) * w * 3]
        for x in range(w):
            out += row[x * 3:x * 3 + 3] * SCALE
    return ow, oh, bytes(out)


def grab(window):
    """The window's pixels as raw RGB, or None."""
    proc = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=20)
    return proc.stdout if proc.returncode == 0 else None


def close_window(window):
    """Sends the window the delete request a window manager sends when its
    close button is pressed (WM_PROTOCOLS, WM_DELETE_WINDOW)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main():
    program, mode = sys.argv[1], sys.argv[2]
    closing = len(sys.argv) > 3 and sys.argv[3] == "close"
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("xvfb-run is missing: skipped")
            return 77
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    for tool in ("xdotool", "import"):
        if not shutil.which(tool):
            print(f"{tool} is missing: skipped")
            return 77
    with tempfile.TemporaryDirectory() as work:
        w, h, rgb = headless_shot(program, mode, work)
    ow, oh, want = scaled(w, h, rgb)
    env = dict(os.environ, QEL_VIDEO="window", QEL_SCALE=str(SCALE), SDL_RENDER_DRIVER="software",
               QEL_STDIN_KEYS="0")
    env.pop("QEL_HEADLESS", None)
    # The interrupt signal as a program gets it from a terminal (a shell's
    # background job would ignore it).
    proc = subprocess.Popen([program, mode], env=env, stdin=subprocess.DEVNULL,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "Qel Basic"], stdout=subprocess.PIPE,
                               timeout=WAIT_S, text=True)
        window = found.stdout.split()[0]
        deadline = time.monotonic() + WAIT_S
        got = None
        while time.monotonic() < deadline:
            got = grab(window)
            if got == want:
                break
            time.sleep(0.2)
        if got != want:
            size = "nothing" if got is None else f"{len(got)} bytes"
            print(f"the window never showed the {ow}x{oh} picture ({len(want)} bytes); the last grab gave {size}")
            return 1
        if closing:
            close_window(window)
            want = -signal.SIGINT
        else:
            subprocess.run(["xdotool", "key", "--window", window, "space"], timeout=20)
            want = 0
        status = proc.wait(timeout=20)
        if status != want:
            print(f"the program ended with status {status}, not {want}")
            return 1
        return 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    sys.exit(main())
