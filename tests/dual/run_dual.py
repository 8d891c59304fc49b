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

What a translated program draws and plays is compared too: it must write
the PNG captures, WAV captures and file lines the case expects (as QELrt
must), and with "--- compare-frames" both runs log their frames and must
show the same pictures in the same order (the frame hashes with repeats
taken once; the two families run at other speeds, so frame numbers and
times differ), or with "--- compare-frames last REASON" only the same last
picture (the families show other pictures on the way, for the reason
given: translated programs update the screen after every drawing command
where QELrt updates at its ticks). With "--- compare-wav" both runs
capture their sound and the captures must agree from the first sound to
the last.

A case that QELrt refuses (a compile error, or a run that ends with an
error) and qel2c must refuse too gives the line qel2c reports in
"--- refused TEXT" (the message and "(line N)"); qel2c must then end with
exit status 1, print that line among its reports and write no MAKEIT.BAT.

Usage: run_dual.py QELRT QEL2C QELCC CASEFILE... [-k SUBSTRING]
"""
import copy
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
    if case.stdout is None and case.compiled_stdout is None and case.status == 0:
        # A case that does not say what QELrt prints (it checks what the
        # program plays or writes) does not say it for the translated one.
        return None, 0 if case.compiled_status is None else case.compiled_status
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


def with_captures(case, outdir, who):
    """The case with the frame log and the sound capture its comparisons
    need written to `outdir` as WHO.frames and WHO.wav."""
    c = copy.copy(case)
    c.env = dict(case.env)
    if case.compare_frames:
        c.env["QEL_FRAME_LOG"] = os.path.join(outdir, who + ".frames")
    if case.compare_wav:
        c.env["QEL_AUDIO"] = "wav:" + os.path.join(outdir, who + ".wav")
    return c


def frame_hashes(path):
    """The frame hashes of a frame log in order, each run of repeats once."""
    if not os.path.exists(path):
        return None
    hashes = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) >= 4 and (not hashes or hashes[-1] != (words[2], words[3])):
                hashes.append((words[2], words[3]))
    return hashes


def compare_captures(case, outdir):
    """The problems found comparing the two runs' frames and sound."""
    problems = []
    if case.compare_frames:
        a = frame_hashes(os.path.join(outdir, "interpreted.frames"))
        b = frame_hashes(os.path.join(outdir, "translated.frames"))
        if not a or not b:
            problems.append("frames: a run showed no frame")
        elif case.compare_frames == "all" and a != b:
            problems.append("frames: the pictures differ:\n  QELrt:      " + " ".join(h for _, h in a) +
                            "\n  translated: " + " ".join(h for _, h in b))
        elif a[-1] != b[-1]:
            problems.append(f"frames: the last pictures differ: QELrt {a[-1]}, translated {b[-1]}")
    if case.compare_wav:
        got = []
        for who in ("interpreted", "translated"):
            path = os.path.join(outdir, who + ".wav")
            got.append(run_cases.wav_sound(path) if os.path.exists(path) else None)
        if None in got:
            problems.append("sound: a run wrote no WAV capture")
        elif got[0][:3] != got[1][:3]:
            a, b = got
            problems.append(f"sound differs: QELrt {a[0]} Hz, {a[1]} channels, {len(a[2]) // 2} bytes; "
                            f"translated {b[0]} Hz, {b[1]} channels, {len(b[2]) // 2} bytes\n"
                            f"  QELrt:      {a[2][:160]}\n  translated: {b[2][:160]}")
    return problems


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
    if want_out is not None and proc.stdout != want_out:
        problems.append("standard output differs:\n" + casefile.diff_text(want_out, proc.stdout))
    problems += casefile.check_exit(proc, want_status)
    problems += casefile.check_files(case, work)
    problems += run_cases.check_wav(case, work)
    problems += run_cases.check_lines(case, work)
    problems += run_cases.check_shots(case, work)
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
    outdir = tempfile.mkdtemp(prefix="qel-dual-captures-")
    try:
        return run_both(qelrt, qel2c, qelcc, case, outdir)
    finally:
        shutil.rmtree(outdir, ignore_errors=True)


def run_both(qelrt, qel2c, qelcc, case, outdir):
    """Runs the case both ways, its captures written to `outdir`; the problems found."""
    problems = []
    compares = case.compare_frames or case.compare_wav
    if compares and (case.not_interpreted or case.not_compiled or case.refused is not None):
        return ["compares what both runs show, so both must run"]
    if case.compare_wav and "QEL_AUDIO" in case.env:
        return ["compare-wav captures the sound itself: the case must not set QEL_AUDIO"]
    if not case.not_interpreted:
        problems += ["QELrt: " + p for p in run_cases.run_case(qelrt, with_captures(case, outdir, "interpreted"))]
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
        problems += run_translated(qel2c, qelcc, with_captures(case, outdir, "translated"))
    if compares and not problems:
        problems += compare_captures(case, outdir)
    return problems


if __name__ == "__main__":
    sys.exit(casefile.main(sys.argv, __doc__, 3, run_cases.parse, run_case))
