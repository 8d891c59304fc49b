/* The numeric loop of loop.qel written by hand in C. */
#include <stdio.h>

int main(void) {
    long s = 0;
    for (long i = 1; i <= 6000000; i++) s = s + (i % 7);
    printf("%ld\n", s);
    return 0;
}
