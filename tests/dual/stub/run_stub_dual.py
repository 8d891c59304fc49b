#!/usr/bin/env python3
"""Run dual cases: each Qel Basic program runs through QELrt and, translated
by qel2c and built against the stand-in runtime, as a C program; both must
print what the case expects.

A case file holds any number of cases. Each case starts with a line
"=== name"; the lines after it, up to the first section line, are the
program's source. Section lines start with "--- ":

  --- stdout [escaped]   what the program prints, exactly, in both runs
                         (QELrt's closing report is not part of it)
  --- end TEXT           QELrt's closing report line (default: any
                         "End Of Program:(line N:offset M)")
  --- refused TEXT       QELrt refuses the program (a compile error, or a
                         run that ends with an error) and qel2c must refuse it
                         too, printing this report line

The translated program is built with the host C compiler from the C file,
compiled/qel_lib.h and tests/translator/stub_runtime.c, and must end with
exit status 0 unless the case expects QELrt to end with an error report
(then it must end with 255, after the same printed text).

Usage: run_dual.py QELRT QEL2C HEADER_DIR STUB_C CASEFILE... [-k SUBSTRING]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
import casefile  # noqa: E402

END_REPORT = re.compile(rb"\n(End Of Program:\(line -?\d+:offset \d+\)|Error: [^\n]*)\n\Z")
TEXT_SECTIONS = ("stdout",)
NAMED_SECTIONS = ()
CC_FLAGS = ["-std=gnu11", "-w", "-O0"]


class Case(casefile.Case):
    """A dual case: a program, what it prints, how QELrt ends it and, for a
    program qel2c must refuse, the report it gives."""

    def __init__(self, name, where):
        super().__init__(name, where)
        self.end = None
        self.refused = None


def store_text(case, kind, name, escaped, lines):
    """Keeps a text section in the case."""
    case.stdout = casefile.section_bytes(lines, escaped)


def store_value(case, kind, rest):
    """Keeps a one-line section in the case; False for an unknown one."""
    if kind == "end":
        case.end = rest.encode("latin-1")
    elif kind == "refused":
        case.refused = rest.encode("latin-1")
    else:
        return False
    return True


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


class Tools:
    """The programs a dual run needs, and the stand-in runtime built once."""

    def __init__(self, qelrt, qel2c, header_dir, stub_c):
        self.qelrt = qelrt
        self.qel2c = qel2c
        self.header_dir = header_dir
        self.stub_c = stub_c
        self.work = tempfile.mkdtemp(prefix="qel-dual-")
        self.stub_o = os.path.join(self.work, "stub_runtime.o")
        cc = subprocess.run(["cc", "-c", "-x", "c"] + CC_FLAGS + ["-I", header_dir, stub_c, "-o", self.stub_o],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if cc.returncode != 0:
            raise SystemExit("the stand-in runtime does not build:\n" + cc.stdout.decode("latin-1"))

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)


def run_qelrt(tools, work, source_name):
    """Runs the source headless through QELrt: (printed text, closing report
    or None, problems)."""
    env = dict(os.environ)
    env["QEL_HEADLESS"] = "1"
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["QEL_STDIN_KEYS"] = "0"
    try:
        proc = subprocess.run([tools.qelrt, source_name], cwd=work, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    except subprocess.TimeoutExpired:
        return b"", None, ["QELrt timed out"]
    problems = []
    if proc.returncode < 0 or b"runtime error" in proc.stderr or b"Sanitizer" in proc.stderr:
        problems.append("QELrt crashed or a sanitizer reported:\n" + casefile.show(proc.stderr))
    if b"QEL MemoryError Magic No" in proc.stdout:
        problems.append("allocation counters not zero at the end of the run")
    m = END_REPORT.search(proc.stdout)
    if not m:
        return proc.stdout, None, problems
    return proc.stdout[:m.start()], m.group(1), problems


def translate_and_run(tools, work, source_name):
    """Translates the source, builds and runs it: (qel2c's output, qel2c's
    status, printed text, exit status, problems); printed text is None when
    there is no program to run."""
    tr = subprocess.run([tools.qel2c, source_name], cwd=work, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, timeout=60)
    if tr.returncode != 0:
        return tr.stdout, tr.returncode, None, None, []
    base = os.path.splitext(source_name)[0]
    c_path = os.path.join(work, base + ".C")
    exe = os.path.join(work, base + ".prog")
    cc = subprocess.run(["cc", "-x", "c"] + CC_FLAGS + ["-I", tools.header_dir, c_path, "-x", "none",
                         tools.stub_o, "-o", exe], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if cc.returncode != 0:
        with open(c_path, "rb") as f:
            text = f.read()
        return tr.stdout, 0, None, None, ["qel2c reported Ok but its C does not build:\n" +
                                          casefile.show(cc.stdout) + "\n" + casefile.show(text)]
    try:
        ran = subprocess.run([exe], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=60)
    except subprocess.TimeoutExpired:
        return tr.stdout, 0, b"", None, ["the translated program timed out"]
    return tr.stdout, 0, ran.stdout, ran.returncode, []


def compiled_error_tail(printed):
    """The translated program's error line at the end of its output, split
    off: (printed text before it, the line or None)."""
    m = re.search(rb"Error::[^\n]*\n\Z", printed)
    if not m:
        return printed, None
    return printed[:m.start()], m.group(0)


def check_program(tools, source, expected=None, end=None, refused=None):
    """Runs one program both ways and returns the problems: the two runs
    must print the same (and `expected` when given); QELrt must end with
    `end` (or normally), and qel2c refuse it with `refused` when given."""
    work = tempfile.mkdtemp(prefix="case-", dir=tools.work)
    try:
        name = "prog.qel"
        with open(os.path.join(work, name), "wb") as f:
            f.write(source)
        problems = []
        printed, report, p = run_qelrt(tools, work, name)
        problems += p
        if refused is not None:
            if report is not None and report.startswith(b"End Of Program"):
                problems.append("QELrt ran the program to its end:\n" + casefile.show(printed))
            out, status, _, _, p = translate_and_run(tools, work, name)
            problems += p
            if status == 0:
                problems.append("qel2c translated a program it must refuse")
            elif refused not in out:
                problems.append(f"qel2c refused otherwise than with {refused!r}:\n" + casefile.show(out))
            return problems
        if report is None:
            problems.append("QELrt's output has no closing report:\n" + casefile.show(printed))
        elif end is not None and report != end:
            problems.append(f"QELrt ended with {report!r}, expected {end!r}")
        elif end is None and not report.startswith(b"End Of Program"):
            problems.append(f"QELrt ended with {report!r}")
        if expected is not None and printed != expected:
            problems.append("QELrt printed otherwise:\n" + casefile.diff_text(expected, printed))
        reference = expected if expected is not None else printed
        out, status, ran, rc, p = translate_and_run(tools, work, name)
        problems += p
        if status != 0:
            problems.append("qel2c refused the program:\n" + casefile.show(out))
            return problems
        if ran is None:
            return problems
        errored = report is not None and not report.startswith(b"End Of Program")
        text, error_line = compiled_error_tail(ran) if errored else (ran, None)
        if text != reference:
            problems.append("the translated program printed otherwise:\n" + casefile.diff_text(reference, ran))
        if errored and (rc != 255 or error_line is None):
            problems.append(f"the translated program did not end with an error (status {rc})")
        if not errored and rc != 0:
            problems.append(f"the translated program ended with status {rc}")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


_tools = {}


def run_case(qelrt, qel2c, header_dir, stub_c, case):
    """Runs one case both ways (the stand-in runtime is built once)."""
    key = (qelrt, qel2c, header_dir, stub_c)
    if key not in _tools:
        _tools[key] = Tools(*key)
    return check_program(_tools[key], "".join(case.source).encode("latin-1"), case.stdout, case.end,
                         case.refused)


if __name__ == "__main__":
    try:
        status = casefile.main(sys.argv, __doc__, 4, parse, run_case)
    finally:
        for t in _tools.values():
            t.close()
    sys.exit(status)
