/*
 * Prints a line for the machine and cpu assertions that hold; #cpu without an answer asks whether
 * any cpu is asserted at all.
 */
#include <stdio.h>

int main(void) {
#if #machine(x86_64) && !#machine(sparc)
    puts("machine x86_64");
#endif
#if #cpu
    puts("some cpu");
#elif !#cpu(i386)
    puts("no cpu");
#endif
    return 0;
}
