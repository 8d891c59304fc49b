#!/usr/bin/env python3
"""Hostile Peek and Poke: Qel Basic programs that write random values at
random addresses must never crash QELrt, however much of their own data
they spoil.

Two kinds of run, each with fixed seeds:
- arena runs: Poke, Doke and Loke of random values around every address a
  program can learn (Var_Base, PcodeBase, Start, Varptr) and anywhere in the
  arena's range, between uses of strings, arrays, banks, lists, loops,
  procedures and Gosub; the program keeps its own numbers and its p-code out
  of reach, so it must run to its end and print "done";
- p-code runs: random bytes poked into the tail of the program's own
  p-code, which then runs; the run may end any way it likes (an error, the
  end, a break when it loops for ever and the test sends SIGTERM), but
  without a crash, a sanitizer report or a leak.

Usage: hostile_pokes.py QELRT
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

ARENA_SEEDS = [1, 2, 3, 4]
ARENA_POKES = 20000
PCODE_SEEDS = list(range(1, 25))

# The program's own numbers come first, so they are the first slots of the
# block at Var_Base (18 numbers and two spare slots: 88 bytes), which the
# pokes leave alone; so is the p-code. Qel Basic applies operators from left
# to right, hence the brackets.
ARENA_PROGRAM = """OnErrorContinue
S=0:N=0:R=0:K=0:A=0:X=0:L=0:M=0:VB=0:PB=0:B1=0:B2=0:V1=0:V2=0:LOW=0:HIGH=0:KIND=0:J=0
S={seed}
VB=Var_Base:PB=PcodeBase
Reserve 1,300:Reserve 2,5000
B1=Start(1):B2=Start(2)
A$="a short text":B$="a longer text, longer than the small blocks hold"
Dim AR(50),AS$(5):AS$(2)="element"
V1=Varptr(A$):V2=Varptr(B$)
LLInsert 3,40
Repeat:X=Peek(PB+L):L=L+1:Until Err_No<>0
LOW=VB:HIGH=VB+88
For N=1 To {pokes}
  S=S*1103515245+12345:R=(S/65536)&32767
  KIND=R~8:M=(S/8)&3
  If M=0 Then K=(R*4099)~512-256
  If M=1 Then K=(R*4099)~4096-2048
  If M=2 Then K=(R*4099)~32768-16384
  If M=3 Then K=(R*4099)~131072-65536
  If KIND=0 Then A=VB+K
  If KIND=1 Then A=PB+K
  If KIND=2 Then A=B1+K
  If KIND=3 Then A=B2+K
  If KIND=4 Then A=V1+K
  If KIND=5 Then A=V2+K
  If KIND=6 Then A=PB-1073741824+(R*65536)+(S~65536)
  If KIND=7 Then A=S
  If A>=LOW And A<HIGH Then A=0
  If A>=PB And A<PB+L Then A=0
  S=S*1103515245+12345
  J=R~3
  If J=0 Then Poke A,S
  If J=1 Then Doke A,S
  If J=2 Then Loke A,S
  If N~500=0 Then Gosub Exercise
Next
Gosub Exercise
Print "done"
End
Items: Data 1,2,"three"
Exercise:
  A$=A$+"x":If Len(A$)>40 Then A$=Left$(A$,5)
  B$=Mid$(B$,2,30)+"yz"
  AR(R~51)=R:AS$(R~6)=A$+Str$(R)
  X=Len(AS$(2))+AR(3)+Instr(1,B$,"z")
  Work[R,A$]
  Switch R~4
    Case 0: X=X+1: EndCase
    Case 1: X=X+2
    DefaultCase: X=X+3
  EndSwitch
  For J=1 To 3: X=X+J: Next
  BCopy 1,4:Bjoin 4,2:Bresize 4,700:Erase 4
  Reserve 2,5000:B2=Start(2)
  Pack 1 To 5:UnPack 5 To 6:Erase 5:Erase 6
  LLSetD 3,R~37,S:X=LLGetD(3,0)
  Restore Items:Read X,X,C$
Return
Procedure Work[P,T$]
  Q$=T$+"w":M=Len(Q$)
  For I=1 To 2:Q$=Q$+Chr$(65+I):Next
EndProc M
"""

# A program that pokes random bytes into the p-code of its lines from
# "Target:" on, then runs them.
PCODE_PROGRAM = """OnErrorContinue
S={seed}:L=0:T=0:N=0:X=0:PB=PcodeBase
Repeat:X=Peek(PB+L):L=L+1:Until Err_No<>0
L=L-1
For T=0 To L-4
  If Peek(PB+T)=76 And Peek(PB+T+1)=49 And Peek(PB+T+2)=48 And Peek(PB+T+3)=122 Then Goto Found
Next
Found:
For N=1 To {count}
  S=S*1103515245+12345:X=((S/65536)&32767)~(L-T)+T:Poke PB+X,S/256
Next
Target: A=1:B$="text"
For I=1 To 10: A=A*2: B$=B$+"x": Next
Repeat: A=A-1: Until A<0
Do: A=A+1: If A>5 Then PopLoop
Loop
Gosub Sub
W[3,B$]: Print A;Len(B$)
Dim D(10): D(3)=A: Print D(3)
Switch A
  Case 6: Print "six": EndCase
  DefaultCase: Print "other"
EndSwitch
End
Sub: Print "sub": Return
Procedure W[P,Q$]
  Print P;Q$
EndProc P
"""


def run_qelrt(qelrt, source, timeout):
    """Runs a program headless; (exit status, output, errors, timed out)."""
    work = tempfile.mkdtemp(prefix="qel-pokes-")
    try:
        with open(os.path.join(work, "prog.qel"), "w") as f:
            f.write(source)
        env = dict(os.environ)
        env["QEL_HEADLESS"] = "1"
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["QEL_STDIN_KEYS"] = "0"
        proc = subprocess.Popen([qelrt, "prog.qel"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        timed_out = False
        try:
            out, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            # A program whose spoilt p-code loops for ever is asked to end.
            timed_out = True
            proc.send_signal(signal.SIGTERM)
            try:
                out, err = proc.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                out, err = proc.communicate()
        return proc.returncode, out, err, timed_out
    finally:
        shutil.rmtree(work, ignore_errors=True)


def crash_problems(name, status, out, err):
    """What shows a crash: a signal, a sanitizer's report, a leak report."""
    problems = []
    if status < 0 or status > 1:
        problems.append(f"{name}: exit status {status}")
    if b"Sanitizer" in err or b"runtime error" in err:
        problems.append(f"{name}: sanitizer report:\n" + err.decode("latin-1")[-4000:])
    if b"QEL MemoryError Magic No" in out:
        problems.append(f"{name}: allocation counters not zero at the end")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    qelrt = os.path.abspath(argv[1])
    problems = []
    for seed in ARENA_SEEDS:
        name = f"arena run, seed {seed}"
        status, out, err, timed_out = run_qelrt(qelrt, ARENA_PROGRAM.format(seed=seed, pokes=ARENA_POKES), 240)
        problems += crash_problems(name, status, out, err)
        if timed_out:
            problems.append(f"{name}: did not end")
        elif b"done\n" not in out or status != 0:
            problems.append(f"{name}: did not run to its end (status {status}):\n" + out.decode("latin-1")[-2000:])
    for seed in PCODE_SEEDS:
        name = f"p-code run, seed {seed}"
        status, out, err, _ = run_qelrt(qelrt, PCODE_PROGRAM.format(seed=seed, count=1 + seed % 16), 1)
        problems += crash_problems(name, status, out, err)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
