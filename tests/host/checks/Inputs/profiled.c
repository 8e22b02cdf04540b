/*
 * Spends its time in work, which noinline keeps as 50 real calls; it prints 14999750.
 */
#include <stdio.h>
__attribute__((noinline)) long work(long n) {
    long s = 0;
    for (long i = 0; i < n; i++) s += i % 7;
    return s;
}
int main(void) {
    long s = 0;
    for (int i = 0; i < 50; i++) s += work(100000);
    printf("%ld\n", s);
    return 0;
}
