#!/usr/bin/env python3
"""Build one translated program with qelcc under several file names and
run each: the C file is compiled as C whatever the case of its name (a line
of C that is no C++ shows it), the program is named after the file without
its extension unless -o names it, and each prints the same.
Usage: run_qelcc.py QEL2C QELCC"""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = 'A$="C"\nCadd int new = 2; s_print_i(new); s_print_newline();\nPrint A$;" file"\n'
WANT = b"2\nC file\n"

qel2c, qelcc = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="qelcc-")
problems = []
try:
    with open(os.path.join(work, "GAME.QEL"), "w") as f:
        f.write(SOURCE)
    tr = subprocess.run([qel2c, "GAME.QEL"], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if tr.returncode != 0:
        problems.append("qel2c failed: " + tr.stdout.decode("latin-1"))
    else:
        builds = [("GAME.C", [], "GAME"), ("game.c", [], "game"), ("Game.cpp", [], "Game"),
                  ("GAME.C", ["-o", "out/named"], "out/named")]
        os.makedirs(os.path.join(work, "out"))
        for name, opts, program in builds:
            if name != "GAME.C":
                shutil.copy(os.path.join(work, "GAME.C"), os.path.join(work, name))
            exe = os.path.join(work, program)
            if os.path.exists(exe):
                os.remove(exe)
            cc = subprocess.run([qelcc, name] + opts, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if cc.returncode != 0 or not os.path.isfile(exe):
                problems.append("qelcc %s %s did not build %s: %s" % (name, " ".join(opts), program,
                                                                        cc.stdout.decode("latin-1")))
                continue
            run = subprocess.run([exe], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 env=dict(os.environ, QEL_HEADLESS="1"), timeout=30)
            if run.stdout != WANT or run.returncode != 0:
                problems.append("%s printed %r (status %d), expected %r" % (program, run.stdout, run.returncode, WANT))
        usage = subprocess.run([qelcc], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if usage.returncode != 2 or b"Usage: qelcc GAME.C" not in usage.stderr:
            problems.append("qelcc without a file: status %d, %r" % (usage.returncode, usage.stderr))
finally:
    shutil.rmtree(work, ignore_errors=True)
for p in problems:
    print("FAIL " + p)
sys.exit(1 if problems else 0)
