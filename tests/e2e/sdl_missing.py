#!/usr/bin/env python3
"""QELrt when SDL2's library lacks its functions (a stand-in library of the
same name found first on the library path): the window, the SDL audio
device and the SDL joysticks each report why on standard error as when SDL
fails to start, and the program runs on to its end without them.

Usage: sdl_missing.py QELRT DIRECTORY_OF_THE_STAND_IN
"""
import os
import subprocess
import sys
import tempfile

REASON = "libSDL2-2.0.so.0: no function SDL_CloseAudioDevice"

# (what is asked for, the program, what it prints, the line on standard error)
CASES = [
    ({"QEL_VIDEO": "window"}, "Mode 3\nMode 1\nPrint \"on\"\n", "on\n",
     f"QELrt: no window ({REASON}); running without one\n"),
    ({"QEL_AUDIO": "sdl"}, "Print \"on\"\n", "on\n", f"QELrt: no audio: {REASON}\n"),
    ({"QEL_JOYSTICK": "sdl"}, "Print JoyDetect\n", "0\n", f"QELrt: no SDL joysticks ({REASON})\n"),
]


def main():
    qelrt, stand_in = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "test.qel")
        for env, source, printed, message in CASES:
            with open(path, "w") as f:
                f.write(source)
            full = dict(os.environ)
            for name in ("DISPLAY", "WAYLAND_DISPLAY", "QEL_VIDEO", "QEL_AUDIO", "QEL_JOYSTICK", "QEL_CLOCK"):
                full.pop(name, None)
            full.update(env, QEL_HEADLESS="1", LD_LIBRARY_PATH=stand_in)
            proc = subprocess.run([qelrt, "test.qel"], cwd=work, env=full, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, text=True)
            want = printed + "\nEnd Of Program:"
            if proc.returncode != 0 or not proc.stdout.startswith(want) or proc.stderr != message:
                failures += 1
                print(f"{env}: status {proc.returncode}\nstdout {proc.stdout!r}, want {want!r}\n"
                      f"stderr {proc.stderr!r}, want {message!r}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
