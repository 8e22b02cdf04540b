/*
 * Prints 42 through twice, which the link must supply, as twice.c does.
 */
#include <stdio.h>

int twice(int x);

int main(void) {
    printf("twice 21 is %d\n", twice(21));
    return 0;
}
