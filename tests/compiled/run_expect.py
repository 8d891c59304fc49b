#!/usr/bin/env python3
"""Run a program headless and compare its standard output and exit status
with what is expected: run_expect.py PROGRAM EXPECTED_FILE STATUS [ARGUMENT...],
the arguments going to the program."""
import os
import subprocess
import sys

prog, expected_file, status, args = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
env = dict(os.environ, QEL_HEADLESS="1")
r = subprocess.run([prog] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=60)
want = open(expected_file, "rb").read()
ok = True
if r.stdout != want:
    print("standard output differs:\n--- expected\n%s--- actual\n%s" % (want.decode("latin-1"), r.stdout.decode("latin-1")))
    ok = False
if r.returncode != status:
    print("exit status %d, expected %d" % (r.returncode, status))
    ok = False
if r.stderr:
    print("standard error:\n" + r.stderr.decode("latin-1"))
sys.exit(0 if ok else 1)
