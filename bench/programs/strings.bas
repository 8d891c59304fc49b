N%=0
A$=""
FOR I%=1 TO 3000000
A$=A$+"xy"
IF LEN(A$)>=100 THEN B$=LEFT$(A$,10):A$="":N%=N%+1
NEXT
PRINT ;N%;" ";B$
