/* Prints two command-line tokens, given with -T. */
#include <stdio.h>

int main(void)
{
    printf("WIDTH=%d DEPTH=%d\n", WIDTH, DEPTH);
    return WIDTH - 42;
}
