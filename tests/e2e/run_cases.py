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
  --- script                 input script for the PC stand-in (QEL_INPUT)
  --- env NAME=VALUE         an environment variable for the run
  --- timeout SECONDS        run-time limit (default 20)

Text sections end with the newline of their last line (blank lines
before the next "===" separate cases and are not part of it); in an escaped
section the line breaks are dropped and the escapes give every byte. Lines starting with
"#" before the first case are comments. A case fails when standard output,
the exit status or an expected file differ, or when the output holds a
"QEL MemoryError Magic No" report that the case does not expect.

Usage: run_cases.py QELRT CASEFILE... [-k SUBSTRING]
"""
import codecs
import os
import shutil
import subprocess
import sys
import tempfile

MEMORY_REPORT = b"QEL MemoryError Magic No"


class Case:
    def __init__(self, name, path, line):
        self.name = name
        self.where = f"{path}:{line}"
        self.source = []
        self.source_name = "test.qel"
        self.run_from = None
        self.stdout = None
        self.stdin = b""
        self.status = 0
        self.args = []
        self.argv = None
        self.files = {}
        self.expect_files = {}
        self.expect_no_files = []
        self.script = None
        self.env = {}
        self.timeout = 20.0


def decode_escapes(text):
    return codecs.escape_decode(text.encode("latin-1"))[0]


def section_bytes(lines, escaped):
    if escaped:
        # Line breaks of an escaped section are not part of its text; its
        # escapes say every byte.
        return decode_escapes("".join(l.rstrip("\n") for l in lines))
    text = "".join(lines)
    return text.encode("latin-1")


def parse(path):
    cases = []
    case = None
    section = None  # (kind, argument, escaped, lines)
    with open(path, encoding="latin-1") as f:
        raw = f.readlines()

    def close_section():
        nonlocal section
        if section is None or case is None:
            section = None
            return
        kind, arg, escaped, lines = section
        data = section_bytes(lines, escaped)
        if kind == "stdout":
            case.stdout = data
        elif kind == "stdin":
            case.stdin = data
        elif kind == "file":
            case.files[arg] = data
        elif kind == "expect-file":
            case.expect_files[arg] = data
        elif kind == "expect-file-hex":
            case.expect_files[arg] = bytes.fromhex("".join(lines))
        elif kind == "script":
            case.script = data
        section = None

    for number, line in enumerate(raw, 1):
        if line.startswith("=== "):
            # Blank lines that separate one case from the next belong to neither.
            if section is not None:
                while section[3] and section[3][-1].strip() == "":
                    section[3].pop()
            close_section()
            case = Case(line[4:].strip(), path, number)
            cases.append(case)
            continue
        if case is None:
            continue
        if line.startswith("--- "):
            close_section()
            words = line[4:].split()
            kind = words[0]
            rest = line[4:].strip()[len(kind):].strip()
            escaped = words[-1] == "escaped" and len(words) > 1
            if kind in ("stdout", "stdin", "script"):
                section = (kind, None, escaped, [])
            elif kind in ("file", "expect-file", "expect-file-hex"):
                name = words[1]
                section = (kind, name, escaped, [])
            elif kind == "status":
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
            else:
                raise SystemExit(f"{path}:{number}: unknown section '{kind}'")
            continue
        if section is not None:
            section[3].append(line)
        else:
            case.source.append(line)
    close_section()
    return cases


def show(data):
    return data.decode("latin-1")


def diff_text(expected, actual):
    import difflib
    lines = difflib.unified_diff(
        show(expected).splitlines(keepends=True),
        show(actual).splitlines(keepends=True),
        "expected", "actual")
    return "".join(lines) or f"expected {expected!r}\n  actual {actual!r}\n"


def run_case(qelrt, case):
    work = tempfile.mkdtemp(prefix="qel-e2e-")
    try:
        src = os.path.join(work, case.source_name)
        os.makedirs(os.path.dirname(src), exist_ok=True)
        with open(src, "wb") as f:
            f.write("".join(case.source).encode("latin-1"))
        for name, data in case.files.items():
            p = os.path.join(work, name)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "wb") as f:
                f.write(data)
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
        problems = []
        out = proc.stdout
        if case.stdout is not None and out != case.stdout:
            problems.append("standard output differs:\n" + diff_text(case.stdout, out))
        if MEMORY_REPORT in out and (case.stdout is None or MEMORY_REPORT not in case.stdout):
            problems.append("allocation counters not zero at the end of the run:\n" + show(out))
        if proc.returncode != case.status:
            problems.append(f"exit status {proc.returncode}, expected {case.status}")
        if proc.returncode < 0 or b"runtime error" in proc.stderr or b"Sanitizer" in proc.stderr:
            problems.append("crashed or sanitizer report:\n" + show(proc.stderr))
        for name, data in case.expect_files.items():
            p = os.path.join(work, name)
            if not os.path.exists(p):
                problems.append(f"file {name} was not written")
                continue
            with open(p, "rb") as f:
                got = f.read()
            if got != data:
                problems.append(f"file {name} differs:\n" + diff_text(data, got))
        for name in case.expect_no_files:
            if os.path.exists(os.path.join(work, name)):
                problems.append(f"file {name} should not exist")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    qelrt = os.path.abspath(argv[1])
    files = []
    only = None
    i = 2
    while i < len(argv):
        if argv[i] == "-k":
            only = argv[i + 1]
            i += 2
            continue
        files.append(argv[i])
        i += 1
    failed = 0
    total = 0
    for path in files:
        for case in parse(path):
            if only and only not in case.name:
                continue
            total += 1
            problems = run_case(qelrt, case)
            if problems:
                failed += 1
                print(f"FAIL {case.name} ({case.where})")
                for p in problems:
                    print("  " + p.replace("\n", "\n  "))
    print(f"{total - failed} of {total} cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
