#include <stdio.h>

/* main is on line 6: the debugger must say so. */

int main(void)
{
    puts("lines");
    return 0;
}
