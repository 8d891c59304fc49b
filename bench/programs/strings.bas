N%=3000000
C%=0
A$=""
FOR I%=1 TO N%
A$=A$+"xy"
IF LEN(A$)>=100 THEN B$=LEFT$(A$,10):A$="":C%=C%+1
NEXT
PRINT ;C%;" ";B$
