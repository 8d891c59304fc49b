/* The subroutine and procedure calls of calls.qel written by hand in C. */
#include <stdio.h>

static long s, param;

static void add_one(void) { s = s + 1; }
static void twice(long n) { param = n * 2; }

int main(void) {
    s = 0;
    for (long i = 1; i <= 3000000; i++) {
        add_one();
        twice(i % 10);
        s = s + param;
    }
    printf("%ld\n", s);
    return 0;
}
