/* The array work of arrays.qel written by hand in C. */
#include <stdio.h>

static long a[10001];

int main(void) {
    for (long k = 1; k <= 1000; k++)
        for (long i = 0; i <= 10000; i++) a[i] = a[i] + i;
    long s = 0;
    for (long i = 0; i <= 10000; i++) s = s + (a[i] % 997);
    printf("%ld\n", s);
    return 0;
}
