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
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import casefile  # noqa: E402

TRAP = "\n void *gosub_ret[QEL_GOSUB_DEPTH]; int gosub_top=0;\n\n"
TRAP_W = "\n __asm call _entry\n error(4);\n __asm _entry:\n\n"
HERE = os.path.dirname(os.path.abspath(__file__))
SECTIONS = ("expect-c", "expect-decls", "expect-data", "expect-gobals", "expect-vars",
            "expect-main", "expect-procs")
TEXT_SECTIONS = ("stdout", "run-output") + SECTIONS
NAMED_SECTIONS = ("file", "expect-file")


class Case(casefile.Case):
    """A golden case: a source with the parts of the C file it must give."""

    def __init__(self, name, where):
        super().__init__(name, where)
        self.expect = {}
        self.c_file = None
        self.compile = True
        self.run_output = None
        self.run_status = 0


def store_text(case, kind, name, escaped, lines):
    """Keeps a text section in the case."""
    data = casefile.section_bytes(lines, escaped)
    if kind == "stdout":
        case.stdout = data
    elif kind == "file":
        case.files[name] = data
    elif kind == "expect-file":
        case.expect_files[name] = data
    elif kind == "run-output":
        case.run_output = data
    else:
        case.expect[kind] = data


def store_value(case, kind, rest):
    """Keeps a one-line section in the case; False for an unknown one."""
    if kind == "status":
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
        return False
    return True


def drop_separator(case, lines, at_end):
    """One blank line before the next case (or the end) separates cases."""
    target = lines if lines is not None else case.source
    if target and target[-1] == "\n":
        target.pop()


def parse(path):
    """The golden cases of a case file."""
    return casefile.parse_cases(path, Case, TEXT_SECTIONS, NAMED_SECTIONS, store_text,
                                store_value, drop_separator)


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


def run_case(qel2c, header_dir, case):
    """Translates the case's source and checks what qel2c printed and wrote."""
    with casefile.case_directory("qel2c-golden-", case) as (work, _):
        argv = case.argv if case.argv is not None else [case.source_name]
        proc = subprocess.run([qel2c] + argv, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=30)
        problems = casefile.check_stdout(case, proc.stdout)
        problems += casefile.check_exit(proc, case.status)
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
                    problems.append(f"{kind} differs:\n" + casefile.diff_text(data, got.encode("latin-1")))
        problems += casefile.check_files(case, work)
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
                    problems.append("the program's output differs:\n" + casefile.diff_text(case.run_output, ran.stdout))
                if ran.returncode != case.run_status:
                    problems.append(f"the program's exit status {ran.returncode}, expected {case.run_status}")
        return problems


if __name__ == "__main__":
    sys.exit(casefile.main(sys.argv, __doc__, 2, parse, run_case))
