"""What the samples' tests share: running a sample headless in a scratch
run directory, through QELrt (its source copied there) or as the
translated program (copied there), and recording failed expectations.
The two forms report an error differently: QELrt prints "Error: TEXT:(line
N:offset M)" and exits with 1, the translated program prints "Error::TEXT"
and exits with 255."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "display"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "samples"))
import pngread  # noqa: E402,F401
import sample_files  # noqa: E402,F401

FAILURES = []


def check(name, cond, detail=""):
    """Records a failed expectation."""
    if not cond:
        FAILURES.append(f"{name}: {detail}")
        print(f"FAIL {name}: {detail}")
    else:
        print(f"ok   {name}")


def finish():
    """Exit status of the test: 1 when an expectation failed."""
    if FAILURES:
        print(f"{len(FAILURES)} failed")
        return 1
    print("all passed")
    return 0


class Program:
    """One form of a sample: `qelrt` with the source path, or the
    translated executable (`exe`)."""

    def __init__(self, form, tool, source=None):
        """A form, its program (QELrt or the executable) and source."""
        self.form, self.tool, self.source = form, os.path.abspath(tool), source and os.path.abspath(source)

    @property
    def compiled(self):
        """Whether this is the translated program."""
        return self.form == "compiled"

    def run(self, run_dir, env=None, script=None, timeout=120):
        """Runs the program in run_dir headless: (output text, exit status).
        script is the input script's text (written beside the run directory)."""
        e = dict(os.environ)
        e.pop("DISPLAY", None)
        e.pop("WAYLAND_DISPLAY", None)
        e.update({"QEL_HEADLESS": "1", "QEL_STDIN_KEYS": "0"})
        if script is not None:
            path = os.path.join(os.path.dirname(run_dir.rstrip("/")), "input.txt")
            with open(path, "w") as f:
                f.write(script)
            e["QEL_INPUT"] = path
        e.update(env or {})
        if self.compiled:
            exe = os.path.join(run_dir, os.path.basename(self.tool))
            shutil.copy(self.tool, exe)
            cmd = [exe]
        else:
            shutil.copy(self.source, run_dir)
            cmd = [self.tool, os.path.join(run_dir, os.path.basename(self.source))]
        p = subprocess.run(cmd, cwd=run_dir, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=timeout)
        out = p.stdout.decode("latin-1")
        check_no_leak(out)
        return out, p.returncode

    def error_ok(self, out, status, text):
        """Whether a run ended with the run-time error TEXT, reported the
        way this form reports it."""
        if self.compiled:
            return out.endswith(f"Error::{text}\n") and status == 255
        return f"Error: {text}:(line" in out and status == 1


def check_no_leak(out):
    """A run must end with every counted block released."""
    if "QEL MemoryError Magic No" in out:
        check("no block is left allocated at the end of the run", False, out[-200:])


def scratch():
    """A new scratch directory (removed by the caller's cleanup list)."""
    return tempfile.mkdtemp(prefix="qelsample")


def read_frame_log(path):
    """The frame log's lines as (number, microseconds, size, hash)."""
    out = []
    if os.path.exists(path):
        for line in open(path):
            n, t, size, h = line.split()
            out.append((int(n), int(t), size, h))
    return out


def read_png(path):
    """(width, height, RGB bytes) of a capture, or None when missing."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return pngread.read_rgb(f.read())
