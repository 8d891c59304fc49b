#!/usr/bin/env python3
"""Run contract_check once per way a translated program ends and compare
what it prints and its exit status with what the compiled runtime's
contract gives for it. Usage: run_contract.py PROGRAM SCRIPT_DIR"""
import os
import subprocess
import sys

BREAK = "\nUser BREAK: Ctrl+Break Pressed\n"
# scenario: (expected standard output, exit status, input script or None)
CASES = {
    "error-0": ("Error::Program Error\n", 255, None),
    "error-83": ("Error::Program Error\n", 255, None),
    "error-12": ("Error::Out of Range\n", 255, None),
    "error-62": ("Error::Element Must be > 0\n", 255, None),
    "td-missing": ("Error::Td:Missing (wall7)\n", 255, None),
    "td-missing-unnamed": ("Error::Td:Missing \n", 255, None),
    # The latch keeps its first error; the report of the second names it.
    "td-first-latched": ("Err_No -4\nError::Td:Missing (first.q3d)\n", 255, None),
    "continue": ("error 0: Err_No 0\nerror 83: Err_No 83\nTd -7: Err_No -7\n"
                 "84 Td:  Error\n85 Td:Out Of Mem\n86 Td:Mem Error\n87 Cannot Open File\n"
                 "88 InCorrect File Type\n89 Td:Missing \n90 Td:Texture Not Loaded\n"
                 "91 Td:Wrong Anim Type\n92 Td:  Error\n", 0, None),
    "no-data": ("data_length 0\ndata[0] 0\n[]\nError::Out Of Data\n", 255, None),
    "break": ("looping\n" + BREAK, 0, "20 break\n"),
    "break-off": ("checking off\n" + BREAK, 0, "20 break\n"),
    "out-of-memory": ("ran\nOut Of Memory...", 255, None),
}

prog, work = sys.argv[1], sys.argv[2]
failed = 0
for name, (want, status, script) in CASES.items():
    env = dict(os.environ, QEL_HEADLESS="1")
    env.pop("QEL_INPUT", None)
    if script:
        path = os.path.join(work, "contract-%s.script" % name)
        with open(path, "w") as f:
            f.write(script)
        env["QEL_INPUT"] = path
    r = subprocess.run([prog, name], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=60)
    out = r.stdout.decode("latin-1")
    problems = []
    if out != want:
        problems.append("standard output %r, expected %r" % (out, want))
    if r.returncode != status:
        problems.append("exit status %d, expected %d" % (r.returncode, status))
    if r.stderr:
        problems.append("standard error: " + r.stderr.decode("latin-1"))
    if problems:
        failed += 1
        print("FAIL %s: %s" % (name, "; ".join(problems)))
print("%d of %d scenarios as expected" % (len(CASES) - failed, len(CASES)))
sys.exit(1 if failed else 0)
