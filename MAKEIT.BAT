gcc -s -m486 -obuild/samples/zorbit/ZORBIT.exe build/samples/zorbit/ZORBIT.c irqwrap.o qel_lib.o -lmodex -lsb -lwtd

