#!/usr/bin/env python3
"""Random programs in the language both QELrt and qel2c carry: each is run
through QELrt and, translated by qel2c and built by qelcc against the
compiled runtime, as a program of its own; the translation must be
accepted, build, and print exactly what QELrt prints (less its end report).

The programs use whole numbers and short texts only, and keep away from
what the two may rightly do differently: values stay far from 32 bits
(every variable is kept below 1000 and an expression holds at most two
products), divisors are never 0, array indexes stay inside their arrays,
texts stay short, loops end. Within that they mix every operator (minus
after an operator, brackets), conditions with And and Or, block and
one-line Ifs with Else, For with steps, Do, Repeat, Switch with repeated
Cases and DefaultCases anywhere, the Pop forms from inside other
constructs, Gosub, procedures with parameters and results, Gobal
variables, arrays, Inc and Dec.

Usage: gen_programs.py QELRT QEL2C QELCC [--seed N] [--count N] [--jobs N] [--show N]
A failure prints the program as a case for a dual case file, so that it
can be kept (with its expected output worked out by hand) once mended;
--show N prints the program of seed N and exits. The programs run --jobs
at a time (default: one per processor, at most 8).
"""
import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import casefile  # noqa: E402
import run_cases  # noqa: E402
import run_dual  # noqa: E402

END_REPORT = re.compile(rb"\nEnd Of Program:\(line -?\d+:offset -?\d+\)\n$")

WORDS = ["a", "b", "Ab", "xy", "Z", "qrs", "", "hello", "B"]


class Generator:
    """One random program, built from a seeded random source."""

    def __init__(self, seed):
        self.r = random.Random(seed)
        self.lines = []
        self.ints = ["A", "B", "C", "D", "E"]      # plain whole-number variables, each below 1000
        self.globals = ["G1", "G2"]                # Gobal variables, also below 1000
        self.strs = ["S$", "T$"]
        self.arrays = {"AR": 5, "BR": 3}           # name -> last index
        self.loop_vars = ["I", "J", "K"]           # For variables, never assigned in a body
        self.counters = 0                          # counters of Do and Repeat loops made so far
        self.labels = []
        self.procs = []                            # (name, parameter count)
        self.in_proc = False

    # ---- Expressions ----------------------------------------------------------------

    def operand(self, budget):
        """A number, a variable, an array element, a call or a bracket."""
        r = self.r
        k = r.randrange(10)
        names = self.ints + self.globals if not self.in_proc else ["X", "Y", "L"] + self.globals
        if k < 3:
            return str(r.randrange(0, 21))
        if k < 6:
            return r.choice(names)
        if k == 6:
            name = r.choice(list(self.arrays))
            return f"{name}(Abs({self.expr(1, budget)})~{self.arrays[name] + 1})"
        if k == 7:
            return f"Abs({self.expr(1, budget)})"
        if k == 8:
            return f"Len({self.strexpr(1)})"
        return f"({self.expr(2, budget)})"

    def expr(self, depth=2, budget=None):
        """Operands joined by operators, applied from left to right."""
        r = self.r
        if budget is None:
            budget = [2]  # products an expression may still hold
        out = self.operand(budget) if depth > 0 else str(r.randrange(0, 21))
        for _ in range(r.randrange(0, 3 if depth > 0 else 1)):
            op = r.choice("+-*/~&|^+-")
            if op == "*" and budget[0] <= 0:
                op = "+"
            if op == "*":
                budget[0] -= 1
            if op in "/~":
                # Never a division by 0: the divisor has its lowest bit set.
                right = f"({self.operand(budget) if depth > 1 else r.randrange(0, 21)}|1)"
            else:
                right = self.operand(budget) if depth > 1 else str(r.randrange(0, 21))
                if r.randrange(5) == 0 and not right.startswith("-"):
                    right = "-" + right
            out += op + right
        return out

    def strexpr(self, depth=2):
        """Texts joined by '+'."""
        r = self.r
        parts = []
        for _ in range(r.randrange(1, 3)):
            k = r.randrange(4)
            if k == 0:
                parts.append('"' + r.choice(WORDS) + '"')
            elif k == 1 and not self.in_proc:
                parts.append(r.choice(self.strs))
            elif k == 2 and depth > 0:
                parts.append(f"Str$({self.expr(1)})")
            else:
                parts.append('"' + r.choice(WORDS) + '"')
        return "+".join(parts)

    def condition(self):
        """Comparisons joined by And and Or."""
        r = self.r
        parts = []
        for _ in range(r.randrange(1, 3)):
            if r.randrange(5) == 0:
                parts.append(f"{self.strexpr(1)}{r.choice(['=', '<>'])}\"{r.choice(WORDS)}\"")
            else:
                parts.append(f"{self.expr(1)}{r.choice(['=', '<>', '<', '>', '<=', '>='])}{self.expr(1)}")
        out = parts[0]
        for p in parts[1:]:
            out += f" {r.choice(['And', 'Or'])} {p}"
        return out

    # ---- Statements --------------------------------------------------------------

    def target(self):
        """A variable the program may assign."""
        if self.in_proc:
            return self.r.choice(["L", "X", "Y"] + self.globals)
        return self.r.choice(self.ints + self.globals)

    def simple(self, loops):
        """A statement that fits on a one-line If."""
        r = self.r
        k = r.randrange(9)
        if k < 3:
            return f"{self.target()}=({self.expr()})~1000"
        if k < 5:
            return "Print " + ";\" \";".join(self.print_item() for _ in range(r.randrange(1, 3)))
        if k == 5 and not self.in_proc:
            s = r.choice(self.strs)
            return f"{s}={self.strexpr()}: If Len({s})>20 Then {s}=\"cut\""
        if k == 6:
            name = r.choice(list(self.arrays))
            return f"{name}(Abs({self.expr(1)})~{self.arrays[name] + 1})=({self.expr()})~1000"
        if k == 7 and loops:
            kind = r.choice(loops)
            return {"For": "PopFor", "Do": "PopLoop", "Repeat": "PopRepeat", "Case": "PopCase"}[kind]
        return f"{self.target()}=({self.expr(1)})~1000"

    def print_item(self):
        return self.strexpr() if self.r.randrange(4) == 0 else self.expr()

    def block(self, depth, loops, count):
        """Statements, one or more a line; a line the interpreter would find
        too long (or a statement that made one) is made again."""
        for _ in range(count):
            for _attempt in range(20):
                mark = len(self.lines)
                self.statement(depth, loops)
                if all(len(l) < 200 for l in self.lines[mark:]):
                    break
                del self.lines[mark:]

    def statement(self, depth, loops):
        r = self.r
        k = r.randrange(14) if depth > 0 else r.randrange(4)
        if k < 4:
            self.lines.append(self.simple(loops))
        elif k == 4:
            line = f"If {self.condition()} Then {self.simple(loops)}"
            if r.randrange(2):
                line += f": Else {self.simple(loops)}"
            self.lines.append(line)
        elif k == 5:
            self.lines.append(f"If {self.condition()}")
            self.block(depth - 1, loops, r.randrange(1, 3))
            if r.randrange(2):
                self.lines.append("Else")
                self.block(depth - 1, loops, r.randrange(1, 3))
            self.lines.append("EndIf")
        elif k == 6 and len(loops) < 3:
            free = [v for v in self.loop_vars if v not in self.used_loop_vars]
            if not free:
                return self.statement(0, loops)
            v = free[0]
            self.used_loop_vars.append(v)
            a, b = r.randrange(-2, 4), r.randrange(-2, 5)
            step = r.choice(["", "", " Step 2", " Step -1"])
            self.lines.append(f"For {v}={a} To {b}{step}")
            self.block(depth - 1, loops + ["For"], r.randrange(1, 3))
            self.lines.append("Next")
            self.used_loop_vars.remove(v)
            self.lines.append(f"Print {v}")
        elif k == 7 and len(loops) < 3:
            c = self.counter()
            self.lines.append(f"{c}=0: Do: {c}={c}+1")
            self.block(depth - 1, loops + ["Do"], r.randrange(1, 3))
            self.lines.append(f"If {c}>{r.randrange(1, 5)} Then PopLoop")
            self.lines.append("Loop")
        elif k == 8 and len(loops) < 3:
            c = self.counter()
            self.lines.append(f"{c}=0: Repeat: {c}={c}+1")
            self.block(depth - 1, loops + ["Repeat"], r.randrange(1, 3))
            self.lines.append(f"Until {c}>={r.randrange(1, 5)}")
        elif k == 9:
            self.switch(depth, loops)
        elif k == 10 and not self.in_proc and self.labels:
            self.lines.append(f"Gosub {r.choice(self.labels)}")
        elif k == 11 and not self.in_proc and self.procs:
            name, n = r.choice(self.procs)
            # A procedure without parameters is called by its name alone:
            # qel2c takes "[]" only for one it does not know yet.
            # (alone on its line, where a ':' after it would make it a label).
            if n:
                self.lines.append(f"{name}[{','.join(self.expr(1) for _ in range(n))}]: {self.target()}=Param~1000")
            else:
                self.lines.append(name)
                self.lines.append(f"{self.target()}=Param~1000")
        elif k == 12:
            v = self.target()
            self.lines.append(r.choice([f"Inc {v}", f"Dec({v})", f"Inc({v}): {v}={v}~1000"]))
            self.lines.append(f"{v}={v}~1000")
        else:
            self.lines.append(self.simple(loops))

    def counter(self):
        """A fresh counter for a Do or Repeat loop."""
        self.counters += 1
        name = f"N{self.counters}"
        return name

    def switch(self, depth, loops):
        r = self.r
        self.lines.append(f"Switch {self.expr(1)}")
        for _ in range(r.randrange(1, 4)):
            if r.randrange(5) == 0:
                self.lines.append("DefaultCase")
            else:
                self.lines.append(f"Case {r.randrange(-2, 6)}")
            self.block(depth - 1, loops + ["Case"], r.randrange(0, 2))
            end = r.randrange(3)
            if end == 0:
                self.lines.append("EndCase")
            elif end == 1:
                self.lines.append("PopCase")
        self.lines.append("EndSwitch")

    # ---- The program -------------------------------------------------------------

    def program(self):
        r = self.r
        self.used_loop_vars = []
        out = ["Gobal " + ",".join(self.globals)]
        out.append(":".join(f"{v}={r.randrange(0, 20)}" for v in self.ints + self.globals))
        out.append(":".join(f"{s}=\"{r.choice(WORDS)}\"" for s in self.strs))
        out.append("Dim " + ",".join(f"{a}({n})" for a, n in self.arrays.items()))
        # Procedures and subroutines are made first, so the main program can call them.
        proc_text = []
        for p in range(r.randrange(0, 3)):
            name, n = f"P{p + 1}", r.randrange(0, 3)
            params = ["X", "Y"][:n]
            self.in_proc = True
            self.lines = []
            self.block(2, [], r.randrange(1, 4))
            self.in_proc = False
            head = f"Procedure {name}" + (f"[{','.join(params)}]" if params else "")
            proc_text += [head, "  L=0"] + ["  " + l for l in self.lines] + [f"EndProc ({self.expr_of(params)})~1000"]
            self.procs.append((name, n))
        sub_text = []
        for s in range(r.randrange(0, 3)):
            label = f"Sub{s + 1}"
            self.lines = []
            self.block(2, [], r.randrange(1, 3))
            sub_text += [f"{label}:"] + ["  " + l for l in self.lines] + ["Return"]
            self.labels.append(label)
        self.lines = []
        self.block(3, [], r.randrange(4, 10))
        out += self.lines
        out.append("Print " + ";\" \";".join(self.ints + self.globals) + ";\" \";S$;\" \";T$")
        out.append("End")
        out += sub_text + proc_text
        return "\n".join(out) + "\n"

    def expr_of(self, params):
        """A procedure's result: an expression of its own variables."""
        saved = self.in_proc
        self.in_proc = True
        e = self.expr(1)
        self.in_proc = saved
        return e


def check(qelrt, qel2c, qelcc, seed):
    """The problems of the program of one seed: QELrt must run it to its
    end, and the translated program print what QELrt printed."""
    source = Generator(seed).program()
    case = run_cases.Case(f"seed {seed}", "generated")
    case.source = [source]
    case.env = {"QEL_STDIN_KEYS": "0"}
    case.timeout = 60.0
    printed, problems = run_qelrt(qelrt, case)
    if problems:
        return seed, source, problems
    case.stdout = printed
    return seed, source, run_dual.run_translated(qel2c, qelcc, case)


def run_qelrt(qelrt, case):
    """Runs the case's program through QELrt headless: (what it printed, the
    problems: it must end normally, with no sanitizer or allocation report)."""
    with casefile.case_directory("qel-gen-", case) as (work, _src):
        env = dict(os.environ, QEL_HEADLESS="1", **case.env)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        try:
            proc = subprocess.run([qelrt, case.source_name], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=case.timeout)
        except subprocess.TimeoutExpired:
            return None, ["QELrt timed out"]
    problems = ["QELrt: " + p for p in casefile.check_exit(proc, 0)]
    if not END_REPORT.search(proc.stdout):
        problems.append("QELrt did not run the program to its end:\n" + casefile.show(proc.stdout))
    if run_cases.MEMORY_REPORT in proc.stdout:
        problems.append("QELrt: allocation counters not zero at the end of the run")
    return proc.stdout, problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("qelrt")
    parser.add_argument("qel2c")
    parser.add_argument("qelcc")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--show", type=int)
    args = parser.parse_args(argv[1:])
    if args.show is not None:
        print(Generator(args.show).program(), end="")
        return 0
    tools = [os.path.abspath(a) for a in (args.qelrt, args.qel2c, args.qelcc)]
    failed = 0
    seeds = range(args.seed, args.seed + args.count)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for seed, source, problems in pool.map(lambda s: check(*tools, s), seeds):
            if not problems:
                continue
            failed += 1
            print(f"FAIL seed {seed}:")
            for p in problems:
                print("  " + p.replace("\n", "\n  "))
            print(f"=== the generated program of seed {seed}\n{source}--- stdout\n(worked out by hand)\n")
    print(f"{args.count - failed} of {args.count} generated programs agreed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
