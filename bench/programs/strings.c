/* The string building of strings.qel written by hand in C: texts in
   fixed 256-byte buffers, as translated programs hold them. */
#include <stdio.h>
#include <string.h>

int main(void) {
    char a[256] = "", b[256] = "";
    size_t la = 0;
    long n = 0;
    for (long i = 1; i <= 3000000; i++) {
        if (la + 2 < sizeof a) {
            memcpy(a + la, "xy", 3);
            la += 2;
        }
        if (strlen(a) >= 100) {
            memcpy(b, a, 10);
            b[10] = '\0';
            a[0] = '\0';
            la = 0;
            n = n + 1;
        }
    }
    printf("%ld %s\n", n, b);
    return 0;
}
