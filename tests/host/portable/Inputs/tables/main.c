/*
 * Prints a string and two numbers that another unit defines, so the line "tables 2 13" shows that
 * its constant data was linked and read correctly.
 */
#include <stdio.h>
extern const int primes[];
extern const char *const greeting;
int main(void) {
    printf("%s %d %d\n", greeting, primes[0], primes[5]);
    return 0;
}
