N%=28
S%=0
FOR K%=N%-4 TO N%
S%=S%+FNfib(K%)+FNdigits(FNfib(K%-10))
NEXT
PRINT S%
END
DEF FNfib(K%)
IF K%<2 THEN =K%
=FNfib(K%-1)+FNfib(K%-2)
DEF FNdigits(V%)
IF V%<10 THEN =V%
=(V% MOD 10)+FNdigits(V% DIV 10)
