#!/usr/bin/env python3
"""Time each benchmark program under QELrt, translated (qel2c, qelcc) and
written by hand in C (-O2), and print the processor times and the ratios:
how many times slower the translated program is than hand-written C, and
how many times faster than QELrt. Each time is the best of several runs
(user + system time, read to the microsecond), less the best time of the
empty program of its kind, so that starting a program does not count. The
goal on the numeric loop: translated at most 1.5 times C.

Usage: bench/run_compiled.py [BUILD_DIR] [RUNS]   (default build, 7 runs)
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = ("loop", "strings", "arrays", "calls")


def cpu_time(command):
    """Processor time of one run of a command, in seconds."""
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=null, stderr=null)
        _, _, usage = os.wait4(proc.pid, 0)
    return usage.ru_utime + usage.ru_stime


def best(command, runs):
    """The best processor time of several runs."""
    return min(cpu_time(command) for _ in range(runs))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    targets = ["QELrt"] + ["bench_" + p for p in ("empty",) + PROGRAMS] + \
              ["bench_%s_c" % p for p in ("empty",) + PROGRAMS]
    subprocess.run(["cmake", "--build", build, "-j4", "--target"] + targets, check=True,
                   stdout=subprocess.DEVNULL)
    os.environ["QEL_HEADLESS"] = "1"
    progs = os.path.join(HERE, "programs")
    qelrt = [os.path.join(build, "bin", "QELrt")]
    translated = os.path.join(build, "bench", "translated")
    hand = os.path.join(build, "bench")
    q0 = best(qelrt + [os.path.join(progs, "empty.qel")], runs)
    t0 = best([os.path.join(translated, "bench_empty")], runs)
    c0 = best([os.path.join(hand, "bench_empty_c")], runs)
    print("%-10s %10s %12s %10s %14s %18s" % ("program", "QELrt", "translated", "C", "translated/C",
                                              "QELrt/translated"))
    for p in PROGRAMS:
        q = max(best(qelrt + [os.path.join(progs, p + ".qel")], runs) - q0, 1e-6)
        t = max(best([os.path.join(translated, "bench_" + p)], runs) - t0, 1e-6)
        c = max(best([os.path.join(hand, "bench_%s_c" % p)], runs) - c0, 1e-6)
        print("%-10s %10.4f %12.4f %10.4f %14.2f %18.1f" % (p, q, t, c, t / c, q / t))


if __name__ == "__main__":
    main()
