"""Case files shared by the end-to-end runners (e2e/run_cases.py through
QELrt, translator/run_golden.py through qel2c): reading "=== name" cases
with their "--- " sections, laying a case's files out in a scratch
directory, the checks both runners make, and the command-line loop.

Each runner says which sections it knows and what a case holds; this
module does the rest the same way for both.
"""
import codecs
import contextlib
import difflib
import os
import shutil
import tempfile


class Case:
    """What every case has: its name and place, the source and its file
    name, expected standard output and exit status, the argument list, the
    files placed beside the source and the files expected afterwards."""

    def __init__(self, name, where):
        self.name = name
        self.where = where
        self.source = []
        self.source_name = "test.qel"
        self.stdout = None
        self.status = 0
        self.argv = None
        self.files = {}
        self.expect_files = {}
        self.expect_no_files = []


def section_bytes(lines, escaped):
    """The bytes of a text section; an escaped one drops its line breaks
    and its escapes say every byte."""
    if escaped:
        return codecs.escape_decode("".join(l.rstrip("\n") for l in lines).encode("latin-1"))[0]
    return "".join(lines).encode("latin-1")


def parse_cases(path, new_case, text_sections, named_sections, store_text, store_value,
                drop_separator):
    """The cases of the case file at `path`.

    new_case(name, where) makes a case. A section line whose kind is in
    `text_sections`, or in `named_sections` (its second word a file name),
    opens a text section; store_text(case, kind, name, escaped, lines) takes
    it when it ends. Any other section line goes to store_value(case, kind,
    rest), which returns False for a kind it does not know. Before a case
    ends, drop_separator(case, lines, at_end) trims the blank lines that
    separate it from the next: `lines` are those of the open section, or
    None when the source is the last text.
    """
    cases = []
    case = None
    section = None  # (kind, name, escaped, lines)
    with open(path, encoding="latin-1") as f:
        raw = f.readlines()

    def close():
        nonlocal section
        if section is not None and case is not None:
            store_text(case, *section)
        section = None

    def end_case(at_end):
        if case is not None:
            drop_separator(case, section[3] if section is not None else None, at_end)
        close()

    for number, line in enumerate(raw, 1):
        if line.startswith("=== "):
            end_case(False)
            case = new_case(line[4:].strip(), f"{path}:{number}")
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
            if kind in text_sections:
                section = (kind, None, escaped, [])
            elif kind in named_sections:
                section = (kind, words[1], escaped, [])
            elif not store_value(case, kind, rest):
                raise SystemExit(f"{path}:{number}: unknown section '{kind}'")
            continue
        if section is not None:
            section[3].append(line)
        else:
            case.source.append(line)
    end_case(True)
    return cases


def show(data):
    """Bytes as text, one character a byte."""
    return data.decode("latin-1")


def diff_text(expected, actual):
    """A unified diff of two byte texts, or both texts when no line differs."""
    lines = difflib.unified_diff(
        show(expected).splitlines(keepends=True),
        show(actual).splitlines(keepends=True),
        "expected", "actual")
    return "".join(lines) or f"expected {expected!r}\n  actual {actual!r}\n"


def write_file(path, data):
    """Writes bytes to a file, making its directories."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


@contextlib.contextmanager
def case_directory(prefix, case):
    """A scratch directory holding the case's source and its files, removed
    afterwards; yields the directory and the source's path."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        src = os.path.join(work, case.source_name)
        write_file(src, "".join(case.source).encode("latin-1"))
        for name, data in case.files.items():
            write_file(os.path.join(work, name), data)
        yield work, src
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_stdout(case, out):
    """The problem with standard output, when the case expects other output."""
    if case.stdout is not None and out != case.stdout:
        return ["standard output differs:\n" + diff_text(case.stdout, out)]
    return []


def check_exit(proc, status):
    """The problems with how a program ended: another exit status than
    expected, a crash or a sanitizer report."""
    problems = []
    if proc.returncode != status:
        problems.append(f"exit status {proc.returncode}, expected {status}")
    if proc.returncode < 0 or b"runtime error" in proc.stderr or b"Sanitizer" in proc.stderr:
        problems.append("crashed or sanitizer report:\n" + show(proc.stderr))
    return problems


def check_files(case, work):
    """The problems with the files the case expects written, or not there."""
    problems = []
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


def main(argv, usage, tools, parse, run_case):
    """Runs every case of the case files named after the first `tools`
    arguments (program paths, made absolute), or those whose name holds the
    text after -k; prints each failure and a count. The exit status: 0 when
    all passed, 1 when one failed, 2 (after the usage) when arguments are
    missing."""
    if len(argv) < tools + 2:
        print(usage)
        return 2
    programs = [os.path.abspath(a) for a in argv[1:1 + tools]]
    files, only, i = [], None, 1 + tools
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
            problems = run_case(*programs, case)
            if problems:
                failed += 1
                print(f"FAIL {case.name} ({case.where})")
                for p in problems:
                    print("  " + p.replace("\n", "\n  "))
    print(f"{total - failed} of {total} cases passed")
    return 1 if failed else 0
