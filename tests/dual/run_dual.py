#!/usr/bin/env python3
"""Run the same Qel Basic programs two ways, headless: through QELrt, and
translated by qel2c, built by qelcc and run; compare each with what it
must print, return and write.

The case files are those of the end-to-end cases (the format is described
at the top of tests/e2e/run_cases.py, with the dual-run sections). A case
says what QELrt prints. What the translated program must print follows
from it by the rules the two families differ by everywhere:

  - QELrt ends its output with "\\nEnd Of Program:(line L:offset O)\\n" and
    exits with 0; a translated program prints nothing at its end and exits
    with 0;
  - a run-time error ends QELrt with "\\nError: TEXT:(line L:offset O)\\n"
    and status 1; a translated program prints "Error::TEXT\\n" (no line
    numbers) and exits with -1 (255);
  - Ctrl+Break ends QELrt as the error "User BREAK: Ctrl+Break Pressed"; a
    translated program prints "\\nUser BREAK: Ctrl+Break Pressed\\n" and
    exits with 0.

A case whose translated program differs in any other way says why in its
"--- compiled REASON" section and gives "--- compiled-stdout" and/or
"--- compiled-status"; a case not run translated says why in
"--- not-compiled REASON", and one that shows what only translated programs
do says why it is not run through QELrt in "--- not-interpreted REASON"
(its stdout is then the translated program's, without QELrt's end
report). The files a case expects written must be written by both.

A case that QELrt refuses (a compile error, or a run that ends with an
error) and qel2c must refuse too gives the line qel2c reports in
"--- refused TEXT" (the message and "(line N)"); qel2c must then end with
exit status 1, print that line among its reports and write no MAKEIT.BAT.

Usage: run_dual.py QELRT QEL2C QELCC CASEFILE... [-k SUBSTRING]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import casefile  # noqa: E402
import run_cases  # noqa: E402

END_REPORT = re.compile(rb"\nEnd Of Program:\(line -?\d+:offset -?\d+\)\n$")
ERROR_REPORT = re.compile(rb"\nError: (.*):\(line -?\d+:offset -?\d+\)\n$", re.S)
BREAK_TEXT = b"User BREAK: Ctrl+Break Pressed"


def compiled_expectation(case):
    """What the translated program must print and return: (stdout, status),
    or a problem text when the case leaves it open."""
    if case.compiled_stdout is not None or case.compiled_status is not None:
        if not case.compiled_reason:
            return "gives the translated program's output without a '--- compiled REASON'"
    if case.not_interpreted:
        return case.stdout if case.stdout is not None else b"", case.status
    out, status = case.stdout, None
    if out is not None:
        m = END_REPORT.search(out)
        e = ERROR_REPORT.search(out)
        if m and case.status == 0:
            out, status = out[:m.start()], 0
        elif e and e.group(1) == BREAK_TEXT:
            out, status = out[:e.start()] + b"\n" + BREAK_TEXT + b"\n", 0
        elif e and case.status == 1:
            out, status = out[:e.start()] + b"Error::" + e.group(1) + b"\n", 255
        else:
            out = None
    if case.compiled_stdout is not None:
        out = case.compiled_stdout
    if case.compiled_status is not None:
        status = case.compiled_status
    if out is None or status is None:
        return "QELrt's report does not say how the translated program ends; give --- compiled-stdout and --- compiled-status"
    return out, status


def run_translated(qel2c, qelcc, case):
    """Translates, builds and runs the case's program; the problems found."""
    expected = compiled_expectation(case)
    if isinstance(expected, str):
        return ["translated: " + expected]
    want_out, want_status = expected
    with casefile.case_directory("qel-dual-", case) as (work, src):
        # The translation and the build happen in a directory of their own
        # (qel2c writes MAKEIT.BAT and the C file where it runs), holding the
        # source and the case's files, which may be included.
        build = tempfile.mkdtemp(prefix="qel-dual-build-")
        try:
            problems = translate_and_build(qel2c, qelcc, case, build)
            if problems:
                return problems
            exe = os.path.join(build, "program")
            return run_built(exe, case, work, want_out, want_status)
        finally:
            shutil.rmtree(build, ignore_errors=True)


def translate_and_build(qel2c, qelcc, case, build):
    """Translates the case's source in `build` and builds it as `build`/program."""
    casefile.write_file(os.path.join(build, case.source_name), "".join(case.source).encode("latin-1"))
    for name, data in case.files.items():
        casefile.write_file(os.path.join(build, name), data)
    tr = subprocess.run([qel2c, case.source_name], cwd=build, stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT, timeout=60)
    base = case.source_name.rsplit(".", 1)[0] if "." in case.source_name[1:] else case.source_name
    c_file = os.path.join(build, base + ".C")
    if tr.returncode != 0 or not os.path.isfile(c_file):
        return ["translated: qel2c failed:\n" + casefile.show(tr.stdout)]
    cc = subprocess.run([qelcc, c_file, "-o", os.path.join(build, "program")], cwd=build,
                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if cc.returncode != 0:
        with open(c_file, "rb") as f:
            text = f.read()
        return ["translated: qelcc failed:\n" + casefile.show(cc.stdout) + "\n" + casefile.show(text)]
    return []


def run_built(exe, case, work, want_out, want_status):
    """Runs the built program in the case's directory; the problems found."""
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
    try:
        proc = subprocess.run([exe] + case.args, cwd=work, env=env, input=case.stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=case.timeout)
    except subprocess.TimeoutExpired:
        return [f"translated: timed out after {case.timeout} s"]
    problems = []
    if proc.stdout != want_out:
        problems.append("standard output differs:\n" + casefile.diff_text(want_out, proc.stdout))
    problems += casefile.check_exit(proc, want_status)
    problems += casefile.check_files(case, work)
    return ["translated: " + p for p in problems]


def report_lines(output):
    """The lines qel2c reported, its banner taken off the first."""
    lines = casefile.show(output).split("\n")
    if lines and lines[0].startswith("QEL2C "):
        lines[0] = lines[0].split(":", 1)[1] if ":" in lines[0] else ""
    return lines


def check_refused(qel2c, case):
    """Translates a program qel2c must refuse; the problems found."""
    build = tempfile.mkdtemp(prefix="qel-dual-build-")
    try:
        casefile.write_file(os.path.join(build, case.source_name), "".join(case.source).encode("latin-1"))
        for name, data in case.files.items():
            casefile.write_file(os.path.join(build, name), data)
        tr = subprocess.run([qel2c, case.source_name], cwd=build, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=60)
        problems = []
        if tr.returncode != 1:
            problems.append(f"qel2c ended with status {tr.returncode}, expected 1")
        if case.refused not in report_lines(tr.stdout):
            problems.append(f"qel2c did not report {case.refused!r}:\n" + casefile.show(tr.stdout))
        if os.path.exists(os.path.join(build, "MAKEIT.BAT")):
            problems.append("qel2c wrote MAKEIT.BAT for a program it refused")
        return ["translated: " + p for p in problems]
    finally:
        shutil.rmtree(build, ignore_errors=True)


def run_case(qelrt, qel2c, qelcc, case):
    """Runs the case through QELrt and, unless it says otherwise, translated."""
    problems = []
    if not case.not_interpreted:
        problems += ["QELrt: " + p for p in run_cases.run_case(qelrt, case)]
    if case.argv is not None and not case.not_compiled:
        problems.append("gives QELrt's whole command line; a translated program needs '--- not-compiled REASON'")
    if case.refused is not None:
        if case.not_compiled or case.not_interpreted or case.compiled_reason:
            problems.append("a refused program is neither run translated nor told apart from QELrt")
        elif case.status == 0:
            problems.append("QELrt runs a program the case says both refuse: it needs '--- status 1'")
        else:
            problems += check_refused(qel2c, case)
        return problems
    if not case.not_compiled:
        problems += run_translated(qel2c, qelcc, case)
    return problems


if __name__ == "__main__":
    sys.exit(casefile.main(sys.argv, __doc__, 3, run_cases.parse, run_case))
