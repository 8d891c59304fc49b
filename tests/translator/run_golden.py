#!/usr/bin/env python3
"""Run translator golden cases: Qel Basic sources through qel2c.

A case file holds any number of cases. Each case starts with a line
"=== name"; the lines after it, up to the first section line, are the
source. Section lines start with "--- " and hold until the next section or
case:

  --- stdout [escaped]        expected standard output, exactly
  --- status N                expected exit status (default 0)
  --- argv A B ...            the argument list (default: the source name)
  --- source NAME             the source's file name (default test.qel)
  --- file NAME [escaped]     a file placed beside the source
  --- expect-c                the whole C file, exactly
  --- expect-decls            what stands between the #include line and the
                              settings block (arrays and prototypes)
  --- expect-data             from "//Data" to the end of the data array
  --- expect-gobals           the file-level variables after "//Gobals"
  --- expect-vars             the variable lines of proc_main
  --- expect-main             the main code: after the entry trap, up to
                              the "end_of_proc:" line
  --- expect-procs            the procedures after proc_main
  --- expect-file NAME [escaped]  another file, exactly
  --- expect-no-file NAME     a file that must not exist afterwards
  --- c-file NAME             the C file's name (default test.C)
  --- no-compile              do not compile the C file
  --- run-output [escaped]    compile the C file with the stand-in runtime
                              (stub_runtime.c beside this script), run it and
                              expect this standard output
  --- run-status N            its exit status (default 0)

Every case that ends with status 0 and writes a C file without -w also has
that file compiled as C with the host compiler against compiled/qel_lib.h
(implicit declarations and pointer mismatches are errors), unless it says
no-compile. In an escaped section the line breaks are dropped and the
escapes give every byte. One blank line before the next case separates it
and belongs to nothing.

Usage: run_golden.py QEL2C HEADER_DIR CASEFILE... [-k SUBSTRING]
"""
import codecs
import os
import shutil
import subprocess
import sys
import tempfile

TRAP = "\n void *gosub_ret[QEL_GOSUB_DEPTH]; int gosub_top=0;\n\n"
TRAP_W = "\n __asm call _entry\n error(4);\n __asm _entry:\n\n"
HERE = os.path.dirname(os.path.abspath(__file__))
SECTIONS = ("expect-c", "expect-decls", "expect-data", "expect-gobals", "expect-vars",
            "expect-main", "expect-procs")


class Case:
    def __init__(self, name, where):
        self.name = name
        self.where = where
        self.source = []
        self.source_name = "test.qel"
        self.stdout = None
        self.status = 0
        self.argv = None
        self.files = {}
        self.expect = {}
        self.expect_files = {}
        self.expect_no_files = []
        self.c_file = None
        self.compile = True
        self.run_output = None
        self.run_status = 0


def section_bytes(lines, escaped):
    if escaped:
        return codecs.escape_decode("".join(l.rstrip("\n") for l in lines).encode("latin-1"))[0]
    return "".join(lines).encode("latin-1")


def parse(path):
    cases = []
    case = None
    section = None

    def close():
        nonlocal section
        if section is None:
            return
        kind, arg, escaped, lines = section
        data = section_bytes(lines, escaped)
        if kind == "stdout":
            case.stdout = data
        elif kind == "file":
            case.files[arg] = data
        elif kind == "expect-file":
            case.expect_files[arg] = data
        elif kind == "run-output":
            case.run_output = data
        else:
            case.expect[kind] = data
        section = None

    with open(path, encoding="latin-1") as f:
        raw = f.readlines()
    def drop_separator():
        # One blank line before the next case (or the end) separates cases.
        target = section[3] if section is not None else (case.source if case else None)
        if target and target[-1] == "\n":
            target.pop()

    for number, line in enumerate(raw, 1):
        if line.startswith("=== "):
            drop_separator()
            close()
            case = Case(line[4:].strip(), f"{path}:{number}")
            cases.append(case)
            continue
        if case is None:
            continue
        if line.startswith("--- "):
            close()
            words = line[4:].split()
            kind = words[0]
            rest = line[4:].strip()[len(kind):].strip()
            escaped = len(words) > 1 and words[-1] == "escaped"
            if kind in ("stdout", "run-output") or kind in SECTIONS:
                section = (kind, None, escaped, [])
            elif kind in ("file", "expect-file"):
                section = (kind, words[1], escaped, [])
            elif kind == "status":
                case.status = int(rest)
            elif kind == "argv":
                case.argv = rest.split() if rest else []
            elif kind == "source":
                case.source_name = rest
            elif kind == "c-file":
                case.c_file = rest
            elif kind == "expect-no-file":
                case.expect_no_files.append(rest)
            elif kind == "run-status":
                case.run_status = int(rest)
            elif kind == "no-compile":
                case.compile = False
            else:
                raise SystemExit(f"{path}:{number}: unknown section '{kind}'")
            continue
        if section is not None:
            section[3].append(line)
        else:
            case.source.append(line)
    drop_separator()
    close()
    return cases


def split_c(text):
    """The parts of a translated C file, by its fixed layout."""
    parts = {"expect-c": text}
    inc = '#include "qel_lib.h"\n\n'
    a = text.find(inc)
    b = text.find("int total_sam=")
    if a >= 0 and b >= 0:
        parts["expect-decls"] = text[a + len(inc):b]
    d = text.find("\n//Data\n")
    g = text.find("\n//Gobals\n")
    if d >= 0 and g >= 0:
        parts["expect-data"] = text[d + 1:g]
    m = text.find("\nvoid proc_main(){\n")
    if g >= 0 and m >= 0:
        parts["expect-gobals"] = text[g + len("\n//Gobals\n"):m]
    if m >= 0:
        body = text[m + len("\nvoid proc_main(){\n"):]
        v = body.find("\n")
        k = body.find("\n\n")
        if k >= 0:
            parts["expect-vars"] = body[:k + 1]
        for trap in (TRAP, TRAP_W):
            t = body.find(trap)
            if t >= 0:
                rest = body[t + len(trap):]
                e = rest.find("end_of_proc:\n\n")
                if e >= 0:
                    parts["expect-main"] = rest[:e]
                break
        r = body.find("prog_end();\nreturn; }\n\n")
        if r >= 0:
            parts["expect-procs"] = body[r + len("prog_end();\nreturn; }\n\n"):]
    return parts


def diff(expected, actual):
    import difflib
    e = expected.decode("latin-1").splitlines(keepends=True)
    a = actual.decode("latin-1").splitlines(keepends=True)
    return "".join(difflib.unified_diff(e, a, "expected", "actual")) or f"expected {expected!r}\n  actual {actual!r}\n"


def run_case(qel2c, header_dir, case):
    work = tempfile.mkdtemp(prefix="qel2c-golden-")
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
        argv = case.argv if case.argv is not None else [case.source_name]
        proc = subprocess.run([qel2c] + argv, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=30)
        problems = []
        if case.stdout is not None and proc.stdout != case.stdout:
            problems.append("standard output differs:\n" + diff(case.stdout, proc.stdout))
        if proc.returncode != case.status:
            problems.append(f"exit status {proc.returncode}, expected {case.status}")
        if proc.returncode < 0 or b"Sanitizer" in proc.stderr or b"runtime error" in proc.stderr:
            problems.append("crashed or sanitizer report:\n" + proc.stderr.decode("latin-1"))
        if b"Memory Error" in proc.stdout:
            problems.append("allocation counter not zero at the end")
        base = os.path.splitext(case.source_name)[0] if "." in os.path.basename(case.source_name) else case.source_name
        c_name = case.c_file or base + ".C"
        c_path = os.path.join(work, c_name)
        text = None
        if os.path.isfile(c_path):
            with open(c_path, "rb") as f:
                text = f.read()
        if case.expect and text is None:
            problems.append(f"C file {c_name} was not written")
        elif case.expect:
            parts = split_c(text.decode("latin-1"))
            for kind, data in case.expect.items():
                got = parts.get(kind)
                if got is None:
                    problems.append(f"{kind}: the part was not found in the C file:\n" + text.decode("latin-1"))
                elif got.encode("latin-1") != data:
                    problems.append(f"{kind} differs:\n" + diff(data, got.encode("latin-1")))
        for name, data in case.expect_files.items():
            p = os.path.join(work, name)
            if not os.path.exists(p):
                problems.append(f"file {name} was not written")
                continue
            with open(p, "rb") as f:
                got = f.read()
            if got != data:
                problems.append(f"file {name} differs:\n" + diff(data, got))
        for name in case.expect_no_files:
            if os.path.exists(os.path.join(work, name)):
                problems.append(f"file {name} should not exist")
        windowed = any(a.lower() == "-w" for a in argv[:1])
        if (case.compile and proc.returncode == 0 and text is not None and not windowed and not problems):
            cc = subprocess.run(["cc", "-c", "-x", "c", "-std=gnu11", "-Werror=implicit-function-declaration",
                                 "-Werror=incompatible-pointer-types", "-Werror=int-conversion",
                                 "-I", header_dir, c_path, "-o", os.devnull],
                                cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if cc.returncode != 0:
                problems.append("the C file does not compile:\n" + cc.stdout.decode("latin-1") +
                                "\n" + text.decode("latin-1"))
        if case.run_output is not None and not problems:
            exe = os.path.join(work, "prog")
            cc = subprocess.run(["cc", "-std=gnu11", "-I", header_dir, "-x", "c", c_path,
                                 os.path.join(HERE, "stub_runtime.c"), "-o", exe],
                                cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if cc.returncode != 0:
                problems.append("the program does not build:\n" + cc.stdout.decode("latin-1"))
            else:
                ran = subprocess.run([exe], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
                if ran.stdout != case.run_output:
                    problems.append("the program's output differs:\n" + diff(case.run_output, ran.stdout))
                if ran.returncode != case.run_status:
                    problems.append(f"the program's exit status {ran.returncode}, expected {case.run_status}")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    qel2c = os.path.abspath(argv[1])
    header_dir = os.path.abspath(argv[2])
    files, only, i = [], None, 3
    while i < len(argv):
        if argv[i] == "-k":
            only = argv[i + 1]
            i += 2
            continue
        files.append(argv[i])
        i += 1
    failed = total = 0
    for path in files:
        for case in parse(path):
            if only and only not in case.name:
                continue
            total += 1
            problems = run_case(qel2c, header_dir, case)
            if problems:
                failed += 1
                print(f"FAIL {case.name} ({case.where})")
                for p in problems:
                    print("  " + p.replace("\n", "\n  "))
    print(f"{total - failed} of {total} cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
