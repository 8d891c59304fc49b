N%=20000
T$="the quick brown fox jumps over the lazy dog and "
A$=T$+T$+T$+T$
L%=LEN(A$)
C%=0
FOR K%=1 TO N%
P%=1
REPEAT
Q%=INSTR(A$," ",P%)
W$=MID$(A$,P%,Q%-P%)
IF W$="the" THEN C%=C%+1
IF W$="fox" THEN C%=C%+P%
P%=Q%+1
UNTIL P%>L%
NEXT
PRINT C%
