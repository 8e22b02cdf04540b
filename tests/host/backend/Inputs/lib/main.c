/*
 * Prints square(7), then two(), both resolved by the linker.
 */
#include <stdio.h>

int square(int);
int two(void);

int main(void)
{
    printf("%d %d\n", square(7), two());
    return 0;
}
